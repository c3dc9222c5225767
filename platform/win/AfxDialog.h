#pragma once

// Dialogs over the one window list. A dialog is a top-level window of class
// "#32770" whose items are child windows (their id is the item number): "Static",
// "Edit", "Button", "ListBox" and "ComboBox". Each item keeps its own state (text,
// check state 0/1/2, rows, selection, enabled, visible), so every dialog class of
// the program reads and sets items the same way, whether the item came from a
// template of the resource module or was added at run time.
//
// Nothing is drawn and no one types: DoModal hands the dialog to the scripted
// user, who sets item values and presses a button; the press is a WM_COMMAND
// BN_CLICKED from that item, so the dialog's own handlers run.

#include "win/AfxWnd.h"

#include <string>
#include <vector>

namespace Quarn {
struct DialogTemplate;
enum class DialogItemKind : uint16_t;
} // namespace Quarn

constexpr UINT WM_HELP = 0x0053;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT BN_CLICKED = 0;
/// An edit item's text changed (the user's typing, or a value the scripted user put in).
constexpr UINT EN_CHANGE = 0x0300;
/// An edit item got or lost the keyboard.
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
/// An edit item's selection (wParam start, lParam end; 0, -1 all; -1 none), its
/// text put in place of the selection, and its limit in characters.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
/// An edit item's pending composition of an input method: put in place of the
/// selection (lParam the text; empty ends it), committed as typed text, or
/// cancelled. The text shows in the item while it is pending.
constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D;
constexpr UINT WM_IME_ENDCOMPOSITION = 0x010E;
constexpr UINT WM_IME_COMPOSITION = 0x010F;
constexpr UINT WM_IME_CHAR = 0x0286;
/// How a composition ends (ImmNotifyIME's action with NI_COMPOSITIONSTR).
constexpr DWORD NI_COMPOSITIONSTR = 0x0015;
constexpr DWORD CPS_COMPLETE = 0x0001;
constexpr DWORD CPS_CANCEL = 0x0004;
/// The composition string asked of ImmGetCompositionStringW.
constexpr DWORD GCS_COMPSTR = 0x0008;
using HIMC = HWND;
/// An edit item's input context is the item itself.
HIMC ImmGetContext(HWND window);
BOOL ImmReleaseContext(HWND window, HIMC context);
/// The pending composition's length in bytes, 0 without one.
LONG ImmGetCompositionStringW(HIMC context, DWORD index, void* buffer, DWORD bytes);
/// Ends a pending composition: CPS_COMPLETE keeps its text, CPS_CANCEL takes it out.
BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD value);
/// A slider's channel and thumb, in its client coordinates (lParam a RECT*).
constexpr UINT TBM_GETTHUMBRECT = 0x0419;
constexpr UINT TBM_GETCHANNELRECT = 0x041A;
constexpr UINT BM_GETCHECK = 0x00F0;
/// A slider's thumb and range (lParam carries the value to set).
constexpr UINT TBM_GETPOS = 0x0400;
constexpr UINT TBM_GETRANGEMIN = 0x0401;
constexpr UINT TBM_GETRANGEMAX = 0x0402;
constexpr UINT TBM_SETPOS = 0x0405;
constexpr UINT TBM_SETRANGEMIN = 0x0407;
constexpr UINT TBM_SETRANGEMAX = 0x0408;
/// A slider's scroll notifications, in the low word of WM_HSCROLL's wParam.
constexpr UINT TB_PAGEUP = 2;
constexpr UINT TB_PAGEDOWN = 3;
constexpr UINT TB_THUMBPOSITION = 4;
constexpr UINT TB_THUMBTRACK = 5;
constexpr UINT TB_ENDTRACK = 8;
constexpr UINT BM_SETCHECK = 0x00F1;
/// A button's picture (wParam IMAGE_BITMAP, lParam the HBITMAP), shown before its
/// caption; the button does not own it. BM_SETIMAGE answers the one before.
constexpr UINT BM_GETIMAGE = 0x00F6;
constexpr UINT BM_SETIMAGE = 0x00F7;
constexpr WPARAM IMAGE_BITMAP = 0;
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_RESETCONTENT = 0x0184;
/// WM_COMMAND notification of a list: a row double-clicked (or activated by Return).
constexpr UINT LBN_DBLCLK = 2;
/// Adds a row to a list's selection or takes it out (wParam TRUE to select,
/// lParam the row; -1 every row), for lists that keep several selected.
constexpr UINT LB_SETSEL = 0x0185;
/// A row the user dragged to another place (wParam the row, lParam where it
/// goes), in a list whose rows may be dragged; the list tells its dialog as it
/// tells of a pick. Refused (LB_ERR) where rows may not be dragged.
constexpr UINT LB_DRAGROW = 0x01B0;
/// A drop-down list's row heights: wParam -1 its selection field, 0 the rows
/// of its list; CB_GETITEMHEIGHT answers 0 for one never set.
constexpr UINT CB_SETITEMHEIGHT = 0x0153;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
/// Where the list drops (a RECT in lParam, screen coordinates): under the
/// item, as wide as it, as tall as set by CB_SETDROPPEDHEIGHT (wParam, pixels).
/// The item's own rectangle stays its selection field: the dropped height is
/// kept beside it, so that layouts and anchors move the field alone.
constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
constexpr UINT CB_SETDROPPEDHEIGHT = 0x0170;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;
constexpr int LB_ERR = -1;
/// Style bit of the item the dialog presses when the user accepts it.
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
/// Style bit of a button that shows its picture (BM_GETIMAGE) in place of its text.
constexpr DWORD BS_BITMAP = 0x0080;

