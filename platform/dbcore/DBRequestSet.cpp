/*
 * Edits an ordered list of find requests, turns it into bytes and back, and gives dialogs a cursor
 * to change it through. Requests and their omit flags sit in two parallel vectors, so an insert or
 * removal touches both at the same index. Encode writes and Decode reads the same fields in the
 * same order, so a change to one needs its counterpart in the other; Save and Load carry the bytes
 * to and from a KTPosition. The cursor's changes first pass Writable, which ties the transaction
 * to the cursor's own set, and then act on that set by index.
 */
#include "dbcore/DBRequestSet.h"

#include "basekit/InteractiveErrorHandler.h"
#include "basekit/Unicode.h"
#include "dbcore/DBFindCriterion.h"
#include "dbcore/KTPosition.h"

#include <algorithm>

namespace Quarn {

namespace {

// Decode refuses a value whose first byte differs, so a changed layout needs a new number here to
// keep stored values from being misread.
constexpr uint8_t kFormat = 1;

// The one extra byte is the length byte that GetBytes starts with: a key of 3 content bytes adds
// 4.
void PutKey(std::vector<uint8_t>& out, const KTAbstractKey& key) {
    out.insert(out.end(), key.GetBytes(), key.GetBytes() + key.GetLength() + 1);
}

// Highest byte first: 0x0102 in 2 bytes goes out as 01 02. Bits above the given width are dropped.
void PutNumber(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

/// Reads a stored value front to back; any read past the end fails and
/// stays failed.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : mBytes(bytes) {}

    bool Key(KTSerialKey<9>& key) {
        // The length byte must be known to exist before it is read, and is held to the 9 bytes a
        // KTSerialKey<9> takes before the content is asked for.
        if (!Has(1) || mBytes[mAt] > 9 || !Has(1u + mBytes[mAt])) return Fail();
        key = KTKey<9>::FromContent(mBytes.data() + mAt + 1, mBytes[mAt]);
        mAt += 1u + mBytes[mAt];
        return true;
    }
    bool Number(uint32_t& value, int bytes) {
        if (!Has(static_cast<size_t>(bytes))) return Fail();
        value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | mBytes[mAt++];
        return true;
    }
    bool Bytes(size_t count, std::string& out) {
        if (!Has(count)) return Fail();
        out.assign(reinterpret_cast<const char*>(mBytes.data() + mAt), count);
        mAt += count;
        return true;
    }
    bool AtEnd() const { return mOk && mAt == mBytes.size(); }
    /// What is left, to check a count against before reserving for it.
    size_t Left() const { return mBytes.size() - mAt; }

private:
    // Subtracting cannot wrap, because mAt moves only after a successful check and so never passes
    // the end; adding a large stored length to mAt might.
    bool Has(size_t count) const { return mOk && mBytes.size() - mAt >= count; }
    bool Fail() { return mOk = false; }

    std::span<const uint8_t> mBytes;
    size_t mAt{0};
    bool mOk{true};
};

} // namespace

void DBRequestSet::InsertRequest(size_t index, Request request, bool omit) {
    // An index past the end becomes an append: with 2 requests, index 7 turns into 2.
    index = std::min(index, mRequests.size());
    mRequests.insert(mRequests.begin() + static_cast<std::ptrdiff_t>(index), std::move(request));
    mOmit.insert(mOmit.begin() + static_cast<std::ptrdiff_t>(index), omit);
}

void DBRequestSet::RemoveRequest(size_t index) {
    if (index >= mRequests.size()) return;
    mRequests.erase(mRequests.begin() + static_cast<std::ptrdiff_t>(index));
    mOmit.erase(mOmit.begin() + static_cast<std::ptrdiff_t>(index));
}

namespace {

// The repetition counts too, so two repetitions of one field have separate criteria in a request.
bool SameField(const DBFieldSpec& a, const DBFieldSpec& b) {
    return a.GetTableAliasKey() == b.GetTableAliasKey() && a.GetFieldKey() == b.GetFieldKey() &&
           a.GetRepetition() == b.GetRepetition();
}

} // namespace

// The first matching criterion answers, the same one SetCriterion would change.
unistring DBRequestSet::GetCriterion(size_t index, const DBFieldSpec& field) const {
    if (index >= mRequests.size()) return {};
    for (const Criterion& criterion : mRequests[index])
        if (SameField(criterion.field, field)) return criterion.text;
    return {};
}

void DBRequestSet::SetCriterion(size_t index, const DBFieldSpec& field, const unistring& text) {
    if (index >= mRequests.size()) return;
    Request& request = mRequests[index];
    const auto place = std::find_if(request.begin(), request.end(),
                                    [&field](const Criterion& criterion) { return SameField(criterion.field, field); });
    if (text.empty()) {
        if (place != request.end()) request.erase(place);
    } else if (place != request.end()) {
        place->text = text;
        // The new text is typed text, so a criterion that was kMatchEquals or kMatchContains must
        // stop being compared literally.
        place->match = kMatchCriterion;
    } else {
        request.push_back({field, text, kMatchCriterion});
    }
}

bool DBRequestSet::ContentsIdentical(const DBRequestSet& other) const {
    return mTableAliasKey == other.mTableAliasKey && mRequests == other.mRequests && mOmit == other.mOmit;
}

std::vector<uint8_t> DBRequestSet::Encode() const {
    // Grown from empty: GCC 12 misreads an insert after a one-byte initial
    // list as writing past it.
    std::vector<uint8_t> out;
    out.reserve(64);
    out.push_back(kFormat);
    PutKey(out, mTableAliasKey);
    PutNumber(out, static_cast<uint32_t>(mRequests.size()), 4);
    for (size_t i = 0; i < mRequests.size(); ++i) {
        out.push_back(mOmit[i] ? 1 : 0);
        PutNumber(out, static_cast<uint32_t>(mRequests[i].size()), 4);
        for (const Criterion& criterion : mRequests[i]) {
            PutKey(out, criterion.field.GetTableAliasKey());
            PutKey(out, criterion.field.GetFieldKey());
            PutNumber(out, criterion.field.GetRepetition(), 2);
            out.push_back(static_cast<uint8_t>(criterion.match));
            // Compressed before its length is written, since the length counts the stored bytes,
            // not the characters.
            std::string text = Unicode::CompressSCSU(criterion.text);
            PutNumber(out, static_cast<uint32_t>(text.size()), 4);
            out.insert(out.end(), text.begin(), text.end());
        }
    }
    return out;
}

bool DBRequestSet::Decode(std::span<const uint8_t> bytes) {
    if (bytes.empty() || bytes[0] != kFormat) return false;
    Reader in(bytes.subspan(1));
    // Built apart from this set and moved in only after the last check, so damaged bytes leave the
    // set as it was.
    DBRequestSet decoded;
    uint32_t requests = 0;
    if (!in.Key(decoded.mTableAliasKey) || !in.Number(requests, 4)) return false;
    // The request count needs no check of its own: nothing is reserved for it, and a count too
    // large ends at the first read past the data.
    for (uint32_t i = 0; i < requests; ++i) {
        uint32_t omit = 0;
        uint32_t criteria = 0;
        if (!in.Number(omit, 1) || omit > 1 || !in.Number(criteria, 4)) return false;
        // Every criterion takes at least 12 bytes: a count beyond that is damage.
        if (criteria > in.Left() / 12) return false;
        Request request;
        for (uint32_t j = 0; j < criteria; ++j) {
            KTSerialKey<9> alias, field;
            uint32_t repetition = 0, match = 0, length = 0;
            std::string text;
            if (!in.Key(alias) || !in.Key(field) || !in.Number(repetition, 2) || !in.Number(match, 1) ||
                match > kMatchCriterion || !in.Number(length, 4) || !in.Bytes(length, text))
                return false;
            unistring value;
            Unicode::ExpandSCSU(text, value);
            request.push_back({DBFieldSpec(alias, field, static_cast<uint16_t>(repetition)), value,
                               static_cast<Match>(match)});
        }
        decoded.AddRequest(std::move(request), omit == 1);
    }
    // Bytes left over after the last request also make the value damaged.
    if (!in.AtEnd()) return false;
    *this = std::move(decoded);
    return true;
}

DBError DBRequestSet::Save(KTPosition& position, const KTAbstractKey& key) const {
    std::vector<uint8_t> bytes = Encode();
    return position.Put(key, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

DBError DBRequestSet::Load(KTPosition& position, const KTAbstractKey& key) {
    std::vector<uint8_t> bytes;
    if (position.Get(key, bytes) != 1) return DBError(DBError::kDataMissing);
    return Decode(bytes) ? DBError() : DBError(DBError::kFileDamaged);
}

bool DBRequestCursor::Position(int64_t position) {
    const auto count = static_cast<int64_t>(mRequests.GetRequestCount());
    if (position < 1 || position > count) {
        // Past the last rather than before the first, so that Next stays false instead of starting
        // over: with 3 requests, Position(4) and Position(0) both leave mIndex at 3.
        mIndex = count;
        return false;
    }
    mIndex = position - 1;
    return true;
}

// Compares addresses, not contents: a transaction over an equal copy is refused. The cursor itself
// holds the set as const, so the writable reference has to come from the transaction.
DBRequestSet* DBRequestCursor::Writable(DBTransaction& transaction) const {
    return &transaction.GetRequestSet() == &mRequests ? &transaction.GetRequestSet() : nullptr;
}

DBError DBRequestCursor::Create(DBTransaction& transaction, const DBRequestCursor* source) {
    DBRequestSet* set = Writable(transaction);
    if (!set) return DBError(DBError::kInvalidRequest);
    DBRequestSet::Request request;
    bool omit = false;
    if (source) {
        const DBRequestSet::Request* from = source->Current();
        if (!from) return DBError(DBError::kDataMissing);
        // Copied before the set grows: the source may stand in this very set.
        request = *from;
        omit = source->IsOmitRequest();
    }
    set->AddRequest(std::move(request), omit);
    // Set after the copy is taken, since the source may be this same cursor.
    mIndex = static_cast<int64_t>(set->GetRequestCount()) - 1;
    return {};
}

DBError DBRequestCursor::Delete(DBTransaction& transaction, int64_t count) {
    DBRequestSet* set = Writable(transaction);
    if (!set) return DBError(DBError::kInvalidRequest);
    if (!Current() || count < 1) return DBError(DBError::kDataMissing);
    // Each removal moves the followers down, so mIndex stays put while the next request slides
    // under it. With 5 requests and the cursor on position 4, a count of 9 removes two and then
    // stops, as mIndex 3 equals the new size.
    for (int64_t i = 0; i < count && Current(); ++i)
        set->RemoveRequest(static_cast<size_t>(mIndex));
    return {};
}

DBError DBRequestCursor::SetOmitState(DBTransaction& transaction, bool omit) {
    DBRequestSet* set = Writable(transaction);
    if (!set) return DBError(DBError::kInvalidRequest);
    if (!Current()) return DBError(DBError::kDataMissing);
    set->SetOmitRequest(static_cast<size_t>(mIndex), omit);
    return {};
}

DBError DBRequestCursor::GetData(const DBFieldSpec& field, unistring& text) const {
    // Cleared first so that a failure does not leave the caller an earlier text. A request without
    // a criterion for the field gives an empty text and no error.
    text.clear();
    if (!Current()) return DBError(DBError::kDataMissing);
    text = mRequests.GetCriterion(static_cast<size_t>(mIndex), field);
    return {};
}

int32_t DBRequestCursor::SetData(DBTransaction& transaction, const unistring& text, const DBFieldSpec& field,
                                 DBFileUser* fileUser, InteractiveErrorHandler* handler) {
    DBRequestSet* set = Writable(transaction);
    if (!set) return DBError::kInvalidRequest;
    if (!Current()) return DBError::kDataMissing;
    // The parse is a check: its result is dropped and the text is stored as typed. An empty text
    // skips it, because it removes the criterion.
    if (fileUser && !text.empty()) {
        DBFindCriterion criterion;
        DBError error = DBFindCriterion::Parse(text, field.GetDataType(*fileUser), "", 0, criterion);
        if (error.IsError() && handler) handler->Process(error);
        // Asked again after the handler has run, as Process may have settled the error; without a
        // handler a parse error always refuses the text.
        if (error.IsError()) return kValueRefused;
    }
    set->SetCriterion(static_cast<size_t>(mIndex), field, text);
    return 0;
}

} // namespace Quarn
