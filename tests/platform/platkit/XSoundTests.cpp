// Clipboard sounds handed on as WAVE files.
#include "platkit/XSound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the lowest `bytes` bytes of value, highest first: 0x8051 in two bytes gives 80 51.
void PutBE(Bytes& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Starts at the last byte and shifts each earlier one in below it, so 22 56 00 00 reads as 0x5622,
// which is 22050. The at() call throws if a field lies past the end.
uint32_t LE(const Bytes& in, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | in.at(at + size_t(i));
    return value;
}

// The defaults describe a format 1 sound of mono 8-bit samples at 22050 Hz, so a case names only
// what differs. The rate is 16.16 fixed point, hence the shift by 16. The 0x8000 bit in the
// command marks its last field as an offset into the resource.
struct SoundShape {
    int format{1};
    bool extended{false};
    uint32_t channels{1};
    uint32_t bits{8};
    uint32_t fixedRate{22050u << 16};
    uint8_t encoding{0};
    uint16_t command{0x8000 | 81};
};

/// A sound resource: its head and one command pointing at a header followed
/// by `samples`; a format 1 sound names one data format.
Bytes MakeSound(const SoundShape& shape, const Bytes& samples) {
    Bytes out;
    PutBE(out, uint32_t(shape.format), 2);
    if (shape.format == 1) {
        PutBE(out, 1, 2);
        PutBE(out, 5, 2);
        PutBE(out, 0x80, 4);
    } else {
        PutBE(out, 0, 2);
    }
    PutBE(out, 1, 2);
    PutBE(out, shape.command, 2);
    PutBE(out, 0, 2);
    // The header follows directly after this four-byte offset. In format 1, 16 bytes are already
    // written, so the offset is 20; in format 2 there are 10, so it is 14.
    PutBE(out, uint32_t(out.size() + 4), 4);
    const uint32_t frameSize = shape.channels * shape.bits / 8;
    PutBE(out, 0, 4);
    // The two header kinds use this field differently: the extended one has the channel count here
    // and gives its frame count further on, while the standard one has the sample byte count.
    PutBE(out, shape.extended ? shape.channels : uint32_t(samples.size()), 4);
    PutBE(out, shape.fixedRate, 4);
    PutBE(out, 0, 8);
    out.push_back(shape.extended ? 0xFF : shape.encoding);
    out.push_back(60);
    if (shape.extended) {
        // Counts frames rather than bytes: eight bytes of 16-bit stereo are two frames of four.
        // With no channels the frame size is 0, and the check avoids dividing by it.
        PutBE(out, frameSize ? uint32_t(samples.size() / frameSize) : 0, 4);
        out.insert(out.end(), 10 + 12, 0);
        PutBE(out, shape.bits, 2);
        out.insert(out.end(), 14, 0);
    }
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

// A sound becomes a WAVE file of PCM samples: 8-bit samples as they are
// (both unsigned), 16-bit ones turned little-endian, the rate rounded to
// whole hertz, an odd data chunk padded.
TEST(XSoundTest, SampledSoundsBecomeWaveFiles) {
    // samples go in big-endian as the resource stores them, and data is what the WAVE file must
    // hold, so 16-bit 12 34 becomes 34 12.
    struct Case {
        const char* name;
        SoundShape shape;
        Bytes samples;
        Bytes data;
    };
    const Case cases[] = {
        {"standard 8-bit", {}, {0x80, 0xFF, 0x00}, {0x80, 0xFF, 0x00}},
        {"format 2", {.format = 2}, {1, 2}, {1, 2}},
        {"extended 16-bit stereo",
         {.extended = true, .channels = 2, .bits = 16, .fixedRate = 0x56EE8BA3},
         {0x12, 0x34, 0xFF, 0xFE, 0x00, 0x01, 0x80, 0x00},
         {0x34, 0x12, 0xFE, 0xFF, 0x01, 0x00, 0x00, 0x80}},
        {"sound command", {.command = 0x8000 | 80}, {7}, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes sound = MakeSound(c.shape, c.samples);
        const Bytes wave = XSound::SndToWave(sound.data(), sound.size());
        // The fixed part of the file takes 44 bytes; stopping here keeps the reads below within
        // the vector.
        ASSERT_GE(wave.size(), 44u);
        EXPECT_EQ(std::string(wave.begin(), wave.begin() + 4), "RIFF");
        // The RIFF size leaves out its own tag and size field, eight bytes together.
        EXPECT_EQ(LE(wave, 4, 4), wave.size() - 8);
        EXPECT_EQ(std::string(wave.begin() + 8, wave.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(LE(wave, 20, 2), 1u) << "PCM";
        EXPECT_EQ(LE(wave, 22, 2), c.shape.channels);
        // 0x56EE8BA3 has 22254 in its upper half and a fraction of about 0.55 in the lower, so it
        // rounds up to 22255.
        const uint32_t rate = c.shape.fixedRate == 0x56EE8BA3 ? 22255u : 22050u;
        EXPECT_EQ(LE(wave, 24, 4), rate);
        EXPECT_EQ(LE(wave, 28, 4), rate * c.shape.channels * c.shape.bits / 8);
        EXPECT_EQ(LE(wave, 32, 2), c.shape.channels * c.shape.bits / 8);
        EXPECT_EQ(LE(wave, 34, 2), c.shape.bits);
        EXPECT_EQ(std::string(wave.begin() + 36, wave.begin() + 40), "data");
        EXPECT_EQ(LE(wave, 40, 4), c.data.size());
        EXPECT_EQ(Bytes(wave.begin() + 44, wave.begin() + 44 + ptrdiff_t(c.data.size())), c.data);
        // Three data bytes get one byte of padding, making 48 in all, while the chunk's own size
        // still says 3.
        EXPECT_EQ(wave.size(), 44 + c.data.size() + (c.data.size() & 1));
    }
}

// Anything but such a sound gives no WAVE, and no read goes past the bytes
// whatever their counts and offsets claim.
TEST(XSoundTest, WhatIsNoPlainSoundGivesNothing) {
    const Bytes samples{1, 2, 3, 4};
    Bytes truncated = MakeSound({}, samples);
    // The header still claims four samples, but only three remain.
    truncated.pop_back();
    Bytes farOffset = MakeSound({}, samples);
    // Byte 16 is the top byte of the offset written by MakeSound, so 20 turns into 0xFF000014, far
    // past the end.
    farOffset[16] = 0xFF; // the buffer command's offset
    Bytes manyCommands = MakeSound({.format = 2, .command = 3}, {});
    // In format 2 the command count sits in bytes 4 and 5, so the sound now claims 65535 commands
    // and holds one. That one is no sound command, so a search for one would run on past the data.
    manyCommands[4] = manyCommands[5] = 0xFF;
    const struct {
        const char* name;
        Bytes sound;
    } cases[] = {
        {"empty", {}},
        {"a WAVE file", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"cut short", truncated},
        {"header beyond the end", farOffset},
        {"commands beyond the end", manyCommands},
        {"compressed", MakeSound({.encoding = 0xFE}, samples)},
        {"no buffer command", MakeSound({.command = 81}, samples)},
        {"24-bit", MakeSound({.extended = true, .channels = 1, .bits = 24}, {1, 2, 3})},
        {"no channels", MakeSound({.extended = true, .channels = 0}, {})},
        {"rate 0", MakeSound({.fixedRate = 0}, samples)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(XSound::SndToWave(c.sound.data(), c.sound.size()).empty());
    }
    // The length of 10 is a claim with no bytes behind it, so the null pointer has to be caught
    // before the first read.
    EXPECT_TRUE(XSound::SndToWave(nullptr, 10).empty());
}

} // namespace
