#include "dbcore/DBRowSet.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace Quarn {

/// The rows of a set, never changed once made; a change makes new rows.
class DBRowSet::Rows {
public:
    virtual ~Rows() = default;
    virtual uint64_t Count() const = 0;
    /// The serial at an offset from 1 to Count().
    virtual uint64_t SerialAt(uint64_t offset) const = 0;
    /// 0 when the serial is not there.
    virtual uint64_t OffsetOf(uint64_t serial) const = 0;
    virtual void ForEach(const std::function<bool(uint64_t)>& visit) const = 0;
    /// The same rows less the one at an offset from 1 to Count().
    virtual std::shared_ptr<const Rows> Without(uint64_t offset) const = 0;
};

namespace {

using SerialRun = DBRowSet::SerialRun;

/// 1 to the last serial, less the gaps.
class SerialRange final : public DBRowSet::Rows {
public:
    SerialRange(uint64_t last, std::vector<SerialRun> gaps)
        : mLast(last), mGaps(Normalized(std::move(gaps), last)) {
        mGapTotals.reserve(mGaps.size());
        uint64_t total = 0;
        for (const SerialRun& gap : mGaps)
            mGapTotals.push_back(total += gap.last - gap.first + 1);
        mCount = mLast - std::min(mLast, total);
    }

    uint64_t Count() const override { return mCount; }

    uint64_t SerialAt(uint64_t offset) const override {
        // Gap i lies before the offset's serial when fewer serials than the
        // offset are left before it.
        const auto before = std::partition_point(mGaps.begin(), mGaps.end(), [&](const SerialRun& gap) {
            return gap.first - 1 - GapsBefore(size_t(&gap - mGaps.data())) < offset;
        });
        return offset + GapsBefore(size_t(before - mGaps.begin()));
    }

    uint64_t OffsetOf(uint64_t serial) const override {
        if (serial == 0 || serial > mLast) return 0;
        const auto after =
            std::upper_bound(mGaps.begin(), mGaps.end(), serial,
                             [](uint64_t value, const SerialRun& gap) { return value < gap.first; });
        const size_t gaps = size_t(after - mGaps.begin());
        if (gaps > 0 && serial <= mGaps[gaps - 1].last) return 0;
        return serial - GapsBefore(gaps);
    }

    void ForEach(const std::function<bool(uint64_t)>& visit) const override {
        uint64_t serial = 1;
        for (const SerialRun& gap : mGaps) {
            for (; serial < gap.first; ++serial)
                if (!visit(serial)) return;
            serial = gap.last + 1;
        }
        for (; serial <= mLast; ++serial)
            if (!visit(serial)) return;
    }

    std::shared_ptr<const Rows> Without(uint64_t offset) const override {
        std::vector<SerialRun> gaps = mGaps;
        const uint64_t serial = SerialAt(offset);
        gaps.push_back({serial, serial});
        return std::make_shared<SerialRange>(mLast, std::move(gaps));
    }

private:
    /// Gaps in order, apart, within 1 to last: what a damaged file gives is
    /// made so, so that no offset ever lies outside the range.
    static std::vector<SerialRun> Normalized(std::vector<SerialRun> gaps, uint64_t last) {
        std::erase_if(gaps, [last](const SerialRun& gap) {
            return gap.first == 0 || gap.first > gap.last || gap.first > last;
        });
        std::sort(gaps.begin(), gaps.end(),
                  [](const SerialRun& a, const SerialRun& b) { return a.first < b.first; });
        std::vector<SerialRun> normal;
        normal.reserve(gaps.size());
        for (SerialRun gap : gaps) {
            gap.last = std::min(gap.last, last);
            if (!normal.empty() && gap.first <= normal.back().last + 1)
                normal.back().last = std::max(normal.back().last, gap.last);
            else
                normal.push_back(gap);
        }
        return normal;
    }

    /// The serials in the first `gaps` gaps.
    uint64_t GapsBefore(size_t gaps) const { return gaps ? mGapTotals[gaps - 1] : 0; }

