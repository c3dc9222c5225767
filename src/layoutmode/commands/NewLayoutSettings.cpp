/*
 * Holds the choices for a layout about to be built and hands them back through getters that fill
 * the caller's variables or return a number. Item numbers are checked before they index the array,
 * and bands are matched against the two band constants.
 */
#include "layoutmode/commands/NewLayoutSettings.h"

int32_t NewLayoutSettings::GetHeaderFooterItemKind(int32_t item) const {
    return IsItem(item) ? mItems[size_t(item)].kind : kNoItem;
}

void NewLayoutSettings::GetHeaderFooterItemText(int32_t item, Quarn::unistring& text) const {
    text = IsItem(item) ? mItems[size_t(item)].text : Quarn::unistring();
}

void NewLayoutSettings::GetBandPicture(int32_t band, Quarn::UniversalPath& path, uint8_t& byte) const {
    if (band == kHeaderBand) {
        path = mHeaderPicture;
        byte = mHeaderPictureByte;
    } else if (band == kFooterBand) {
        path = mFooterPicture;
        byte = mFooterPictureByte;
    }
}

int32_t NewLayoutSettings::GetChosenFieldValue(const Quarn::KTAbstractKey& key) const {
    const auto found = mChosenFields.find(Quarn::KTSerialKey<9>(key));
    // Looking up with find adds no entry for an unknown key. A field stored with the value 0 reads
    // the same as one never chosen.
    return found == mChosenFields.end() ? 0 : found->second;
}

void NewLayoutSettings::GetScriptName(Quarn::unistring& text) const {
    text = mScriptName;
}

bool NewLayoutSettings::SetHeaderFooterItem(int32_t item, int32_t kind, const Quarn::unistring& text) {
    if (!IsItem(item)) return false;
    // Kind and text are replaced together; the kind itself is stored unchecked.
    mItems[size_t(item)] = {kind, text};
    return true;
}

bool NewLayoutSettings::SetBandPicture(int32_t band, const Quarn::UniversalPath& path, uint8_t byte) {
    if (band == kHeaderBand) {
        mHeaderPicture = path;
        mHeaderPictureByte = byte;
    } else if (band == kFooterBand) {
        mFooterPicture = path;
        mFooterPictureByte = byte;
    } else {
        return false;
    }
    return true;
}
