#pragma once

#include "basekit/SwapStream.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include <sstream>
#include <string>

#include <functional>
#include <memory>

namespace Quarn {

class DBCatalogMember;
class KTPosition;

/// The path from the file's root to a catalog member's node.
KTKey<255> CatalogMemberPath(const DBCatalogMember& member);
/// Opens a catalog member and reads its own nodes with `read`; a failed read
/// aborts the open, so the member is never left half loaded.
DBError OpenMemberAndRead(DBCatalogMember& member, const std::function<DBError(KTPosition&)>& read);
/// Writes an open member's own nodes with `write` and commits the member, all in
/// one transaction, then reports the change to its catalog.
DBError CommitMemberWithWrite(DBCatalogMember& member, const std::function<DBError(KTPosition&)>& write);

/// The bytes of one stored record, built with the byte-order stream and put at
/// one node: numbers most significant byte first, texts as SCSU strings, keys
/// as stored keys (length byte and content).
class NodeRecordWriter {
public:
    NodeRecordWriter() : mOut(mBytes) {}
    NodeRecordWriter(const NodeRecordWriter&) = delete;
    NodeRecordWriter& operator=(const NodeRecordWriter&) = delete;

    SwapOStream& Stream() { return mOut; }
    void PutKey(const KTAbstractKey& key) { mOut.Put(key.GetBytes()); }
    /// The bytes put so far.
    std::string GetBytes() const { return mBytes.str(); }
    /// Fails with kInvalidRequest when a value could not be coded (a text
    /// without an SCSU form), so that no half record is ever stored.
    DBError PutAt(KTPosition& position, const KTAbstractKey& key) const;

private:
    std::ostringstream mBytes;
    SwapOStream mOut;
};

/// Reads back what a NodeRecordWriter stored. A record that is too short for
/// what is asked of it leaves the reader failed.
class NodeRecordReader {
public:
    NodeRecordReader();
    ~NodeRecordReader();
    NodeRecordReader(const NodeRecordReader&) = delete;
    NodeRecordReader& operator=(const NodeRecordReader&) = delete;

    /// False when the node is not there or holds no data.
    bool ReadFrom(KTPosition& position, const KTAbstractKey& key);
    /// Reads a record that came by other means than a node.
    void SetBytes(std::string bytes) {
        mBytes->clear();
        mBytes->str(std::move(bytes));
    }
    SwapIStream& Stream() { return mIn; }
    bool IsGood() const { return !mBytes->fail(); }
    /// All bytes of the record, read or not.
    std::string GetBytes() const { return mBytes->str(); }

    template <size_t N> bool GetKey(KTKey<N>& key) {
        std::string content;
        if (!GetKeyContent(content) || content.size() > N) {
            mBytes->setstate(std::ios_base::failbit);
            return false;
        }
        key.SetContent(reinterpret_cast<const uint8_t*>(content.data()), content.size());
        return true;
    }

private:
    bool GetKeyContent(std::string& content);

    // Lent by the readers that went before (see NodeRecord.cpp); declared
    // before mIn, which reads through it.
    std::unique_ptr<std::istringstream> mBytes;
    SwapIStream mIn;
};

} // namespace Quarn
