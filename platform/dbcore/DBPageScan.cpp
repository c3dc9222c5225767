#include "dbcore/DBPageScan.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace Quarn {

namespace {

constexpr size_t kHeaderSize = 100;
constexpr char kMagic[] = "SQLite format 3";
/// No page count is believed beyond SQLite's own limit.
constexpr uint64_t kMostPages = 0x7FFFFFFE;
/// The pages a page size is judged on.
constexpr uint32_t kGuessPages = 256;

constexpr uint8_t kIndexInterior = 0x02;
constexpr uint8_t kTableInterior = 0x05;
constexpr uint8_t kIndexLeaf = 0x0A;
constexpr uint8_t kTableLeaf = 0x0D;

uint32_t Get2(const uint8_t* at) {
    return (uint32_t(at[0]) << 8) | at[1];
}

uint32_t Get4(const uint8_t* at) {
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]);
}

bool IsPageSize(uint32_t size) {
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

/// SQLite's variable-length integer at `at`, read no further than `end`.
bool GetVarint(const uint8_t* data, size_t& at, size_t end, uint64_t& value) {
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end) return false;
        const uint8_t byte = data[at++];
        if (i == 8) {
            value = (value << 8) | byte;
            return true;
        }
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80)) return true;
    }
    return true;
}

/// The bytes a value of a serial type takes; false for the two types SQLite
/// never writes.
bool SerialSize(uint64_t type, uint64_t& size) {
    static constexpr uint8_t kFixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (type == 10 || type == 11) return false;
    size = type < 10 ? kFixed[type] : (type - 12 - (type & 1)) / 2;
    return true;
}

/// A record's values: its header of serial types, then the values, which
/// take up the payload exactly.
bool DecodeRecord(const std::vector<uint8_t>& payload, std::vector<ScannedValue>& values) {
    values.clear();
    size_t at = 0;
    uint64_t headerSize = 0;
    if (!GetVarint(payload.data(), at, payload.size(), headerSize) || headerSize < at ||
        headerSize > payload.size())
        return false;
    std::vector<uint64_t> types;
    uint64_t bodySize = 0;
    while (at < headerSize) {
        uint64_t type = 0, size = 0;
        if (!GetVarint(payload.data(), at, headerSize, type) || !SerialSize(type, size)) return false;
        bodySize += size;
        if (bodySize > payload.size()) return false;
        types.push_back(type);
    }
    if (at != headerSize || headerSize + bodySize != payload.size()) return false;
    size_t body = headerSize;
    for (const uint64_t type : types) {
        ScannedValue value;
        uint64_t size = 0;
        SerialSize(type, size);
        const uint8_t* bytes = payload.data() + body;
        if (type >= 1 && type <= 7) {
            uint64_t raw = bytes[0] & 0x80 && type != 7 ? ~uint64_t{0} : 0;
            for (uint64_t i = 0; i < size; ++i)
                raw = (raw << 8) | bytes[i];
            if (type == 7) {
                value.kind = ScannedValue::kReal;
                std::memcpy(&value.real, &raw, sizeof raw);
            } else {
                value.kind = ScannedValue::kInteger;
                value.integer = static_cast<int64_t>(raw);
            }
        } else if (type == 8 || type == 9) {
            value.kind = ScannedValue::kInteger;
            value.integer = type == 9 ? 1 : 0;
        } else if (type >= 12) {
            value.kind = (type & 1) ? ScannedValue::kText : ScannedValue::kBlob;
            value.bytes.assign(bytes, bytes + size);
        }
        body += size;
        values.push_back(std::move(value));
    }
    return true;
}

/// The checksum a write-ahead log keeps over its header and its frames.
void LogChecksum(const uint8_t* data, size_t length, bool bigEndian, uint32_t sum[2]) {
    for (size_t at = 0; at + 8 <= length; at += 8) {
        uint32_t first = 0, second = 0;
        if (bigEndian) {
            first = Get4(data + at);
            second = Get4(data + at + 4);
        } else {
            std::memcpy(&first, data + at, 4);
            std::memcpy(&second, data + at + 4, 4);
        }
        sum[0] += first + sum[1];
        sum[1] += second + sum[0];
    }
}

} // namespace