constexpr WPARAM MAKEWPARAM(UINT low, UINT high) {
    return WPARAM((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}
constexpr UINT LOWORD(WPARAM v) {
    return UINT(v & 0xFFFF);
}
constexpr UINT HIWORD(WPARAM v) {
    return UINT((v >> 16) & 0xFFFF);
}

/// A progress bar's range (wParam low, lParam high), position, and both read
/// back: PBM_GETRANGE answers the low end for a true wParam, else the high one,
/// and fills a PBRANGE given in lParam.
constexpr UINT PBM_SETPOS = 0x0402;
constexpr UINT PBM_SETRANGE32 = 0x0406;
constexpr UINT PBM_GETRANGE = 0x0407;
constexpr UINT PBM_GETPOS = 0x0408;
struct PBRANGE {
    int iLow;
    int iHigh;
};
/// A spin box's range (wParam low, lParam high; read back into the int* in
/// wParam and lParam) and its number (set from lParam). A person's step
/// reaches the dialog as WM_VSCROLL, SB_THUMBPOSITION with the number in the
/// high word and the item in lParam.
constexpr UINT UDM_SETRANGE32 = 0x046F;
constexpr UINT UDM_GETRANGE32 = 0x0470;
constexpr UINT UDM_SETPOS32 = 0x0471;
constexpr UINT UDM_GETPOS32 = 0x0472;
/// A date picker's day (lParam SYSTEMTIME*; set with wParam GDT_VALID). A
/// person's choice reaches the dialog as WM_NOTIFY with DTN_DATETIMECHANGE.
constexpr UINT DTM_GETSYSTEMTIME = 0x1001;
constexpr UINT DTM_SETSYSTEMTIME = 0x1002;
constexpr WPARAM GDT_VALID = 0;
constexpr int DTN_DATETIMECHANGE = -759;
/// A picture item's picture (wParam IMAGE_BITMAP, lParam the HBITMAP, a
/// 32-bit DIB section the caller keeps); STM_SETIMAGE answers the one before.
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;
/// What an item tells the dialog manager it is, for items not made as a
/// dialog's own (another dialog layer's): its answer to WM_GETDLGCODE.
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

/// The window class of an item of this kind.
const WCHAR* DialogItemClassName(Quarn::DialogItemKind kind);
/// The kind an item window was made as; for another layer's item, the kind
/// its WM_GETDLGCODE answer names (a check box: DLGC_BUTTON alone).
Quarn::DialogItemKind GetDialogItemKind(HWND item);
/// Registers the item classes, so that an item can be made by its class name
/// alone (a progress bar of another dialog layer).
void RegisterDialogItemClasses();

class CDialog;

/// The least data exchange: which way values go, and the item whose value failed.
class CDataExchange {
public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    /// Notes the item the next value belongs to.
    void PrepareCtrl(int id) { m_idLastControl = id; }
    /// Ends the exchange as failed; UpdateData then answers FALSE.
    void Fail() { m_bFailed = true; }

    CDialog* m_pDlgWnd{nullptr};
    BOOL m_bSaveAndValidate{FALSE};
    int m_idLastControl{0};
    bool m_bFailed{false};
};

void DDX_Text(CDataExchange* pDX, int id, std::u16string& value);
void DDX_Check(CDataExchange* pDX, int id, int& value);
void DDX_LBIndex(CDataExchange* pDX, int id, int& index);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    /// The shown kind a headless run reports for this dialog.
    enum class ShownAs { kDialog, kAlert };

    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);
    ~CDialog() override;

    /// Makes the window (from the template, when it has one), runs OnInitDialog,
    /// lets the scripted user answer and returns the EndDialog result; -1 when the
    /// window could not be made.
    virtual int DoModal();
    /// Makes the window without running it: for dialogs built in code, and for
    /// pages of a sheet. FALSE when the template is missing.
    BOOL CreateDialogWindow(HWND owner, DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);
    bool IsEnded() const { return m_bEnded; }
    int GetModalResult() const { return m_nModalResult; }
    /// Values between the items and the members; FALSE when the exchange failed.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange*) {}
    virtual ShownAs GetShownAs() const { return ShownAs::kDialog; }
    /// True while the dialog stays open across presses (a word at a time):
    /// the scripted user answers it once for each button pressed while it
    /// says so, and then its default button is pressed.
    virtual bool StaysOpenAcrossPresses() const { return false; }

    UINT GetTemplateId() const { return m_nIDTemplate; }
    /// Adds an item at run time; its window, or null when the id is taken.
    HWND AddItem(Quarn::DialogItemKind kind, int id, const std::u16string& text, DWORD style = 0);

    CWnd* GetDlgItem(int id) const;
    void SetDlgItemText(int id, const std::u16string& text);
    std::u16string GetDlgItemText(int id) const;
    void CheckDlgButton(int id, int check);
    int IsDlgButtonChecked(int id) const;
    void AddItemRow(int id, const std::u16string& row);
    std::vector<std::u16string> GetItemRows(int id) const;
    void SetItemSelection(int id, int row);
    int GetItemSelection(int id) const;
    /// Gives the focus to an item.
    void GotoDlgCtrl(int id);
    /// The item numbers in the order the items were made.
    std::vector<int> GetItemIds() const;
    /// The default button's number: the item made as the default button, else 1.
    int GetDefaultButton() const;
    /// Makes the button the default one (Return presses it); the one that was
    /// the default becomes a plain button.
    void SetDefaultButton(int id);
    /// The first static text item's text: what the scripted user is told.
    virtual std::u16string GetMainText() const;
    /// Presses an item as the user would: a WM_COMMAND BN_CLICKED from it.
    void PressButton(int id);
    /// Headless, a window that stays up while the user works beside it (a
    /// palette) brought before the scripted user takes their next answer: its
    /// items set as a modal dialog's are, then its button pressed, except 0,
    /// which leaves it up as it is (and is what no answer does).
    void TakeScriptedAnswerWhileUp();
    /// Centres on the owner or the screen.
    void CenterWindow(CWnd* reference = nullptr);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    UINT m_nIDTemplate{0};
    CWnd* m_pParentWnd{nullptr};
    int m_nModalResult{-1};
    bool m_bEnded{false};

    DECLARE_MESSAGE_MAP()

private:
    bool BuildItems(const Quarn::DialogTemplate& t);
    std::vector<int> m_itemIds;
};

