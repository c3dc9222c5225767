/*
 * Keeps a file's icon choice, its thumbnails in three sizes and a thumbnail source image as raw
 * bytes under fixed keys of the main file. The icon choice and the sized thumbnails lie below
 * KStatus and KThumbNails, nodes that WriteBytes creates when they are absent. Reads treat
 * missing, empty and oversized data alike as nothing stored, and the image writers refuse what a
 * later read would not return.
 */
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"

namespace Quarn {

namespace {

const KTKey<255> kThumbnailRoot = KTAbstractKey::Concat(KStatus, KThumbNails);
const KTKey<255> kIconChoiceEntry = KTAbstractKey::Concat(KStatus, KThumbNails, KDefaults);

// Relies on the size constants running from 1 in the order large, small, mini, since size - 1 is
// the index. Other sizes give null, which both callers check before use.
const KTKey<255>* ThumbnailEntry(int size) {
    static const KTKey<255> kEntries[] = {KTAbstractKey::Concat(KStatus, KThumbNails, KLargeIcon),
                                          KTAbstractKey::Concat(KStatus, KThumbNails, KSmallIcon),
                                          KTAbstractKey::Concat(KStatus, KThumbNails, KMiniIcon)};
    return size >= DBFileUser::kLargeThumbnail && size <= DBFileUser::kMiniThumbnail ? &kEntries[size - 1]
                                                                                      : nullptr;
}

bool ReadBytes(DBFile* file, const KTAbstractKey& key, std::vector<uint8_t>& bytes) {
    bytes.clear();
    KTPosition root;
    if (!file || root.SetAnchorToRoot(*file).IsError()) return false;
    // The size limit is checked on reading too, and a failed read leaves the caller's buffer empty
    // rather than holding rejected bytes.
    if (root.Get(key, bytes) == 0 || bytes.empty() || bytes.size() > DBFileUser::kMaxThumbnailBytes) {
        bytes.clear();
        return false;
    }
    return true;
}

DBError WriteBytes(DBFile* file, const KTAbstractKey& key, const std::vector<uint8_t>& bytes) {
    if (!file) return DBError(DBError::kInvalidRequest);
    if (bytes.size() > DBFileUser::kMaxThumbnailBytes) return DBError(DBError::kInvalidRequest);
    KTPosition root = file->GetRootPosition();
    // Parents are created from the top down before the entry below them is written; the first
    // error ends the write.
    if (!root.NodeExists(KStatus))
        if (DBError error = root.Put(KStatus); error.IsError()) return error;
    if (!root.NodeExists(kThumbnailRoot))
        if (DBError error = root.Put(kThumbnailRoot); error.IsError()) return error;
    return root.Put(key, bytes.data(), uint32_t(bytes.size()));
}

} // namespace

DBFileUser::IconChoice DBFileUser::GetIconChoice() const {
    IconChoice choice;
    std::vector<uint8_t> bytes;
    KTPosition root;
    DBFile* file = GetMainFile();
    // Anything but exactly four bytes leaves the default-constructed choice, so callers cannot
    // tell an absent choice from a malformed one.
    if (!file || root.SetAnchorToRoot(*file).IsError() || root.Get(kIconChoiceEntry, bytes) == 0 ||
        bytes.size() != 4)
        return choice;
    // High byte first, matching SetIconChoice: bytes 01 02 00 03 give icon 258 and scaling 3.
    choice.icon = uint16_t(bytes[0] << 8 | bytes[1]);
    choice.scaling = uint16_t(bytes[2] << 8 | bytes[3]);
    return choice;
}

DBError DBFileUser::SetIconChoice(IconChoice choice) {
    const std::vector<uint8_t> bytes{uint8_t(choice.icon >> 8), uint8_t(choice.icon), uint8_t(choice.scaling >> 8),
                                     uint8_t(choice.scaling)};
    return WriteBytes(GetMainFile(), kIconChoiceEntry, bytes);
}

bool DBFileUser::GetDocumentThumbnail(int size, std::vector<uint8_t>& png) const {
    const KTKey<255>* entry = ThumbnailEntry(size);
    if (!entry) {
        png.clear();
        return false;
    }
    return ReadBytes(GetMainFile(), *entry, png);
}

DBError DBFileUser::SaveDocumentThumbnail(int size, const std::vector<uint8_t>& png) {
    const KTKey<255>* entry = ThumbnailEntry(size);
    // An empty image is refused because ReadBytes would report it as absent.
    if (!entry || png.empty()) return DBError(DBError::kInvalidRequest);
    return WriteBytes(GetMainFile(), *entry, png);
}

bool DBFileUser::GetThumbnailSource(std::vector<uint8_t>& png) const {
    return ReadBytes(GetMainFile(), KOrigThumbImg, png);
}

DBError DBFileUser::SaveThumbnailSource(const std::vector<uint8_t>& png) {
    if (png.empty()) return DBError(DBError::kInvalidRequest);
    DBFile* file = GetMainFile();
    if (!file) return DBError(DBError::kInvalidRequest);
    if (png.size() > kMaxThumbnailBytes) return DBError(DBError::kInvalidRequest);
    // Writes straight to the key without creating the KStatus nodes, so the null and size checks
    // of WriteBytes are repeated above.
    KTPosition root = file->GetRootPosition();
    return root.Put(KOrigThumbImg, png.data(), uint32_t(png.size()));
}

} // namespace Quarn
