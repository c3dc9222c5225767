/*
 * Feeds std::istream readers from a file, a block of memory or a ciphered ByteBuffer. Each stream
 * starts on a null buffer, because its own is a member built after the istream base, and then
 * takes its own with rdbuf(), which also clears the bad state the null one caused. The file and
 * cipher buffers keep a window: its start offset plus the place in the get area is the stream
 * position, underflow() loads the bytes after it, and a seek outside moves it, empty, to the
 * target. The memory buffer has the whole block as its get area.
 */
#include "basekit/FileSwapStream.h"

#include "basekit/ByteBuffer.h"
#include "basekit/File.h"
#include "basekit/UniversalPath.h"

#include <algorithm>

namespace Quarn {

namespace {

const std::streampos kBadPosition{std::streamoff(-1)};

// The absolute position a seek asks for, or -1 when it falls outside 0 to size.
int64_t SeekTarget(std::streamoff offset, std::ios_base::seekdir dir, int64_t current, int64_t size) {
    int64_t base = 0;
    if (dir == std::ios_base::cur)
        base = current;
    else if (dir == std::ios_base::end)
        base = size;
    // With size 100 and current 40, -10 from cur gives 30, and 10 from the end gives -1. The size
    // itself is allowed, as the place where reading finds the end; a size of -1, from a file that
    // cannot be measured, refuses every target.
    const int64_t target = base + offset;
    return target < 0 || target > size ? -1 : target;
}

// Enciphered bytes that were stored can be read back only while this hash and KeystreamBlock()
// stay as they are. With length 0 the loop does not run, so the key may then be null.
uint64_t HashKey(const void* key, size_t length) {
    uint64_t h = 0xCBF29CE484222325ull;
    const auto* bytes = static_cast<const uint8_t*>(key);
    for (size_t i = 0; i < length; ++i) {
        h ^= bytes[i];
        h *= 0x100000001B3ull;
    }
    return h;
}

// Uses only the seed and the block number, with no state carried from block to block, which lets
// Fill() start anywhere.
uint64_t KeystreamBlock(uint64_t seed, int64_t block) {
    uint64_t z = seed + uint64_t(block + 1) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void AttachCipher(std::istream& stream, CipherStreamBuffer& buffer) {
    stream.rdbuf(&buffer);
    // Must follow rdbuf(), which clears the state.
    if (!buffer.IsValid()) stream.setstate(std::ios_base::badbit);
}

} // namespace

// -- FileSwapIBuffer

FileSwapIBuffer::FileSwapIBuffer(size_t bufferSize) : mBufferSize(std::max<size_t>(bufferSize, 1)) {}

// The storage is given back, so the get area has to be emptied as well. A buffer size of 0 becomes
// 1, since a fill of no bytes would look like the end of the file.
void FileSwapIBuffer::ResetFile(File* file, size_t bufferSize) {
    mFile = file;
    mBufferSize = std::max<size_t>(bufferSize, 1);
    mBuffer.clear();
    mBuffer.shrink_to_fit();
    mBufferStart = 0;
    mNextFill = 0;
    setg(nullptr, nullptr, nullptr);
}

FileSwapIBuffer::int_type FileSwapIBuffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!mFile) return traits_type::eof();
    // The buffer is taken at the first read, so a stream that is never read costs nothing.
    mBuffer.resize(mBufferSize);
    mBufferStart = mNextFill;
    size_t got = 0;
    // A failure reads as the end of the file. As got is then 0, mNextFill stays put, and a read
    // after the stream's state is cleared tries the same place again.
    if (mFile->Seek(mBufferStart).IsError() || mFile->Read(mBuffer.data(), mBuffer.size(), &got).IsError())
        got = 0;
    setg(mBuffer.data(), mBuffer.data(), mBuffer.data() + got);
    mNextFill = mBufferStart + int64_t(got);
    return got == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
}

FileSwapIBuffer::pos_type FileSwapIBuffer::seekoff(off_type offset, std::ios_base::seekdir dir,
                                                   std::ios_base::openmode mode) {
    if (!(mode & std::ios_base::in)) return kBadPosition;
    const int64_t current = mBufferStart + (gptr() - eback());
    const int64_t target = SeekTarget(offset, dir, current, mFile ? mFile->GetSize() : 0);
    if (target < 0) return kBadPosition;
    // With bytes 1000 to 1999 buffered, a target of 1500 only moves the pointer; 2000 leaves the
    // get area used up, and the next read fills from mNextFill, which is also 2000.
    if (target >= mBufferStart && target <= mNextFill && eback()) {
        // Still inside what was read last: no need to go to the file again.
        setg(eback(), eback() + (target - mBufferStart), egptr());
    } else {
        // An empty get area starts and ends at the same offset, so both move together; the file is
        // not read until underflow().
        mBufferStart = target;
        mNextFill = target;
        setg(mBuffer.data(), mBuffer.data(), mBuffer.data());
    }
    return pos_type(target);
}

