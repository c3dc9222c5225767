#pragma once

#include "basekit/Locale.h"
#include "basekit/RefCountedObj.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace Quarn {

class QuadChar;
namespace Unicode {
enum Encoding : int32_t;
}

/// Binds a string as the target of one SCSU string read from a stream.
///
/// A string travels as a 4-byte big-endian count of SCSU bytes followed by those
/// bytes; the empty string is a count of 0. A count the stream cannot satisfy, or
/// bytes that are not valid SCSU, fail the stream (failbit) and leave the target empty.
class SCSUExpandToUnistring {
public:
    explicit SCSUExpandToUnistring(unistring& target) : mTarget(&target) {}
    unistring& GetTarget() const { return *mTarget; }

private:
    unistring* mTarget;
};

/// Codes a string as SCSU for a stream, framed as SCSUExpandToUnistring reads it.
/// Text that has no SCSU form (a lone surrogate) is not valid: writing it fails the
/// stream and writes nothing, so a reader never meets a half-written string.
class SCSUCompressFromUnistring {
public:
    explicit SCSUCompressFromUnistring(const unistring& source);
    bool IsValid() const { return mValid; }
    const std::string& GetBytes() const { return mBytes; }

private:
    std::string mBytes;
    bool mValid{true};
};

/// Reads numbers most significant byte first, whatever this machine's order.
///
/// The design's 32-bit "long" forms are the int32_t and uint32_t overloads here: on
/// this platform long is 64 bits and is the same type as int64_t.
///
/// A multi-byte read takes one byte at a time and stops at the first failure; the
/// bytes not read keep their earlier values and the stream shows the failure.
class SwapIStream : public RefCountedObj {
public:
    explicit SwapIStream(std::istream& stream) : mStream(&stream) {}
    SwapIStream(const SwapIStream& other) = default;
    SwapIStream& operator=(const SwapIStream&) = delete;

    std::istream* operator->() const { return mStream; }

    /// Clears the error state and goes back to the first byte.
    void Reset();
    /// The number of bytes the stream holds, or -1 when it cannot tell.
    virtual int64_t SizeOf();

    std::istream& Get(char& value);
    std::istream& Get(unsigned char& value);
    std::istream& Get(short& value);
    std::istream& Get(unsigned short& value);
    std::istream& Get(int32_t& value);
    std::istream& Get(uint32_t& value);
    std::istream& Get(float& value);
    std::istream& Get(double& value);
    std::istream& Get(int64_t& value);
    std::istream& Get(uint64_t& value);
    /// The 4 bytes in stored order: a four-character code reads as written.
    std::istream& Get(QuadChar& value);
    /// Gathered in a temporary that is stored even when the read fails.
    std::istream& Get(Locale::Type& value);
    /// One byte; -1 at the end of the stream.
    std::istream& Get(International::DateElement& value);
    std::istream& Get(International::DateOrder& value);
    std::istream& Get(Unicode::Encoding& value);
    std::istream& Get(unistring& value);
    std::istream& Get(const SCSUExpandToUnistring& decoder);
    /// Reads a string into a zero-terminated buffer of capacity 16-bit units; a longer
    /// string is cut to capacity - 1 units. The whole string is consumed either way;
    /// a null buffer reads nothing.
    std::istream& Get(char16_t* buffer, size_t capacity);

    /// Checked reads for decoders of stored records, so that damaged bytes fail the
    /// stream instead of steering an allocation or a conversion.
    ///
    /// The bytes between the read position and the end; -1 when the stream cannot tell.
    int64_t GetRemaining();
    /// A count of items that take at least minItemBytes each: above limit, or more than
    /// the bytes left can hold, it fails the stream and reads as 0. Size a container by
    /// it, never by a count read unchecked.
    std::istream& GetCount(uint16_t& count, size_t minItemBytes, uint32_t limit = UINT16_MAX);
    std::istream& GetCount(uint32_t& count, size_t minItemBytes, uint32_t limit);
    /// A number that must lie in [low, high]: outside it, or not a number, it fails the
    /// stream and reads as low.
    std::istream& GetInRange(double& value, double low, double high);
    std::istream& GetInRange(float& value, float low, float high);

    /// The pointer forms read like the reference forms; a null pointer reads nothing.
    template <typename T> std::istream& Get(T* value) {
        if (!value) return *mStream;
        return Get(*value);
    }

private:
    std::istream* mStream;
};

/// Writes numbers most significant byte first, each value with one write.
class SwapOStream {
public:
    explicit SwapOStream(std::ostream& stream) : mStream(&stream) {}

    std::ostream* operator->() const { return mStream; }

    std::ostream& Put(char value);
    std::ostream& Put(unsigned char value);
    std::ostream& Put(short value);
    std::ostream& Put(unsigned short value);
    std::ostream& Put(int32_t value);
    std::ostream& Put(uint32_t value);
    std::ostream& Put(float value);
    std::ostream& Put(double value);
    std::ostream& Put(int64_t value);
    std::ostream& Put(uint64_t value);
    std::ostream& Put(QuadChar value);
    std::ostream& Put(Locale::Type value);
    /// Only the low byte of these is written.
    std::ostream& Put(International::DateElement value);
    std::ostream& Put(International::DateOrder value);
    std::ostream& Put(Unicode::Encoding value);
    /// A length-prefixed byte string: bytes[0] is the count n, and n + 1 bytes go out.
    std::ostream& Put(const unsigned char* bytes);
    std::ostream& Put(const unistring& text);
    std::ostream& Put(const SCSUCompressFromUnistring& encoder);
    /// Zero-terminated text, written as a string.
    std::ostream& Put(const char16_t* text);
    std::ostream& Put(const char16_t* text, size_t length);

private:
    std::ostream* mStream;
};

} // namespace Quarn
