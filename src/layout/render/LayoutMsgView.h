#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "viewkit/BaseView.h"

#include <cstdint>

class DSDocWindow;
class LayoutView;
class TextView;

/// Stands in for a layout that the account may not see: a grey veil over the
/// layout view with one line of text between two rules. The text view comes
/// from the layout view controller's control view factory; without one the
/// veil shows alone.
class LayoutMsgView : public BaseBackedView {
public:
    /// The text it shows.
    static constexpr int32_t kMessageGroup = 129;
    static constexpr int32_t kMessageText = 55;

    LayoutMsgView(LayoutView& layoutView, DSDocWindow* window);
    ~LayoutMsgView() override;

    /// Shows the text at the message's place, as wide as the text measures.
    void SetMessage(const Quarn::unistring& message);
    /// The frame of the text view; empty until a message is set.
    const Quarn::CoordRect& GetMessageFrame() const { return mMessageFrame; }
    TextView* GetTextView() const { return mTextView; }

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;

private:
    DSDocWindow* mWindow;
    TextView* mTextView{nullptr};
    Quarn::CoordRect mMessageFrame;
};

/// Puts a message view showing text 129/55 into the layout view, over all of it.
LayoutMsgView* AddLayoutMessageView(LayoutView& layoutView, DSDocWindow* window);
