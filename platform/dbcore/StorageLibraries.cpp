/*
 * Asks each library for its version at run time, so the answers come from the libraries loaded.
 */
#include "dbcore/StorageLibraries.h"

#include <openssl/crypto.h>
#include <sqlite3.h>
#include <zlib.h>

namespace Quarn {

std::vector<LibraryVersion> GetStorageLibraryVersions() {
    return {{"SQLite", sqlite3_libversion()},
            {"OpenSSL", OpenSSL_version(OPENSSL_VERSION_STRING)},
            {"zlib", zlibVersion()}};
}

} // namespace Quarn
