// Buttons: their icon and label drawn where the button places them, and a
// click that performs the button's step.
#include "ObjectViewFixture.h"

#include "docwindow/OVDocWindow.h"
#include "layout/objects/ButtonLayoutObjectView.h"
#include "layout/objects/behaviors/KindLayoutObjectBehaviors.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/ScriptStep.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/ViewEvent.h"

#include <gtest/gtest.h>

using Quarn::ButtonLayoutObject;
using Quarn::KTSerialKey;
using Quarn::LayoutObject;

namespace {

class ButtonViewTest : public ObjectViewFixture {
protected:
    Quarn::ScriptStepButtonLayoutObject& AddButton(uint8_t iconPosition, const char16_t* script) {
        LayoutObject* added = window->GetLayout()->AddObject(LayoutObject::kButtonObject, {300, 20, 160, 30});
        auto* button = dynamic_cast<Quarn::ScriptStepButtonLayoutObject*>(added);
        EXPECT_NE(button, nullptr);
        button->SetText(u"Contact List");
        button->SetIconName(u"list");
        button->SetIconPosition(iconPosition);
        button->SetGlyphSize(16);
        if (script) {
            KTSerialKey<9> key;
            EXPECT_TRUE(window->GetFileUser().GetScriptCatalog().GetKeyByName(script, key));
            Quarn::ScriptStep step(Quarn::ScriptStepID::kPerformScript);
            step.SetKey(key);
            button->SetScriptStep(step);
        }
        return *button;
    }
    ButtonLayoutObjectView* Show(ButtonLayoutObject& button) {
        auto* view = new ButtonLayoutObjectView(*window, button.GetKey(), KTSerialKey<9>(), 1);
        root->AddChild(view);
        view->Release();
        view->InitWithBehavior(std::make_shared<BrowseButtonLayoutObjectBehavior>(view, window, &button), nullptr,
                               &manager);
        view->SyncFrameWithObject();
        view->BuildSubviewsIfNeeded();
        return view;
    }
    /// Where the label's text starts and whether any icon shape was filled
    /// left of it.
    struct Drawn {
        double textX{-1};
        bool iconLeft{false}, text{false}, icon{false};
    };
    static Drawn Draw(ButtonLayoutObjectView& view) {
        RecordingGraphics graphics;
        view.DrawContent(graphics);
        Drawn drawn;
        std::vector<double> fills;
        for (const RecordingGraphics::Call& call : graphics.GetCalls()) {
            if (call.op == RecordingGraphics::Op::Text && call.text == u"Contact List") {
                drawn.text = true;
                drawn.textX = call.from.x;
            }
            if (call.op == RecordingGraphics::Op::FillPath || call.op == RecordingGraphics::Op::FillPathEvenOdd ||
                call.op == RecordingGraphics::Op::FillRect)
                drawn.icon = true;
        }
        const ButtonContentLayout::Placed placed = view.PlaceContent();
        drawn.iconLeft = drawn.icon && placed.icon.Right() <= placed.label.x;
        return drawn;
    }
};

TEST_F(ButtonViewTest, DrawsItsIconAndLabelAsPlaced) {
    const struct {
        uint8_t position;
        bool text, icon, iconLeft;
    } cases[] = {{ButtonLayoutObject::kLabelOnly, true, false, false},
                 {ButtonLayoutObject::kIconOnly, false, true, false},
                 {ButtonLayoutObject::kIconLeft, true, true, true},
                 {ButtonLayoutObject::kIconRight, true, true, false}};
    for (const auto& c : cases) {
        ButtonLayoutObjectView* view = Show(AddButton(c.position, nullptr));
        const Drawn drawn = Draw(*view);
        EXPECT_EQ(drawn.text, c.text) << int(c.position);
        EXPECT_EQ(drawn.icon, c.icon) << int(c.position);
        EXPECT_EQ(drawn.iconLeft, c.iconLeft) << int(c.position);
        if (c.text) {
            const ButtonContentLayout::Placed placed = view->PlaceContent();
            EXPECT_GE(drawn.textX, placed.label.x) << int(c.position);
            EXPECT_LT(drawn.textX, placed.label.Right()) << int(c.position);
        }
    }
}

TEST_F(ButtonViewTest, AReleaseOverThePressedButtonRunsItsStepOnce) {
    ButtonLayoutObjectView* view = Show(AddButton(ButtonLayoutObject::kIconLeft, u"Show Contact List"));
    LayoutObjectBehavior& behavior = *view->GetBehavior();
    const KTSerialKey<9> form = window->GetLayoutKey();
    KTSerialKey<9> list;
    ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetKeyByName(u"Contact List", list));

    ViewEvent down{ViewEvent::Kind::MouseDown};
    down.location = {10, 10};
    ViewEvent up{ViewEvent::Kind::MouseUp};
    // Released outside: nothing runs and the pressed look goes.
    behavior.OnMouseDown(down);
    behavior.HandleDrag({10, 10}, {500, 500}, 0);
    up.location = {500, 500};
    behavior.OnMouseUp(up);
    EXPECT_EQ(window->GetLayoutKey(), form);
    EXPECT_EQ(behavior.GetState(), Quarn::OVStyle::kNormal);

    behavior.OnMouseDown(down);
    up.location = {10, 10};
    behavior.OnMouseUp(up);
    EXPECT_EQ(window->GetLayoutKey(), list);
}

TEST_F(ButtonViewTest, AButtonWithoutAStepPerformsNothing) {
    ButtonLayoutObjectView* view = Show(AddButton(ButtonLayoutObject::kLabelOnly, nullptr));
    const KTSerialKey<9> form = window->GetLayoutKey();
    ViewEvent down{ViewEvent::Kind::MouseDown};
    down.location = {10, 10};
    ViewEvent up{ViewEvent::Kind::MouseUp};
    up.location = {10, 10};
    view->GetBehavior()->OnMouseDown(down);
    view->GetBehavior()->OnMouseUp(up);
    EXPECT_EQ(window->GetLayoutKey(), form);
}

} // namespace
