#pragma once

#include "basekit/unistring.h"
#include "platkit/XDialog.h"
#include "platkit/XEditCtl.h"
#include "platkit/XPropertyPage.h"

#include <array>
#include <memory>

/// True when the window with the keyboard focus is an edit field.
bool IsFocusInEditControl();

/// What every dialog of the program adds to its Platkit base: four parameter
/// texts for ^1 to ^4 of the title and items, the accelerator table named like
/// its template, and clipboard keys that stay with edit fields.
template <class Base> class COVDlogBridge : public Base {
public:
    using Base::Base;

    void SetParamTexts(const Quarn::unistring& p1, const Quarn::unistring& p2 = {},
                       const Quarn::unistring& p3 = {}, const Quarn::unistring& p4 = {}) {
        mParams = {p1, p2, p3, p4};
        mParamsSet = true;
    }
    const std::array<Quarn::unistring, 4>& GetParamTexts() const { return mParams; }
    bool HasAccelerators() const { return mAccelerators != nullptr; }

    /// The set-up every OnInitDialog runs after its base's.
    void PrepareDialog();

    /// The base's exchange; when values are saved, an edit field that has the
    /// focus and refuses its text fails the exchange, so the dialog stays open.
    void DoDataExchange(CDataExchange* pDX) override {
        Base::DoDataExchange(pDX);
        if (!pDX->m_bSaveAndValidate) return;
        auto* edit = dynamic_cast<XEditCtl*>(CWnd::FromHandlePermanent(::GetFocus()));
        if (!edit || edit->Validate()) return;
        if (!this->IsWPF()) pDX->PrepareCtrl(edit->GetDlgCtrlID());
        pDX->Fail();
    }
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (mAccelerators && AllowAccelerator(*pMsg) && mAccelerators->Translate(this->m_hWnd, *pMsg))
            return TRUE;
        return Base::PreTranslateMessage(pMsg);
    }
    /// False for the clipboard and undo keys while the focus is in an edit field.
    virtual bool AllowAccelerator(const MSG& msg);

protected:
    std::shared_ptr<const XAccelTable> mAccelerators;
    bool mParamsSet{false};
    std::array<Quarn::unistring, 4> mParams;
};

/// A property page of Platkit built from a template id (0: none yet).
class COVPropertyPageBridge : public XPropertyPage {
public:
    explicit COVPropertyPageBridge(UINT templateId = 0) {
        if (templateId != 0) Construct(templateId);
    }
};

/// The base of almost every dialog of the program.
class COVDialog : public COVDlogBridge<XDialog> {
public:
    explicit COVDialog(UINT templateId, XModel* model = nullptr, CWnd* parent = nullptr, int countsAsBusy = 0,
                       int keptValue = 0, int recordedTemplateId = 0);

    int DoModal() override;
    BOOL OnInitDialog() override;
    /// Dialogs that draw part of their own content draw that item here.
    virtual void DrawItemContent(int, const RECT&) {}

    int GetRecordedTemplateId() const { return mRecordedTemplateId; }
    int GetKeptValue() const { return mKeptValue; }

protected:
    LRESULT OnHelpMessage(WPARAM, LPARAM) { return TRUE; }

    int mCountsAsBusy{0};
    int mKeptValue{0};
    int mRecordedTemplateId{0};

    DECLARE_MESSAGE_MAP()
};

class COVPropertyPage : public COVDlogBridge<COVPropertyPageBridge> {
public:
    explicit COVPropertyPage(UINT templateId) : COVDlogBridge<COVPropertyPageBridge>(templateId) {}
    BOOL OnInitDialog() override;

protected:
    LRESULT OnHelpMessage(WPARAM, LPARAM) { return TRUE; }

    DECLARE_MESSAGE_MAP()
};

/// A dialog that ends itself with a preset result when its period runs out, or
/// on a mouse click when asked to. Always shown as a managed window.
class COVCountDownDlog : public COVDialog {
public:
    COVCountDownDlog(UINT templateId, int interval, int endOnClick, int resultOnExpiry,
                     XModel* model = nullptr, CWnd* parent = nullptr, int countsAsBusy = 0);
    ~COVCountDownDlog() override;

    BOOL OnInitDialog() override;
    bool IsWPF() const override { return true; }

protected:
    static constexpr UINT_PTR kTimerId = 1;

    void OnTimer(UINT_PTR id);
    LRESULT OnMouseDown(WPARAM, LPARAM);
    void OnDestroy();
    void StopTimer();

    int mInterval{0};
    int mEndOnClick{0};
    int mResultOnExpiry{0};
    bool mTimerRunning{false};

    DECLARE_MESSAGE_MAP()
};

/// Before a dialog or sheet runs: the front window brings its selection listener up to date.
void UpdateFrontSelectionListener();
