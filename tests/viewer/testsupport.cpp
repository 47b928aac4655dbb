#include "testsupport.h"

#include "core/payload.h"
#include "core/settings.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

std::vector<std::string> defaultSettings()
{
    namespace L = palomith::line;
    std::vector<std::string> l(L::kNumberedLines);
    auto set = [&](int n, std::string text) { l.at(static_cast<std::size_t>(n)) = std::move(text); };
    set(L::title, "Livro de Teste");
    set(L::gradient_caption_on, "0");
    set(L::gradient_start_color, "clNavy");
    set(L::start_maximized, "0");
    set(L::border_mode, "0");
    set(L::window_width, "720");
    set(L::window_height, "480");
    set(L::minimize_box_on, "-1");
    set(L::maximize_box_on, "-1");
    set(L::system_menu_on, "-1");
    set(L::index_path, "C:\\Livro\\data\\index.htm");
    set(L::toolbar_on, "-1");
    set(L::about_button_on, "true");
    set(L::about_title, "Sobre o livro");
    set(L::about_app_name, "Livro de Teste");
    set(L::about_version, "1.0");
    set(L::about_description, "Primeira linha<!>Segunda linha");
    set(L::about_link, "www.example.org");
    set(L::about_email, "autor@example.org");
    set(L::caption_font, "");
    set(L::status_bar_on, "-1");
    set(L::open_effect_on, "0");
    set(L::open_effect, "0");
    set(L::scrollbar_colors_on, "0");
    set(L::scrollbar_face_color, "#C0C0C0");
    set(L::scrollbar_highlight_color, "#FFFFFF");
    set(L::scrollbar_3dlight_color, "#E0E0E0");
    set(L::scrollbar_dark_shadow_color, "#000000");
    set(L::scrollbar_shadow_color, "#808080");
    set(L::scrollbar_arrow_color, "#000000");
    set(L::scrollbar_track_color, "#E0E0E0");
    set(L::print_with_dialog, "0");
    set(L::body_border_on, "0");
    set(L::body_border_style, "solid");
    set(L::body_border_color, "#000000");
    set(L::block_right_click, "0");
    set(L::hint_home, "P\xe1gina Principal");
    set(L::hint_back, "Voltar");
    set(L::hint_forward, "Avan\xe7" "ar");
    set(L::hint_refresh, "Atualizar");
    set(L::hint_stop, "Parar");
    set(L::hint_select_all, "Selecionar Tudo");
    set(L::hint_copy, "Copiar");
    set(L::hint_print, "Imprimir");
    set(L::hint_exit, "Sair");
    set(L::hint_about, "Sobre");
    set(L::msg_index_missing, "O arquivo de \xedndice n\xe3o foi encontrado.");
    set(L::menu_bar_on, "0");
    set(L::startup_actions, "");
    set(L::alt_home_on, "0");
    set(L::alt_home_path, "");
    for (int n : {L::home_button_on, L::refresh_button_on, L::stop_button_on, L::select_all_button_on,
                  L::copy_button_on, L::print_button_on, L::exit_button_on, L::back_button_on, L::forward_button_on})
        set(n, "true");
    set(L::ctrl_a_blocked, "false");
    set(L::ctrl_c_blocked, "false");
    set(L::ctrl_p_blocked, "false");
    set(L::about_copyright, "\xa9");
    set(L::about_name_size, "22");
    return l;
}

Settings::Settings()
    : m_lines(defaultSettings())
{
}

Settings& Settings::set(int line, std::string text)
{
    m_lines.at(static_cast<std::size_t>(line)) = std::move(text);
    return *this;
}

Settings& Settings::withMenu(const std::vector<std::string>& definition)
{
    m_lines.resize(palomith::line::kNumberedLines);
    m_lines.insert(m_lines.end(), definition.begin(), definition.end());
    return *this;
}

const std::string& Settings::get(int line) const
{
    return m_lines.at(static_cast<std::size_t>(line));
}

void flushQueued()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

