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
    /// The same rows and one more after them, at a cost that does not grow
    /// with the rows; none when this form cannot hold the serial there.
    virtual std::shared_ptr<const Rows> With(uint64_t serial) const = 0;
};

namespace {

using SerialRun = DBRowSet::SerialRun;

// Rows grow at their end by sharing what they are made of: the rows made
// from others by an added row hold the same store and one more of its items.
// The store is appended to in place while the rows that grow hold all of it;
// rows that hold less of it (others grew from them before) copy their part
// first. Rows are used on one thread, as the sets that hold them are.

/// 1 to the last serial, less the gaps.
class SerialRange final : public DBRowSet::Rows {
public:
    SerialRange(uint64_t last, std::vector<SerialRun> gaps) : mLast(last), mStore(std::make_shared<Gaps>()) {
        for (const SerialRun& gap : Normalized(std::move(gaps), last))
            mStore->Push(gap);
        mGapCount = mStore->runs.size();
        mCount = mLast - std::min(mLast, GapsBefore(mGapCount));
    }

    uint64_t Count() const override { return mCount; }

    uint64_t SerialAt(uint64_t offset) const override {
        // Gap i lies before the offset's serial when fewer serials than the
        // offset are left before it.
        const SerialRun* gaps = mStore->runs.data();
        const auto before = std::partition_point(gaps, gaps + mGapCount, [&](const SerialRun& gap) {
            return gap.first - 1 - GapsBefore(size_t(&gap - gaps)) < offset;
        });
        return offset + GapsBefore(size_t(before - gaps));
    }

    uint64_t OffsetOf(uint64_t serial) const override {
        if (serial == 0 || serial > mLast) return 0;
        const SerialRun* gaps = mStore->runs.data();
        const auto after = std::upper_bound(gaps, gaps + mGapCount, serial,
                                            [](uint64_t value, const SerialRun& gap) { return value < gap.first; });
        const size_t before = size_t(after - gaps);
        if (before > 0 && serial <= gaps[before - 1].last) return 0;
        return serial - GapsBefore(before);
    }

    void ForEach(const std::function<bool(uint64_t)>& visit) const override {
        uint64_t serial = 1;
        for (size_t i = 0; i < mGapCount; ++i) {
            const SerialRun& gap = mStore->runs[i];
            for (; serial < gap.first; ++serial)
                if (!visit(serial)) return;
            serial = gap.last + 1;
        }
        for (; serial <= mLast; ++serial)
            if (!visit(serial)) return;
    }

    std::shared_ptr<const Rows> Without(uint64_t offset) const override {
        std::vector<SerialRun> gaps(mStore->runs.begin(), mStore->runs.begin() + ptrdiff_t(mGapCount));
        const uint64_t serial = SerialAt(offset);
        gaps.push_back({serial, serial});
        return std::make_shared<SerialRange>(mLast, std::move(gaps));
    }

    std::shared_ptr<const Rows> With(uint64_t serial) const override {
        // A new record's serial is past every other: the range reaches it,
        // the serials skipped on the way becoming a gap.
        if (serial <= mLast) return nullptr;
        auto grown = std::make_shared<SerialRange>(*this);
        grown->mLast = serial;
        grown->mCount = mCount + 1;
        if (serial > mLast + 1) {
            if (mStore->runs.size() != mGapCount) {
                grown->mStore = std::make_shared<Gaps>();
                for (size_t i = 0; i < mGapCount; ++i)
                    grown->mStore->Push(mStore->runs[i]);
            }
            grown->mStore->Push({mLast + 1, serial - 1});
            grown->mGapCount = mGapCount + 1;
        }
        return grown;
    }

private:
    /// The gaps in order, with the serials in each gap and those before it.
    struct Gaps {
        std::vector<SerialRun> runs;
        std::vector<uint64_t> totals;
        void Push(const SerialRun& gap) {
            runs.push_back(gap);
            totals.push_back((totals.empty() ? 0 : totals.back()) + gap.last - gap.first + 1);
        }
    };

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
    uint64_t GapsBefore(size_t gaps) const { return gaps ? mStore->totals[gaps - 1] : 0; }

