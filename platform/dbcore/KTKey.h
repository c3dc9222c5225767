#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Quarn {

template <size_t N> class KTKey;

/// One level of a key, as KTAbstractKey::NextGroup reads it.
struct KTKeyGroup {
    /// Offset of the group's length byte within the key's content.
    size_t offset{0};
    /// Bytes of the group present in the key, its length byte included.
    size_t size{0};
    /// A 0 length byte: the byte after it is a marker (begin or end).
    bool isMarker{false};
    /// False when the group's length runs past the end of the key.
    bool complete{true};
};

/// A key of the key tree as it is stored: a length byte L (0 to 255) and L
/// content bytes. The content is a sequence of groups, each one level of the
/// tree: a length byte n (1 to 254) and n bytes, or a 0 and a marker byte
/// (1 begin, 255 end). Keys order bytewise over their content, a key before
/// every longer key that starts with it.
///
/// This class holds no data of its own: it is the face of the fixed-capacity
/// keys below, whose bytes start at the same address, so that any key can be
/// handed around as a const KTAbstractKey&.
class KTAbstractKey {
public:
    static constexpr size_t kMaxLength = 255;
    static constexpr uint8_t kMaxGroupLength = 254;
    static constexpr uint8_t kMarkerBegin = 1;
    static constexpr uint8_t kMarkerEnd = 255;

    uint8_t GetLength() const { return Bytes()[0]; }
    bool IsEmpty() const { return GetLength() == 0; }
    const uint8_t* GetContent() const { return Bytes() + 1; }
    /// The length byte followed by the content: GetLength() + 1 bytes.
    const uint8_t* GetBytes() const { return Bytes(); }

    /// Reads the group that starts at offset (into the content) and moves offset
    /// past it; false at the end of the key.
    bool NextGroup(size_t& offset, KTKeyGroup& group) const;
    size_t GetGroupCount() const;
    /// Every group complete, no group length of 255, and only known markers.
    bool IsWellFormed() const;

    int Compare(const KTAbstractKey& other) const;
    bool operator==(const KTAbstractKey& other) const { return Compare(other) == 0; }
    bool operator<(const KTAbstractKey& other) const { return Compare(other) < 0; }

    /// The keys one after the other, as one path. The capacities of the parts
    /// must add up to at most N, so the result always holds them all; join
    /// keys of unknown length with KTKey::Append instead.
    template <size_t N = kMaxLength, size_t... M> static constexpr KTKey<N> Concat(const KTKey<M>&... keys);

protected:
    KTAbstractKey() = default;
    KTAbstractKey(const KTAbstractKey&) = default;
    KTAbstractKey& operator=(const KTAbstractKey&) = default;
    ~KTAbstractKey() = default;

    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }
};

/// A key of up to N content bytes in place: N + 1 bytes, no heap.
template <size_t N> class KTKey : public KTAbstractKey {
    static_assert(N >= 1 && N <= kMaxLength);

public:
    constexpr KTKey() = default;
    /// Keeps as much of the key as fits; compare GetLength with N first where
    /// a longer key would be a mistake.
    KTKey(const KTAbstractKey& key) { Assign(key); }
    /// The one-group key [1][value] made from an 8-bit number.
    template <std::same_as<uint8_t> T>
    requires(N >= 2) constexpr explicit KTKey(T value) : mBytes{2, 1, value} {}

    KTKey& operator=(const KTAbstractKey& key) {
        Assign(key);
        return *this;
    }

    static constexpr size_t GetCapacity() { return N; }

    static constexpr KTKey FromContent(const uint8_t* content, size_t length) {
        KTKey key;
        key.SetContent(content, length);
        return key;
    }

    constexpr void Clear() { mBytes[0] = 0; }
    /// False, and the key unchanged, when the content does not fit.
    constexpr bool SetContent(const uint8_t* content, size_t length) {
        if (length > N) return false;
        mBytes[0] = static_cast<uint8_t>(length);
        for (size_t i = 0; i < length; ++i)
            mBytes[i + 1] = content[i];
        return true;
    }
    void Assign(const KTAbstractKey& key) {
        size_t length = key.GetLength() < N ? key.GetLength() : N;
        SetContent(key.GetContent(), length);
    }
    /// Adds the other key's content after this one's; false, and the key
    /// unchanged, when the result would not fit.
    bool Append(const KTAbstractKey& key) { return AppendBytes(key.GetContent(), key.GetLength()); }
    template <size_t M> constexpr bool Append(const KTKey<M>& key) {
        return AppendBytes(key.mBytes + 1, key.mBytes[0]);
    }
    /// Adds one group [length][bytes].
    constexpr bool AppendGroup(const uint8_t* bytes, size_t length) {
        if (length == 0 || length > kMaxGroupLength || mBytes[0] + 1 + length > N) return false;
        uint8_t lengthByte = static_cast<uint8_t>(length);
        AppendBytes(&lengthByte, 1);
        return AppendBytes(bytes, length);
    }
    /// Adds content bytes (whole groups) after this key's; false, and the key
    /// unchanged, when they would not fit.
    constexpr bool AppendContent(const uint8_t* bytes, size_t length) { return AppendBytes(bytes, length); }
    /// Drops the last group; false on an empty key.
    bool RemoveLastGroup();

protected:
    template <size_t> friend class KTKey;

    constexpr bool AppendBytes(const uint8_t* bytes, size_t length) {
        size_t old = mBytes[0];
        if (old + length > N) return false;
        for (size_t i = 0; i < length; ++i)
            mBytes[old + 1 + i] = bytes[i];
        mBytes[0] = static_cast<uint8_t>(old + length);
        return true;
    }

    uint8_t mBytes[N + 1]{};
};

