/*
 * Turns the bytes of an HTML page into collapsed plain text plus its first title. extractPageText
 * chooses an encoding in this order: a leading three-byte marker, then a charset named in a meta
 * tag within the first 8192 bytes, and otherwise whether the bytes are well-formed UTF-8. It
 * converts to UTF-8 only when needed and then walks the text once. Character references are
 * decoded by decodeReference against a lazily built table of names. Tags are skipped with skipTag:
 * non-inline tags act as white space, and hidden elements lose everything up to their end tag. All
 * output goes through a TextSink, which collapses white space and drops control characters.
 */
#include "core/htmltext.h"

#include "core/cp1252.h"
#include "core/text.h"
#include "core/textfold.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace palomith {
namespace {

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiAlnum(char c) { return isAsciiAlpha(c) || (c >= '0' && c <= '9'); }
bool isHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
// Changes only A-Z, so the bytes of multi-byte UTF-8 characters pass through untouched.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

std::size_t findNoCase(std::string_view text, std::string_view needle, std::size_t from)
{
    // `needle` is lower-case ASCII and starts with '<', which has no case.
    for (std::size_t at = text.find(needle.front(), from); at != std::string_view::npos;
         at = text.find(needle.front(), at + 1)) {
        // substr is clamped at the end of the text, so a candidate cut short there has a different
        // size and fails the comparison.
        if (equalsNoCase(text.substr(at, needle.size()), needle))
            return at;
    }
    return std::string_view::npos;
}

bool isWellFormedUtf8(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        // ASCII runs are the common case: step over them eight at a time.
        while (pos + 8 <= text.size()) {
            std::uint64_t block;
            // Copying into a local integer avoids an unaligned or type-punned load. Any byte with
            // its top bit set makes the masked value non-zero and ends the fast path.
            std::copy_n(text.data() + pos, 8, reinterpret_cast<char*>(&block));
            if (block & 0x8080808080808080ULL)
                break;
            pos += 8;
        }
        if (pos >= text.size())
            break;
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t before = pos;
        // nextCodePoint advances pos past the sequence. A 0xFFFD result means malformed input,
        // unless it consumed exactly the three bytes compared here, which is that character
        // written literally in the text.
        if (nextCodePoint(text, pos) == 0xFFFD && !(pos - before == 3 && text.substr(before, 3) == "\xEF\xBF\xBD"))
            return false;
    }
    return true;
}

// The charset named by a <meta> tag near the top of the page, in small
// letters; empty when there is none.
std::string declaredCharset(std::string_view html)
{
    // Only the first 8192 bytes are searched. A charset declared later is ignored, and detection
    // falls back to the UTF-8 check.
    const std::string_view head = html.substr(0, std::min<std::size_t>(html.size(), 8192));
    for (std::size_t at = findNoCase(head, "<meta", 0); at != std::string_view::npos;
         at = findNoCase(head, "<meta", at + 5)) {
        // An unclosed tag gives npos from find; min clamps it to the end of the searched head.
        const std::size_t end = std::min(head.find('>', at), head.size());
        std::string tag(head.substr(at, end - at));
        // Lower-casing the whole tag makes both the key search and the returned label
        // case-insensitive; the label comparisons in detectPageEncoding rely on this.
        std::transform(tag.begin(), tag.end(), tag.begin(), lowerAscii);
        const std::size_t key = tag.find("charset");
        if (key == std::string::npos)
            continue;
        // 7 is the length of "charset". The loop then skips blanks, '=' and quotes, so
        // charset="UTF-8" gives utf-8, and content="text/html; charset=utf-8" is found the same
        // way.
        std::size_t pos = key + 7;
        while (pos < tag.size() && (isHtmlSpace(tag[pos]) || tag[pos] == '=' || tag[pos] == '"' || tag[pos] == '\''))
            ++pos;
        std::size_t stop = pos;
        while (stop < tag.size() && !isHtmlSpace(tag[stop]) && tag[stop] != '"' && tag[stop] != '\''
               && tag[stop] != ';' && tag[stop] != '/' && tag[stop] != '>')
            ++stop;
        // An empty value, as in charset="", yields nothing for this tag, and the search moves on
        // to the next meta tag.
        if (stop > pos)
            return tag.substr(pos, stop - pos);
    }
    return {};
}

