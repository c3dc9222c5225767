#include "dbcore/DBFileConverter.h"

#include "basekit/File.h"
#include "basekit/Task.h"
#include "basekit/Unicode.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBLogger.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"

#include <exception>
#include <string>

namespace Quarn {

namespace {

// Log texts of the run (group 129).
enum : int32_t {
    kLogVersionLine = 957,
    kLogStarted = 961,
    kLogNotConverted = 962,
    kLogFailed = 956,
    kLogFinished = 963,
    kLogCopy = 987,
    kLogStorageHeader = 988,
    kLogVersion11 = 989,
};

// Progress tasks of the run.
enum : int32_t {
    kRunTask = 150,
    kCopyTask = 151,
    kStorageHeaderTask = 152,
    kVersion11Task = 153,
};

// What every step stamps beside its version number.
constexpr char16_t kStampDescription[] = u"14.0";

// The old flag word of a script and the member and private flags it becomes.
constexpr uint64_t kScriptSeparatorFlag = 0x10;
/// An old layout record with its flag word in front.
constexpr size_t kOldLayoutRecordSize = 4 + 50;

DBError WithName(DBError error, const UniversalPath& path) {
    if (error.IsError() && !error.HasFileName()) error.AttachFileName(path.GetName());
    return error;
}

unistring Decimal(int64_t value) {
    return unistring::FromUTF8(std::to_string(value));
}

/// A step's error ends the run; so does a cancel at the checks between steps.
void Throw(const DBError& error) {
    if (error.IsError()) throw error;
}

void Check(Task& task) {
    if (!task.Continue()) throw DBError(DBFileConverter::kCancelled);
}

} // namespace

DBFileConverter::DBFileConverter(const UniversalPath& oldPath, const UniversalPath& newPath, AppInterface app)
    : mOldPath(oldPath), mNewPath(newPath), mApp(std::move(app)) {
    if (!mApp.logPath.IsEmpty()) mLogger = std::make_unique<DBLogger>(mApp.logPath);
}

DBFileConverter::~DBFileConverter() {
    if (mDestination) (void)mDestination->Close();
    if (mSource) (void)mSource->Close();
    // A destination still under its building name never became the new file.
    if (!mBuildingPath.IsEmpty()) KTFile::Remove(mBuildingPath);
}

void DBFileConverter::Log(int32_t id, const std::vector<unistring>& params) {
    if (mLogger) mLogger->Log(kLogGroup, id, params);
}

DBError DBFileConverter::ReadVersion() {
    if (mVersionRead) return mReadError;
    mVersionRead = true;
    // Only ever read: the source stays byte for byte as it was, and nothing
    // is made beside it. Opening it is the probe: a file that is no database
    // of ours, or damaged past reading, is refused here. A file of the storage
    // layout before records were packed is brought up to date as it is read,
    // in memory.
    mSource = new DBFile;
    mReadError = mSource->Open(mOldPath, true, true);
    if (!mReadError.IsError()) {
        KTPosition root = mSource->GetRootPosition();
        std::vector<uint8_t> bytes;
        if (root.Get(KTAbstractKey::Concat<4>(KStatus, KVersion), bytes) != 0 && bytes.size() == 2)
            mSourceVersion = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
        bytes.clear();
        unistring description;
        if (root.Get(KTAbstractKey::Concat<4>(KStatus, KDescription), bytes) != 0 && !bytes.empty())
            (void)Unicode::ExpandSCSU(std::string(bytes.begin(), bytes.end()), description);
        mVersionText = description.empty() ? Decimal(mSourceVersion) + u".0" : description;
    } else {
        mSource.reset();
        mReadError = WithName(mReadError, mOldPath);
    }
    mSourceReadable = !mReadError.IsError();
    return mReadError;
}

DBError DBFileConverter::Validate() {
    DBError error = ReadVersion();
    if (!error.IsError() &&
        (mSourceVersion < kOldestConvertible || mSourceVersion >= KTFile::kCurrentFileVersion))
        error = WithName(DBError(kNotConvertible), mOldPath);
    return error;
}

DBError DBFileConverter::Run() {
    if (mLogger) mLogger->SetPrintName(mOldPath.GetName());
    Log(kLogStarted);
    DBError error = Validate();
    Log(kLogVersionLine, {mVersionText, Decimal(mSourceVersion)});
    if (!error.IsError() && File::Exists(mNewPath)) error = WithName(DBError(DBError::kFileExists), mNewPath);
    if (error.IsError()) {
        Log(kLogNotConverted);
        mNewPath = {};
        if (mLogger) mLogger->Flush();
        return error;
    }

    if (mLogger) mLogger->SetPrintName(mNewPath.GetName());
    const unistring label = mOldPath.GetBaseName();
    Task runTask(kRunTask, &label, true);
    try {
        Throw(CopyData());
        Check(runTask);
        KTPosition sourceRoot = mSource->GetRootPosition();
        Throw(FixStorageHeader());
        Throw(OpenDestination());
        // The steps' writes go in one transaction: the file is not in place
        // before they all succeeded, so one sync at the end serves them all.
        Throw(mDestination->BeginTransaction());
        Throw(UpdateToVersion11());
        Check(runTask);
        Throw(ConvertV11ToV1200());
        Check(runTask);
        Throw(ConvertV1200ToV1201());
        Check(runTask);
        Throw(ConvertV1201ToV1202());
        Check(runTask);
        Throw(ConvertV1202ToV1203());
        Check(runTask);
        Throw(ConvertV1203ToV1204());
        Check(runTask);
        Throw(ConvertV1204ToV1205());
        Check(runTask);
        Throw(ConvertV1205ToV1206());
        Check(runTask);
        Throw(ConvertV1206ToV1207());
        Check(runTask);
        Throw(ConvertToV1208());
        Check(runTask);
        Throw(ConvertAppNodes(sourceRoot));
        Check(runTask);
        Throw(mDestination->CommitTransaction());
        Throw(mDestination->Close());
        mDestination.reset();
        Throw(KTFile::MoveIntoPlace(mBuildingPath, mNewPath));
        mBuildingPath = {};
    } catch (const DBError& thrown) {
        error = thrown;
    } catch (...) {
        error = DBError(-1);
    }

    if (error.IsError()) {
        mNewPath = {};
        if (mDestination) {
            (void)mDestination->Close();
            mDestination.reset();
        }
        if (!mBuildingPath.IsEmpty()) {
            KTFile::Remove(mBuildingPath);
            mBuildingPath = {};
        }
        if (error.GetError() == kCancelled) {
            Log(kLogNotConverted);
        } else {
            Log(kLogFailed, {Decimal(error.GetError())});
            if (error.GetError() == -1) error = DBError(kSourceLost);
        }
    } else {
        Log(kLogFinished);
    }
    if (mLogger) mLogger->Flush();
    return error;
}

DBError DBFileConverter::CopyData() {
    Task task(kCopyTask, nullptr, true);
    Log(kLogCopy);
    mBuildingPath = KTFile::MakeBuildingPath(mNewPath);
    if (mBuildingPath.IsEmpty()) return WithName(DBError(DBError::kFileIOError), mNewPath);
    // SQLite's online backup reads the committed contents of the source,
    // which stays open only to be read.
    DBError error = mSource->BackupInto(mBuildingPath);
    if (error.IsError()) {
        // The building name was free a moment ago; one taken meanwhile is a failed write.
        if (error.GetError() == DBError::kFileExists) {
            mBuildingPath = {};
            error = DBError(DBError::kFileIOError);
        }
        return WithName(error, mNewPath);
    }
    return {};
}

DBError DBFileConverter::FixStorageHeader() {
    Task task(kStorageHeaderTask, nullptr, true);
    // The copy of a source of an older storage layout was written from the
    // layout brought up to date as the source was read; what remains is to
    // see that the copy reads as current.
    if (mSourceVersion >= 1200) return {};
    Log(kLogStorageHeader);
    KTFile copy;
    DBError error = copy.Open(mBuildingPath, true);
    if (!error.IsError() && copy.GetStoreFormat() != KTFile::kFormatVersion) error = DBError(DBError::kFileDamaged);
    const DBError closed = copy.Close();
    return error.IsError() ? error : closed;
}

DBError DBFileConverter::OpenDestination() {
    mDestination = new DBFile;
    DBError error = mDestination->Open(mBuildingPath, true);
    if (error.IsError()) mDestination.reset();
    return WithName(error, mNewPath);
}

DBError DBFileConverter::SetFileVersion(uint16_t version) {
    KTPosition root = mDestination->GetRootPosition();
    DBError error = root.PutSwapped(KTAbstractKey::Concat<4>(KStatus, KVersion), version);
    if (!error.IsError()) {
        const std::string text = Unicode::CompressSCSU(kStampDescription);
        error = root.Put(KTAbstractKey::Concat<4>(KStatus, KDescription), text.data(),
                         static_cast<uint32_t>(text.size()));
    }
    return error;
}

DBError DBFileConverter::CheckSourceOpen() {
    if (mSource && mSource->IsOpen()) return {};
    return WithName(DBError(kSourceLost), mOldPath);
}

DBError DBFileConverter::UpdateToVersion11() {
    Task task(kVersion11Task, nullptr, true);
    if (mSourceVersion >= 11) return {};
    Log(kLogVersion11);
    return SetFileVersion(11);
}

DBError DBFileConverter::ConvertV11ToV1200() {
    if (mSourceVersion >= 1200) return {};
    // The folders of the old base-directory list are not read by this version.
    KTPosition root = mDestination->GetRootPosition();
    (void)root.Delete(KBaseDirectories);
    DBError error = SetFileVersion(1200);
    return error.IsError() ? error : CheckSourceOpen();
}

DBError DBFileConverter::ConvertV1200ToV1201() {
    if (mSourceVersion >= 1201) return {};
    DBError error = SetFileVersion(1201);
    return error.IsError() ? error : CheckSourceOpen();
}

DBError DBFileConverter::ConvertV1201ToV1202() {
    if (mSourceVersion >= 1202) return {};
    return SetFileVersion(1202);
}

void DBFileConverter::ConvertScriptFlags() {
    KTPosition items;
    KTPosition root = mDestination->GetRootPosition();
    if (items.SetAnchor(root, KTAbstractKey::Concat<4>(KScriptDefs, KItems)).IsError()) return;
    KTKey<255> key;
    while (items.GetNext(key) != 0) {
        KTPosition item;
        if (item.SetAnchor(items, key).IsError()) continue;
        std::vector<uint8_t> type;
        if (item.Get(KType, type) == 0 || type.size() != 4) continue;
        const uint32_t old = uint32_t{type[0]} << 24 | uint32_t{type[1]} << 16 | uint32_t{type[2]} << 8 | type[3];
        uint64_t member = old & 0x7;
        if (old & 0x2000) member |= 0x8;
        uint64_t own = (old & 0x4000) ? 0x1 : 0;
        std::vector<uint8_t> name;
        unistring text;
        if (item.Get(KName, name) != 0) (void)Unicode::ExpandSCSU(std::string(name.begin(), name.end()), text);
        if (text == u"-") member |= kScriptSeparatorFlag;
        (void)item.PutSwapped(KMemberFlags, member);
        (void)item.PutSwapped(KPrivateMemberFlags, own);
        (void)item.Delete(KType);
    }
}

DBFileConverter::LayoutFlags DBFileConverter::ConvertLayoutFlagWord(uint32_t word, bool separator) {
    LayoutFlags flags;
    if (word & 0x8000000)
        flags.member = (word & 0x10000000) ? 0x5 : 0x1;
    else if (word & 0x10000000)
        flags.member = 0x2;
    if (word & 0x2000) flags.member |= 0x8;
    if (separator) flags.member |= 0x10;
    // The remaining bits were the layout's own; the word was read as signed.
    flags.own = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(word & 0xE5FFDFFEu)));
    return flags;
}

