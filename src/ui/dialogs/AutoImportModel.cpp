/*
 * Edits an import's options on copies: the constructor takes them from the link information, the
 * setters change them and Apply writes them back. The link information is held by reference, so it
 * must outlive the model.
 */
#include "ui/dialogs/AutoImportModel.h"

AutoImportModel::AutoImportModel(Quarn::OVImportLinkToInfo& info)
    : mInfo(info), mPath(info.sourcePath), mFlag(info.firstRowHoldsNames) {
    // Going through the setters cuts overlong stored names at once.
    SetFirstName(info.layoutName);
    SetSecondName(info.scriptName);
}

void AutoImportModel::GetSourcePath(Quarn::unistring& path) {
    path = mPath.IsHosted() ? mPath.GetUserEntryFormat() : mPath.GetCommandLineFormat();
}

void AutoImportModel::SetFirstName(const Quarn::unistring& name) {
    mFirstName = ElideToLength(name, kMaxNameLength);
}

void AutoImportModel::SetSecondName(const Quarn::unistring& name) {
    mSecondName = ElideToLength(name, kMaxNameLength);
}

void AutoImportModel::Apply() {
    mInfo.sourcePath = mPath;
    mInfo.layoutName = ElideToLength(mFirstName, kMaxNameLength);
    mInfo.scriptName = ElideToLength(mSecondName, kMaxNameLength);
    mInfo.firstRowHoldsNames = mFlag;
}

Quarn::unistring AutoImportModel::ElideToLength(const Quarn::unistring& text, size_t length) {
    // Returning here for length 0 also keeps the subtraction below from wrapping around.
    if (text.size() <= length || length == 0) return text.substr(0, length);
    // One unit is reserved for the ellipsis: 120 units cut to 99 keep 98, or 97 when the 98th is a
    // high surrogate.
    size_t kept = length - 1;
    // A high surrogate left at the end would stand without its pair.
    if (kept > 0 && text[kept - 1] >= 0xD800 && text[kept - 1] <= 0xDBFF) --kept;
    return text.substr(0, kept) + u"\u2026";
}

std::unique_ptr<ModalDialogUI> CreateAutoImportUI(IAutoImportModelWrapper* model) {
    return std::make_unique<AutoImportUIWrapperWin>(model);
}
