#pragma once

#include "basekit/RefCountedObj.h"
#include "basekit/SwapStream.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <streambuf>
#include <vector>

namespace Quarn {

class ByteBuffer;
class File;
class UniversalPath;

/// A stream that reads a file and can name it.
class FileBackedIStream {
public:
    virtual ~FileBackedIStream() = default;
    virtual File* GetFile() const = 0;
};

/// Reads a File through a buffer of a fixed size. It seeks the file before every
/// fill, so others may move the file's own position between reads.
class FileSwapIBuffer : public std::streambuf {
public:
    static constexpr size_t kDefaultBufferSize = 1048576;

    explicit FileSwapIBuffer(size_t bufferSize = kDefaultBufferSize);
    /// Starts over at the first byte of the file (none gives an empty stream).
    void ResetFile(File* file, size_t bufferSize);
    File* GetFile() const { return mFile; }

protected:
    int_type underflow() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode mode) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;

private:
    File* mFile{nullptr};
    std::vector<char> mBuffer;
    size_t mBufferSize{kDefaultBufferSize};
    int64_t mBufferStart{0}; // file offset of the first buffered byte
    int64_t mNextFill{0};    // file offset the next fill reads from
};

/// Reads a file that the caller opened and keeps; the stream never closes it.
class FileSwapIStream : public SwapIStream, public FileBackedIStream, public virtual std::istream {
public:
    explicit FileSwapIStream(File* file = nullptr, size_t bufferSize = FileSwapIBuffer::kDefaultBufferSize);

    void ResetFile(File* file, size_t bufferSize = FileSwapIBuffer::kDefaultBufferSize);
    File* GetFile() const override { return mBuffer.GetFile(); }
    /// The size of the file, or -1 without one.
    int64_t SizeOf() override;

private:
    FileSwapIBuffer mBuffer;
};

/// Like FileSwapIStream, but it can open the file itself from a path and then keeps
/// it open, owning it, until the stream goes or is reset. A path that does not open
/// leaves the stream failed with no file.
class FileSwapIStreamPersistent : public SwapIStream, public FileBackedIStream, public virtual std::istream {
public:
    explicit FileSwapIStreamPersistent(const UniversalPath& path,
                                       size_t bufferSize = FileSwapIBuffer::kDefaultBufferSize);
    explicit FileSwapIStreamPersistent(File* file, size_t bufferSize = FileSwapIBuffer::kDefaultBufferSize);
    ~FileSwapIStreamPersistent() override;

    void ResetFile(const UniversalPath& path, size_t bufferSize = FileSwapIBuffer::kDefaultBufferSize);
    /// The file stays the caller's.
    void ResetFile(File* file, size_t bufferSize = FileSwapIBuffer::kDefaultBufferSize);
    File* GetFile() const override { return mBuffer.GetFile(); }
    int64_t SizeOf() override;

private:
    std::unique_ptr<File> mOwnedFile;
    FileSwapIBuffer mBuffer;
};

/// Reads a block of memory.
class BufferSwapIStream : public SwapIStream, public virtual std::istream {
public:
    class StreamBuffer : public std::streambuf {
    public:
        /// With copy set the bytes are copied and the caller may free its block at
        /// once; otherwise they are read in place and the block must outlive the buffer.
        StreamBuffer(const void* data, size_t length, bool copy);
        void ResetBuffer(const void* data, size_t length, bool copy);

    protected:
        pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode mode) override;
        pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;

    private:
        std::vector<char> mCopy;
    };

    BufferSwapIStream(const void* data, size_t length, bool copy);

private:
    StreamBuffer mBuffer;
};

/// Deciphers or enciphers the bytes of a ByteBuffer while they are read.
///
/// Mode 0 passes the bytes unchanged. Mode 1 combines each byte by XOR with a keystream
/// drawn from the key bytes: the seed is the 64-bit FNV-1a hash of the key, and the 8
/// bytes of block i (most significant first) are the SplitMix64 finaliser of
/// seed + (i + 1) * 0x9E3779B97F4A7C15. Enciphering and deciphering are therefore the
/// same transform, and any position can be sought to. This is a stand-in that keeps
/// stored bytes from reading as plain text; it is not a security measure.
///
/// The size is the number of bytes the stream delivers, at most the buffer's size.
/// Another mode, a missing buffer, a missing key with a length or a negative size make
/// a buffer that is not valid, and the stream over it starts failed.
class CipherStreamBuffer : public std::streambuf {
public:
    enum Mode : uint8_t { kMode_Plain = 0, kMode_KeyedXOR = 1 };

    /// With owned set the buffer is held by a reference for the life of this one.
    CipherStreamBuffer(ByteBuffer* buffer, bool owned, uint8_t mode, const void* key, size_t keyLength,
                       int64_t size);
    ~CipherStreamBuffer() override;

    bool IsValid() const { return mValid; }
    int64_t GetSize() const { return mSize; }

protected:
    int_type underflow() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode mode) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;

private:
    void Fill(int64_t position);

    RefCountedObjPtr<ByteBuffer> mHeld;
    const ByteBuffer* mSource{nullptr};
    uint8_t mMode{kMode_Plain};
    uint64_t mSeed{0};
    bool mValid{false};
    int64_t mSize{0};
    int64_t mLength{0}; // the bytes delivered
    std::array<char, 4096> mWindow{};
    int64_t mWindowStart{0}; // stream position of mWindow[0]
};

/// Reads the clear bytes of a ciphered buffer. The pointer form holds a reference on
/// the buffer, so a new buffer with no other holder goes away with the stream; the
/// reference form only reads a buffer that must outlive the stream.
class DecryptSwapIStream : public SwapIStream, public virtual std::istream {
public:
    using StreamBuffer = CipherStreamBuffer;

    DecryptSwapIStream(ByteBuffer* buffer, uint8_t mode, const void* key, size_t keyLength, int64_t size);
    DecryptSwapIStream(ByteBuffer& buffer, uint8_t mode, const void* key, size_t keyLength, int64_t size);
    int64_t SizeOf() override { return mBuffer.GetSize(); }

private:
    StreamBuffer mBuffer;
};

/// Reads the ciphered form of a clear buffer; the inverse of DecryptSwapIStream with the
/// same mode and key. Buffer ownership as there.
class EncryptSwapIStream : public SwapIStream, public virtual std::istream {
public:
    using StreamBuffer = CipherStreamBuffer;

    EncryptSwapIStream(ByteBuffer* buffer, uint8_t mode, const void* key, size_t keyLength, int64_t size);
    EncryptSwapIStream(ByteBuffer& buffer, uint8_t mode, const void* key, size_t keyLength, int64_t size);
    int64_t SizeOf() override { return mBuffer.GetSize(); }

private:
    StreamBuffer mBuffer;
};

} // namespace Quarn