DBPageScan::DBPageScan(ReadAt file, uint64_t size, ReadAt log, uint64_t logSize)
    : mFile(std::move(file)), mSize(size) {
    std::vector<uint8_t> header(kHeaderSize, 0);
    const bool headed = mSize >= kHeaderSize && mFile(0, kHeaderSize, header.data()) &&
                        std::memcmp(header.data(), kMagic, sizeof kMagic) == 0;
    if (log) ReadLog(log, logSize);
    // The log's page size is sure; the header's is the one taken among sizes
    // whose pages read as well.
    if (mPageSize == 0) {
        const uint32_t stored = headed ? Get2(&header[16]) : 0;
        mPageSize = GuessPageSize(stored == 1 ? 65536 : stored);
    }
    if (mPageSize == 0) return;
    const uint32_t reserved = headed ? header[20] : 0;
    // Reserved bytes leave at least 480 usable, as SQLite requires.
    mUsable = mPageSize - (mPageSize - reserved >= 480 ? reserved : 0);
    if (mPageCount == 0)
        mPageCount = static_cast<uint32_t>(std::min<uint64_t>(mSize / mPageSize, kMostPages));
    mFree.assign(mPageCount + 1, false);
    if (headed && mWalPages.find(1) == mWalPages.end()) ListFreePages(header);
}

void DBPageScan::ReadLog(const ReadAt& log, uint64_t logSize) {
    constexpr size_t kLogHeader = 32, kFrameHeader = 24;
    uint8_t header[kLogHeader];
    if (logSize < kLogHeader || !log(0, kLogHeader, header)) return;
    const uint32_t magic = Get4(header);
    if ((magic & ~1u) != 0x377F0682 || Get4(header + 4) != 3007000) return;
    const uint32_t pageSize = Get4(header + 8);
    if (!IsPageSize(pageSize)) return;
    const bool bigEndian = magic & 1;
    uint32_t sum[2] = {0, 0};
    LogChecksum(header, 24, bigEndian, sum);
    if (sum[0] != Get4(header + 24) || sum[1] != Get4(header + 28)) return;

    // Frames count up to the last one that ends a transaction; a frame of an
    // older generation of the log (other salts) or with a wrong sum ends them.
    std::unordered_map<uint32_t, uint64_t> pending, committed;
    uint32_t committedCount = 0;
    std::vector<uint8_t> frame(kFrameHeader + pageSize);
    for (uint64_t at = kLogHeader; at + frame.size() <= logSize; at += frame.size()) {
        if (!log(at, frame.size(), frame.data())) break;
        if (std::memcmp(frame.data() + 8, header + 16, 8) != 0) break;
        LogChecksum(frame.data(), 8, bigEndian, sum);
        LogChecksum(frame.data() + kFrameHeader, pageSize, bigEndian, sum);
        if (sum[0] != Get4(frame.data() + 16) || sum[1] != Get4(frame.data() + 20)) break;
        const uint32_t number = Get4(frame.data());
        if (number == 0 || number > kMostPages) break;
        pending[number] = at + kFrameHeader;
        if (const uint32_t count = Get4(frame.data() + 4); count != 0) {
            for (const auto& [page, offset] : pending)
                committed[page] = offset;
            pending.clear();
            committedCount = count;
        }
    }
    if (committed.empty()) return;
    mPageSize = pageSize;
    // Pages past both the file and the log hold nothing to read, whatever
    // the log says the file's size is.
    uint64_t held = mSize / pageSize;
    for (const auto& entry : committed)
        held = std::max<uint64_t>(held, entry.first);
    mPageCount = static_cast<uint32_t>(std::min<uint64_t>({committedCount, held, kMostPages}));
    mReadWal = log;
    mWalPages = std::move(committed);
}

bool DBPageScan::ReadPage(uint32_t number, std::vector<uint8_t>& into) const {
    if (number == 0 || number > mPageCount) return false;
    into.resize(mPageSize);
    if (const auto logged = mWalPages.find(number); logged != mWalPages.end())
        return mReadWal(logged->second, mPageSize, into.data());
    const uint64_t at = uint64_t{number - 1} * mPageSize;
    return at + mPageSize <= mSize && mFile(at, mPageSize, into.data());
}

void DBPageScan::ListFreePages(const std::vector<uint8_t>& header) {
    // The chain of trunk pages, each listing free pages; a chain that loops
    // or points outside the file ends where it does.
    std::vector<uint8_t> trunk;
    uint32_t next = Get4(&header[32]);
    for (uint32_t hops = 0; next >= 2 && next <= mPageCount && !mFree[next] && hops < mPageCount; ++hops) {
        if (!ReadPage(next, trunk)) break;
        mFree[next] = true;
        const uint32_t count = std::min<uint32_t>(Get4(&trunk[4]), mUsable / 4 - 2);
        for (uint32_t i = 0; i < count; ++i)
            if (const uint32_t leaf = Get4(&trunk[8 + 4 * i]); leaf >= 2 && leaf <= mPageCount)
                mFree[leaf] = true;
        next = Get4(&trunk[0]);
    }
}

