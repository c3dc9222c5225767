#include "ovengine/NodeRecord.h"

#include "dbcore/DBCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"

#include <vector>

namespace Quarn {

DBError OpenMemberAndRead(DBCatalogMember& member, const std::function<DBError(KTPosition&)>& read) {
    DBError error = member.DBCatalogMember::Open();
    if (error.IsError()) return error;
    KTPosition position;
    error = position.SetAnchor(member.GetParentCatalog().GetFile(), CatalogMemberPath(member));
    // A member is read whole: its nodes come in one query rather than a query
    // (and a read transaction) each.
    if (!error.IsError()) (void)position.ReadAhead(KTKey<1>());
    if (!error.IsError()) error = read(position);
    if (error.IsError()) member.Abort();
    return error;
}

DBError CommitMemberWithWrite(DBCatalogMember& member, const std::function<DBError(KTPosition&)>& write) {
    if (!member.IsOpen()) return DBError(DBError::kInvalidRequest);
    KTFile& file = member.GetParentCatalog().GetFile();
    KTTransaction transaction(file);
    DBError error = transaction.GetError();
    KTPosition position;
    if (!error.IsError()) error = position.PutAnchor(file, CatalogMemberPath(member));
    if (!error.IsError()) error = write(position);
    if (!error.IsError()) error = member.DBCatalogMember::Commit();
    if (!error.IsError()) error = transaction.Commit();
    // Inside the transaction the catalog leaves the report to its caller.
    if (!error.IsError()) member.GetParentCatalog().NoteChange(member.GetKey());
    return error;
}

KTKey<255> CatalogMemberPath(const DBCatalogMember& member) {
    KTKey<255> path(member.GetParentCatalog().GetRootKey());
    path.Append(KItems);
    path.Append(member.GetKey());
    return path;
}

DBError NodeRecordWriter::PutAt(KTPosition& position, const KTAbstractKey& key) const {
    if (mBytes.fail()) return DBError(DBError::kInvalidRequest);
    const std::string bytes = mBytes.str();
    return position.Put(key, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

namespace {

// Making a stream sets up its locale, which costs more than reading a small
// record, and a layout reads several records for each of its objects: a
// reader done with its stream hands it to the next one on the same thread.
constexpr size_t kKeptStreams = 8;

std::vector<std::unique_ptr<std::istringstream>>& KeptStreams() {
    thread_local std::vector<std::unique_ptr<std::istringstream>> kept;
    return kept;
}

} // namespace

NodeRecordReader::NodeRecordReader()
    : mBytes([] {
          auto& kept = KeptStreams();
          if (kept.empty()) return std::make_unique<std::istringstream>();
          std::unique_ptr<std::istringstream> stream = std::move(kept.back());
          kept.pop_back();
          return stream;
      }()),
      mIn(*mBytes) {}

NodeRecordReader::~NodeRecordReader() {
    // Handed on as a new stream would be: good, no bytes, no exceptions asked.
    mBytes->exceptions(std::ios_base::goodbit);
    mBytes->clear();
    mBytes->str(std::string());
    auto& kept = KeptStreams();
    if (kept.size() < kKeptStreams) kept.push_back(std::move(mBytes));
}

bool NodeRecordReader::ReadFrom(KTPosition& position, const KTAbstractKey& key) {
    uint32_t length = 0;
    if (position.Get(key, nullptr, length, 0) != 1 || length == 0) return false;
    std::string bytes(length, '\0');
    position.Get(key, bytes.data(), length, length);
    mBytes->clear();
    mBytes->str(std::move(bytes));
    return true;
}

bool NodeRecordReader::GetKeyContent(std::string& content) {
    unsigned char length = 0;
    if (mIn.Get(length).fail()) return false;
    content.assign(length, '\0');
    return !mBytes->read(content.data(), length).fail();
}

} // namespace Quarn
