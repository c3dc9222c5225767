#pragma once

#include "dbcore/DBError.h"

#include <cstdint>

namespace Quarn {

class KTFile;
class UniversalPath;
class unistring;

/// The program's side of opening encrypted files: the engine asks the
/// callbacks installed here for a file's key and for where keys are stored.
/// A null callback removes the one installed, and its context with it.
class KTEncryptionHandler {
public:
    /// Asked for the key of a file being opened; attempt counts from 0. The
    /// callback puts the key into key and sets allowRetry when the engine may
    /// ask again after a wrong key; flagB is passed through to the engine.
    using FileKeyCallback = DBError (*)(KTFile& file, int32_t attempt, unistring& key, bool& allowRetry,
                                        bool& flagB, void* context);
    /// Sets path to the item where the engine keeps stored keys.
    using FileKeyStoragePathCallback = DBError (*)(UniversalPath& path);

    static void SetFileEncryptionKeyCallback(FileKeyCallback callback, void* context);
    static void SetFileEncryptionKeyStoragePathCallback(FileKeyStoragePathCallback callback, void* context);

    static FileKeyCallback GetFileEncryptionKeyCallback();
    static void* GetFileEncryptionKeyContext();
    static FileKeyStoragePathCallback GetFileEncryptionKeyStoragePathCallback();
    static void* GetFileEncryptionKeyStoragePathContext();
};

} // namespace Quarn
