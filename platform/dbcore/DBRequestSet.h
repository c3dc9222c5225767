#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/DBFieldSpec.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Quarn {

class KTPosition;

/// The requests of a find over one table occurrence. A criterion holds the
/// text typed into a field (of the occurrence, or of one related to it) at a
/// repetition: kMatchCriterion reads it with the find operators
/// (docs/find-criteria.md); kMatchContains and kMatchEquals compare the text
/// of the value (DBData::GetAsText) with it literally, without regard to
/// case. A record meets a request when it meets every criterion of it. The requests
/// are taken in order: a find request adds the records that meet it, an omit
/// request takes them out again; a set that begins with an omit request
/// starts from every record.
///
/// Stored (Save) as one value: format byte 1, the occurrence's key (length
/// byte and content), the request count (4 bytes), and per request its omit
/// byte, its criterion count (4 bytes) and per criterion the field's
/// occurrence key and field key (each length byte and content), the
/// repetition (2 bytes), the match byte and the text (4-byte length and
/// SCSU bytes); numbers big-endian.
class DBRequestSet {
public:
    enum Match : int32_t { kMatchContains = 0, kMatchEquals = 1, kMatchCriterion = 2 };

    struct Criterion {
        DBFieldSpec field;
        unistring text;
        Match match{kMatchContains};
        bool operator==(const Criterion&) const = default;
    };
    using Request = std::vector<Criterion>;

    explicit DBRequestSet(const KTAbstractKey& tableAliasKey = KUnknown) : mTableAliasKey(tableAliasKey) {}

    const KTSerialKey<9>& GetTableAliasKey() const { return mTableAliasKey; }
    void AddRequest(Request request, bool omit = false) {
        mRequests.push_back(std::move(request));
        mOmit.push_back(omit);
    }
    const std::vector<Request>& GetRequests() const { return mRequests; }
    size_t GetRequestCount() const { return mRequests.size(); }
    bool IsOmitRequest(size_t index) const { return index < mOmit.size() && mOmit[index]; }
    void SetOmitRequest(size_t index, bool omit) {
        if (index < mOmit.size()) mOmit[index] = omit;
    }
    /// Puts a request before the one at the index (at the end past the last).
    void InsertRequest(size_t index, Request request, bool omit = false);
    void RemoveRequest(size_t index);
    /// The typed text of the field's criterion in the request; empty when it has none.
    unistring GetCriterion(size_t index, const DBFieldSpec& field) const;
    /// Sets the field's criterion in the request as typed text; an empty text
    /// takes the criterion out.
    void SetCriterion(size_t index, const DBFieldSpec& field, const unistring& text);
    bool IsEmpty() const { return mRequests.empty(); }
    void Clear() {
        mRequests.clear();
        mOmit.clear();
    }

    /// Same occurrence, same requests in the same order, each of the same
    /// kind with the same criteria in the same order.
    bool ContentsIdentical(const DBRequestSet& other) const;
    bool operator==(const DBRequestSet& other) const { return ContentsIdentical(other); }

    /// Writes the set as the value at the key below the position (see the class note).
    DBError Save(KTPosition& position, const KTAbstractKey& key) const;
    /// kDataMissing when nothing is stored there, kFileDamaged for a value
    /// that is not a whole stored set; the set is unchanged on failure.
    DBError Load(KTPosition& position, const KTAbstractKey& key);
    std::vector<uint8_t> Encode() const;
    bool Decode(std::span<const uint8_t> bytes);

private:
    KTSerialKey<9> mTableAliasKey;
    std::vector<Request> mRequests;
    std::vector<bool> mOmit;
};

class InteractiveErrorHandler;
class DBFileUser;

/// The changes a dialog makes to a request set, kept by Commit or undone by
/// Abort: Abort brings back the set as it stood at the last Commit (or when
/// the transaction was made). Every change through a DBRequestCursor goes
/// through one.
class DBTransaction {
public:
    explicit DBTransaction(DBRequestSet& requests) : mRequests(requests), mKept(requests) {}
    DBTransaction(const DBTransaction&) = delete;
    DBTransaction& operator=(const DBTransaction&) = delete;