struct NamedReference {
    char32_t codePoint;
    bool withoutSemicolon; // browsers also accept it without the closing ';'
};

const std::unordered_map<std::string_view, NamedReference>& namedReferences()
{
    // Built on first use by the lambda and stored in a function-local static, which C++
    // initialises exactly once.
    static const auto table = [] {
        std::unordered_map<std::string_view, NamedReference> map;
        // U+00A0..U+00FF, in order.
        static constexpr std::array<std::string_view, 96> latin1 = {
            "nbsp", "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect",
            "uml", "copy", "ordf", "laquo", "not", "shy", "reg", "macr",
            "deg", "plusmn", "sup2", "sup3", "acute", "micro", "para", "middot",
            "cedil", "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest",
            "Agrave", "Aacute", "Acirc", "Atilde", "Auml", "Aring", "AElig", "Ccedil",
            "Egrave", "Eacute", "Ecirc", "Euml", "Igrave", "Iacute", "Icirc", "Iuml",
            "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml", "times",
            "Oslash", "Ugrave", "Uacute", "Ucirc", "Uuml", "Yacute", "THORN", "szlig",
            "agrave", "aacute", "acirc", "atilde", "auml", "aring", "aelig", "ccedil",
            "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc", "iuml",
            "eth", "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide",
            "oslash", "ugrave", "uacute", "ucirc", "uuml", "yacute", "thorn", "yuml",
        };
        // emplace keeps the first entry for a name, so later tables cannot override these Latin-1
        // names.
        for (std::size_t i = 0; i < latin1.size(); ++i)
            map.emplace(latin1[i], NamedReference{static_cast<char32_t>(0xA0 + i), true});
        // Upper-case spellings are separate entries because lookups compare names
        // case-sensitively.
        for (auto [name, cp] : std::initializer_list<std::pair<std::string_view, char32_t>>{
                 {"quot", 34}, {"amp", 38}, {"lt", 60}, {"gt", 62},
                 {"QUOT", 34}, {"AMP", 38}, {"LT", 60}, {"GT", 62}, {"COPY", 0xA9}, {"REG", 0xAE}})
            map.emplace(name, NamedReference{cp, true});
        static constexpr std::array<std::pair<std::string_view, char32_t>, 60> others = {{
            {"apos", 39}, {"OElig", 338}, {"oelig", 339}, {"Scaron", 352}, {"scaron", 353},
            {"Yuml", 376}, {"fnof", 402}, {"circ", 710}, {"tilde", 732}, {"ensp", 8194},
            {"emsp", 8195}, {"thinsp", 8201}, {"zwnj", 8204}, {"zwj", 8205}, {"lrm", 8206},
            {"rlm", 8207}, {"ndash", 8211}, {"mdash", 8212}, {"lsquo", 8216}, {"rsquo", 8217},
            {"sbquo", 8218}, {"ldquo", 8220}, {"rdquo", 8221}, {"bdquo", 8222}, {"dagger", 8224},
            {"Dagger", 8225}, {"bull", 8226}, {"hellip", 8230}, {"permil", 8240}, {"prime", 8242},
            {"Prime", 8243}, {"lsaquo", 8249}, {"rsaquo", 8250}, {"oline", 8254}, {"euro", 8364},
            {"trade", 8482}, {"larr", 8592}, {"uarr", 8593}, {"rarr", 8594}, {"darr", 8595},
            {"harr", 8596}, {"minus", 8722}, {"ne", 8800}, {"le", 8804}, {"ge", 8805},
            {"infin", 8734}, {"hearts", 9829}, {"spades", 9824}, {"clubs", 9827}, {"diams", 9830},
            {"frasl", 8260}, {"sdot", 8901}, {"loz", 9674}, {"asymp", 8776}, {"equiv", 8801},
            {"radic", 8730}, {"sum", 8721}, {"prod", 8719}, {"part", 8706}, {"deg", 176},
        }};
        // "deg" is already present from the Latin-1 names, so its entry here is ignored and deg
        // keeps withoutSemicolon true.
        for (auto [name, cp] : others)
            map.emplace(name, NamedReference{cp, false});
        static constexpr std::array<std::string_view, 25> greek = {
            "Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta", "Iota",
            "Kappa", "Lambda", "Mu", "Nu", "Xi", "Omicron", "Pi", "Rho", "", "Sigma", "Tau",
            "Upsilon", "Phi", "Chi", "Psi", "Omega",
        };
        for (std::size_t i = 0; i < greek.size(); ++i) {
            // An empty slot gets no name but still counts, so later capitals stay aligned with
            // 0x391 + i.
            if (greek[i].empty())
                continue;
            map.emplace(greek[i], NamedReference{static_cast<char32_t>(0x391 + i), false});
        }
        static constexpr std::array<std::string_view, 25> smallGreek = {
            "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota",
            "kappa", "lambda", "mu", "nu", "xi", "omicron", "pi", "rho", "sigmaf", "sigma", "tau",
            "upsilon", "phi", "chi", "psi", "omega",
        };
        // Nothing is skipped here: sigmaf takes index 17, the slot the capitals leave empty, and
        // sigma lands one after it.
        for (std::size_t i = 0; i < smallGreek.size(); ++i)
            map.emplace(smallGreek[i], NamedReference{static_cast<char32_t>(0x3B1 + i), false});
        return map;
    }();
    return table;
}

