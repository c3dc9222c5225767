#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "viewkit/IGraphics.h"

#include <cstdint>
#include <functional>

class IGraphics;
class IImage;

/// The status bar along a web viewer's bottom edge: the loading text, a
/// progress bar and a lock for secure pages, each shown as the object's
/// flags say. The instance reports its state here; the viewer's view draws
/// the bar and shows the text it is sent.
class WVStatusBar {
public:
    WVStatusBar(bool showText, bool showProgress, bool showLock)
        : mShowText(showText), mShowProgress(showProgress), mShowLock(showLock) {}

    /// Where changes go once a view draws the bar: the text to show, and a
    /// request to draw again.
    struct ViewLink {
        std::function<void(const Quarn::unistring&)> showText;
        std::function<void()> redraw;
    };
    void SetViewLink(ViewLink link) { mLink = std::move(link); }

    /// A changed text is sent to the view (once per change).
    void SetStatusMessage(const Quarn::unistring& text);
    void SetStatusProgress(double fraction);
    void SetStatusSecure(bool secure);

    /// The height the bar takes at the object's bottom for the status text's
    /// line height; 0 when no part is shown.
    int32_t GetStatusBarHeight(double lineHeight) const;

    struct Layout {
        Quarn::CoordRect bar{}, lock{}, text{}, progress{};
    };
    Layout ComputeLayout(const Quarn::CoordRect& object, double lineHeight) const;
    /// The progress bar's filled part; empty when it is too thin to show.
    Quarn::CoordRect FilledProgress(const Layout& layout) const;

    /// Draws the top line, the lock and the progress (the text is the view's).
    void DrawStatusBar(IGraphics& graphics, const Quarn::CoordRect& object, double lineHeight, igColor border,
                       igColor fill, const IImage* lock) const;

    const Quarn::unistring& GetMessage() const { return mMessage; }
    double GetProgress() const { return mProgress; }
    bool IsSecure() const { return mSecure; }
    bool ShowsText() const { return mShowText; }

private:
    bool mShowText;
    bool mShowProgress;
    bool mShowLock;
    Quarn::unistring mMessage;
    double mProgress{0};
    bool mSecure{false};
    ViewLink mLink;
};