    uint64_t mLast;
    /// Shared with the ranges grown from this one; the first mGapCount are this range's.
    std::shared_ptr<Gaps> mStore;
    size_t mGapCount{0};
    uint64_t mCount{0};
};

/// Serials in any order, as narrow as the largest allows.
template <typename Serial> class SerialList final : public DBRowSet::Rows {
public:
    explicit SerialList(std::vector<Serial> serials) : mStore(std::make_shared<Store>()) {
        mStore->serials = std::move(serials);
        mCount = mStore->serials.size();
        mKeyOrdered = std::is_sorted(mStore->serials.begin(), mStore->serials.end());
    }

    uint64_t Count() const override { return mCount; }
    uint64_t SerialAt(uint64_t offset) const override { return mStore->serials[offset - 1]; }

    uint64_t OffsetOf(uint64_t serial) const override {
        if (serial > std::numeric_limits<Serial>::max()) return 0;
        const auto value = static_cast<Serial>(serial);
        const std::vector<Serial>& serials = mStore->serials;
        if (mKeyOrdered) {
            const auto end = serials.begin() + ptrdiff_t(mCount);
            const auto found = std::lower_bound(serials.begin(), end, value);
            return found != end && *found == value ? uint64_t(found - serials.begin()) + 1 : 0;
        }
        // The index covers the whole store, rows past this list's included:
        // the first row of a serial that lies past them is none of this list's.
        const std::vector<uint32_t>& index = mStore->Index();
        uint64_t offset = 0;
        if (mStore->dense) {
            offset = serial < index.size() ? index[serial] : 0;
        } else {
            const auto found = std::lower_bound(index.begin(), index.end(), value,
                                                [&serials](uint32_t row, Serial wanted) { return serials[row] < wanted; });
            offset = found != index.end() && serials[*found] == value ? uint64_t(*found) + 1 : 0;
        }
        return offset <= mCount ? offset : 0;
    }

    void ForEach(const std::function<bool(uint64_t)>& visit) const override {
        for (size_t row = 0; row < mCount; ++row)
            if (!visit(mStore->serials[row])) return;
    }

    std::shared_ptr<const Rows> Without(uint64_t offset) const override {
        const auto begin = mStore->serials.begin();
        std::vector<Serial> serials;
        serials.reserve(mCount - 1);
        serials.insert(serials.end(), begin, begin + ptrdiff_t(offset - 1));
        serials.insert(serials.end(), begin + ptrdiff_t(offset), begin + ptrdiff_t(mCount));
        return std::make_shared<SerialList>(std::move(serials));
    }

    std::shared_ptr<const Rows> With(uint64_t serial) const override {
        if (serial > std::numeric_limits<Serial>::max() || mCount >= std::numeric_limits<uint32_t>::max())
            return nullptr;
        const auto value = static_cast<Serial>(serial);
        auto grown = std::make_shared<SerialList>(*this);
        if (mStore->serials.size() != mCount) {
            const auto begin = mStore->serials.begin();
            grown->mStore = std::make_shared<Store>();
            grown->mStore->serials.assign(begin, begin + ptrdiff_t(mCount));
        }
        grown->mKeyOrdered = mKeyOrdered && (mCount == 0 || mStore->serials[mCount - 1] <= value);
        grown->mStore->Push(value);
        grown->mCount = mCount + 1;
        return grown;
    }

private:
    struct Store {
        std::vector<Serial> serials;
        bool indexBuilt{false};
        bool dense{false};
        /// Dense: the offset of each serial's first row (0 for none). Sparse:
        /// rows (from 0) in key order, a key's rows in their own order.
        std::vector<uint32_t> index;

        /// Serials that lie close together index a table by serial (four
        /// bytes a serial); sparse ones a list of rows in key order.
        static bool IsDense(uint64_t largest, size_t rows) { return largest <= 4 * uint64_t(rows) + 1024; }

        const std::vector<uint32_t>& Index() {
            if (indexBuilt) return index;
            indexBuilt = true;
            const Serial largest = serials.empty() ? 0 : *std::max_element(serials.begin(), serials.end());
            dense = IsDense(largest, serials.size());
            if (dense) {
                index.assign(size_t(largest) + 1, 0);
                // From the back, so that a key listed twice finds its first row.
                for (size_t row = serials.size(); row-- > 0;)
                    index[serials[row]] = static_cast<uint32_t>(row + 1);
                return index;
            }
            index.resize(serials.size());
            std::iota(index.begin(), index.end(), 0u);
            std::stable_sort(index.begin(), index.end(),
                             [this](uint32_t a, uint32_t b) { return serials[a] < serials[b]; });
            return index;
        }

        /// Adds a row, keeping a built index when the row extends it as it
        /// stands (a new record's serial is past the others); else the
        /// index is built again when next asked for.
        void Push(Serial serial) {
            const auto row = static_cast<uint32_t>(serials.size());
            serials.push_back(serial);
            if (!indexBuilt) return;
            bool kept = false;
            if (dense && IsDense(serial, serials.size())) {
                if (serial >= index.size()) index.resize(size_t(serial) + 1, 0);
                if (index[serial] == 0) index[serial] = row + 1;
                kept = true;
            } else if (!dense && (index.empty() || serials[index.back()] <= serial)) {
                index.push_back(row);
                kept = true;
            }
            if (!kept) {
                indexBuilt = false;
                index.clear();
                index.shrink_to_fit();
            }
        }
    };

    /// Shared with the lists grown from this one; the first mCount are this list's.
    std::shared_ptr<Store> mStore;
    size_t mCount{0};
    bool mKeyOrdered{true};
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

DBError DBRowSet::AppendRow(const KTAbstractKey& rowKey) {
    const uint64_t serial = KTSerialKey<9>(rowKey).GetValue();
    if (serial == 0) return DBError(DBError::kDataMissing);
    std::shared_ptr<const Rows> grown = mRows->With(serial);
    if (!grown) {
        // A serial this form cannot take at its end: the rows as a list.
        std::vector<uint64_t> serials;
        serials.reserve(mRows->Count() + 1);
        mRows->ForEach([&serials](uint64_t each) {
            serials.push_back(each);
            return true;
        });
        serials.push_back(serial);
        grown = MakeList(std::move(serials));
    }
    mRows = std::move(grown);
    mSummaryCache.reset();
    return DBError();
}

DBError DBRowSet::OmitRow(uint64_t offset) {
    if (offset == 0 || offset > mRows->Count()) return DBError(DBError::kDataMissing);
    mRows = mRows->Without(offset);
    mSummaryCache.reset();
    return DBError();
}

} // namespace Quarn
