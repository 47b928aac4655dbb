#pragma once
// Every modal dialog of the viewer goes through here, so that tests can
// answer them instead of a reader.

#include <QString>

#include <exception>
#include <functional>

class QDialog;
class QWidget;

namespace Dialogs {

enum class Kind { Message, Error, About, Print, PrintPreview, PageSetup, SaveFile };

struct Shown {
    Kind kind;
    QString caption;
    QString text;
    QWidget* owner;
    QDialog* dialog; // the dialog itself for About and the print dialogs, else null
};

// For tests only: while a handler is set, no dialog is shown; the handler
// gets what would have been shown and returns the dialog's result.
using TestHandler = std::function<int(const Shown&)>;
void setTestHandler(TestHandler handler);

// The application's title: the caption of the standard error box.
void setApplicationTitle(const QString& title);
QString applicationTitle();

// A message box owned by `owner`: warning icon and a single OK button.
void message(QWidget* owner, const QString& caption, const QString& text);

// The standard error box: the error's message with an OK button.
void error(QWidget* owner, const QString& text);

// Runs a prepared dialog modally and returns its result.
int exec(QDialog* dialog, Kind kind);

// Runs `handler` as an event handler runs: an error that escapes it is shown
// in the standard error box and the program goes on; a silent stop shows
// nothing. Returns false when the handler did not finish.
bool guarded(QWidget* owner, const std::function<void()>& handler);

} // namespace Dialogs