    uint64_t mLast;
    std::vector<SerialRun> mGaps;
    std::vector<uint64_t> mGapTotals;
    uint64_t mCount{0};
};

/// Serials in any order, as narrow as the largest allows.
template <typename Serial> class SerialList final : public DBRowSet::Rows {
public:
    explicit SerialList(std::vector<Serial> serials)
        : mSerials(std::move(serials)), mKeyOrdered(std::is_sorted(mSerials.begin(), mSerials.end())) {}

    uint64_t Count() const override { return mSerials.size(); }
    uint64_t SerialAt(uint64_t offset) const override { return mSerials[offset - 1]; }

    uint64_t OffsetOf(uint64_t serial) const override {
        if (serial > std::numeric_limits<Serial>::max()) return 0;
        const auto value = static_cast<Serial>(serial);
        if (mKeyOrdered) {
            const auto found = std::lower_bound(mSerials.begin(), mSerials.end(), value);
            return found != mSerials.end() && *found == value ? uint64_t(found - mSerials.begin()) + 1 : 0;
        }
        BuildIndex();
        if (mDense) return serial < mIndex.size() ? mIndex[serial] : 0;
        const auto found =
            std::lower_bound(mIndex.begin(), mIndex.end(), value,
                             [this](uint64_t row, Serial wanted) { return mSerials[row] < wanted; });
        return found != mIndex.end() && mSerials[*found] == value ? uint64_t(*found) + 1 : 0;
    }

    void ForEach(const std::function<bool(uint64_t)>& visit) const override {
        for (Serial serial : mSerials)
            if (!visit(serial)) return;
    }

    std::shared_ptr<const Rows> Without(uint64_t offset) const override {
        std::vector<Serial> serials;
        serials.reserve(mSerials.size() - 1);
        serials.insert(serials.end(), mSerials.begin(), mSerials.begin() + ptrdiff_t(offset - 1));
        serials.insert(serials.end(), mSerials.begin() + ptrdiff_t(offset), mSerials.end());
        return std::make_shared<SerialList>(std::move(serials));
    }

private:
    /// Serials that lie close together index a table by serial (four bytes a
    /// serial); sparse ones a list of rows in key order.
    void BuildIndex() const {
        if (mIndexBuilt) return;
        mIndexBuilt = true;
        const Serial largest = mSerials.empty() ? 0 : *std::max_element(mSerials.begin(), mSerials.end());
        mDense = uint64_t(largest) <= 4 * uint64_t(mSerials.size()) + 1024;
        if (mDense) {
            mIndex.assign(size_t(largest) + 1, 0);
            // From the back, so that a key listed twice finds its first row.
            for (size_t row = mSerials.size(); row-- > 0;)
                mIndex[mSerials[row]] = static_cast<uint32_t>(row + 1);
            return;
        }
        mIndex.resize(mSerials.size());
        std::iota(mIndex.begin(), mIndex.end(), 0u);
        std::stable_sort(mIndex.begin(), mIndex.end(),
                         [this](uint32_t a, uint32_t b) { return mSerials[a] < mSerials[b]; });
    }

    std::vector<Serial> mSerials;
    bool mKeyOrdered;
    mutable bool mIndexBuilt{false};
    mutable bool mDense{false};
    /// Dense: the offset of each serial (0 for none). Sparse: rows (from 0) in key order.
    mutable std::vector<uint32_t> mIndex;
};

std::shared_ptr<const DBRowSet::Rows> MakeList(std::vector<uint64_t> serials) {
    // A set holds fewer rows than four-byte offsets count, and serials
    // handed out by a file stay below 2^32.
    if (std::all_of(serials.begin(), serials.end(),
                    [](uint64_t serial) { return serial <= std::numeric_limits<uint32_t>::max(); })) {
        std::vector<uint32_t> narrow(serials.begin(), serials.end());
        return std::make_shared<SerialList<uint32_t>>(std::move(narrow));
    }
    return std::make_shared<SerialList<uint64_t>>(std::move(serials));
}

std::vector<uint64_t> SerialsOf(const std::vector<KTSerialKey<9>>& rows) {
    std::vector<uint64_t> serials;
    serials.reserve(rows.size());
    for (const KTSerialKey<9>& row : rows)
        serials.push_back(row.GetValue());
    return serials;
}

} // namespace

DBRowSet::DBRowSet(const KTAbstractKey& tableAliasKey, const KTAbstractKey& tableKey,
                   std::vector<KTSerialKey<9>> rows)
    : mTableAliasKey(tableAliasKey), mTableKey(tableKey) {
    SetRows(std::move(rows));
}

DBRowSet::DBRowSet(const KTAbstractKey& tableAliasKey, const KTAbstractKey& tableKey, uint64_t lastSerial,
                   std::vector<SerialRun> gaps)
    : mTableAliasKey(tableAliasKey), mTableKey(tableKey),
      mRows(std::make_shared<SerialRange>(lastSerial, std::move(gaps))) {}

uint64_t DBRowSet::GetRowCount() const {
    return mRows->Count();
}

KTSerialKey<9> DBRowSet::GetRowKey(uint64_t offset) const {
    if (offset == 0 || offset > mRows->Count()) return KTSerialKey<9>();
    return KTSerialKey<9>(mRows->SerialAt(offset));
}

uint64_t DBRowSet::FindRow(const KTAbstractKey& rowKey) const {
    const uint64_t serial = KTSerialKey<9>(rowKey).GetValue();
    return serial ? mRows->OffsetOf(serial) : 0;
}

void DBRowSet::ForEachRow(const std::function<bool(uint64_t serial)>& visit) const {
    mRows->ForEach(visit);
}

std::vector<KTSerialKey<9>> DBRowSet::GetRows() const {
    std::vector<KTSerialKey<9>> rows;
    rows.reserve(mRows->Count());
    mRows->ForEach([&rows](uint64_t serial) {
        rows.emplace_back(serial);
        return true;
    });
    return rows;
}

void DBRowSet::SetRows(std::vector<KTSerialKey<9>> rows, const DBSortSpec& sortSpec) {
    SetSerials(SerialsOf(rows), sortSpec);
}

void DBRowSet::SetSerials(std::vector<uint64_t> serials, const DBSortSpec& sortSpec) {
    mRows = MakeList(std::move(serials));
    mSummaryCache.reset();
    mSortSpec = sortSpec;
    mChangedSinceSort = false;
}

DBError DBRowSet::OmitRow(uint64_t offset) {
    if (offset == 0 || offset > mRows->Count()) return DBError(DBError::kDataMissing);
    mRows = mRows->Without(offset);
    mSummaryCache.reset();
    return DBError();
}

} // namespace Quarn