// Builds collapsed text: a run of white space becomes one space, written only
// when more text follows, so the text neither starts nor ends with one.
class TextSink {
public:
    explicit TextSink(std::string& out) : m_out(out) {}

    // A space requested while the output is empty is dropped, so text never starts with one. A
    // trailing space is never written, because only byte and codePoint flush a pending one.
    void space() { m_pendingSpace = !m_out.empty(); }

    // Callers pass only ASCII here; multi-byte characters arrive through codePoint.
    void byte(char c)
    {
        if (m_pendingSpace) {
            m_out += ' ';
            m_pendingSpace = false;
        }
        m_out += c;
    }

    void codePoint(char32_t cp)
    {
        // A no-break space collapses together with ordinary white space.
        if (cp == 0xA0 || cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == '\f') {
            space();
            return;
        }
        // Remaining C0 controls and DEL are dropped without ending the current word.
        if (cp < 0x20 || cp == 0x7F)
            return;
        if (m_pendingSpace) {
            m_out += ' ';
            m_pendingSpace = false;
        }
        appendUtf8(m_out, cp);
    }

    // Decodes UTF-8 with nextCodePoint so each character goes through codePoint's rules.
    void bytes(std::string_view text)
    {
        for (std::size_t pos = 0; pos < text.size();)
            codePoint(nextCodePoint(text, pos));
    }

private:
    std::string& m_out;
    bool m_pendingSpace = false;
};

