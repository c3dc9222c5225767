#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

namespace Quarn {

/// One value of a record read straight from a page, as SQLite stores it.
struct ScannedValue {
    enum Kind : uint8_t { kNull, kInteger, kReal, kText, kBlob };
    Kind kind{kNull};
    int64_t integer{0};
    double real{0};
    std::vector<uint8_t> bytes;
};

/// What a scan read and what it could not.
struct PageScanCounts {
    /// Tree pages whose records were read.
    uint32_t pagesRead{0};
    /// Pages that are neither a tree page, an overflow page nor a free page.
    uint32_t pagesLost{0};
    /// Cells of tree pages whose record did not decode.
    uint32_t recordsLost{0};
};

/// Reads the records of a SQLite file page by page, without the schema of
/// its first page: for a file whose first page SQLite cannot read. The tables
/// of a key tree have no row ids, so their rows are the cells of index tree
/// pages, interior pages included. Every offset, length and page number read
/// is bounded by the page and the file; an overflow chain is followed no
/// further than its record's length needs, so a chain that loops ends.
/// Pages the file's header lists as free are not read. A write-ahead log's
/// committed pages stand in for the file's own.
class DBPageScan {
public:
    /// Reads `length` bytes at `offset` of the file into `into`; false when
    /// they are not all there.
    using ReadAt = std::function<bool(uint64_t offset, size_t length, uint8_t* into)>;
    /// Called with each record that decodes; false stops the scan.
    using Visit = std::function<bool(std::span<const ScannedValue> record)>;

    /// Over the file of `size` bytes; `log`, when given, reads its
    /// write-ahead log of `logSize` bytes.
    DBPageScan(ReadAt file, uint64_t size, ReadAt log = {}, uint64_t logSize = 0);

    /// Whether the bytes are made of pages at all: a page size was found.
    bool HasPages() const { return mPageSize != 0; }
    uint32_t GetPageSize() const { return mPageSize; }
    uint32_t GetPageCount() const { return mPageCount; }

    /// Every record of every index tree page but the first page's; false when
    /// `visit` stopped it.
    bool Scan(const Visit& visit);
    const PageScanCounts& GetCounts() const { return mCounts; }

private:
    bool ReadPage(uint32_t number, std::vector<uint8_t>& into) const;
    /// The page size whose pages decode into the most records, `preferred`
    /// among equals; 0 when none decodes.
    uint32_t GuessPageSize(uint32_t preferred);
    void ReadLog(const ReadAt& log, uint64_t logSize);
    void ListFreePages(const std::vector<uint8_t>& header);
    /// Decodes the cells of one page; counts what did not decode when
    /// `counts` is given. The records that decoded, or -1 when `visit` stopped.
    int64_t ReadTreePage(const std::vector<uint8_t>& page, const Visit& visit, PageScanCounts* counts,
                         std::vector<bool>* overflowPages) const;
    bool ReadPayload(const std::vector<uint8_t>& page, size_t at, std::vector<uint8_t>& payload,
                     std::vector<bool>* overflowPages) const;

    ReadAt mFile;
    uint64_t mSize{0};
    uint32_t mPageSize{0};
    uint32_t mUsable{0};
    uint32_t mPageCount{0};
    std::vector<bool> mFree;
    /// The log's last committed copy of each page: its offset in the log.
    ReadAt mReadWal;
    std::unordered_map<uint32_t, uint64_t> mWalPages;
    PageScanCounts mCounts;
};

} // namespace Quarn
