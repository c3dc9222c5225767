#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBFieldSpec.h"

#include <vector>

namespace Quarn {

/// The requests of a literal find over one table occurrence. A record is
/// found when it meets every criterion of at least one request. A criterion
/// compares the text of a field's value (DBData::GetAsText) with its text,
/// without regard to case: equal, or containing it.
class DBRequestSet {
public:
    enum Match : int32_t { kMatchContains = 0, kMatchEquals = 1 };

    struct Criterion {
        DBFieldSpec field;
        unistring text;
        Match match{kMatchContains};
    };
    using Request = std::vector<Criterion>;

    explicit DBRequestSet(const KTAbstractKey& tableAliasKey) : mTableAliasKey(tableAliasKey) {}

    const KTSerialKey<9>& GetTableAliasKey() const { return mTableAliasKey; }
    void AddRequest(Request request) { mRequests.push_back(std::move(request)); }
    const std::vector<Request>& GetRequests() const { return mRequests; }

private:
    KTSerialKey<9> mTableAliasKey;
    std::vector<Request> mRequests;
};

} // namespace Quarn