// Decodes the character reference at `html[pos]` == '&' into `sink` and
// returns the position after it; a '&' that starts no reference is text.
std::size_t decodeReference(std::string_view html, std::size_t pos, TextSink& sink)
{
    std::size_t at = pos + 1;
    if (at < html.size() && html[at] == '#') {
        ++at;
        const bool hex = at < html.size() && (html[at] == 'x' || html[at] == 'X');
        if (hex)
            ++at;
        const std::size_t digitsStart = at;
        char32_t value = 0;
        bool tooLarge = false;
        // Digits are consumed even past 0x10FFFF. tooLarge stops accumulating, so the char32_t
        // cannot wrap around.
        for (; at < html.size(); ++at) {
            const char c = html[at];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && lowerAscii(c) >= 'a' && lowerAscii(c) <= 'f')
                digit = lowerAscii(c) - 'a' + 10;
            if (digit < 0)
                break;
            if (!tooLarge) {
                value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
                tooLarge = value > 0x10FFFF;
            }
        }
        // "&#" or "&#x" with no digits is not a reference. Only the '&' is written, and the
        // following text is read again as text.
        if (at == digitsStart) {
            sink.byte('&');
            return pos + 1;
        }
        // The semicolon is optional for numeric references.
        if (at < html.size() && html[at] == ';')
            ++at;
        // Zero, surrogates and values above U+10FFFF become U+FFFD; for example, &#xD800; gives
        // U+FFFD.
        if (tooLarge || value == 0 || (value >= 0xD800 && value <= 0xDFFF))
            value = 0xFFFD;
        // A value in 80..9F is taken as that Windows-1252 byte. For example, &#150; gives the
        // character the code page places at byte 96 hex.
        if (value >= 0x80 && value <= 0x9F) {
            sink.bytes(cp1252ToUtf8(std::string(1, static_cast<char>(value))));
        } else {
            sink.codePoint(value);
        }
        return at;
    }
    std::size_t end = at;
    // Names longer than 32 alphanumeric characters are cut, so an over-long name cannot match with
    // its semicolon.
    while (end < html.size() && end - at < 32 && isAsciiAlnum(html[end]))
        ++end;
    const auto& table = namedReferences();
    const std::string_view name = html.substr(at, end - at);
    // With a ';' after it, the whole name must be in the table, letter case included.
    if (end < html.size() && html[end] == ';') {
        if (auto found = table.find(name); found != table.end()) {
            sink.codePoint(found->second.codePoint);
            return end + 1;
        }
    }
    // Without the semicolon, the longest name browsers accept that way.
    for (std::size_t length = std::min<std::size_t>(name.size(), 6); length >= 2; --length) {
        auto found = table.find(name.substr(0, length));
        if (found != table.end() && found->second.withoutSemicolon) {
            sink.codePoint(found->second.codePoint);
            return at + length;
        }
    }
    // Nothing matched, so the '&' is literal and the name that follows is read as text.
    sink.byte('&');
    return pos + 1;
}

// Text of an element whose content is no markup (the title): references
// decoded, everything else as written.
void appendPlainText(std::string_view text, TextSink& sink)
{
    // Tags are not interpreted here, but white space still collapses and controls are dropped
    // through the sink.
    for (std::size_t pos = 0; pos < text.size();) {
        const char c = text[pos];
        if (c == '&') {
            pos = decodeReference(text, pos, sink);
        } else if (static_cast<unsigned char>(c) < 0x80) {
            sink.codePoint(static_cast<unsigned char>(c));
            ++pos;
        } else {
            sink.codePoint(nextCodePoint(text, pos));
        }
    }
}

// Names not listed count as block-level, so their tags separate words. For example, a<br>b becomes
// "a b", while a<b>c</b>d stays "acd".
bool isInlineElement(std::string_view name)
{
    static constexpr std::array<std::string_view, 29> inlineNames = {
        "a", "abbr", "acronym", "b", "bdi", "bdo", "big", "blink", "cite", "code", "data", "del",
        "dfn", "em", "font", "i", "ins", "kbd", "mark", "nobr", "q", "s", "samp", "small",
        "span", "strike", "strong", "sub", "sup",
    };
    static constexpr std::array<std::string_view, 5> moreInline = {"time", "tt", "u", "var", "wbr"};
    return std::find(inlineNames.begin(), inlineNames.end(), name) != inlineNames.end()
        || std::find(moreInline.begin(), moreInline.end(), name) != moreInline.end();
}