void DBFileConverter::ConvertLayoutFlags() {
    KTPosition items;
    KTPosition root = mDestination->GetRootPosition();
    if (items.SetAnchor(root, KTAbstractKey::Concat<4>(KLayoutDefs, KItems)).IsError()) return;
    KTKey<255> key;
    while (items.GetNext(key) != 0) {
        KTPosition item;
        if (item.SetAnchor(items, key).IsError()) continue;
        std::vector<uint8_t> type;
        // Only the old record has the flag word in front: 4 bytes before its
        // 50. A bare 4-byte type is a catalog member's (a folder or an empty
        // layout); a current definition is shorter than the old record.
        if (item.Get(KType, type) == 0 || type.size() != kOldLayoutRecordSize) continue;
        const uint32_t word =
            uint32_t{type[0]} << 24 | uint32_t{type[1]} << 16 | uint32_t{type[2]} << 8 | type[3];
        std::vector<uint8_t> name;
        unistring text;
        if (item.Get(KName, name) != 0)
            (void)Unicode::ExpandSCSU(std::string(name.begin(), name.end()), text);
        const LayoutFlags flags = ConvertLayoutFlagWord(word, text == u"-");
        (void)item.Put(KType, type.data() + 4, static_cast<uint32_t>(type.size() - 4));
        (void)item.PutSwapped(KMemberFlags, flags.member);
        (void)item.PutSwapped(KPrivateMemberFlags, flags.own);
    }
}

