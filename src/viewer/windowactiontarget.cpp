/*
 * Carries out a book's window actions on the BookWindow it is given. Most methods pass the request
 * on to the window itself or to its menu bar, tool bar, status bar or web view, converting text
 * with fromBook on the way in and toBook on the way out. The only state is the window reference.
 * The Windows and system folder queries ask the operating system directly and answer with an empty
 * text on other platforms.
 */
#include "viewer/windowactiontarget.h"

#include "viewer/gradientcaption.h"
#include "viewer/windowgeometry.h"

#include "core/cp1252.h"
#include "core/paths.h"
#include "viewer/bookmenubar.h"
#include "viewer/booktext.h"
#include "viewer/booktoolbar.h"
#include "viewer/bookwindow.h"
#include "viewer/dialogs.h"
#include "viewer/shell.h"
#include "viewer/shellopen.h"
#include "viewer/webview.h"

#include <QAction>
#include <QDir>
#include <QStatusBar>

#include <filesystem>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// Only a reference to the window is kept, so the window must outlive this target.
WindowActionTarget::WindowActionTarget(BookWindow& window)
    : m_window(window)
{
}

void WindowActionTarget::showMessage(const std::string& title, const std::string& text)
{
    Dialogs::message(&m_window, fromBook(title), fromBook(text));
}

void WindowActionTarget::setApplicationTitle(const std::string& title)
{
    m_window.setTitle(fromBook(title));
}

void WindowActionTarget::closeMainWindow()
{
    m_window.closeWindow();
}

void WindowActionTarget::maximizeWindow()
{
    // A fixed-size window is freed first: a window manager does not
    // maximise a window whose minimum is its maximum.
    m_window.caption()->sizeLock()->release();
    // Clearing the minimised bit while adding the maximised one brings a minimised window back
    // maximised, and any other state bits are kept.
    m_window.setWindowState((m_window.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void WindowActionTarget::minimizeApplication()
{
    m_window.showMinimized();
}

void WindowActionTarget::navigate(const std::string& bookRelativePath)
{
    m_window.openBookPage(bookRelativePath);
}

std::string WindowActionTarget::indexPath() const
{
    return m_window.fields().indexPath;
}

void WindowActionTarget::disableMenuByName(const std::string& name)
{
    m_window.bookMenuBar()->disableByName(name);
}

void WindowActionTarget::clickButton(Button button)
{
    m_window.pressButton(button);
}

bool WindowActionTarget::isButtonEnabled(Button button) const
{
    return m_window.toolBar()->action(button)->isEnabled();
}

void WindowActionTarget::setButtonEnabled(Button button, bool enabled)
{
    m_window.toolBar()->action(button)->setEnabled(enabled);
}

QWidget* WindowActionTarget::bar(Bar which) const
{
    // Any value other than ToolBar gives the status bar.
    if (which == Bar::ToolBar)
        return m_window.toolBar();
    return m_window.statusBar();
}

bool WindowActionTarget::isBarVisible(Bar which) const
{
    // The bar's own flag, so that the answer holds before the window is shown.
    return !bar(which)->isHidden();
}

void WindowActionTarget::setBarVisible(Bar which, bool visible)
{
    bar(which)->setVisible(visible);
}

void WindowActionTarget::webStop()
{
    m_window.webView()->stop();
}

void WindowActionTarget::webPrintPreview()
{
    m_window.webView()->printPreview();
}

void WindowActionTarget::webPageSetup()
{
    m_window.webView()->pageSetup();
}

void WindowActionTarget::setMenuItemEnabled(const std::vector<int>& position, bool enabled)
{
    m_window.bookMenuBar()->setItemEnabled(position, enabled);
}

void WindowActionTarget::renameMenuItem(const std::vector<int>& position, const std::string& caption)
{
    m_window.bookMenuBar()->renameItem(position, caption);
}

void WindowActionTarget::deleteMenuItem(const std::vector<int>& position)
{
    m_window.bookMenuBar()->deleteItem(position);
}

void WindowActionTarget::openWebLink(const std::string& address)
{
    // Web links and mail addresses take the same path to the desktop's opener; the address's form
    // decides what opens it.
    openAddress(fromBook(address));
}

void WindowActionTarget::sendEmail(const std::string& address)
{
    openAddress(fromBook(address));
}

void WindowActionTarget::executeOrOpenFile(const std::string& file, const std::string& parameters)
{
    shellExecuteOrOpen(file, parameters, m_window.bookFolder());
}

std::string WindowActionTarget::executableFolder() const
{
    // A book asking for the executable's folder gets the book's own folder, not the viewer
    // program's.
    return toBook(m_window.bookFolder());
}

std::string WindowActionTarget::windowsFolder() const
{
#ifdef Q_OS_WIN
    wchar_t buffer[MAX_PATH + 1];
    const UINT n = GetWindowsDirectoryW(buffer, MAX_PATH + 1);
    // On success GetWindowsDirectoryW returns the path's length without its terminating null, and
    // 0 on failure; a result above MAX_PATH is the size the path would need, so only 1 to MAX_PATH
    // means a whole path is in the buffer, and anything else falls through to the empty answer.
    if (n > 0 && n <= MAX_PATH)
        return toBook(QString::fromWCharArray(buffer, static_cast<qsizetype>(n)));
#endif
    return {}; // no such folder on this platform
}

std::string WindowActionTarget::systemFolder() const
{
#ifdef Q_OS_WIN
    wchar_t buffer[MAX_PATH + 1];
    const UINT n = GetSystemDirectoryW(buffer, MAX_PATH + 1);
    // The same length check as windowsFolder, for the system folder.
    if (n > 0 && n <= MAX_PATH)
        return toBook(QString::fromWCharArray(buffer, static_cast<qsizetype>(n)));
#endif
    return {};
}