class CPropertySheet;

/// A page of a property sheet: a child dialog of the sheet's window, made the
/// first time the sheet shows it.
class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage() = default;
    explicit CPropertyPage(UINT templateId) { Construct(templateId); }
    void Construct(UINT templateId) { m_nIDTemplate = templateId; }
    /// The sheet's OK, for every page that was shown: the page's values are
    /// saved; FALSE keeps the sheet open.
    virtual BOOL OnApply() { return UpdateData(TRUE); }
    /// The page comes to the front.
    virtual BOOL OnSetActive() { return TRUE; }
    /// The page is left (for another page, or by OK): its values are saved;
    /// FALSE keeps it in front.
    virtual BOOL OnKillActive() { return UpdateData(TRUE); }
    /// The sheet that shows the page; none before it is shown.
    CPropertySheet* GetSheet() const { return m_pSheet; }

private:
    friend class CPropertySheet;
    CPropertySheet* m_pSheet{nullptr};
};

/// A sheet of pages; one page is in front at a time. Headless, the scripted
/// user answers the sheet once for each thing done with it: item values go to
/// the page in front; a button of that page is clicked there (a check box
/// toggles first) and the sheet waits for the next answer; a button
/// kPageTabBase + n brings page n to the front; OK and Cancel end the sheet,
/// unless a page or the sheet keeps it open and another answer is queued.
class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    /// The buttons of the page tabs, from the first page's.
    static constexpr int kPageTabBase = 0x3100;

    explicit CPropertySheet(const std::u16string& caption = {}, CWnd* parent = nullptr, int startPage = 0)
        : m_strCaption(caption), m_pParentWnd(parent), m_nStartPage(startPage) {}
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page) { m_pages.push_back(page); }
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const { return m_pages.at(static_cast<size_t>(index)); }
    /// IDOK when every page applied, IDCANCEL; -1 when a window could not be made.
    virtual int DoModal();

    /// The page shown first: a number no page has shows the first.
    int GetStartPage() const { return m_nStartPage; }
    int GetActiveIndex() const { return m_nActive; }
    CPropertyPage* GetActivePage() const { return m_nActive < 0 ? nullptr : GetPage(m_nActive); }
    /// Leaves the page in front (which may refuse) and shows the other one,
    /// making it the first time; FALSE when the page stays as it was.
    BOOL SetActivePage(int index);

    /// Runs when the sheet's window is made, before a page is shown; a sheet
    /// that ends itself here shows none.
    virtual BOOL OnInitDialog() { return TRUE; }
    /// OK once the page in front has been left: applies every page shown.
    virtual void OnOK();
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    void EndDialog(int result);

protected:
    std::u16string m_strCaption;
    CWnd* m_pParentWnd{nullptr};
    std::vector<CPropertyPage*> m_pages;
    int m_nStartPage{0};
    int m_nActive{-1};
    /// The stand-in dialog of the sheet's window while it runs.
    CDialog* m_pFrame{nullptr};

private:
    bool ShowPage(int index);
};
