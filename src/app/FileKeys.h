#pragma once

#include "dbcore/KTEncryptionHandler.h"
#include "dbcore/KTEncryptionUserKeyCache.h"

#include <vector>

namespace Quarn {
class KTFile;
}

/// Asked for a key when the cache has none.
using FileKeyProvider = Quarn::DBError (*)(Quarn::KTFile& file, int32_t attempt, Quarn::unistring& key,
                                           bool& allowRetry, bool& flagB, void* value);

/// What the storage engine hands back to the key request of an encrypted file.
struct FileKeyContext {
    FileKeyProvider fallbackProvider{nullptr};
    void* fallbackValue{nullptr};
    /// True while an open batch runs: files of one batch that share a key ask once.
    bool cacheEnabled{false};
    /// True: cached keys are filed under the file's salt; false: under zeros.
    bool matchSalt{false};
    Quarn::KTEncryptionUserKeyCache keyCache;
    /// The files whose key came from the cache.
    std::vector<Quarn::KTFile*> servedFiles;
};

Quarn::DBError FileKeyRequest(Quarn::KTFile& file, int32_t attempt, Quarn::unistring& key, bool& flagA,
                              bool& flagB, void* context);
/// Supplies no key; allows another attempt while the attempt number is 0 to 3.
Quarn::DBError DefaultFileKeyProvider(Quarn::KTFile& file, int32_t attempt, Quarn::unistring& key,
                                      bool& flagA, bool& flagB, void* value);
/// Keys are stored in the item "keystore" of the user's data folder.
Quarn::DBError FileKeyStoragePath(Quarn::UniversalPath& path);

/// Turns the key cache on for an open batch or the recovery command.
void EnableFileKeyCache(bool matchSalt);
/// Turns the cache off and forgets every cached key and served file.
void ForgetCachedFileKeys();
