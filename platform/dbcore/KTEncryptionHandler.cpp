/*
 * Keeps two process-wide pairs of callback and context, one for a file's key and one for the place
 * where keys are stored. Setting a pair replaces the earlier one, and the getters hand the parts
 * back separately. Contexts are plain pointers that are not freed here.
 */
#include "dbcore/KTEncryptionHandler.h"

namespace Quarn {

namespace {
KTEncryptionHandler::FileKeyCallback sKeyCallback = nullptr;
void* sKeyContext = nullptr;
KTEncryptionHandler::FileKeyStoragePathCallback sStoragePathCallback = nullptr;
void* sStoragePathContext = nullptr;
} // namespace

void KTEncryptionHandler::SetFileEncryptionKeyCallback(FileKeyCallback callback, void* context) {
    sKeyCallback = callback;
    sKeyContext = callback ? context : nullptr;
}

void KTEncryptionHandler::SetFileEncryptionKeyStoragePathCallback(FileKeyStoragePathCallback callback,
                                                                  void* context) {
    sStoragePathCallback = callback;
    // This callback type has no context parameter, so the pointer is reachable only through its
    // getter.
    sStoragePathContext = callback ? context : nullptr;
}

KTEncryptionHandler::FileKeyCallback KTEncryptionHandler::GetFileEncryptionKeyCallback() {
    return sKeyCallback;
}

void* KTEncryptionHandler::GetFileEncryptionKeyContext() {
    return sKeyContext;
}

KTEncryptionHandler::FileKeyStoragePathCallback
KTEncryptionHandler::GetFileEncryptionKeyStoragePathCallback() {
    return sStoragePathCallback;
}

void* KTEncryptionHandler::GetFileEncryptionKeyStoragePathContext() {
    return sStoragePathContext;
}

} // namespace Quarn
