/*
 * Checks that a message posted to a view with a delay is delivered by the application's loop: the
 * view notes the message and the clock, then posts the quit that lets Run return.
 */
#include "platkit/XApp.h"
#include "testing/Testing.h"
#include "viewkit/CVComposite.h"
#include "viewkit/Viewkit.h"
#include "win/WinHost.h"

#include <gtest/gtest.h>

namespace {

// A view that ends the message loop when its message arrives.
class QuittingView : public CVComposite {
public:
    void OnMessage(void*, uint64_t message, int64_t, bool) override {
        received = message;
        arrivedAt = Testing::Clock::GetMilliseconds();
        PostQuitMessage(0);
    }
    uint64_t received{0};
    int64_t arrivedAt{0};
};

} // namespace

TEST(XAppPump, AViewMessageDueLaterWakesTheWaitingLoopAndArrives) {
    Testing::ResetAll();
    Win::ResetWindowSystem();
    Win::SetWaitLimit(60000);
    {
        XApp app;
        auto* view = new QuittingView;
        const int64_t start = Testing::Clock::GetMilliseconds();
        // The delay is in seconds: 0.5 must show as 500 milliseconds on the test clock.
        IView::PostMessage(view->ID(), nullptr, 10001, 0, 0.5);

        app.Run();

        EXPECT_EQ(view->received, 10001u);
        EXPECT_EQ(view->arrivedAt - start, 500);
        view->Release();
        Viewkit::ForceFlushAutoReleasedViews();
    }
    Win::ResetWindowSystem();
}
