#pragma once
// Fixtures for the viewer's tests: books made in a temporary folder, and a
// recorder that answers every modal dialog instead of a reader.

#include "viewer/dialogs.h"
#include "viewer/webbrowser.h"

#include <QApplication>
#include <QTest>

#include <QList>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace testsupport {

// The 99 numbered lines of an ordinary book (Windows-1252 texts): normal
// window 720×480 with a fixed border, every bar and button shown, no
// gradient, no effect, no menu bar, index page "C:\Livro\data\index.htm".
std::vector<std::string> defaultSettings();

// A book in a temporary folder: a stand-in executable with the settings
// block and trailer appended, and page files beside it. Page paths are
// relative to the book's folder ("data/index.htm") and their contents UTF-8.
class Book {
public:
    Book();
    // Writes the executable with `lines` (each followed by CR LF) as its block.
    QString write(const std::vector<std::string>& lines);
    // Writes the executable with these exact bytes as its block.
    QString writeBlock(const std::string& block);
    // Writes the executable without any block.
    QString writePlain();
    void addPage(const QString& relativePath, const QString& html);
    QString folder() const { return m_dir.path(); }
    QString executable() const;
    QString pagePath(const QString& relativePath) const;

private:
    QTemporaryDir m_dir;
};

// Answers every modal dialog while it lives and records what was shown.
class DialogRecorder {
public:
    explicit DialogRecorder(int answer = 1 /* QDialog::Accepted */);
    ~DialogRecorder();
    QList<Dialogs::Shown> shown;
    int answer;
    QList<Dialogs::Shown> ofKind(Dialogs::Kind kind) const;
    // The texts of the standard error boxes shown so far.
    QStringList errors() const;
};

} // namespace testsupport

// QTEST_MAIN for tests that drive the web engine: the "action" scheme must be
// registered before the application object exists, as the program does.
#define PALOMITH_TEST_MAIN(TestObject)                 \
    int main(int argc, char** argv)                    \
    {                                                  \
        WebBrowser::registerSchemes();                 \
        QApplication app(argc, argv);                  \
        TestObject tc;                                 \
        QTEST_SET_MAIN_SOURCE_PATH                     \
        return QTest::qExec(&tc, argc, argv);          \
    }
