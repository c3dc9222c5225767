#pragma once

// How a dialog's behaviour hears of what happens in it: the dialog's controls
// and its list models broadcast aspects, which the behaviour tells apart by
// their signature. A list model can also stand in a dialog's list item, so
// that what the user selects there is the list control's selection.

#include "basekit/unistring.h"
#include "platkit/XListData.h"
#include "win/AfxWnd.h"

#include <cstdint>
#include <optional>

class XWndView;

/// Something a behaviour is told.
class XAspect {
public:
    virtual ~XAspect() = default;
    virtual uint32_t GetSigniture() const = 0;
};

/// A control of the dialog did something: its id, the kind and the control's
/// own notification code.
class XWndNotification : public XAspect {
public:
    static constexpr uint32_t kSigniture = 0x584E4F54; // "XNOT"
    enum Kind : int32_t {
        kControlNotification = 0,
        kButtonClicked = 1,
        kTextChanged = 3,
        kListNotification = 5,
        kDropListSelectionChanged = 6,
    };
    XWndNotification(int32_t controlId, int32_t kind, uint32_t code)
        : mControlId(controlId), mKind(kind), mCode(code) {}
    uint32_t GetSigniture() const override { return kSigniture; }
    int32_t GetControlId() const { return mControlId; }
    int32_t GetKind() const { return mKind; }
    uint32_t GetCode() const { return mCode; }

private:
    int32_t mControlId;
    int32_t mKind;
    uint32_t mCode;
};

/// A list model told its dependents of a change.
class XListDataAspect : public XAspect {
public:
    static constexpr uint32_t kSigniture = 0x584C4454; // "XLDT"
    XListDataAspect(XListDataSpec& list, XListDataNotification notification)
        : mList(list), mNotification(notification) {}
    uint32_t GetSigniture() const override { return kSigniture; }
    XListDataSpec& GetList() const { return mList; }
    XListDataNotification::Type GetType() const { return mNotification.type; }

private:
    XListDataSpec& mList;
    XListDataNotification mNotification;
};

/// What a dialog does when its controls and lists change.
class XUIBehavior {
public:
    explicit XUIBehavior(XWndView& view) : mView(view) {}
    virtual ~XUIBehavior() = default;
    XUIBehavior(const XUIBehavior&) = delete;
    XUIBehavior& operator=(const XUIBehavior&) = delete;

    XWndView& GetView() const { return mView; }
    virtual void Update(const XAspect& aspect) = 0;

private:
    XWndView& mView;
};

/// Tells the behaviour what the dialog's controls firstId to lastId do. The
/// dialog offers it each command it gets (XDialog::AddBroadcaster).
class XWndBroadcaster {
public:
    XWndBroadcaster(int32_t firstId, int32_t lastId, XUIBehavior& behaviour)
        : mFirst(firstId), mLast(lastId), mBehaviour(behaviour) {}
    /// A WM_COMMAND of the dialog; true when it came from a control of the range.
    bool OnCommand(WPARAM wParam, LPARAM lParam);

private:
    int32_t mFirst;
    int32_t mLast;
    XUIBehavior& mBehaviour;
};

/// Tells the behaviour what a list model tells its dependents, for as long as it lives.
class XListDataBroadcaster {
public:
    XListDataBroadcaster(XListDataSpec& list, XUIBehavior& behaviour);
    ~XListDataBroadcaster();
    XListDataBroadcaster(const XListDataBroadcaster&) = delete;
    XListDataBroadcaster& operator=(const XListDataBroadcaster&) = delete;

private:
    XListDataSpec& mList;
    int32_t mDependent;
};

/// Shows how many rows a list has in a dialog item: the format's ^1 becomes
/// the number of rows and ^2 the number selected in the list's first control.
class XListItemCountDisplay {
public:
    XListItemCountDisplay(XWndView& view, int32_t itemId, XListDataSpec& list,
                          Quarn::unistring format = u"^1");
    void UpdateItemCount();

private:
    XWndView& mView;
    int32_t mItemId;
    XListDataSpec& mList;
    Quarn::unistring mFormat;
};

/// A list control standing in a dialog's list item: the item shows the
/// model's rows (their column 0), and a row the user selects there becomes
/// the list control's one selected row. Separators and disabled rows cannot
/// be selected; the rows are the model's, so none can be added to the item.
/// A key pressed in a dialog's list: WM_NOTIFY to the dialog, the header's code
/// kXListKeyDownNotification, with the key's virtual key.
inline constexpr int kXListKeyDownNotification = -155;
struct XListKeyDownNotify {
    NMHDR header;
    uint32_t virtualKey{0};
};

/// The key pressed in the dialog's list item `list`, when the message is that
/// notification; none otherwise.
inline std::optional<uint32_t> ListKeyDownOf(UINT message, LPARAM lParam, int list) {
    if (message != WM_NOTIFY || !lParam) return std::nullopt;
    const auto* notify = reinterpret_cast<const XListKeyDownNotify*>(lParam);
    if (notify->header.idFrom != static_cast<UINT_PTR>(list) || notify->header.code != kXListKeyDownNotification)
        return std::nullopt;
    return notify->virtualKey;
}

/// Forward delete, backspace and clear: the keys that delete a list's rows.
inline bool IsListDeleteKey(uint32_t virtualKey) {
    return virtualKey == 0x2E || virtualKey == 0x08 || virtualKey == 0x0C;
}

class XDialogListItem : public CWnd {
public:
    explicit XDialogListItem(CWinListCtrl& list) : mList(list) {}
    ~XDialogListItem() override;
    CWinListCtrl& GetListCtrl() const { return mList; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CWinListCtrl& mList;
};

/// Puts the list control into the view's list item; none when the item is missing.
XDialogListItem* AttachListCtrl(XWndView& view, int32_t itemId, CWinListCtrl& list);

/// Forwards what one control of a list picker does to the picker.
class XListPickerWndObserver : public XUIBehavior {
public:
    XListPickerWndObserver(XWndView& view, int32_t controlId) : XUIBehavior(view), mControlId(controlId) {}
    void SetListPicker(XStdListPicker* picker) { mPicker = picker; }
    int32_t GetControlId() const { return mControlId; }
    void Update(const XAspect& aspect) override;

private:
    int32_t mControlId;
    XStdListPicker* mPicker{nullptr};
};
