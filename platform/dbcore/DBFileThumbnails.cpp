/*
 * Defines the process-wide thumbnail settings object and a checksum helper that shares no state
 * with it.
 */
#include "dbcore/DBFileThumbnails.h"

#include <openssl/evp.h>

namespace Quarn {

DBFileThumbnails gDBFileThumbnails;

void DBFileThumbnails::Initialize(const UniversalPath* folder) {
    mFolder = folder ? *folder : UniversalPath();
    mInitialized = true;
}

std::string ThumbnailChecksum(const std::vector<uint8_t>& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed digest, as where OpenSSL offers no MD5, gives an empty text.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: 0x3A becomes "3a".
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0xF];
    }
    return text;
}

} // namespace Quarn
