/*
 * Answers requests for a file's encryption key, first from a cache and then from a fallback
 * provider. Both work on the FileKeyContext, which also remembers the files served from the cache.
 * EnableFileKeyCache and ForgetCachedFileKeys switch the cache on and off in the application's own
 * context.
 */
#include "app/FileKeys.h"

#include "app/COVProApp.h"
#include "basekit/Directory.h"
#include "basekit/SecureClear.h"
#include "dbcore/KTFile.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<uint8_t, 16> kAnySalt{};

bool WasServed(const FileKeyContext& context, Quarn::KTFile* file) {
    return std::find(context.servedFiles.begin(), context.servedFiles.end(), file) !=
           context.servedFiles.end();
}

} // namespace

Quarn::DBError FileKeyRequest(Quarn::KTFile& file, int32_t attempt, Quarn::unistring& key, bool& flagA,
                              bool& flagB, void* contextValue) {
    flagA = false;
    flagB = false;
    auto* context = static_cast<FileKeyContext*>(contextValue);
    if (attempt == 0 && context && context->cacheEnabled) {
        const std::span<const uint8_t> matchId =
            context->matchSalt ? file.GetEncryptionSalt() : std::span<const uint8_t>(kAnySalt);
        std::vector<Quarn::unistring> keys =
            context->keyCache.GetCachedUserKeyList(file.GetSharedIdentifier(), matchId);
        if (!keys.empty()) {
            key = keys.front();
            // The key is copied out first, because its source is among the strings wiped here.
            for (Quarn::unistring& cached : keys)
                Quarn::SecureClear(cached);
            if (!WasServed(*context, &file)) context->servedFiles.push_back(&file);
            return Quarn::DBError();
        }
    }
    // These cases report success with the key as the caller passed it and both flags false, so
    // success alone does not mean that a key was found.
    if (file.IsOpenAllowEncryptedData() || !context || !context->fallbackProvider) return Quarn::DBError();
    // A file served from the cache already used up its first attempt there.
    const int32_t providerAttempt = WasServed(*context, &file) ? attempt - 1 : attempt;
    // After a cache hit on attempt 0, attempt 1 reaches the provider as 0.
    const Quarn::DBError result =
        context->fallbackProvider(file, providerAttempt, key, flagA, flagB, context->fallbackValue);
    if (!result.IsError() && context->cacheEnabled)
        context->keyCache.AddRefForCachedUserKey(file.GetSharedIdentifier(), file.GetEncryptionSalt(), key);
    return result;
}

Quarn::DBError DefaultFileKeyProvider(Quarn::KTFile& file, int32_t attempt, Quarn::unistring& key,
                                      bool& flagA, bool&, void*) {
    (void)file.GetEncryptionHint();
    Quarn::SecureClear(key);
    // Attempts 0 to 3 set the flag and 4 onwards clear it; the result is success either way.
    flagA = attempt < 4;
    return Quarn::DBError();
}

Quarn::DBError FileKeyStoragePath(Quarn::UniversalPath& path) {
    path = Quarn::Directory::GetDirectory(Quarn::Directory::kUserData).Append(u"keystore");
    return Quarn::DBError();
}

void EnableFileKeyCache(bool matchSalt) {
    FileKeyContext& context = COVProApp::GetApp()->GetFileKeyContext();
    context.cacheEnabled = true;
    context.matchSalt = matchSalt;
}

// The served files go with the keys, so later attempt numbers reach the provider unshifted; the
// provider itself stays set.
void ForgetCachedFileKeys() {
    FileKeyContext& context = COVProApp::GetApp()->GetFileKeyContext();
    context.cacheEnabled = false;
    context.keyCache.ClearAll();
    context.servedFiles.clear();
}
