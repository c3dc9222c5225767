#pragma once

#include "basekit/RefCountedObj.h"
#include "basekit/SwapStream.h"

#include <istream>
#include <sstream>
#include <streambuf>

namespace Quarn {

/// A byte-order stream over its own string stream: what is put can be read back.
/// Both sides share one string stream, so operator-> must be qualified with the
/// side wanted (SwapIStream:: or SwapOStream::).
class StringSwapStream : public SwapIStream, public SwapOStream, public virtual std::stringstream {
public:
    StringSwapStream();
};

/// A 16-bit character input stream over a stream buffer that the caller keeps alive.
class IUnicodeStreamShim : public RefCountedObj, public std::basic_istream<char16_t> {
public:
    explicit IUnicodeStreamShim(std::basic_streambuf<char16_t>* buffer);
};

} // namespace Quarn
