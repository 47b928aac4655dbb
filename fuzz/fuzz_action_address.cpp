// A command link as the engine hands it over: the written address recovered
// from its encoded form, converted to the book's code page, and decoded to
// an action text.

#include "core/action_address.h"
#include "core/cp1252.h"
#include "support.h"

using namespace palomith;
using namespace palomith::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view encoded = asText(data, size);

    const std::string written = recoverWrittenAddress(encoded);
    require(written.size() <= encoded.size(), "recovering an address only removes escapes");

    const std::string bookText = utf8ToCp1252(written);
    require(bookText.size() <= written.size(), "the code page takes no more bytes than UTF-8");

    if (isActionAddress(bookText)) {
        const std::string action = decodeActionAddress(bookText);
        require(action.size() <= bookText.size(), "decoding an action address only shortens it");
    }
    return 0;
}
