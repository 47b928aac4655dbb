/*
 * Formats the out-of-range index into the text of an IndexError.
 */
#include "core/errors.h"

namespace palomith {

IndexError listIndexError(long long index)
{
    return IndexError("List index out of bounds (" + std::to_string(index) + ")");
}

} // namespace palomith
