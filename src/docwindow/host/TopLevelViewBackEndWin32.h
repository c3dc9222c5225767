#pragma once

#include "basekit/unistring.h"
#include "viewkit/BaseView.h"
#include "viewkit/ITopLevelViewBackEnd.h"

class CWnd;
struct HWND__;

/// The view system's back end over a native window: the view it is becomes
/// the root of that window's view tree, and what the tree marks dirty is
/// scheduled for presentation in whole view units.
class TopLevelViewBackEndWin32 : public BaseBackedView, public ITopLevelViewBackEnd {
public:
    explicit TopLevelViewBackEndWin32(CWnd* owner);
    ~TopLevelViewBackEndWin32() override;

    void ScheduleRectForPresentation(const Quarn::CoordRect& rect) override;
    CWnd* GetOwnerWindow() const { return mOwner; }
    const Quarn::unistring& GetToolTipText() const { return mToolTip; }

protected:
    void DirtyRectGrew(const Quarn::CoordRect& area) override;

    CWnd* mOwner{nullptr};
    Quarn::unistring mToolTip;
    // The tooltip window comes with the host's accessibility and tooltips.
    HWND__* mToolTipWindow{nullptr};
    ViewID mDragSourceView{kNullViewID};
};
