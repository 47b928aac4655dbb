#include "core/action_address.h"

#include "core/text.h"

namespace palomith {
namespace {

constexpr std::string_view kMarker = "ACTION:";

// The byte of the %XX escape at `pos`, or -1 when there is none.
int escapeAt(std::string_view text, std::size_t pos)
{
    if (pos + 2 >= text.size() || text[pos] != '%')
        return -1;
    const int high = hexValue(text[pos + 1]);
    const int low = hexValue(text[pos + 2]);
    return (high < 0 || low < 0) ? -1 : high * 16 + low;
}

std::string decodeEveryEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const int byte = escapeAt(text, i);
        if (byte >= 0) {
            out += static_cast<char>(byte);
            i += 3;
        } else {
            out += text[i++];
        }
    }
    return out;
}

bool hasStrayPercent(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && escapeAt(text, i) < 0)
            return true;
    }
    return false;
}

// Length in escapes of the UTF-8 character whose escaped bytes start at `pos`,
// or 0 when they do not form one well-formed multi-byte character (no
// overlong forms, no surrogates, nothing above U+10FFFF).
std::size_t utf8EscapeRun(std::string_view text, std::size_t pos)
{
    // A character takes at most four bytes: gather the escapes that follow
    // one another and read the bytes they carry.
    char bytes[4];
    std::size_t count = 0;
    for (; count < sizeof bytes; ++count) {
        const int byte = escapeAt(text, pos + 3 * count);
        if (byte < 0)
            break;
        bytes[count] = static_cast<char>(byte);
    }
    if (count == 0)
        return 0;
    const Utf8Sequence seq = decodeUtf8(std::string_view(bytes, count));
    return seq.valid && seq.length > 1 ? seq.length : 0;
}

std::string decodeUtf8Escapes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t run = utf8EscapeRun(text, i);
        if (run == 0) {
            out += text[i++];
            continue;
        }
        for (std::size_t k = 0; k < run; ++k)
            out += static_cast<char>(escapeAt(text, i + 3 * k));
        i += 3 * run;
    }
    return out;
}

} // namespace

bool isActionAddress(std::string_view url)
{
    return upperAscii(url).find(kMarker) != std::string::npos;
}

std::string decodeActionAddress(std::string_view url)
{
    const std::string_view rest = url.size() > kMarker.size() ? url.substr(kMarker.size()) : std::string_view();
    return replaceAll(replaceAll(rest, "%20", " "), "%", "\"");
}

std::string recoverWrittenAddress(std::string_view encodedUrlUtf8)
{
    std::string engineForm = decodeEveryEscape(encodedUrlUtf8);
    if (!hasStrayPercent(engineForm))
        engineForm.assign(encodedUrlUtf8);
    return decodeUtf8Escapes(engineForm);
}

} // namespace palomith
