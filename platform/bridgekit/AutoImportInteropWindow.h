#pragma once

#include "basekit/unistring.h"
#include "bridgekit/InteropWindow.h"

/// What the automatic-import window asks of its model.
class IAutoImportModelWrapper {
public:
    virtual ~IAutoImportModelWrapper() = default;
    virtual void GetSourcePath(Quarn::unistring& path) = 0;
    virtual bool GetFlag() = 0;
    virtual Quarn::unistring GetFirstName() = 0;
    virtual Quarn::unistring GetSecondName() = 0;
    virtual void SetFlag(bool flag) = 0;
    virtual void SetFirstName(const Quarn::unistring& name) = 0;
    virtual void SetSecondName(const Quarn::unistring& name) = 0;
    virtual void Apply() = 0;
};

/// Bridgekit's window of the automatic-import options: the source (shown,
/// not edited), the names of the layout and of the script made for the
/// import, and whether the source's first row names the fields. OK hands the
/// three values to the model; the caller applies them.
class AutoImportInteropWindow : public InteropWindow {
public:
    static constexpr UINT kTemplate = 1528;
    enum : int { kSourceItem = 100, kFirstNameItem = 101, kSecondNameItem = 102, kFlagItem = 103 };

    explicit AutoImportInteropWindow(IAutoImportModelWrapper* model)
        : InteropWindow(kTemplate), mModel(model) {}

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    IAutoImportModelWrapper* mModel{nullptr};
};
