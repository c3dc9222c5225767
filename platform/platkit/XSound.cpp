#include "platkit/XSound.h"

#include <cstdio>
#include <cstdlib>

#include <cmath>
#include <optional>

namespace {

/// Reads big-endian fields; every read is checked against the end, so that a
/// count or offset in the resource never takes a read outside it.
class Reader {
public:
    Reader(const uint8_t* bytes, size_t size) : mBytes(bytes), mSize(size) {}
    bool Seek(size_t at) {
        if (at > mSize) return false;
        mAt = at;
        return true;
    }
    size_t Tell() const { return mAt; }
    size_t Left() const { return mSize - mAt; }
    std::optional<uint32_t> Read(size_t count) {
        if (count > Left()) return std::nullopt;
        uint32_t value = 0;
        for (size_t i = 0; i < count; ++i)
            value = value << 8 | mBytes[mAt++];
        return value;
    }
    bool Skip(size_t count) {
        if (count > Left()) return false;
        mAt += count;
        return true;
    }
    const uint8_t* Here() const { return mBytes + mAt; }

private:
    const uint8_t* mBytes;
    size_t mSize;
    size_t mAt{0};
};

constexpr uint16_t kSoundCommand = 80;
constexpr uint16_t kBufferCommand = 81;
/// The command's second parameter is an offset from the resource's start.
constexpr uint16_t kDataOffsetFlag = 0x8000;
constexpr uint8_t kStandardHeader = 0x00;
constexpr uint8_t kExtendedHeader = 0xFF;
/// More channels than any sound the clipboard carries.
constexpr uint32_t kMostChannels = 32;

void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

/// The offset of the sound header the first sound or buffer command points at.
std::optional<size_t> FindSoundHeader(Reader& in) {
    const std::optional<uint32_t> format = in.Read(2);
    if (format == 1u) {
        const std::optional<uint32_t> formats = in.Read(2);
        // Each data format: its id and its initial options.
        if (!formats || !in.Skip(size_t(*formats) * 6)) return std::nullopt;
    } else if (format == 2u) {
        if (!in.Skip(2)) return std::nullopt; // reference count
    } else {
        return std::nullopt;
    }
    const std::optional<uint32_t> commands = in.Read(2);
    if (!commands) return std::nullopt;
    for (uint32_t i = 0; i < *commands; ++i) {
        const std::optional<uint32_t> command = in.Read(2);
        if (!command || !in.Skip(2)) return std::nullopt;
        const std::optional<uint32_t> offset = in.Read(4);
        if (!offset) return std::nullopt;
        const uint16_t code = uint16_t(*command & ~kDataOffsetFlag);
        if ((code == kSoundCommand || code == kBufferCommand) && (*command & kDataOffsetFlag)) return *offset;
    }
    return std::nullopt;
}

} // namespace

std::vector<uint8_t> XSound::SndToWave(const uint8_t* sound, size_t size) {
    if (!sound) return {};
    Reader in(sound, size);
    const std::optional<size_t> header = FindSoundHeader(in);
    if (!header || !in.Seek(*header)) return {};
    const std::optional<uint32_t> samplePointer = in.Read(4);
    const std::optional<uint32_t> lengthOrChannels = in.Read(4);
    const std::optional<uint32_t> fixedRate = in.Read(4);
    // Loop start and end.
    if (!samplePointer || !lengthOrChannels || !fixedRate || !in.Skip(8)) return {};
    const std::optional<uint32_t> encoding = in.Read(1);
    if (!encoding || !in.Skip(1)) return {}; // base frequency
    // Samples held elsewhere than after their header are not in these bytes.
    if (*samplePointer != 0) return {};

    uint32_t channels = 1;
    uint32_t bits = 8;
    uint64_t frames = 0;
    if (*encoding == kStandardHeader) {
        frames = *lengthOrChannels;
    } else if (*encoding == kExtendedHeader) {
        channels = *lengthOrChannels;
        const std::optional<uint32_t> frameCount = in.Read(4);
        // The rate as an 80-bit float, the marker, instrument and recording
        // chunks, then the sample size and what is kept for later.
        if (!frameCount || !in.Skip(10 + 12)) return {};
        const std::optional<uint32_t> sampleSize = in.Read(2);
        if (!sampleSize || !in.Skip(14)) return {};
        frames = *frameCount;
        bits = *sampleSize;
    } else {
        return {};
    }
    if (channels == 0 || channels > kMostChannels || (bits != 8 && bits != 16)) return {};
    const uint64_t rate = uint64_t(std::lround(double(*fixedRate) / 65536.0));
    if (rate == 0) return {};
    const uint32_t blockAlign = channels * (bits / 8);
    const uint64_t dataSize = frames * blockAlign;
    if (dataSize > in.Left() || dataSize > 0xFFFFFFF0u) return {};

    std::vector<uint8_t> wave;
    wave.reserve(44 + size_t(dataSize) + 1);
    const uint32_t padded = uint32_t(dataSize + (dataSize & 1));
    PutTag(wave, "RIFF");
    PutLE(wave, 4 + 8 + 16 + 8 + padded, 4);
    PutTag(wave, "WAVE");
    PutTag(wave, "fmt ");
    PutLE(wave, 16, 4);
    PutLE(wave, 1, 2); // PCM
    PutLE(wave, channels, 2);
    PutLE(wave, uint32_t(rate), 4);
    PutLE(wave, uint32_t(rate * blockAlign), 4);
    PutLE(wave, blockAlign, 2);
    PutLE(wave, bits, 2);
    PutTag(wave, "data");
    PutLE(wave, uint32_t(dataSize), 4);
    const uint8_t* samples = in.Here();
    if (bits == 8) {
        // Both keep 8-bit samples unsigned, offset by 128.
        wave.insert(wave.end(), samples, samples + dataSize);
    } else {
        for (uint64_t i = 0; i < dataSize; i += 2) {
            wave.push_back(samples[i + 1]);
            wave.push_back(samples[i]);
        }
    }
    if (dataSize & 1) wave.push_back(0);
    return wave;
}

void XSound::FlashMenuBar() {
    ++sFlashCount;
    static const bool logged = std::getenv("OV_LOG_WINDOWS") != nullptr;
    if (logged) {
        std::printf("menu bar flashed\n");
        std::fflush(stdout);
    }
}
