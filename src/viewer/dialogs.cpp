/*
 * Routes every modal box and dialog through one place. message, error and exec first offer what
 * would be shown to the test handler, if one is set, and return its answer; otherwise they run a
 * real QMessageBox or the dialog's own exec. The application title is kept in a function-local
 * static and is the caption of every error box.
 */
#include "viewer/dialogs.h"

#include "core/errors.h"
#include "viewer/booktext.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace Dialogs {
namespace {

TestHandler& testHandler()
{
    // Made on first use, so setTestHandler works whenever it is called.
    static TestHandler handler;
    return handler;
}

int showMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    // Book and error texts are plain: "<b>" in a message is shown as written.
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}

QString& title()
{
    static QString text = QStringLiteral("Palomith");
    return text;
}

} // namespace

void setApplicationTitle(const QString& text)
{
    title() = text;
}

QString applicationTitle()
{
    return title();
}

void setTestHandler(TestHandler handler)
{
    testHandler() = std::move(handler);
}

void message(QWidget* owner, const QString& caption, const QString& text)
{
    if (testHandler()) {
        testHandler()(Shown{Kind::Message, caption, text, owner, nullptr});
        return;
    }
    showMessageBox(owner, QMessageBox::Warning, caption, text);
}

void error(QWidget* owner, const QString& text)
{
    const QString caption = title();
    if (testHandler()) {
        testHandler()(Shown{Kind::Error, caption, text, owner, nullptr});
        return;
    }
    showMessageBox(owner, QMessageBox::Critical, caption, text);
}

int exec(QDialog* dialog, Kind kind)
{
    // The handler's return value stands in for exec's result; the text is left empty.
    if (testHandler())
        return testHandler()(Shown{kind, dialog->windowTitle(), QString(), dialog->parentWidget(), dialog});
    return dialog->exec();
}

bool guarded(QWidget* owner, const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const palomith::SilentStop&) {
        return false;
    } catch (const std::exception& e) {
        // An exception not derived from std::exception is not caught here and leaves guarded.
        error(owner, fromUtf8(e.what()));
        return false;
    }
}

} // namespace Dialogs