DBError DBFileConverter::ConvertV1202ToV1203() {
    if (mSourceVersion >= 1203) return {};
    ConvertScriptFlags();
    ConvertLayoutFlags();
    return SetFileVersion(1203);
}

DBError DBFileConverter::ConvertV1203ToV1204() {
    if (mSourceVersion >= 1204) return {};
    return SetFileVersion(1204);
}

DBError DBFileConverter::ConvertV1204ToV1205() {
    if (mSourceVersion >= 1205) return {};
    KTPosition sourceRoot = mSource->GetRootPosition();
    DBError error = ConvertLayoutModel(sourceRoot);
    if (!error.IsError()) error = SetFileVersion(1205);
    return error.IsError() ? error : CheckSourceOpen();
}

DBError DBFileConverter::ConvertV1205ToV1206() {
    if (mSourceVersion >= 1206) return {};
    DBError error = SetFileVersion(1206);
    return error.IsError() ? error : CheckSourceOpen();
}

DBError DBFileConverter::ConvertV1206ToV1207() {
    if (mSourceVersion >= 1207) return {};
    return SetFileVersion(1207);
}

DBError DBFileConverter::ConvertToV1208() {
    if (mSourceVersion >= 1208) return {};
    return SetFileVersion(1208);
}

DBError DBFileConverter::ConvertAppNodes(KTPosition&) {
    return {};
}

DBError DBFileConverter::ConvertLayoutModel(KTPosition&) {
    KTPosition root = mDestination->GetRootPosition();
    KTPosition layouts;
    if (layouts.SetAnchor(root, KTAbstractKey::Concat<4>(KLayoutDefs, KItems)).IsError()) return {};
    KTKey<255> key;
    while (layouts.GetNext(key) != 0) {
        KTPosition member;
        std::vector<uint8_t> list;
        if (!member.SetAnchor(layouts, key).IsError() && member.Get(KList, list) != 0 && list.size() >= 2)
            return WithName(DBError(kNotConvertible), mOldPath);
    }
    return {};
}

} // namespace Quarn
