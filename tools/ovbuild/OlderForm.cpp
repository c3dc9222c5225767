#include "OlderForm.h"

#include "basekit/UniversalPath.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"

namespace ovbuild {

using namespace Quarn;

bool IsOlderFormVersion(int32_t version) {
    return version == 7 || version == 11 || (version >= 1200 && version < KTFile::kCurrentFileVersion);
}

namespace {

/// Scripts before 1203 kept one 32-bit word: the low member flags as they
/// are, "shown in the menu" as 0x2000 and the private flag as 0x4000.
DBError WriteScriptFlagWords(KTFile& file) {
    KTPosition root = file.GetRootPosition();
    KTPosition items;
    if (items.SetAnchor(root, KTAbstractKey::Concat<4>(KScriptDefs, KItems)).IsError()) return {};
    KTKey<255> key;
    DBError error;
    while (!error.IsError() && items.GetNext(key) != 0) {
        KTPosition item;
        if (item.SetAnchor(items, key).IsError()) continue;
        uint64_t member = 0, own = 0;
        (void)item.GetSwapped(KMemberFlags, member);
        (void)item.GetSwapped(KPrivateMemberFlags, own);
        uint32_t word = static_cast<uint32_t>(member & 0x7);
        if (member & 0x8) word |= 0x2000;
        if (own & 0x1) word |= 0x4000;
        error = item.PutSwapped(KType, word);
        if (!error.IsError()) (void)item.Delete(KMemberFlags);
        if (!error.IsError()) (void)item.Delete(KPrivateMemberFlags);
    }
    return error;
}

} // namespace

bool WriteOlderForm(const std::string& path, uint16_t version, std::string& problem) {
    if (!IsOlderFormVersion(version)) {
        problem = "no older form of version " + std::to_string(version);
        return false;
    }
    KTFile file;
    DBError error = file.Open(UniversalPath::FromPlatform(path), true);
    if (!error.IsError()) error = file.BeginTransaction();
    if (!error.IsError() && version < 1203) error = WriteScriptFlagWords(file);
    if (!error.IsError() && version < 1200) {
        KTPosition root = file.GetRootPosition();
        error = root.Put(KBaseDirectories);
    }
    if (!error.IsError()) error = file.SetFormatVersion(version);
    if (!error.IsError())
        error = file.CommitTransaction();
    else if (file.IsOpen())
        (void)file.AbortTransaction();
    const DBError closed = file.Close();
    if (!error.IsError()) error = closed;
    if (error.IsError()) problem = "the older form could not be written (error " + std::to_string(error.GetError()) + ")";
    return !error.IsError();
}

} // namespace ovbuild
