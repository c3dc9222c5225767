#pragma once

#include "bridgekit/AutoImportInteropWindow.h"
#include "ovengine/OVImportManager.h"
#include "ui/dialogs/ModalDialogs.h"

#include <memory>

/// The automatic-import options over a copy of the import's link
/// information: the layout's name (first) and the script's (second), each kept
/// to kMaxNameLength characters whenever set, and the first-row flag. Nothing
/// reaches the link information before Apply.
class AutoImportModel : public IAutoImportModelWrapper {
public:
    static constexpr size_t kMaxNameLength = 99;

    explicit AutoImportModel(Quarn::OVImportLinkToInfo& info);

    /// A hosted source in the form the user types, any other as a command line names it.
    void GetSourcePath(Quarn::unistring& path) override;
    bool GetFlag() override { return mFlag; }
    Quarn::unistring GetFirstName() override { return mFirstName; }
    Quarn::unistring GetSecondName() override { return mSecondName; }
    void SetFlag(bool flag) override { mFlag = flag; }
    void SetFirstName(const Quarn::unistring& name) override;
    void SetSecondName(const Quarn::unistring& name) override;
    void Apply() override;

    /// The text cut to `length` characters, its end an ellipsis; a character
    /// of two code units is never split.
    static Quarn::unistring ElideToLength(const Quarn::unistring& text, size_t length);

private:
    Quarn::OVImportLinkToInfo& mInfo;
    Quarn::UniversalPath mPath;
    Quarn::unistring mFirstName;
    Quarn::unistring mSecondName;
    bool mFlag;
};

class AutoImportUI : public virtual ModalDialogUI {};

class AutoImportUIWrapperWin : public ModalDialogUIInteropWrapperWin, public AutoImportUI {
public:
    explicit AutoImportUIWrapperWin(IAutoImportModelWrapper* model)
        : ModalDialogUIInteropWrapperWin(new AutoImportInteropWindow(model)) {}
};

std::unique_ptr<ModalDialogUI> CreateAutoImportUI(IAutoImportModelWrapper* model);
