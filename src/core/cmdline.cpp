/*
 * Scans the text once, character by character, building the current argument and pushing it onto
 * the result when an unquoted blank or the end of the text closes it. Two flags carry state
 * between steps. inArgument lets an empty quoted pair still count as an argument. quoted makes
 * blanks literal.
 */
#include "core/cmdline.h"

namespace palomith {

std::vector<std::string> splitCommandLine(std::string_view line)
{
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false; // an argument has begun, possibly an empty "" one
    bool quoted = false;
    std::size_t i = 0;
    const std::size_t n = line.size();

    while (i < n) {
        const char c = line[i];
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inArgument) {
                args.push_back(std::move(current));
                // A moved-from string has an unspecified value, so it is emptied before it is
                // reused.
                current.clear();
                inArgument = false;
            }
            ++i;
            continue;
        }
        inArgument = true;
        if (c == '\\') {
            std::size_t count = 0;
            while (i < n && line[i] == '\\') {
                ++count;
                ++i;
            }
            // Backslashes are halved only when a quote follows them. For example, three
            // backslashes and a quote give one backslash and a literal quote, while two give one
            // backslash and leave the quote to toggle quoting.
            if (i < n && line[i] == '"') {
                current.append(count / 2, '\\');
                if (count % 2 == 1) {
                    current.push_back('"');
                    ++i;
                }
                // With an even count the quote is handled as a quote below.
            } else {
                current.append(count, '\\');
            }
            continue;
        }
        if (c == '"') {
            if (quoted && i + 1 < n && line[i + 1] == '"') {
                current.push_back('"');
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current.push_back(c);
        ++i;
    }
    // Flushes the last argument even if a quote was never closed, so "ab gives ab.
    if (inArgument)
        args.push_back(std::move(current));
    return args;
}

} // namespace palomith
