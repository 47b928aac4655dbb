/*
 * Builds the book's main window. The constructor calls createComponents, which makes the caption
 * bar, menu bar, tool bar, web browser, status bar with its gauge and title, and the helper
 * objects. It then calls FormCreate, which reads the settings block at the end of the executable,
 * applies it and opens the book's index page; when the index is missing, FormCreate shows a
 * message and ends the program. settings_lines is set only while settings are applied, and
 * closeEvent uses that to tell a close made during start-up. The temporary menu file is removed on
 * close, on termination and in the destructor.
 */
#include "viewer/mainwindow.h"

#include "core/errors.h"
#include "core/paths.h"
#include "core/text.h"
#include "core/convert.h"
#include "core/cp1252.h"
#include "core/bookfile.h"
#include "viewer/aboutbox.h"
#include "viewer/booktext.h"
#include "viewer/dialogs.h"
#include "viewer/formanimation.h"
#include "viewer/gauge.h"
#include "viewer/gradientcaption.h"
#include "viewer/icons.h"
#include "viewer/inputfilter.h"
#include "viewer/webbrowser.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Set by the constructor. The destructor clears it only while it still points at that window.
Tform_apresentacao* form_apresentacao = nullptr;

Tform_apresentacao::Tform_apresentacao(const QString& executablePath, QWidget* parent)
    : QMainWindow(parent)
    , m_executablePath(executablePath)
{
    form_apresentacao = this;
    setObjectName(QStringLiteral("form_apresentacao"));
    setWindowTitle(QStringLiteral("Título"));
    move(96, 55);
    resize(650, 470);
    // The components must exist first: FormCreate navigates Web and may show boxes over the
    // window.
    createComponents();

    // Whatever escapes start-up is shown in the standard error box; the
    // window then opens as far as it was configured.
    Dialogs::guarded(this, [this] { FormCreate(); });
    // If an error escaped FormCreate after settings_lines was made, the reset inside FormCreate
    // never ran. This reset releases the settings, so that later closes are no longer taken for
    // start-up ones.
    settings_lines.reset();
}

Tform_apresentacao::~Tform_apresentacao()
{
    // Also when the window goes without being closed first.
    removeMenuFile();
    if (form_apresentacao == this)
        form_apresentacao = nullptr;
}

QAction* Tform_apresentacao::addButton(const char* name, int picture, const QString& hint,
                                       void (Tform_apresentacao::*handler)())
{
    // The action has no text: the hint serves as tool tip and status tip. picture is the icons.h
    // index, for example 7 for print.
    auto* action = new QAction(toolbarIcon(picture), QString(), this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    toolbar->addAction(action);
    // The tool bar makes the button only once the action is added, so the button is styled here
    // afterwards.
    if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action))) {
        button->setObjectName(QString::fromLatin1(name));
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedSize(36, 30);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    // Each click runs inside Dialogs::guarded, so an error from a handler is shown in the error
    // box. The inner [&] is safe only because guarded runs it before returning.
    connect(action, &QAction::triggered, this, [this, handler] { Dialogs::guarded(this, [&] { (this->*handler)(); }); });
    return action;
}

