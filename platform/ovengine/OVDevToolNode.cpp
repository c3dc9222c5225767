/*
 * Reads and writes the developer settings of a solution as one record below the main file's root.
 * Write puts the values in a fixed order and ends with a checksum of them; Read takes them in the
 * same order and notes whether the checksum still fits. A wrong checksum is not an error of Read,
 * so callers must ask HasValidChecksum.
 */
#include "ovengine/OVDevToolNode.h"

#include "dbcore/DBFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "ovengine/NodeRecord.h"
#include "ovengine/OVFileUser.h"

#include <string>

namespace Quarn {

namespace {

constexpr uint8_t kSettingsVersion = 1;
const KTKey<255> kSettingsEntry = KTAbstractKey::Concat(KProfileExtended, KDescription);

uint32_t Checksum(const std::string& bytes) {
    uint32_t hash = 2166136261u;
    // The bytes are taken unsigned, since a sign-extended one would change the hash; the product
    // wraps at 32 bits.
    for (unsigned char byte : bytes)
        hash = (hash ^ byte) * 16777619u;
    return hash;
}

} // namespace

DBError OVDevToolNode::Read() {
    // Cleared first, so that every early return leaves it false.
    mValidChecksum = false;
    DBFile* file = mFileUser ? mFileUser->GetMainFile() : nullptr;
    if (!file) return DBError(DBError::kInvalidRequest);
    KTPosition root = file->GetRootPosition();
    NodeRecordReader reader;
    if (!reader.ReadFrom(root, kSettingsEntry)) return DBError(DBError::kDataMissing);
    uint8_t version = 0;
    uint32_t checksum = 0;
    reader.Stream().Get(version);
    reader.Stream().Get(mOptions);
    reader.Stream().Get(mCloseSplashSecsDelay);
    reader.GetKey(mAboutScriptKey);
    reader.GetKey(mHelpScriptKey);
    reader.Stream().Get(mScriptMenuName);
    reader.Stream().Get(checksum);
    if (!reader.IsGood() || version != kSettingsVersion) return DBError(DBError::kFileDamaged);
    const std::string bytes = reader.GetBytes();
    // The checksum is the last 4 bytes: of a 40-byte record the first 36 are hashed. The reads
    // above succeeded, so the size is at least 4.
    mValidChecksum = checksum == Checksum(bytes.substr(0, bytes.size() - sizeof checksum));
    return DBError();
}

DBError OVDevToolNode::Write() const {
    DBFile* file = mFileUser ? mFileUser->GetMainFile() : nullptr;
    if (!file) return DBError(DBError::kInvalidRequest);
    NodeRecordWriter writer;
    writer.Stream().Put(kSettingsVersion);
    writer.Stream().Put(mOptions);
    writer.Stream().Put(mCloseSplashSecsDelay);
    writer.PutKey(mAboutScriptKey);
    writer.PutKey(mHelpScriptKey);
    writer.Stream().Put(mScriptMenuName);
    // The bytes are fetched before this Put, so the checksum does not cover itself.
    writer.Stream().Put(Checksum(writer.GetBytes()));
    KTPosition root = file->GetRootPosition();
    return writer.PutAt(root, kSettingsEntry);
}

} // namespace Quarn