    DBRequestSet& GetRequestSet() const { return mRequests; }
    /// Whether the set differs from what the last Commit kept.
    bool HasChanges() const { return !(mRequests == mKept); }
    void Commit() { mKept = mRequests; }
    void Abort() { mRequests = mKept; }

private:
    DBRequestSet& mRequests;
    DBRequestSet mKept;
};

/// Walks the requests of a set from before the first, or stands on the
/// request at a position (from 1). Changes go through a transaction over the
/// same set; a transaction over another set is refused (kInvalidRequest).
class DBRequestCursor {
public:
    /// What SetData answers when the handler left the value's error standing.
    static constexpr int32_t kValueRefused = 1;

    explicit DBRequestCursor(const DBRequestSet& requests) : mRequests(requests) {}

    void Reset() { mIndex = -1; }
    /// True when the cursor stands on a request afterwards.
    bool Next() { return ++mIndex < static_cast<int64_t>(mRequests.GetRequests().size()); }
    /// Stands on the request at the position (from 1); false, standing
    /// nowhere, for a position the set does not have.
    bool Position(int64_t position);
    /// The position (from 1) of the request it stands on; 0 on none.
    int64_t GetPosition() const { return Current() ? mIndex + 1 : 0; }
    const DBRequestSet& GetRequestSet() const { return mRequests; }
    /// None before the first and after the last.
    const DBRequestSet::Request* Current() const {
        return mIndex >= 0 && mIndex < static_cast<int64_t>(mRequests.GetRequests().size())
                   ? &mRequests.GetRequests()[static_cast<size_t>(mIndex)]
                   : nullptr;
    }
    bool IsOmitRequest() const { return Current() && mRequests.IsOmitRequest(static_cast<size_t>(mIndex)); }
    bool GetOmitState() const { return IsOmitRequest(); }
    /// Whether the request it stands on has no criteria (true on none).
    bool IsEmpty() const { return !Current() || Current()->empty(); }
    KTSerialKey<9> GetTableAliasKey() const { return mRequests.GetTableAliasKey(); }

    /// A new request at the end of the set, empty or a copy of the request the
    /// source stands on (criteria and omit state); the cursor stands on it.
    DBError Create(DBTransaction& transaction, const DBRequestCursor* source = nullptr);
    /// Deletes `count` requests from the one it stands on; the cursor then
    /// stands on the one that followed them, or on none.
    DBError Delete(DBTransaction& transaction, int64_t count = 1);
    DBError SetOmitState(DBTransaction& transaction, bool omit);
    /// The text of the field's criterion in the request; kDataMissing on no request.
    DBError GetData(const DBFieldSpec& field, unistring& text) const;
    /// Sets the field's criterion to the text (an empty text takes it out).
    /// With a file user, the text is first read as a criterion of the field's
    /// data type: a text the find operators cannot read is an error, which
    /// goes to the handler; when the handler leaves it standing, nothing
    /// changes and the answer is kValueRefused. 0 when set; another error
    /// code when the change could not be made.
    int32_t SetData(DBTransaction& transaction, const unistring& text, const DBFieldSpec& field,
                    DBFileUser* fileUser, InteractiveErrorHandler* handler);

private:
    DBRequestSet* Writable(DBTransaction& transaction) const;

    const DBRequestSet& mRequests;
    int64_t mIndex{-1};
};

/// Walks the criteria of the request a cursor stands on, in their order.
class DBRowDataIterator {
public:
    /// Before the first criterion of the cursor's request.
    void Reset(const DBRequestCursor& cursor) {
        mRequest = cursor.Current();
        mIndex = -1;
    }
    bool Next() { return mRequest && ++mIndex < static_cast<int64_t>(mRequest->size()); }
    const DBRequestSet::Criterion* Current() const {
        return mRequest && mIndex >= 0 && mIndex < static_cast<int64_t>(mRequest->size())
                   ? &(*mRequest)[static_cast<size_t>(mIndex)]
                   : nullptr;
    }
    /// How many criteria the request has.
    size_t GetCount() const { return mRequest ? mRequest->size() : 0; }

private:
    const DBRequestSet::Request* mRequest{nullptr};
    int64_t mIndex{-1};
};

} // namespace Quarn
