/*
 * Sets up streams over memory, one owning its string stream and one borrowing a buffer.
 */
#include "basekit/StringSwapStream.h"

namespace Quarn {

// The virtual base is built first, so both sides bind to a constructed stream.
StringSwapStream::StringSwapStream()
    : std::stringstream(std::ios_base::in | std::ios_base::out | std::ios_base::binary),
      SwapIStream(static_cast<std::istream&>(*this)), SwapOStream(static_cast<std::ostream&>(*this)) {}

IUnicodeStreamShim::IUnicodeStreamShim(std::basic_streambuf<char16_t>* buffer)
    : std::basic_istream<char16_t>(buffer) {}

} // namespace Quarn