uint32_t DBPageScan::GuessPageSize(uint32_t preferred) {
    // The size whose first pages decode into the most records.
    uint32_t best = 0;
    int64_t bestRecords = 0;
    for (uint32_t size = 512; size <= 65536 && size <= mSize; size *= 2) {
        mPageSize = mUsable = size;
        mPageCount = static_cast<uint32_t>(std::min<uint64_t>(mSize / size, kMostPages));
        int64_t records = 0;
        std::vector<uint8_t> page;
        for (uint32_t number = 2; number <= mPageCount && number < 2 + kGuessPages; ++number)
            if (ReadPage(number, page)) records += ReadTreePage(page, {}, nullptr, nullptr);
        if (records > bestRecords || (records > 0 && records == bestRecords && size == preferred)) {
            best = size;
            bestRecords = records;
        }
    }
    mPageSize = mUsable = mPageCount = 0;
    return best;
}

bool DBPageScan::ReadPayload(const std::vector<uint8_t>& page, size_t at, std::vector<uint8_t>& payload,
                             std::vector<bool>* overflowPages) const {
    uint64_t size = 0;
    if (!GetVarint(page.data(), at, mUsable, size)) return false;
    // A record cannot be larger than the pages that hold it.
    if (size > (mSize / mPageSize + mWalPages.size()) * mUsable) return false;
    // How much of an index cell's payload lies on its own page.
    const uint64_t most = (uint64_t{mUsable} - 12) * 64 / 255 - 23;
    const uint64_t least = (uint64_t{mUsable} - 12) * 32 / 255 - 23;
    uint64_t local = size;
    if (size > most) {
        local = least + (size - least) % (mUsable - 4);
        if (local > most) local = least;
    }
    if (at + local > mUsable || (local < size && at + local + 4 > mUsable)) return false;
    payload.assign(page.begin() + static_cast<std::ptrdiff_t>(at),
                   page.begin() + static_cast<std::ptrdiff_t>(at + local));
    if (local == size) return true;
    // Each overflow page adds its share, so the chain is read at most as far
    // as the size needs; a page met twice would repeat bytes, so the record
    // is not read.
    uint32_t next = Get4(&page[at + local]);
    std::vector<uint8_t> overflow;
    std::unordered_set<uint32_t> chain;
    while (payload.size() < size) {
        if (next < 2 || !chain.insert(next).second || !ReadPage(next, overflow)) return false;
        if (overflowPages) (*overflowPages)[next] = true;
        const size_t take = static_cast<size_t>(std::min<uint64_t>(mUsable - 4, size - payload.size()));
        payload.insert(payload.end(), overflow.begin() + 4,
                       overflow.begin() + 4 + static_cast<std::ptrdiff_t>(take));
        next = Get4(overflow.data());
    }
    return true;
}

int64_t DBPageScan::ReadTreePage(const std::vector<uint8_t>& page, const Visit& visit, PageScanCounts* counts,
                                 std::vector<bool>* overflowPages) const {
    const uint8_t type = page[0];
    if (type != kIndexInterior && type != kIndexLeaf) return 0;
    const size_t header = type == kIndexInterior ? 12 : 8;
    const uint32_t cells = Get2(&page[3]);
    if (header + 2 * size_t{cells} > mUsable) {
        if (counts) ++counts->pagesLost;
        return 0;
    }
    if (counts) ++counts->pagesRead;
    int64_t records = 0;
    std::vector<uint8_t> payload;
    std::vector<ScannedValue> values;
    for (uint32_t cell = 0; cell < cells; ++cell) {
        size_t at = Get2(&page[header + 2 * cell]);
        // An interior cell starts with the page of the keys before it.
        if (type == kIndexInterior) at += 4;
        const bool read = at >= header + 2 * size_t{cells} && at < mUsable &&
                          ReadPayload(page, at, payload, overflowPages) && DecodeRecord(payload, values);
        if (!read) {
            if (counts) ++counts->recordsLost;
            continue;
        }
        ++records;
        if (visit && !visit(values)) return -1;
    }
    return records;
}

bool DBPageScan::Scan(const Visit& visit) {
    mCounts = {};
    if (!HasPages()) return true;
    std::vector<bool> overflowPages(mPageCount + 1, false);
    std::vector<uint32_t> unknown;
    std::vector<uint8_t> page;
    // The first page holds SQLite's schema, never a page of ours.
    for (uint32_t number = 2; number <= mPageCount; ++number) {
        if (mFree[number]) continue;
        if (!ReadPage(number, page)) {
            ++mCounts.pagesLost;
            continue;
        }
        const uint8_t type = page[0];
        if (type == kTableInterior || type == kTableLeaf) continue;
        if (type != kIndexInterior && type != kIndexLeaf) {
            unknown.push_back(number);
            continue;
        }
        if (ReadTreePage(page, visit, &mCounts, &overflowPages) < 0) return false;
    }
    // What is neither a tree page nor reached as an overflow page is lost.
    for (const uint32_t number : unknown)
        if (!overflowPages[number]) ++mCounts.pagesLost;
    return true;
}

} // namespace Quarn
