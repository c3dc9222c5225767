#pragma once

#include "bridgekit/WPFCDialog.h"
#include "platkit/XWndView.h"

#include <cstdint>
#include <memory>
#include <vector>

class XModel;
class XWndBroadcaster;
namespace Quarn {
struct AcceleratorKey;
}

/// A dialog's accelerator table: the keys that become commands of its window.
class XAccelTable {
public:
    /// The table of the module's accelerators named like the template; none when
    /// the current module has none.
    static std::shared_ptr<const XAccelTable> Load(uint32_t templateId);
    /// Sends the command of a WM_KEYDOWN that matches a key with the modifiers
    /// held now; true when one did.
    bool Translate(HWND window, const MSG& msg) const;
    size_t GetKeyCount() const;

private:
    std::vector<Quarn::AcceleratorKey> mKeys;
};

/// True while the key is down (virtual-key number), read from the key state.
bool XKeyIsDown(int virtualKey);

/// Platkit's dialog: a bridged dialog with the item access of XWndView and the
/// model it edits.
class XDialog : public WPFCDialog, public XWndView {
public:
    explicit XDialog(UINT templateId = 0, XModel* model = nullptr, CWnd* parent = nullptr)
        : WPFCDialog(templateId, parent), XWndView(static_cast<CDialog&>(*this)), mModel(model) {}

    XModel* GetModel() const { return mModel; }

    /// Offers the broadcaster every command of the dialog's controls before the
    /// dialog's own handlers see it; the caller keeps it alive while the dialog
    /// runs, or removes it.
    void AddBroadcaster(XWndBroadcaster* broadcaster) { mBroadcasters.push_back(broadcaster); }
    void RemoveBroadcaster(XWndBroadcaster* broadcaster) { std::erase(mBroadcasters, broadcaster); }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    XModel* mModel{nullptr};

private:
    std::vector<XWndBroadcaster*> mBroadcasters;
};

/// An alert: kind 0, 1 or 2 styles it (the program only passes the number).
class XAlertDialog : public XDialog {
public:
    XAlertDialog(UINT templateId, XModel* model, CWnd* parent, int alertKind)
        : XDialog(templateId, model, parent), mAlertKind(alertKind) {}

    ShownAs GetShownAs() const override { return ShownAs::kAlert; }
    int GetAlertKind() const { return mAlertKind; }

protected:
    int mAlertKind{0};
};