template <size_t N> bool KTKey<N>::RemoveLastGroup() {
    size_t offset = 0;
    size_t last = 0;
    KTKeyGroup group;
    bool any = false;
    while (NextGroup(offset, group)) {
        last = group.offset;
        any = true;
    }
    if (any) mBytes[0] = static_cast<uint8_t>(last);
    return any;
}

template <size_t N, size_t... M> constexpr KTKey<N> KTAbstractKey::Concat(const KTKey<M>&... keys) {
    static_assert((M + ... + 0) <= N, "the parts may not fit the result");
    KTKey<N> result;
    (result.Append(keys), ...);
    return result;
}

/// A key holding one serial number: a value below 2^32 is [4][4 bytes], a
/// larger one [8][8 bytes], most significant byte first, so that bytewise
/// order is numeric order and no serial key meets a one-byte named key. The
/// value 0 is the key KUnknown.
template <size_t N = 5> class KTSerialKey : public KTKey<N> {
    static_assert(N >= 5);

public:
    constexpr KTSerialKey() { SetValue(0); }
    /// A value that needs 8 bytes in a key of fewer gives KUnknown.
    constexpr explicit KTSerialKey(uint64_t value) {
        if (!SetValue(value)) SetValue(0);
    }
    KTSerialKey(const KTAbstractKey& key) : KTKey<N>(key) {}
    KTSerialKey& operator=(const KTAbstractKey& key) {
        KTKey<N>::Assign(key);
        return *this;
    }

    /// False, and the key unchanged, when the value needs more room than N.
    constexpr bool SetValue(uint64_t value) {
        size_t width = value >> 32 ? 8 : 4;
        if (width + 1 > N) return false;
        uint8_t content[9]{static_cast<uint8_t>(width)};
        for (size_t i = 0; i < width; ++i)
            content[width - i] = static_cast<uint8_t>(value >> (8 * i));
        this->SetContent(content, width + 1);
        return true;
    }
    /// True when the key is one serial group.
    bool IsSerial() const {
        uint8_t width = this->mBytes[1];
        return (width == 4 || width == 8) && this->mBytes[0] == width + 1;
    }
    /// 0 when the key is not a serial key.
    uint64_t GetValue() const {
        if (!IsSerial()) return 0;
        uint64_t value = 0;
        for (size_t i = 0; i < this->mBytes[1]; ++i)
            value = value << 8 | this->mBytes[2 + i];
        return value;
    }
};

/// The serial of a key's content that is one serial group ([4 or 8][bytes],
/// as a serial key holds it); 0 for any other content.
inline uint64_t SerialOfContent(std::span<const uint8_t> content) {
    if (content.empty() || (content[0] != 4 && content[0] != 8) || content.size() != size_t{content[0]} + 1u)
        return 0;
    uint64_t value = 0;
    for (size_t i = 1; i < content.size(); ++i)
        value = value << 8 | content[i];
    return value;
}

/// A 16-bit number as a key: [2][high][low].
class KTInt16Key : public KTKey<3> {
public:
    constexpr KTInt16Key() : KTInt16Key(uint16_t{0}) {}
    constexpr explicit KTInt16Key(uint16_t value) { SetValue(value); }
    KTInt16Key(const KTAbstractKey& key) : KTKey<3>(key) {}
    KTInt16Key& operator=(const KTAbstractKey& key) {
        Assign(key);
        return *this;
    }

    uint16_t GetValue() const { return static_cast<uint16_t>(mBytes[2] << 8 | mBytes[3]); }
    constexpr void SetValue(uint16_t value) {
        const uint8_t content[3]{2, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
        SetContent(content, 3);
    }
    void Increment() { SetValue(static_cast<uint16_t>(GetValue() + 1)); }
};

/// A 32-bit number as a key: [4][4 bytes, most significant first].
class KTInt32Key : public KTKey<5> {
public:
    constexpr KTInt32Key() : KTInt32Key(uint32_t{0}) {}
    constexpr explicit KTInt32Key(uint32_t value) { SetValue(value); }
    KTInt32Key(const KTAbstractKey& key) : KTKey<5>(key) {}
    KTInt32Key& operator=(const KTAbstractKey& key) {
        Assign(key);
        return *this;
    }

    uint32_t GetValue() const {
        return uint32_t{mBytes[2]} << 24 | uint32_t{mBytes[3]} << 16 | uint32_t{mBytes[4]} << 8 | mBytes[5];
    }
    constexpr void SetValue(uint32_t value) {
        const uint8_t content[5]{4, static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                                 static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
        SetContent(content, 5);
    }
};

static_assert(sizeof(KTKey<220>) == 221 && sizeof(KTSerialKey<5>) == 6 && sizeof(KTInt16Key) == 4);

} // namespace Quarn