bool isHiddenElement(std::string_view name)
{
    // Everything inside these elements is removed from the text, up to the matching end tag.
    return name == "script" || name == "style" || name == "noscript" || name == "template"
        || name == "iframe" || name == "noembed" || name == "noframes" || name == "xml";
}

// Position after the '>' that ends the tag whose attributes start at `pos`;
// a '>' inside a quoted attribute value does not end it.
std::size_t skipTag(std::string_view html, std::size_t pos)
{
    // A quote opens a value only right after '=', with blanks allowed in between. A stray quote
    // elsewhere in the tag does not hide its '>'.
    bool afterEquals = false;
    while (pos < html.size()) {
        const char c = html[pos];
        if (c == '>')
            return pos + 1;
        if ((c == '"' || c == '\'') && afterEquals) {
            const std::size_t close = html.find(c, pos + 1);
            // An unclosed quoted value runs to the end of the text.
            if (close == std::string_view::npos)
                return html.size();
            pos = close + 1;
            afterEquals = false;
            continue;
        }
        if (c == '=')
            afterEquals = true;
        else if (!isHtmlSpace(c))
            afterEquals = false;
        ++pos;
    }
    return html.size();
}

// Start of the end tag "</name" (any letter case) at or after `pos`, or the
// end of the text.
std::size_t findEndTag(std::string_view html, std::size_t pos, std::string_view name)
{
    for (std::size_t at = html.find("</", pos); at != std::string_view::npos; at = html.find("</", at + 2)) {
        const std::size_t after = at + 2 + name.size();
        // The name must be followed by a blank, '>', '/' or the end of the text, so </scriptx>
        // does not close a script element.
        if (equalsNoCase(html.substr(at + 2, name.size()), name)
            && (after >= html.size() || isHtmlSpace(html[after]) || html[after] == '>' || html[after] == '/'))
            return at;
    }
    return html.size();
}

} // namespace

PageEncoding detectPageEncoding(std::string_view html)
{
    // Checks in order: the leading marker, a declared UTF-8 label, then a declared Western label.
    // An unknown or missing label falls back to whether the bytes are well-formed UTF-8.
    if (html.starts_with("\xEF\xBB\xBF"))
        return PageEncoding::Utf8;
    const std::string charset = declaredCharset(html);
    if (charset == "utf-8" || charset == "utf8" || charset == "unicode-1-1-utf-8")
        return PageEncoding::Utf8;
    static constexpr std::array<std::string_view, 14> westernLabels = {
        "windows-1252", "cp1252", "x-cp1252", "iso-8859-1", "iso8859-1", "iso_8859-1", "iso88591",
        "latin1", "l1", "us-ascii", "ascii", "ansi_x3.4-1968", "cp819", "ibm819",
    };
    if (std::find(westernLabels.begin(), westernLabels.end(), charset) != westernLabels.end())
        return PageEncoding::Windows1252;
    // The well-formedness check runs on the raw bytes, so one malformed byte anywhere selects
    // Windows-1252.
    return isWellFormedUtf8(html) ? PageEncoding::Utf8 : PageEncoding::Windows1252;
}

std::string pageToUtf8(std::string_view html, PageEncoding encoding)
{
    if (encoding == PageEncoding::Windows1252)
        return cp1252ToUtf8(html);
    // The marker is dropped so it does not reach the text as a character.
    if (html.starts_with("\xEF\xBB\xBF"))
        html.remove_prefix(3);
    // Well-formed input is copied unchanged, without re-encoding.
    if (isWellFormedUtf8(html))
        return std::string(html);
    std::string out;
    out.reserve(html.size());
    // Re-encodes character by character, so each malformed sequence becomes whatever nextCodePoint
    // returns for it.
    for (std::size_t pos = 0; pos < html.size();)
        appendUtf8(out, nextCodePoint(html, pos));
    return out;
}