void Tform_apresentacao::createComponents()
{
    gradiente = new GradientCaption(this);
    gradiente->setObjectName(QStringLiteral("gradiente"));
    gradiente->setFormCaption(windowTitle());

    Menu_Normal = new QMenuBar;
    Menu_Normal->setObjectName(QStringLiteral("Menu_Normal"));
    Menu_Normal->setNativeMenuBar(false);
    Menu_Normal->hide(); // a menu bar without menus takes no room

    // The caption bar of our own sits above the menu bar.
    auto* top = new QWidget;
    top->setObjectName(QStringLiteral("menu_area"));
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    // The bar comes first, so it sits above the menu bar.
    topLayout->addWidget(gradiente->bar());
    topLayout->addWidget(Menu_Normal);
    setMenuWidget(top);

    toolbar = new QToolBar;
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setIconSize(QSize(24, 24));
    toolbar->setFixedHeight(36);
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    toolbar->setStyleSheet(QStringLiteral("QToolBar { border: none; border-bottom: 1px solid palette(mid); spacing: 0px; padding: 0px; }"));
    addToolBar(Qt::TopToolBarArea, toolbar);

    // The order of these calls sets the order of the buttons, not the picture index: print (7)
    // comes after copy (9).
    b_home = addButton("b_home", 0, QStringLiteral("Página Principal"), &Tform_apresentacao::b_homeClick);
    sep1 = toolbar->addSeparator();
    sep1->setObjectName(QStringLiteral("sep1"));
    b_volta = addButton("b_volta", 1, QStringLiteral("Voltar"), &Tform_apresentacao::b_voltaClick);
    b_proximo = addButton("b_proximo", 2, QStringLiteral("Avançar"), &Tform_apresentacao::b_proximoClick);
    b_refresh = addButton("b_refresh", 3, QStringLiteral("Atualizar"), &Tform_apresentacao::b_refreshClick);
    b_stop = addButton("b_stop", 4, QStringLiteral("Parar"), &Tform_apresentacao::b_stopClick);
    bot_selectall = addButton("bot_selectall", 8, QStringLiteral("Selecionar Tudo"), &Tform_apresentacao::bot_selectallClick);
    botao_copiar = addButton("botao_copiar", 9, QStringLiteral("Copiar Texto Selecionado"), &Tform_apresentacao::botao_copiarClick);
    bt_imprimir = addButton("bt_imprimir", 7, QStringLiteral("Imprimir"), &Tform_apresentacao::bt_imprimirClick);
    bt_sair = addButton("bt_sair", 6, QStringLiteral("Sair"), &Tform_apresentacao::bt_sairClick);
    sep2 = toolbar->addSeparator();
    sep2->setObjectName(QStringLiteral("sep2"));
    b_about = addButton("b_about", 5, QStringLiteral("Sobre"), &Tform_apresentacao::b_aboutClick);

    Web = new WebBrowser(this);
    Web->setObjectName(QStringLiteral("Web"));
    setCentralWidget(Web);
    // A direct connection runs the handler inside the emitting call, on the emitter's thread, and
    // never queued.
    connect(Web, &WebBrowser::beforeNavigate, this, &Tform_apresentacao::WebBeforeNavigate2, Qt::DirectConnection);
    connect(Web, &WebBrowser::documentComplete, this, [this](const QUrl& url) {
        Dialogs::guarded(this, [&] { WebDocumentComplete(url); });
    });
    connect(Web, &WebBrowser::titleChange, this, &Tform_apresentacao::WebTitleChange);
    connect(Web, &WebBrowser::progressChange, this, &Tform_apresentacao::WebProgressChange);
    connect(Web, &WebBrowser::commandStateChange, this, &Tform_apresentacao::WebCommandStateChange);

    barra_estado = new QStatusBar;
    barra_estado->setObjectName(QStringLiteral("barra_estado"));
    barra_estado->setFixedHeight(19);
    QFont statusFont(QStringLiteral("Arial"));
    statusFont.setPixelSize(12);
    barra_estado->setFont(statusFont);
    barra_estado->setStyleSheet(QStringLiteral("QStatusBar { color: palette(button-text); } QStatusBar::item { border: none; }"));

    auto* panel0 = new QWidget;
    panel0->setObjectName(QStringLiteral("barra_estado_panel0"));
    panel0->setFixedSize(150, 19);
    // The gauge keeps its 147x15 size hint and sits at (1,3) inside the fixed 150x19 panel.
    progresso = new Gauge(panel0);
    progresso->setObjectName(QStringLiteral("progresso"));
    progresso->setGeometry(1, 3, 147, 15);
    barra_estado->addWidget(panel0);

    statusTitle = new QLabel;
    statusTitle->setObjectName(QStringLiteral("barra_estado_panel1"));
    statusTitle->setMinimumWidth(50);
    // Stretch 1 gives the title all the width the panel leaves.
    barra_estado->addWidget(statusTitle, 1);
    setStatusBar(barra_estado);

    Sobre = new AboutBox(this);
    Sobre->setObjectName(QStringLiteral("Sobre"));

    animacao_form = new FormAnimation(this);
    animacao_form->setObjectName(QStringLiteral("animacao_form"));

    EventosAplicacao = new InputFilter(this);
    EventosAplicacao->setObjectName(QStringLiteral("EventosAplicacao"));
}