FileSwapIBuffer::pos_type FileSwapIBuffer::seekpos(pos_type position, std::ios_base::openmode mode) {
    return seekoff(off_type(position), std::ios_base::beg, mode);
}

// -- FileSwapIStream

FileSwapIStream::FileSwapIStream(File* file, size_t bufferSize)
    : std::istream(nullptr), SwapIStream(static_cast<std::istream&>(*this)), mBuffer(bufferSize) {
    ResetFile(file, bufferSize);
}

void FileSwapIStream::ResetFile(File* file, size_t bufferSize) {
    mBuffer.ResetFile(file, bufferSize);
    rdbuf(&mBuffer); // also clears the error state
}

int64_t FileSwapIStream::SizeOf() {
    return GetFile() ? GetFile()->GetSize() : -1;
}

// -- FileSwapIStreamPersistent

FileSwapIStreamPersistent::FileSwapIStreamPersistent(const UniversalPath& path, size_t bufferSize)
    : std::istream(nullptr), SwapIStream(static_cast<std::istream&>(*this)), mBuffer(bufferSize) {
    ResetFile(path, bufferSize);
}

FileSwapIStreamPersistent::FileSwapIStreamPersistent(File* file, size_t bufferSize)
    : std::istream(nullptr), SwapIStream(static_cast<std::istream&>(*this)), mBuffer(bufferSize) {
    ResetFile(file, bufferSize);
}

FileSwapIStreamPersistent::~FileSwapIStreamPersistent() = default;

void FileSwapIStreamPersistent::ResetFile(const UniversalPath& path, size_t bufferSize) {
    auto file = std::make_unique<File>();
    const bool opened = !file->Open(path, File::kRead).IsError();
    // The buffer changes to the new file, or to none, before the next line destroys the old one,
    // so it is not left pointing to a closed file.
    mBuffer.ResetFile(opened ? file.get() : nullptr, bufferSize);
    mOwnedFile = opened ? std::move(file) : nullptr;
    rdbuf(&mBuffer);
    if (!opened) setstate(std::ios_base::failbit);
}

void FileSwapIStreamPersistent::ResetFile(File* file, size_t bufferSize) {
    mBuffer.ResetFile(file, bufferSize);
    // Given the file it already owns, the stream keeps it; releasing it would leave the buffer on
    // a destroyed file.
    if (file != mOwnedFile.get()) mOwnedFile.reset();
    rdbuf(&mBuffer);
}

int64_t FileSwapIStreamPersistent::SizeOf() {
    return GetFile() ? GetFile()->GetSize() : -1;
}

// -- BufferSwapIStream

BufferSwapIStream::StreamBuffer::StreamBuffer(const void* data, size_t length, bool copy) {
    ResetBuffer(data, length, copy);
}

void BufferSwapIStream::StreamBuffer::ResetBuffer(const void* data, size_t length, bool copy) {
    const auto* bytes = static_cast<const char*>(data);
    // A null block reads as empty, whatever length came with it.
    if (!bytes) length = 0;
    char* begin = nullptr;
    if (copy) {
        mCopy.assign(bytes, bytes + length);
        begin = mCopy.data();
    } else {
        mCopy.clear();
        // The get area is never written through; streambuf only wants a char*.
        begin = const_cast<char*>(bytes);
    }
    setg(begin, begin, begin + length);
}

