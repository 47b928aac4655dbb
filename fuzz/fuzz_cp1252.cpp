// The code-page conversions between book texts (Windows-1252) and UTF-8.

#include "core/cp1252.h"
#include "core/text.h"
#include "support.h"

using namespace palomith;
using namespace palomith::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = asText(data, size);

    // As a book text: every byte survives the trip through UTF-8.
    const std::string utf8 = cp1252ToUtf8(text);
    require(utf8ToCp1252(utf8) == text, "a book text round-trips through UTF-8");

    // As UTF-8: one byte per sequence, good or bad.
    const std::string book = utf8ToCp1252(text);
    std::size_t sequences = 0;
    bool valid = true;
    for (std::size_t i = 0; i < text.size(); ++sequences) {
        const Utf8Sequence seq = decodeUtf8(text.substr(i));
        require(seq.length >= 1 && seq.length <= 4 && i + seq.length <= text.size(), "a sequence lies in the text");
        if (seq.valid)
            require(seq.codePoint <= 0x10FFFF && (seq.codePoint < 0xD800 || seq.codePoint > 0xDFFF), "a valid code point");
        valid = valid && seq.valid;
        i += seq.length;
    }
    require(book.size() == sequences, "one byte per sequence");
    if (valid && book.find('?') == std::string::npos)
        require(cp1252ToUtf8(book) == text, "UTF-8 the code page holds round-trips");
    return 0;
}
