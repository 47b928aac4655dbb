#pragma once
// The viewer's command line: `palomith_runtime [PATH]`. Without PATH the
// viewer reads its own executable, as a book does; with PATH it reads PATH's
// settings block (a book made here or the executable of a book made for
// Windows) and takes PATH's folder as the book folder.

#include <QString>
#include <QStringList>

struct Launch {
    enum class Action {
        Run,     // open `book`
        Help,    // print usage, exit 0
        Version, // print the version, exit 0
        Error,   // print `message` and the usage hint, exit with kExitUsage
    };
    Action action = Action::Run;
    QString book;    // Run: the file given, empty for the program itself
    QString message; // Error
};

inline constexpr int kExitUsage = 2;
inline constexpr int kExitUnreadableBook = 2;

// Reads the arguments after the program name (arguments[0] is the program).
// "--help"/"-h" and "--version" win over anything else; "--" ends the
// options, so that a file whose name starts with "-" can be given. More
// than one file, or an unknown option, is an error.
Launch parseLaunch(const QStringList& arguments);

// "palomith_runtime" and the version, ending with a line end.
QString launchVersionText();

// The usage text, ending with a line end.
QString launchUsage(const QString& programName);

// The file the window reads for `launch`: the book given, as the system
// would name it had it been started (links resolved, an absolute path), or
// `applicationFilePath` when none was given. Empty, with the reason in
// `error`, when the given file cannot be read as a book: missing, a folder,
// or unreadable.
QString bookFileFor(const Launch& launch, const QString& applicationFilePath, QString* error);
