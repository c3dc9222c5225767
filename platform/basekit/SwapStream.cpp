#include "basekit/SwapStream.h"

#include "basekit/QuadChar.h"
#include "basekit/Unicode.h"

#include <algorithm>
#include <bit>
#include <istream>
#include <limits>
#include <ostream>

namespace Quarn {

namespace {

template <size_t N> struct UIntOf;
template <> struct UIntOf<1> { using type = uint8_t; };
template <> struct UIntOf<2> { using type = uint16_t; };
template <> struct UIntOf<4> { using type = uint32_t; };
template <> struct UIntOf<8> { using type = uint64_t; };

// Stores the bytes that arrived, most significant first, so that a short read
// leaves the low bytes as they were. The bytes are taken from the stream's
// buffer as read() takes them, with the same states set, but without read()'s
// guard object and copy call: for a value of a few bytes those cost more than
// the bytes. A stream not good reads nothing and fails; a short one fails at
// its end.
template <typename Bits> void ReadBigEndian(std::istream& s, Bits& bits) {
    using Traits = std::istream::traits_type;
    char bytes[sizeof(Bits)];
    size_t arrived = 0;
    std::streambuf* buffer = s.rdbuf();
    if (s.good() && buffer) {
        for (; arrived < sizeof(Bits); ++arrived) {
            const Traits::int_type c = buffer->sbumpc();
            if (Traits::eq_int_type(c, Traits::eof())) break;
            bytes[arrived] = Traits::to_char_type(c);
        }
        if (arrived < sizeof(Bits)) s.setstate(std::ios_base::eofbit | std::ios_base::failbit);
    } else {
        s.setstate(std::ios_base::failbit);
    }
    for (size_t i = 0; i < arrived && i < sizeof(Bits); ++i) {
        const int shift = int(sizeof(Bits) - 1 - i) * 8;
        const uint64_t mask = uint64_t(0xFF) << shift;
        bits = Bits((uint64_t(bits) & ~mask) | uint64_t(uint8_t(bytes[i])) << shift);
    }
}

template <typename T> std::istream& ReadValue(std::istream& s, T& value) {
    using Bits = typename UIntOf<sizeof(T)>::type;
    auto bits = std::bit_cast<Bits>(value);
    ReadBigEndian(s, bits);
    value = std::bit_cast<T>(bits);
    return s;
}

template <typename T> std::ostream& WriteValue(std::ostream& s, T value) {
    using Bits = typename UIntOf<sizeof(T)>::type;
    const auto bits = uint64_t(std::bit_cast<Bits>(value));
    char bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = char(bits >> (8 * (sizeof(T) - 1 - i)));
    return s.write(bytes, sizeof(T));
}

template <typename Enum> std::istream& ReadByteEnum(std::istream& s, Enum& value) {
    value = Enum(s.get()); // the byte, or -1 at the end
    return s;
}

int64_t RemainingIn(std::istream& s) {
    std::streambuf* buffer = s.rdbuf();
    if (!buffer) return -1;
    // Asked of the buffer, so that the stream's state and position are untouched.
    const auto here = buffer->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    if (here == std::streampos(-1)) return -1;
    const auto end = buffer->pubseekoff(0, std::ios_base::end, std::ios_base::in);
    buffer->pubseekpos(here, std::ios_base::in);
    if (end == std::streampos(-1)) return -1;
    return std::max<int64_t>(0, int64_t(end) - int64_t(here));
}

template <typename Count>
std::istream& ReadCount(SwapIStream& in, Count& count, size_t minItemBytes, uint32_t limit) {
    std::istream& s = *in.operator->();
    count = 0;
    Count read = 0;
    if (in.Get(read).fail()) return s;
    const int64_t left = in.GetRemaining();
    // Items of no bytes at all would let any count through: count them as one byte.
    const uint64_t need = uint64_t(read) * std::max<size_t>(minItemBytes, 1);
    if (read > limit || (left >= 0 && need > uint64_t(left))) {
        s.setstate(std::ios_base::failbit);
        return s;
    }
    count = read;
    return s;
}

template <typename T> std::istream& ReadInRange(SwapIStream& in, T& value, T low, T high) {
    std::istream& s = *in.operator->();
    T read = low;
    in.Get(read);
    // Written so that a NaN fails too.
    if (s.fail() || !(read >= low && read <= high)) {
        s.setstate(std::ios_base::failbit);
        value = low;
        return s;
    }
    value = read;
    return s;
}

// A count larger than the stream holds only reads until the data runs out, so a
// corrupt count costs no more memory than the bytes that are really there.
constexpr size_t kReadChunk = 64 * 1024;
// ICU takes lengths as int32_t.
constexpr uint32_t kMaxSCSUBytes = uint32_t(std::numeric_limits<int32_t>::max());

bool ReadBytes(std::istream& s, uint32_t count, std::string& bytes) {
    bytes.clear();
    // Where the stream can tell, a count beyond its end fails before anything is allocated.
    if (const int64_t left = RemainingIn(s); left >= 0 && count > uint64_t(left)) return false;
    while (bytes.size() < count) {
        const size_t want = std::min<size_t>(kReadChunk, count - bytes.size());
        const size_t had = bytes.size();
        bytes.resize(had + want);
        s.read(bytes.data() + had, std::streamsize(want));
        if (size_t(s.gcount()) != want) return false;
    }
    return true;
}

} // namespace

SCSUCompressFromUnistring::SCSUCompressFromUnistring(const unistring& source)
    : mBytes(Unicode::CompressSCSU(source)) {
    // The coder gives nothing for text it cannot code; only the empty text codes to nothing.
    mValid = source.empty() || (!mBytes.empty() && mBytes.size() <= kMaxSCSUBytes);
}

void SwapIStream::Reset() {
    mStream->clear();
    mStream->seekg(0);
}

int64_t SwapIStream::SizeOf() {
    // Asks the buffer directly so that the stream's state and position are untouched.
    std::streambuf* buffer = mStream->rdbuf();
    if (!buffer) return -1;
    const auto here = buffer->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    if (here == std::streampos(-1)) return -1;
    const auto end = buffer->pubseekoff(0, std::ios_base::end, std::ios_base::in);
    buffer->pubseekpos(here, std::ios_base::in);
    return end == std::streampos(-1) ? -1 : int64_t(end);
}

int64_t SwapIStream::GetRemaining() {
    return RemainingIn(*mStream);
}

std::istream& SwapIStream::GetCount(uint16_t& count, size_t minItemBytes, uint32_t limit) {
    return ReadCount(*this, count, minItemBytes, limit);
}

std::istream& SwapIStream::GetCount(uint32_t& count, size_t minItemBytes, uint32_t limit) {
    return ReadCount(*this, count, minItemBytes, limit);
}

std::istream& SwapIStream::GetInRange(double& value, double low, double high) {
    return ReadInRange(*this, value, low, high);
}

std::istream& SwapIStream::GetInRange(float& value, float low, float high) {
    return ReadInRange(*this, value, low, high);
}

std::istream& SwapIStream::Get(char& value) {
    return ReadValue(*mStream, value);
}
std::istream& SwapIStream::Get(unsigned char& value) {
    return ReadValue(*mStream, value);
}
std::istream& SwapIStream::Get(short& value) {
    return ReadValue(*mStream, value);
}
std::istream& SwapIStream::Get(unsigned short& value) {
    return ReadValue(*mStream, value);
}
std::istream& SwapIStream::Get(int32_t& value) {
    return ReadValue(*mStream, value);
}
std::istream& SwapIStream::Get(uint32_t& value) {
    return ReadValue(*mStream, value);
}
std::istream& SwapIStream::Get(float& value) {
    return ReadValue(*mStream, value);
}
std::istream& SwapIStream::Get(double& value) {
    return ReadValue(*mStream, value);
}
std::istream& SwapIStream::Get(int64_t& value) {
    return ReadValue(*mStream, value);
}
std::istream& SwapIStream::Get(uint64_t& value) {
    return ReadValue(*mStream, value);
}

std::istream& SwapIStream::Get(QuadChar& value) {
    // The code's value is its bytes read in written order, so a big-endian read of it
    // puts each byte where it was stored.
    uint32_t bits = value.GetValue();
    ReadBigEndian(*mStream, bits);
    value = QuadChar::FromValue(bits);
    return *mStream;
}

std::istream& SwapIStream::Get(Locale::Type& value) {
    int32_t gathered = 0;
    ReadValue(*mStream, gathered);
    value = Locale::Type(gathered);
    return *mStream;
}

std::istream& SwapIStream::Get(International::DateElement& value) {
    return ReadByteEnum(*mStream, value);
}
std::istream& SwapIStream::Get(International::DateOrder& value) {
    return ReadByteEnum(*mStream, value);
}
std::istream& SwapIStream::Get(Unicode::Encoding& value) {
    return ReadByteEnum(*mStream, value);
}

std::istream& SwapIStream::Get(unistring& value) {
    return Get(SCSUExpandToUnistring(value));
}

std::istream& SwapIStream::Get(const SCSUExpandToUnistring& decoder) {
    unistring& target = decoder.GetTarget();
    target.clear();
    uint32_t count = 0;
    if (ReadValue(*mStream, count).fail()) return *mStream;
    std::string bytes;
    if (count > kMaxSCSUBytes || !ReadBytes(*mStream, count, bytes) || !Unicode::ExpandSCSU(bytes, target)) {
        target.clear();
        mStream->setstate(std::ios_base::failbit);
    }
    return *mStream;
}

std::istream& SwapIStream::Get(char16_t* buffer, size_t capacity) {
    if (!buffer) return *mStream;
    unistring text;
    Get(text);
    if (capacity == 0) return *mStream;
    const size_t n = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return *mStream;
}

std::ostream& SwapOStream::Put(char value) {
    return WriteValue(*mStream, value);
}
std::ostream& SwapOStream::Put(unsigned char value) {
    return WriteValue(*mStream, value);
}
std::ostream& SwapOStream::Put(short value) {
    return WriteValue(*mStream, value);
}
std::ostream& SwapOStream::Put(unsigned short value) {
    return WriteValue(*mStream, value);
}
std::ostream& SwapOStream::Put(int32_t value) {
    return WriteValue(*mStream, value);
}
std::ostream& SwapOStream::Put(uint32_t value) {
    return WriteValue(*mStream, value);
}
std::ostream& SwapOStream::Put(float value) {
    return WriteValue(*mStream, value);
}
std::ostream& SwapOStream::Put(double value) {
    return WriteValue(*mStream, value);
}
std::ostream& SwapOStream::Put(int64_t value) {
    return WriteValue(*mStream, value);
}
std::ostream& SwapOStream::Put(uint64_t value) {
    return WriteValue(*mStream, value);
}
std::ostream& SwapOStream::Put(QuadChar value) {
    return mStream->write(value.Bytes(), 4);
}
std::ostream& SwapOStream::Put(Locale::Type value) {
    return WriteValue(*mStream, int32_t(value));
}

std::ostream& SwapOStream::Put(International::DateElement value) {
    return mStream->put(char(value));
}
std::ostream& SwapOStream::Put(International::DateOrder value) {
    return mStream->put(char(value));
}
std::ostream& SwapOStream::Put(Unicode::Encoding value) {
    return mStream->put(char(value));
}

std::ostream& SwapOStream::Put(const unsigned char* bytes) {
    if (!bytes) {
        mStream->setstate(std::ios_base::failbit);
        return *mStream;
    }
    return mStream->write(reinterpret_cast<const char*>(bytes), std::streamsize(bytes[0]) + 1);
}

std::ostream& SwapOStream::Put(const unistring& text) {
    return Put(SCSUCompressFromUnistring(text));
}

std::ostream& SwapOStream::Put(const SCSUCompressFromUnistring& encoder) {
    if (!encoder.IsValid()) {
        mStream->setstate(std::ios_base::failbit);
        return *mStream;
    }
    const std::string& bytes = encoder.GetBytes();
    const auto count = uint32_t(bytes.size());
    std::string framed{char(count >> 24), char(count >> 16), char(count >> 8), char(count)};
    framed += bytes;
    return mStream->write(framed.data(), std::streamsize(framed.size()));
}

std::ostream& SwapOStream::Put(const char16_t* text) {
    if (!text) {
        mStream->setstate(std::ios_base::failbit);
        return *mStream;
    }
    return Put(unistring(text));
}

std::ostream& SwapOStream::Put(const char16_t* text, size_t length) {
    if (!text && length > 0) {
        mStream->setstate(std::ios_base::failbit);
        return *mStream;
    }
    return Put(length == 0 ? unistring() : unistring(text, length));
}

} // namespace Quarn
