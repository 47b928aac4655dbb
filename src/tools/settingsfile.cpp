/*
 * Turns the raw bytes of an author's settings file into a settings block. With fromUtf8, a leading
 * byte-order mark is dropped and valid UTF-8 is converted to Windows-1252. Otherwise the bytes are
 * kept and only checked, so the author can be told the file looks like UTF-8. Every line end then
 * becomes CR LF. isValidUtf8 supplies the validity and non-ASCII facts that choose the path, and
 * notes collect anything worth telling the author.
 */
#include "tools/settingsfile.h"

#include "core/cp1252.h"

namespace palomith {

bool isValidUtf8(std::string_view text, bool& hasNonAscii)
{
    hasNonAscii = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        hasNonAscii = true;
        std::size_t n;
        char32_t cp;
        // The lead byte gives the count n of continuation bytes and its payload bits, e.g. 0xC3
        // gives n=1, cp=3; stray continuation bytes 80–BF and F8–FF fall to the else branch.
        if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i+n is the index of the last continuation byte, so a truncated tail fails, e.g. a lone
        // "\xC3" at the end: 0+1 >= 1.
        if (i + n >= text.size())
            return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // kMin[n] is the smallest code point that needs n continuation bytes, so C0 80 decodes to
        // 0, below kMin[1]=0x80, and is rejected.
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

std::string settingsBlockFromFile(std::string_view bytes, bool fromUtf8, std::vector<std::string>* notes)
{
    // A null notes pointer silently discards every message.
    auto note = [&](std::string text) {
        if (notes)
            notes->push_back(std::move(text));
    };

    std::string text(bytes);
    bool hasNonAscii = false;
    // Checked before the BOM is erased, so a BOM alone sets hasNonAscii; without fromUtf8 an
    // otherwise ASCII file with a BOM still gets the looks-like-UTF-8 note.
    const bool utf8 = isValidUtf8(text, hasNonAscii);
    if (fromUtf8) {
        if (text.rfind("\xEF\xBB\xBF", 0) == 0)
            text.erase(0, 3);
        // Invalid UTF-8 is left byte for byte as it is.
        if (!utf8) {
            note("the settings file is not valid UTF-8; its bytes are taken as Windows-1252");
        } else if (hasNonAscii) {
            const std::string converted = utf8ToCp1252(text);
            // A round trip that differs from the input means at least one character had no
            // Windows-1252 form.
            if (cp1252ToUtf8(converted) != text)
                note("some characters have no Windows-1252 form and became \"?\"");
            text = converted;
        }
    } else if (utf8 && hasNonAscii) {
        note("the settings file looks like UTF-8; give --utf8 to convert it to Windows-1252");
    }

    // Every line, the last one included, ends with CR LF.
    std::string block;
    // Capacity hint only: room for one inserted CR per sixteen bytes plus a final CR LF.
    block.reserve(text.size() + text.size() / 16 + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR is inserted only before an LF that lacks one: "a\nb" becomes "a\r\nb", "a\r\nb"
        // stays, and a lone CR is kept unchanged.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            block += '\r';
        block += text[i];
    }
    // Empty text stays empty, and text ending in a lone CR gets nothing added; "x" becomes
    // "x\r\n".
    if (!block.empty() && block.back() != '\n' && block.back() != '\r')
        block += "\r\n";
    return block;
}

} // namespace palomith