QString Tform_apresentacao::bookFolder() const
{
    // For example, "/books/a/book" gives "/books/a/".
    QString folder = QFileInfo(m_executablePath).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString Tform_apresentacao::menuFilePath() const
{
    // The stem comes from the settings; for example stem "x" with temp folder "/tmp" gives
    // "/tmp/x.dmt".
    const QString name = fromBook(m_fields.menu_file_stem) + QStringLiteral(".dmt");
    // An unusable temporary folder gives an empty path: the bare name then
    // stands in the current folder, not in the root of the file system.
    QString temp = QDir::tempPath();
    if (temp.isEmpty())
        return name;
    if (!temp.endsWith(QLatin1Char('/')))
        temp += QLatin1Char('/');
    return temp + name;
}

void Tform_apresentacao::FormCreate()
{
    const palomith::BookFile payload(m_executablePath.toStdString());
    // Without a settings block the window keeps its start-up look and navigates nowhere.
    if (!payload.hasSettings())
        return;

    // Released on every path, also when an error escapes.
    settings_lines = std::make_unique<palomith::SettingsText>(payload.readSettingsBlock());
    ApplySettings();
    settings_lines.reset();

    // The index path is stored in the book's CP1252 text. It is converted to UTF-8 and then
    // resolved against the book folder.
    const std::string relative = palomith::cp1252ToUtf8(palomith::indexRelativePath(m_fields.index_path));
    const std::filesystem::path index = palomith::resolveBookPath(bookFolder().toStdString(), relative);
    if (palomith::pathExists(index)) {
        Web->Navigate(QUrl::fromLocalFile(QString::fromStdString(index.string())));
        return;
    }
    Dialogs::message(this, QStringLiteral("Palomith"), fromBook(m_fields.msg_index_missing));
    // The window was built, but the program ends once the event loop runs.
    requestTermination();
}

void Tform_apresentacao::requestTermination()
{
    m_terminationRequested = true;
    // A temporary copy of the book's settings must not outlive the program.
    removeMenuFile();
    // Queued, so quit runs from the event loop after the current call chain, the constructor
    // included, has returned.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void Tform_apresentacao::removeMenuFile()
{
    if (m_fields.menu_file_stem.empty())
        return; // no stem was drawn, so no file was written
    const QFileInfo info(menuFilePath());
    // Only a plain file is removed; a folder or a symbolic link at that path is left alone.
    if (info.exists() && info.isFile() && !info.isSymLink())
        QFile::remove(info.filePath()); // a failed deletion is ignored
}

void Tform_apresentacao::closeEvent(QCloseEvent* event)
{
    removeMenuFile();
    // The menu file is removed before the base class decides whether the close is accepted, so it
    // goes even when the close is refused.
    QMainWindow::closeEvent(event);
    // Closed by the start-up actions (the settings are still being applied):
    // the program must end, also when an opening effect has already shown
    // the window, or the message loop would show it again.
    if (settings_lines && event->isAccepted())
        requestTermination();
}

void Tform_apresentacao::navigateBookPath(const std::string& bookRelativePath)
{
    // A path taken from the book is CP1252 text, converted here like the index path.
    const std::filesystem::path target =
        palomith::resolveBookPath(bookFolder().toStdString(), palomith::cp1252ToUtf8(bookRelativePath));
    Web->Navigate(QUrl::fromLocalFile(QString::fromStdString(target.string())));
}

// ---- Web engine events ----

void Tform_apresentacao::WebTitleChange(const QString& text)
{
    statusTitle->setText(fromBook(toBook(text)));
}

void Tform_apresentacao::WebProgressChange(int progress, int)
{
    // Gauge clamps the value to 0..100. The second argument is not used.
    progresso->setProgress(progress);
}

void Tform_apresentacao::WebCommandStateChange(int command, bool enable)
{
    // Only the forward and back commands change a button; any other command is ignored.
    if (command == WebBrowser::NavigateForward)
        b_proximo->setEnabled(enable);
    else if (command == WebBrowser::NavigateBack)
        b_volta->setEnabled(enable);
}
