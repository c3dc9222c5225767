#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include <cstdint>

namespace Quarn {

class OVFileUser;

/// The developer settings of a solution, kept in its primary file: the scripts
/// behind the About and Help items, the name of the Scripts menu and the
/// closing splash. Stored at <root>/KProfileExtended/KDescription as one
/// record followed by a checksum of it (FNV-1a, 32 bits), so that settings
/// that were changed by anything but Write are known.
class OVDevToolNode {
public:
    /// Bits of the options.
    enum : uint32_t { kCloseSplashOn = 0x1 };

    OVDevToolNode() = default;
    explicit OVDevToolNode(OVFileUser& fileUser) : mFileUser(&fileUser) {}

    void SetFileUser(OVFileUser& fileUser) { mFileUser = &fileUser; }
    /// kDataMissing when the file has no settings, kFileDamaged when they
    /// cannot be read, kInvalidRequest without an open file.
    DBError Read();
    DBError Write() const;
    /// Whether the settings read carry the checksum Write gives them.
    bool HasValidChecksum() const { return mValidChecksum; }

    uint32_t GetOptions() const { return mOptions; }
    void SetOptions(uint32_t options) { mOptions = options; }
    bool IsCloseSplashOn() const { return (mOptions & kCloseSplashOn) != 0; }
    int32_t GetCloseSplashSecsDelay() const { return mCloseSplashSecsDelay; }
    void SetCloseSplashSecsDelay(int32_t seconds) { mCloseSplashSecsDelay = seconds; }
    /// KUnknown when no script is set.
    const KTSerialKey<9>& GetAboutScriptKey() const { return mAboutScriptKey; }
    void SetAboutScriptKey(const KTAbstractKey& key) { mAboutScriptKey = key; }
    const KTSerialKey<9>& GetHelpScriptKey() const { return mHelpScriptKey; }
    void SetHelpScriptKey(const KTAbstractKey& key) { mHelpScriptKey = key; }
    /// Empty for the program's own name of the menu.
    const unistring& GetScriptMenuName() const { return mScriptMenuName; }
    void SetScriptMenuName(const unistring& name) { mScriptMenuName = name; }

    static uint32_t GetDefaultCloseSplashOptions() { return 0; }
    static int32_t GetDefaultCloseSplashSecsDelay() { return 3; }
    static int32_t GetMinCloseSplashSecsDelay() { return 1; }

private:
    OVFileUser* mFileUser{nullptr};
    uint32_t mOptions{GetDefaultCloseSplashOptions()};
    int32_t mCloseSplashSecsDelay{GetDefaultCloseSplashSecsDelay()};
    KTSerialKey<9> mAboutScriptKey;
    KTSerialKey<9> mHelpScriptKey;
    unistring mScriptMenuName;
    bool mValidChecksum{false};
};

} // namespace Quarn