QVariant evaluate(WebView* view, const QString& script, int timeout)
{
    QEventLoop loop;
    auto answer = std::make_shared<std::optional<QVariant>>();
    QPointer<QEventLoop> guard(&loop);
    view->runScript(script, [answer, guard](const QVariant& v) {
        *answer = v;
        if (guard)
            guard->quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeout);
    if (!answer->has_value())
        loop.exec();
    if (!answer->has_value()) {
        qWarning("script got no answer: %s", qPrintable(script));
        return {};
    }
    return **answer;
}

bool waitForCount(QSignalSpy& spy, int count, int timeout)
{
    QDeadlineTimer deadline(timeout);
    while (spy.size() < count) {
        if (deadline.hasExpired() || !spy.wait(static_cast<int>(deadline.remainingTime())))
            return spy.size() >= count;
    }
    return true;
}

bool waitForPage(WebView* view, const QUrl& url, int timeout)
{
    QDeadlineTimer deadline(timeout);
    QSignalSpy ends(view, &WebView::loadEnded);
    while (!(view->url() == url && !view->isLoading())) {
        if (deadline.hasExpired() || !ends.wait(static_cast<int>(deadline.remainingTime())))
            return view->url() == url && !view->isLoading();
    }
    // The document's own view of it: complete and at that address.
    return evaluate(view, QStringLiteral("document.readyState")).toString() == QLatin1String("complete");
}

bool clickElement(WebView* view, const QString& id)
{
    if (!QTest::qWaitForWindowExposed(view->window()))
        return false;
    const QVariantList r = evaluate(view, QStringLiteral("(function(){var e=document.getElementById('%1');if(!e)return [];"
                                                         "var r=e.getBoundingClientRect();return [r.x+r.width/2,"
                                                         "r.y+r.height/2];})()")
                                              .arg(id))
                               .toList();
    if (r.size() != 2)
        return false;
    QWidget* target = view->pageWidget() ? view->pageWidget() : view;
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(r.value(0).toInt(), r.value(1).toInt()));
    return true;
}

Viewer::Viewer(Book& book, const std::vector<std::string>& lines, bool show)
{
    m_window = std::make_unique<StartedWindow>(book.write(lines));
    loads = std::make_unique<QSignalSpy>(m_window->webView(), &WebView::loadFinished);
    navigations = std::make_unique<QSignalSpy>(m_window->webView(), &WebView::navigationRequested);
    if (show)
        m_window->show();
}

Viewer::~Viewer()
{
    // Closed first, as a reader closes it, so that no menu file stays behind.
    if (m_window)
        m_window->close();
}

Book::Book()
{
    m_dir.setAutoRemove(true);
}

QString Book::executable() const
{
    return m_dir.filePath(QStringLiteral("book"));
}

QString Book::pagePath(const QString& relativePath) const
{
    return m_dir.filePath(relativePath);
}

QString Book::writePlain()
{
    QFile f(executable());
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("a stand-in for the viewer's executable\n");
    return executable();
}

QString Book::writeBlock(const std::string& block)
{
    writePlain();
    palomith::appendPayload(executable().toStdString(), block);
    return executable();
}

QString Book::write(const std::vector<std::string>& lines)
{
    std::string block;
    for (const auto& line : lines)
        block += line + "\r\n";
    return writeBlock(block);
}

void Book::addPage(const QString& relativePath, const QString& html)
{
    const QString path = pagePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(html.toUtf8());
}

DialogRecorder::DialogRecorder(int answer_)
    : answer(answer_)
{
    Dialogs::setTestHandler([this](const Dialogs::Shown& s) {
        shown.append(s);
        return answer;
    });
}

DialogRecorder::~DialogRecorder()
{
    Dialogs::setTestHandler({});
}

QList<Dialogs::Shown> DialogRecorder::ofKind(Dialogs::Kind kind) const
{
    QList<Dialogs::Shown> out;
    for (const auto& s : shown) {
        if (s.kind == kind)
            out.append(s);
    }
    return out;
}

QStringList DialogRecorder::errors() const
{
    QStringList out;
    for (const auto& s : ofKind(Dialogs::Kind::Error))
        out.append(s.text);
    return out;
}

} // namespace testsupport
