// What the commands of the action language do to the main window.

#include "viewer/mainwindow.h"

#include "core/errors.h"
#include "core/cp1252.h"
#include "core/paths.h"
#include "viewer/booktext.h"
#include "viewer/dialogs.h"
#include "viewer/gradientcaption.h"
#include "viewer/shell.h"
#include "viewer/shellopen.h"
#include "viewer/webbrowser.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

void Tform_apresentacao::showMessage(const std::string& title, const std::string& text)
{
    Dialogs::message(this, fromBook(title), fromBook(text));
}

void Tform_apresentacao::setApplicationTitle(const std::string& title)
{
    const QString text = fromBook(title);
    setWindowTitle(text);
    gradiente->setFormCaption(text);
}

void Tform_apresentacao::closeMainWindow()
{
    // A queued quit only runs once the event loop is running, so a close requested during
    // start-up, before the window has been shown, still ends the application. The flag records
    // that termination was asked for.
    if (!isVisible()) {
        // Still starting: end without ever showing the window.
        m_terminationRequested = true;
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    close();
}

void Tform_apresentacao::maximizeWindow()
{
    // Only the minimized bit is cleared and the maximized bit set; any other state bits, such as
    // full screen, are kept. A minimized window therefore goes straight to maximized.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void Tform_apresentacao::minimizeApplication()
{
    showMinimized();
}

void Tform_apresentacao::navigate(const std::string& bookRelativePath)
{
    navigateBookPath(bookRelativePath);
}

std::string Tform_apresentacao::indexPath() const
{
    return m_fields.index_path;
}

void Tform_apresentacao::disableMenuByName(const std::string& name)
{
    // The menu item is named by the book; nothing else ever chooses it.
    if (!m_menuModel || name.empty())
        return;
    // std::function lets the lambda call itself. The search is depth-first in child order and
    // stops at the first node whose name matches, so of several items with the same name only the
    // first is disabled.
    std::function<bool(palomith::MenuNode&)> visit = [&](palomith::MenuNode& node) {
        if (node.name == name) {
            node.enabled = false;
            return true;
        }
        for (auto& child : node.children) {
            if (visit(child))
                return true;
        }
        return false;
    };
    // syncMenuBar runs only when a node changed, so an unknown name leaves the shown bar
    // untouched.
    if (visit(m_menuModel->root()))
        syncMenuBar();
}

// Maps each Button to its toolbar action. nullptr comes back only for a value outside the listed
// enumerators.
QAction* Tform_apresentacao::buttonAction(Button button) const
{
    switch (button) {
    case Button::Home: return b_home;
    case Button::Back: return b_volta;
    case Button::Forward: return b_proximo;
    case Button::Refresh: return b_refresh;
    case Button::Stop: return b_stop;
    case Button::SelectAll: return bot_selectall;
    case Button::Copy: return botao_copiar;
    case Button::Print: return bt_imprimir;
    case Button::Exit: return bt_sair;
    case Button::About: return b_about;
    }
    return nullptr;
}

void Tform_apresentacao::clickButton(Button button)
{
    // A pressed button runs its handler whether or not it is enabled or shown.
    switch (button) {
    case Button::Home: b_homeClick(); break;
    case Button::Back: b_voltaClick(); break;
    case Button::Forward: b_proximoClick(); break;
    case Button::Refresh: b_refreshClick(); break;
    case Button::Stop: b_stopClick(); break;
    case Button::SelectAll: bot_selectallClick(); break;
    case Button::Copy: botao_copiarClick(); break;
    case Button::Print: bt_imprimirClick(); break;
    case Button::Exit: bt_sairClick(); break;
    case Button::About: b_aboutClick(); break;
    }
}

bool Tform_apresentacao::isButtonEnabled(Button button) const
{
    // The action is used without a null check, so `button` must be one of the enumerators listed
    // in buttonAction; setButtonEnabled has the same precondition.
    return buttonAction(button)->isEnabled();
}

void Tform_apresentacao::setButtonEnabled(Button button, bool enabled)
{
    buttonAction(button)->setEnabled(enabled);
}

bool Tform_apresentacao::isBarVisible(Bar bar) const
{
    // The bar's own flag, so that the answer holds before the window is shown.
    const QWidget* w = bar == Bar::ToolBar ? static_cast<QWidget*>(toolbar) : static_cast<QWidget*>(barra_estado);
    // isHidden reads the widget's own hide flag. isVisible would be false for every bar until the
    // window itself is shown.
    return !w->isHidden();
}

void Tform_apresentacao::setBarVisible(Bar bar, bool visible)
{
    QWidget* w = bar == Bar::ToolBar ? static_cast<QWidget*>(toolbar) : static_cast<QWidget*>(barra_estado);
    // Before the window is shown, setVisible(true) only clears the hide flag, and the bar appears
    // together with the window.
    w->setVisible(visible);
}

void Tform_apresentacao::webStop()
{
    Web->Stop();
}

void Tform_apresentacao::webPrintPreview()
{
    Web->printPreview();
}

void Tform_apresentacao::webPageSetup()
{
    Web->pageSetup();
}

namespace {

// Menu commands on a bar that was never built act on an empty bar.
palomith::MenuBar& modelOf(std::unique_ptr<palomith::MenuBar>& model)
{
    // The model is created empty on first need, and the position is then looked up in that empty
    // model.
    if (!model)
        model = std::make_unique<palomith::MenuBar>();
    return *model;
}

} // namespace

void Tform_apresentacao::setMenuItemEnabled(const std::vector<int>& position, bool enabled)
{
    // Every menu edit is followed by syncMenuBar, so the shown bar always matches the model after
    // the command.
    modelOf(m_menuModel).at(position).enabled = enabled;
    syncMenuBar();
}

void Tform_apresentacao::renameMenuItem(const std::vector<int>& position, const std::string& caption)
{
    modelOf(m_menuModel).at(position).caption = caption;
    syncMenuBar();
}

void Tform_apresentacao::deleteMenuItem(const std::vector<int>& position)
{
    modelOf(m_menuModel).remove(position);
    syncMenuBar();
}

void Tform_apresentacao::openWebLink(const std::string& address)
{
    openAddress(fromBook(address));
}

void Tform_apresentacao::sendEmail(const std::string& address)
{
    // Nothing is added to the address, so it is opened exactly as the book wrote it, in the same
    // way as a web link.
    openAddress(fromBook(address));
}

void Tform_apresentacao::executeOrOpenFile(const std::string& file, const std::string& parameters)
{
    shellExecuteOrOpen(file, parameters, bookFolder());
}

std::string Tform_apresentacao::executableFolder() const
{
    // Returns the book folder, converted to book text by toBook.
    return toBook(bookFolder());
}

std::string Tform_apresentacao::windowsFolder() const
{
#ifdef Q_OS_WIN
    wchar_t buffer[MAX_PATH + 1];
    // GetWindowsDirectoryW returns 0 on failure and the needed size, terminator included, when the
    // buffer is too small. With room for MAX_PATH + 1 characters, only 1..MAX_PATH is a complete
    // path; any other result falls through to the empty string.
    const UINT n = GetWindowsDirectoryW(buffer, MAX_PATH + 1);
    if (n > 0 && n <= MAX_PATH)
        return toBook(QString::fromWCharArray(buffer, static_cast<qsizetype>(n)));
#endif
    // Also reached on Windows when the call fails or the path does not fit.
    return {}; // no such folder on this platform
}

std::string Tform_apresentacao::systemFolder() const
{
#ifdef Q_OS_WIN
    wchar_t buffer[MAX_PATH + 1];
    const UINT n = GetSystemDirectoryW(buffer, MAX_PATH + 1);
    // Same result check as in windowsFolder.
    if (n > 0 && n <= MAX_PATH)
        return toBook(QString::fromWCharArray(buffer, static_cast<qsizetype>(n)));
#endif
    return {};
}
