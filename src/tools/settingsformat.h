#pragma once
// Settings files as authors write them, in either of two forms:
//
// By line: the settings text as a book stores it. Line N of the file (N from
// 0) is settings line N; lines 0 to 98 come first, the menu definition after
// them.
//
// Named: one "key = value" line per setting that differs from its default,
// in any order, then the menu definition:
//
//     # A comment: a line whose first non-blank character is "#".
//     title = My book
//     window_width = 800
//     index_path = C:\Book\data\index.htm
//     startup_actions = MESSAGE "Welcome"=="Hello"
//
//     [GERAL]
//     MENU_0=&Book
//     [MENU]
//     ITENS_0=Home-@-Exit
//     [ACOES]
//     MENUx0_0=WEBHOME()
//     MENUx0_1=APPLICATIONEXIT()
//
// The key names, value kinds and defaults are the table of settingskeys.h.
// A value is the text after the first "=", with spaces and tabs removed at
// both ends; a value written between double quotes loses that one pair, which
// keeps blanks at its ends ("  x ") or a value that itself starts and ends
// with a double quote. "#" starts a comment only at the start of a line, so
// colours such as #C0C0C0 need no quoting. The menu definition starts at the
// first line that begins with "["; from there every line but comments and
// blank lines is taken as written.
//
// A file is in the named form when its first line that is neither blank nor
// a comment is "key = value" with a key of the table (or a section line
// "[GERAL]"); otherwise it is taken by line.
//
// Encodings: books hold Windows-1252 text. A file that starts with a UTF-8
// byte-order mark, or that is valid UTF-8 and holds any non-ASCII character,
// is read as UTF-8 and converted; any other file is taken as Windows-1252
// bytes. A character that Windows-1252 cannot hold is an error.

#include "tools/diagnostics.h"

#include <string>
#include <string_view>
#include <vector>

namespace palomith {

enum class SettingsForm { ByLine, Named };
enum class TextEncoding { Detect, Utf8, Windows1252 };

struct SettingsSource {
    std::string fileName; // for messages
    SettingsForm form = SettingsForm::ByLine;
    bool readAsUtf8 = false; // the file held UTF-8 text (or a byte-order mark) and was converted
    // The settings lines, Windows-1252: lines 0 to 98 (always all of them in
    // the named form) and then the menu definition.
    std::vector<std::string> lines;
    // For each settings line, its 1-based line in the file; 0 for a line
    // that took its default.
    std::vector<int> fileLines;
    // What reading found: encoding problems, unknown or repeated keys.
    Diagnostics problems;

    // The settings block: every line followed by CR LF.
    std::string block() const;
    // The file line of settings line n (0 when it has none).
    int fileLineOf(int n) const;
};

// Reads a settings file's bytes.
SettingsSource readSettingsFile(std::string_view bytes, const std::string& fileName,
                                TextEncoding encoding = TextEncoding::Detect);

// A stored settings block, by line, as the viewer splits it.
SettingsSource settingsFromBlock(std::string_view block, const std::string& fileName);

// The settings lines in the named form, as UTF-8 text: every key with a
// comment saying what it does (reserved keys only when they hold text), then
// the menu definition as stored.
std::string namedSettingsText(const std::vector<std::string>& lines, std::string_view heading = {});

// True when the text is well-formed UTF-8; `hasNonAscii` tells whether it
// holds any byte above 7F.
bool isValidUtf8(std::string_view text, bool& hasNonAscii);

} // namespace palomith
