/*
 * Checks the swap streams over files, memory and ciphered buffers: values are read high byte
 * first, seeks land on the right byte whatever the buffer holds, and bad arguments show as a
 * failed stream. Most tests compare against the same byte pattern, so an expected value follows
 * from its offset. ReadAll leaves its stream failed at the end, so a stream that is read again
 * needs a Reset first.
 */
#include "basekit/ByteBuffer.h"
#include "basekit/File.h"
#include "basekit/FileSwapStream.h"
#include "basekit/UniversalPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Quarn;

namespace {

// Byte i is i * 7 + 3 modulo 256: 3, 10, 17 and so on. The values repeat only after 256 bytes, so
// a read that is off by less shows.
std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    return bytes;
}

std::vector<uint8_t> ReadAll(SwapIStream& s) {
    std::vector<uint8_t> bytes;
    for (;;) {
        unsigned char b = 0;
        // The failed Get ends the loop before its byte is stored.
        if (s.Get(b).fail()) return bytes;
        bytes.push_back(b);
    }
}

// A file of 300 patterned bytes in a folder of its own, removed afterwards.
class FileSwapStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test name keep tests that run at the same time out of each
        // other's folders.
        mDir = std::filesystem::temp_directory_path() /
               ("basekit-swap-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(mDir);
        mPath = (mDir / "data.bin").string();
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before a test opens the file.
        std::ofstream(mPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(mBytes.data()), mBytes.size());
    }
    void TearDown() override { std::filesystem::remove_all(mDir); }

    std::filesystem::path mDir;
    std::string mPath;
    const std::vector<uint8_t> mBytes = Pattern(300);
};

} // namespace

TEST_F(FileSwapStreamTest, SmallBufferReadsWholeFileAndSeeksBack) {
    File file;
    ASSERT_FALSE(file.Open(UniversalPath::FromPlatform(mPath), File::kRead).IsError());
    FileSwapIStream s(&file, 16);
    EXPECT_EQ(s.GetFile(), &file);
    EXPECT_EQ(s.SizeOf(), 300);

    // A value that straddles two fills of the buffer.
    s.seekg(14);
    uint32_t straddling = 0;
    s.Get(straddling);
    // Bytes 14 to 17 are 0x65, 0x6C, 0x73 and 0x7A, so the value is 0x656C737A.
    EXPECT_EQ(straddling, uint32_t(mBytes[14]) << 24 | mBytes[15] << 16 | mBytes[16] << 8 | mBytes[17]);

    s.seekg(250);
    // 250 - 240 = 10, far outside a 16-byte buffer around 250.
    s.seekg(-240, std::ios_base::cur);
    unsigned char b = 0;
    s.Get(b);
    EXPECT_EQ(b, mBytes[10]);

    s.Reset();
    EXPECT_EQ(ReadAll(s), mBytes);
    EXPECT_TRUE(s.eof());
    // Reset has to clear the end-of-file state as well as go back to the start.
    s.Reset();
    s.Get(b);
    EXPECT_EQ(b, mBytes[0]);

    s.seekg(301);
    EXPECT_TRUE(s.fail()) << "a seek past the end is refused";
}

TEST_F(FileSwapStreamTest, ReadsRightAfterOthersMoveTheFile) {
    File file;
    ASSERT_FALSE(file.Open(UniversalPath::FromPlatform(mPath), File::kRead).IsError());
    FileSwapIStream s(&file, 8);
    uint64_t firstFill = 0;
    // Eight bytes use up the 8-byte buffer, so the next Get must fill it again from the file.
    s.Get(firstFill);
    ASSERT_FALSE(file.Seek(200).IsError());
    unsigned char b = 0;
    s.Get(b);
    // Byte 8 is 59, while byte 200, where the file was left, is 123; the stream must go by its own
    // position.
    EXPECT_EQ(b, mBytes[8]);
}

TEST_F(FileSwapStreamTest, PersistentStreamOpensPathAndOwnsFile) {
    FileSwapIStreamPersistent s(UniversalPath::FromPlatform(mPath), 32);
    ASSERT_NE(s.GetFile(), nullptr);
    EXPECT_TRUE(s.GetFile()->IsOpen());
    EXPECT_EQ(ReadAll(s), mBytes);

    // A constructor returns no error, so a missing file shows in the fail state, the null file and
    // a size of -1.
    FileSwapIStreamPersistent missing(UniversalPath::FromPlatform((mDir / "none.bin").string()));
    EXPECT_TRUE(missing.fail());
    EXPECT_EQ(missing.GetFile(), nullptr);
    EXPECT_EQ(missing.SizeOf(), -1);
}

TEST(BufferSwapIStream, CopyFlagDecidesWhetherBytesAreCopiedOrReadInPlace) {
    unsigned char data[] = {0x12, 0x34, 0x56, 0x78};
    BufferSwapIStream copied(data, sizeof data, true);
    BufferSwapIStream inPlace(data, sizeof data, false);
    // Changed after both streams were made, so only the one reading in place may see it.
    data[0] = 0xAB;

    short a = 0;
    copied.Get(a);
    EXPECT_EQ(a, 0x1234);
    inPlace.Get(a);
    // 0xAB34 is negative as a short, so it is compared as unsigned.
    EXPECT_EQ(uint16_t(a), 0xAB34);

    EXPECT_EQ(copied.SizeOf(), 4);
    copied.seekg(-1, std::ios_base::end);
    unsigned char last = 0;
    copied.Get(last);
    EXPECT_EQ(last, 0x78);
    copied.seekg(5);
    EXPECT_TRUE(copied.fail());
}

