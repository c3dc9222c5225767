// Whether the horizontal ruler shows and edits the paragraphs of the field
// being edited: the layout's text ruler, the window's mode and the field's
// own refusals decide it.
#include "DocWindowFixture.h"

#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObject.h"
#include "entry/TextRulerState.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/DataEntryView.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"

namespace {

using Quarn::ActiveObjectBase;
using Quarn::DataEntryView;

class TextRulerTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        ASSERT_NE(window, nullptr);
        for (const auto& object : window->GetLayout()->GetObjectStore())
            if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetName(window->GetFileUser()) == u"City")
                field = object.get();
        ASSERT_NE(field, nullptr);
        flags = window->GetLayout()->GetLayoutFlags();
    }
    void TearDown() override {
        if (window && window->GetLayout()) window->GetLayout()->SetLayoutFlags(flags);
        DocWindowFixture::TearDown();
    }
    void SetTextRuler(bool on) {
        Quarn::OVLayout& layout = *window->GetLayout();
        layout.SetLayoutFlags(on ? flags | Quarn::OVLayout::kTextRulerFlag : flags & ~uint64_t(Quarn::OVLayout::kTextRulerFlag));
    }

    Quarn::LayoutObject* field{nullptr};
    uint64_t flags{0};
};

TEST_F(TextRulerTest, TheTextRulerIsLiveOnlyForAFieldsTextItMayChange) {
    struct Case {
        const char* what;
        bool textRuler;
        int32_t mode;
        uint32_t activeFlags;
        bool live, pending;
    };
    const Case cases[] = {
        {"browse mode with the text ruler", true, DataEntryView::kBrowseMode, 0, true, true},
        {"no text ruler: never shown, never pending", false, DataEntryView::kBrowseMode, 0, false, false},
        {"find mode: shown, never live", true, DataEntryView::kFindMode, 0, false, true},
        {"the field refuses editing", true, DataEntryView::kBrowseMode, ActiveObjectBase::kEditRefusedFlag, false,
         true},
        {"the field takes no text styles", true, DataEntryView::kBrowseMode, ActiveObjectBase::kNoTextStyleMenusFlag,
         false, true},
    };
    for (const Case& c : cases) {
        SetTextRuler(c.textRuler);
        ASSERT_FALSE(window->SetUserMode(c.mode, false, false).IsError()) << c.what;
        ASSERT_FALSE(window->GotoObject(field->GetKey()).IsError()) << c.what;
        ActiveObjectBase& active = *window->Quarn::OVWindowModel::GetActiveObject();
        ASSERT_EQ(active.GetKind(), ActiveObjectBase::kTextKind) << c.what;
        active.SetFlag(c.activeFlags, true);
        window->ClearPendingUpdates(OVDocWindow::kPendingTextRuler);
        EXPECT_EQ(UpdateTextRulerState(*window, false), c.live) << c.what;
        EXPECT_EQ(window->IsTextRulerLive(), c.live) << c.what;
        EXPECT_EQ((window->GetPendingUpdates() & OVDocWindow::kPendingTextRuler) != 0, c.pending) << c.what;
        EXPECT_EQ(CanEditTextRuler(*window), c.mode == DataEntryView::kBrowseMode && c.activeFlags == 0) << c.what;
        // The idle pass draws the ruler and clears the mark.
        RefreshTextRulerAtIdle(*window);
        EXPECT_EQ(window->GetPendingUpdates() & OVDocWindow::kPendingTextRuler, 0u) << c.what;
        active.SetFlag(c.activeFlags, false);
        ASSERT_FALSE(active.ExitObject(true).IsError()) << c.what;
        EXPECT_FALSE(window->IsTextRulerLive()) << c.what << ": leaving the field ends it";
    }
}

} // namespace
