/*
 * Works on Windows-1252 bytes throughout: accessKey finds the first single '&' mark,
 * withoutAccessMarks strips the marks, and withAccessKeys uses both to give each caption of one
 * level a distinct key. Keys are compared after upper(), so 'a' and 'A' count as the same key.
 */
#include "core/access_keys.h"

#include <set>

namespace palomith {

namespace {

// Letters and digits of Windows-1252 (those Unicode counts as letters or
// numbers, superscripts and fractions included).
bool isLetterOrDigit(unsigned char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    switch (c) {
    // Bytes above 7F that count as letters or digits.
    case 0x83: case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
    case 0xAA: case 0xB2: case 0xB3: case 0xB5: case 0xB9: case 0xBA: case 0xBC: case 0xBD: case 0xBE:
        return true;
    default:
        break;
    }
    // From C0 up every byte counts except D7 and F7.
    return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

// Upper case within Windows-1252; characters whose capital it lacks stay.
char upper(char ch)
{
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 0x20);
    switch (c) {
    case 0x9A: return static_cast<char>(0x8A);
    case 0x9C: return static_cast<char>(0x8C);
    case 0x9E: return static_cast<char>(0x8E);
    case 0xFF: return static_cast<char>(0x9F);
    default: break;
    }
    // The same 0x20 shift as ASCII, so E9 becomes C9; F7 is left as it is.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char>(c - 0x20);
    return ch;
}

} // namespace

char accessKey(std::string_view caption)
{
    // The loop stops one short of the end, so a trailing '&' marks nothing; in "Save && &Quit" the
    // pair is skipped and 'Q' is returned.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return upper(caption[i + 1]);
    }
    return 0;
}

std::string withoutAccessMarks(std::string_view caption)
{
    std::string plain;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                plain += '&';
                ++i;
            }
            continue;
        }
        plain += caption[i];
    }
    return plain;
}

std::vector<std::string> withAccessKeys(const std::vector<std::string>& captions)
{
    std::vector<std::string> out = captions;
    std::set<char> taken;
    std::vector<std::size_t> needKey;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const std::string& c = captions[i];
        if (c.empty() || c == "-")
            continue;
        const char key = accessKey(c);
        // The first caption with a key keeps it; a later one with the same key, or one with none,
        // is reassigned in the second pass.
        if (key != 0 && !taken.contains(key))
            taken.insert(key);
        else
            needKey.push_back(i);
    }
    for (std::size_t i : needKey) {
        const std::string plain = withoutAccessMarks(captions[i]);
        for (std::size_t k = 0; k < plain.size(); ++k) {
            // The byte is tested as a letter before upper-casing and its upper-cased form goes
            // into taken; with "&Open" and "&Options" the second loses 'O' and becomes "O&ptions".
            const char key = upper(plain[k]);
            if (!isLetterOrDigit(static_cast<unsigned char>(plain[k])) || taken.contains(key))
                continue;
            taken.insert(key);
            std::string marked;
            for (std::size_t j = 0; j < plain.size(); ++j) {
                if (j == k)
                    marked += '&';
                marked += plain[j];
                // Literal ampersands are doubled again so the new caption still shows them.
                if (plain[j] == '&')
                    marked += '&';
            }
            out[i] = marked;
            break;
        }
    }
    return out;
}

} // namespace palomith