PageText extractPageText(std::string_view bytes)
{
    // Well-formed UTF-8 is read where it lies; anything else is converted.
    std::string converted;
    std::string_view html = bytes;
    if (html.starts_with("\xEF\xBB\xBF"))
        html.remove_prefix(3);
    // detectPageEncoding receives the unstripped bytes so it can see the marker; pageToUtf8 strips
    // it again itself.
    const PageEncoding encoding = detectPageEncoding(bytes);
    // A page detected as UTF-8 but malformed is still converted, so the walk below always reads
    // well-formed UTF-8.
    if (encoding == PageEncoding::Windows1252 || !isWellFormedUtf8(html)) {
        converted = pageToUtf8(bytes, encoding);
        html = converted;
    }
    PageText page;
    TextSink sink(page.text);
    bool haveTitle = false;
    std::size_t pos = 0;
    while (pos < html.size()) {
        const char c = html[pos];
        if (c == '&') {
            pos = decodeReference(html, pos, sink);
            continue;
        }
        if (c != '<') {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x80) {
                if (isHtmlSpace(c))
                    sink.space();
                else if (u >= 0x20 && u != 0x7F)
                    sink.byte(c);
                ++pos;
            } else {
                // nextCodePoint advances pos over the whole multi-byte character.
                sink.codePoint(nextCodePoint(html, pos));
            }
            continue;
        }
        const char next = pos + 1 < html.size() ? html[pos + 1] : '\0';
        // An unclosed comment hides everything to the end of the text.
        if (html.substr(pos, 4) == "<!--") {
            const std::size_t close = html.find("-->", pos + 4);
            pos = close == std::string_view::npos ? html.size() : close + 3;
        } else if (next == '!' || next == '?' || (next == '/' && !(pos + 2 < html.size() && isAsciiAlpha(html[pos + 2])))) {
            // Declarations, processing instructions and malformed end tags.
            const std::size_t close = html.find('>', pos + 2);
            pos = close == std::string_view::npos ? html.size() : close + 1;
        } else if (isAsciiAlpha(next) || next == '/') {
            const bool endTag = next == '/';
            std::size_t nameEnd = pos + (endTag ? 2 : 1);
            std::string name;
            // Tag names are lower-cased for the lookups below, so <SCRIPT> is hidden like
            // <script>.
            while (nameEnd < html.size() && (isAsciiAlnum(html[nameEnd]) || html[nameEnd] == '-' || html[nameEnd] == ':'))
                name += lowerAscii(html[nameEnd++]);
            // Attributes are skipped for end tags as well; after this, pos points just past the
            // '>'.
            pos = skipTag(html, nameEnd);
            // Both start and end tags of block-level elements break words.
            if (!isInlineElement(name))
                sink.space();
            // An end tag has no content to handle; a stray </title> or </script> is just a word
            // break.
            if (endTag)
                continue;
            if (isHiddenElement(name)) {
                const std::size_t close = findEndTag(html, pos, name);
                // close + 2 skips "</", so skipTag consumes the name and the closing '>'. With no
                // end tag, the rest of the page is dropped.
                pos = close < html.size() ? skipTag(html, close + 2) : close;
            } else if (name == "title") {
                const std::size_t close = findEndTag(html, pos, name);
                // Only the first title is kept, but the content of every title is removed from the
                // body text.
                if (!haveTitle) {
                    TextSink titleSink(page.title);
                    // The title gets its own sink, so its white space collapses independently of
                    // the body.
                    appendPlainText(html.substr(pos, close - pos), titleSink);
                    haveTitle = true;
                }
                pos = close < html.size() ? skipTag(html, close + 2) : close;
            }
        } else {
            // A '<' not followed by a letter, '/', '!' or '?' is literal text, as in "a < b".
            sink.byte('<');
            ++pos;
        }
    }
    return page;
}

} // namespace palomith