// -- Ciphering streams

namespace {

std::vector<uint8_t> Cipher(bool encrypt, const std::vector<uint8_t>& bytes, uint8_t mode,
                            const std::string& key) {
    // Declared before the stream, so it outlives the stream that reads from it.
    ByteBuffer buffer(bytes.data(), bytes.size());
    if (encrypt) {
        EncryptSwapIStream s(buffer, mode, key.data(), key.size(), int64_t(bytes.size()));
        return ReadAll(s);
    }
    DecryptSwapIStream s(buffer, mode, key.data(), key.size(), int64_t(bytes.size()));
    return ReadAll(s);
}

} // namespace

TEST(CipherSwapIStream, EncryptAndDecryptAreInverses) {
    struct CipherCase {
        const char* key;
        size_t size;
    };
    // Sizes cross the 8-byte keystream blocks and the 4096-byte window.
    const CipherCase cases[] = {{"", 0}, {"k", 13}, {"a longer key of many bytes", 5000}};
    for (const CipherCase& c : cases) {
        SCOPED_TRACE(c.key);
        const std::vector<uint8_t> clear = Pattern(c.size);
        const std::vector<uint8_t> ciphered = Cipher(true, clear, CipherStreamBuffer::kMode_KeyedXOR, c.key);
        ASSERT_EQ(ciphered.size(), clear.size());
        // With no bytes the ciphered and clear vectors are both empty and cannot differ.
        if (c.size > 0) {
            EXPECT_NE(ciphered, clear);
        }
        EXPECT_EQ(Cipher(false, ciphered, CipherStreamBuffer::kMode_KeyedXOR, c.key), clear);
    }
    const std::vector<uint8_t> clear = Pattern(64);
    // Different keys must give different bytes, and plain mode must ignore its key.
    EXPECT_NE(Cipher(true, clear, CipherStreamBuffer::kMode_KeyedXOR, "one"),
              Cipher(true, clear, CipherStreamBuffer::kMode_KeyedXOR, "two"));
    EXPECT_EQ(Cipher(true, clear, CipherStreamBuffer::kMode_Plain, "any"), clear);
}

TEST(CipherSwapIStream, SeekingReadsSameBytesAsReadingThrough) {
    const std::string key = "seek";
    const std::vector<uint8_t> ciphered =
        Cipher(true, Pattern(6000), CipherStreamBuffer::kMode_KeyedXOR, key);
    ByteBuffer buffer(ciphered.data(), ciphered.size());
    DecryptSwapIStream s(buffer, CipherStreamBuffer::kMode_KeyedXOR, key.data(), key.size(), 6000);
    const std::vector<uint8_t> clear = Pattern(6000);
    // Jumps forward and back, to both sides of the 4096-byte window edge and, with 11, into the
    // middle of an 8-byte block. Deciphering must follow from the offset and not from the bytes
    // read before it.
    for (int64_t at : {4999, 3, 4096, 4095, 11}) {
        s.seekg(at);
        unsigned char b = 0;
        s.Get(b);
        EXPECT_EQ(b, clear[size_t(at)]) << "at " << at;
    }
}

TEST(CipherSwapIStream, SizeLimitsBytesAndBadArgumentsFail) {
    ByteBuffer buffer("abcdef", 6);
    // The size given wins over the buffer's six bytes, so reading ends after four.
    DecryptSwapIStream shorter(buffer, CipherStreamBuffer::kMode_Plain, nullptr, 0, 4);
    EXPECT_EQ(shorter.SizeOf(), 4);
    EXPECT_EQ(ReadAll(shorter), (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));

    EncryptSwapIStream badMode(buffer, 7, nullptr, 0, 6);
    EXPECT_TRUE(badMode.fail());
    // A null key is refused when a length of 4 is claimed for it; above, null with length 0 is
    // accepted in plain mode.
    DecryptSwapIStream missingKey(buffer, CipherStreamBuffer::kMode_KeyedXOR, nullptr, 4, 6);
    EXPECT_TRUE(missingKey.fail());
    // The cast selects the pointer form of the constructor.
    DecryptSwapIStream noBuffer(static_cast<ByteBuffer*>(nullptr), CipherStreamBuffer::kMode_Plain, nullptr,
                                0, 0);
    EXPECT_TRUE(noBuffer.fail());
}

TEST(CipherSwapIStream, PointerFormHoldsBufferForItsLife) {
    RefCountedObjPtr<ByteBuffer> buffer = new ByteBuffer("xy", 2);
    {
        DecryptSwapIStream s(buffer.get(), CipherStreamBuffer::kMode_Plain, nullptr, 0, 2);
        // One reference is the test's and one the stream's, which is given up when the scope ends.
        EXPECT_EQ(buffer->GetRefCount(), 2);
    }
    EXPECT_EQ(buffer->GetRefCount(), 1);
    {
        EncryptSwapIStream s(*buffer, CipherStreamBuffer::kMode_Plain, nullptr, 0, 2);
        // The reference form adds no count, so the caller has to keep the buffer alive as long as
        // the stream.
        EXPECT_EQ(buffer->GetRefCount(), 1);
    }
}