BufferSwapIStream::StreamBuffer::pos_type
BufferSwapIStream::StreamBuffer::seekoff(off_type offset, std::ios_base::seekdir dir,
                                         std::ios_base::openmode mode) {
    if (!(mode & std::ios_base::in)) return kBadPosition;
    const int64_t target = SeekTarget(offset, dir, gptr() - eback(), egptr() - eback());
    if (target < 0) return kBadPosition;
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

BufferSwapIStream::StreamBuffer::pos_type
BufferSwapIStream::StreamBuffer::seekpos(pos_type position, std::ios_base::openmode mode) {
    return seekoff(off_type(position), std::ios_base::beg, mode);
}

BufferSwapIStream::BufferSwapIStream(const void* data, size_t length, bool copy)
    : std::istream(nullptr), SwapIStream(static_cast<std::istream&>(*this)), mBuffer(data, length, copy) {
    rdbuf(&mBuffer);
}

// -- CipherStreamBuffer

CipherStreamBuffer::CipherStreamBuffer(ByteBuffer* buffer, bool owned, uint8_t mode, const void* key,
                                       size_t keyLength, int64_t size)
    : mSource(buffer), mMode(mode), mSize(size) {
    // Taken before the checks below, so that a new buffer with no other holder is released with
    // this one even when the mode, key or size is refused.
    if (owned) mHeld = buffer;
    setg(mWindow.data(), mWindow.data(), mWindow.data());
    mValid =
        buffer && size >= 0 && (key || keyLength == 0) && (mode == kMode_Plain || mode == kMode_KeyedXOR);
    if (!mValid) return;
    // A size of 100 over a 60-byte buffer delivers 60 bytes, a size of 40 only the first 40. The
    // length is taken once, so the buffer must not shrink while it is being read.
    mLength = std::min<int64_t>(size, int64_t(buffer->GetSize()));
    if (mode == kMode_KeyedXOR) mSeed = HashKey(key, keyLength);
}

CipherStreamBuffer::~CipherStreamBuffer() = default;

void CipherStreamBuffer::Fill(int64_t position) {
    const auto n = size_t(std::min<int64_t>(int64_t(mWindow.size()), mLength - position));
    const uint8_t* source = mSource->GetData() + position;
    uint64_t block = 0;
    for (size_t i = 0; i < n; ++i) {
        const int64_t at = position + int64_t(i);
        uint8_t byte = source[i];
        if (mMode == kMode_KeyedXOR) {
            // The test for i == 0 covers a window that starts inside a block. Position 13 lies in
            // block 1 with shift 56 - 40 = 16, the sixth byte from the top; at 16 block 2 begins
            // with shift 56.
            if (i == 0 || at % 8 == 0) block = KeystreamBlock(mSeed, at / 8);
            byte ^= uint8_t(block >> (56 - 8 * (at % 8)));
        }
        mWindow[i] = char(byte);
    }
    mWindowStart = position;
    setg(mWindow.data(), mWindow.data(), mWindow.data() + n);
}

CipherStreamBuffer::int_type CipherStreamBuffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // The window's end, or the target itself after a seek that left the window empty. At the end
    // of the data the window stays, so a seek back into it needs no Fill().
    const int64_t next = mWindowStart + (egptr() - eback());
    if (!mValid || next >= mLength) return traits_type::eof();
    Fill(next);
    return traits_type::to_int_type(*gptr());
}

CipherStreamBuffer::pos_type CipherStreamBuffer::seekoff(off_type offset, std::ios_base::seekdir dir,
                                                         std::ios_base::openmode mode) {
    if (!(mode & std::ios_base::in)) return kBadPosition;
    const int64_t windowEnd = mWindowStart + (egptr() - eback());
    const int64_t target = SeekTarget(offset, dir, mWindowStart + (gptr() - eback()), mLength);
    if (target < 0) return kBadPosition;
    if (target >= mWindowStart && target <= windowEnd) {
        setg(eback(), eback() + (target - mWindowStart), egptr());
    } else {
        mWindowStart = target;
        setg(mWindow.data(), mWindow.data(), mWindow.data());
    }
    return pos_type(target);
}

CipherStreamBuffer::pos_type CipherStreamBuffer::seekpos(pos_type position, std::ios_base::openmode mode) {
    return seekoff(off_type(position), std::ios_base::beg, mode);
}

// -- DecryptSwapIStream, EncryptSwapIStream

DecryptSwapIStream::DecryptSwapIStream(ByteBuffer* buffer, uint8_t mode, const void* key, size_t keyLength,
                                       int64_t size)
    : std::istream(nullptr), SwapIStream(static_cast<std::istream&>(*this)),
      mBuffer(buffer, true, mode, key, keyLength, size) {
    AttachCipher(*this, mBuffer);
}

DecryptSwapIStream::DecryptSwapIStream(ByteBuffer& buffer, uint8_t mode, const void* key, size_t keyLength,
                                       int64_t size)
    : std::istream(nullptr), SwapIStream(static_cast<std::istream&>(*this)),
      mBuffer(&buffer, false, mode, key, keyLength, size) {
    AttachCipher(*this, mBuffer);
}

// Runs the same transform as DecryptSwapIStream, as XOR with the same byte undoes itself: 0x41 ^
// 0x5A = 0x1B, and 0x1B ^ 0x5A = 0x41. A mode that is not its own inverse would have to tell
// CipherStreamBuffer the direction.
EncryptSwapIStream::EncryptSwapIStream(ByteBuffer* buffer, uint8_t mode, const void* key, size_t keyLength,
                                       int64_t size)
    : std::istream(nullptr), SwapIStream(static_cast<std::istream&>(*this)),
      mBuffer(buffer, true, mode, key, keyLength, size) {
    AttachCipher(*this, mBuffer);
}

EncryptSwapIStream::EncryptSwapIStream(ByteBuffer& buffer, uint8_t mode, const void* key, size_t keyLength,
                                       int64_t size)
    : std::istream(nullptr), SwapIStream(static_cast<std::istream&>(*this)),
      mBuffer(&buffer, false, mode, key, keyLength, size) {
    AttachCipher(*this, mBuffer);
}

} // namespace Quarn
