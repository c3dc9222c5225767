// Layout mode on a copy of the bundled solution, played as its user: the
// Last Name field dragged by (40, 20), the move undone and redone from the
// Edit menu, and the change saved or thrown away as the user leaves layout
// mode, which a fresh opening of the file shows.
#include "EntryFixture.h"

#include "basekit/UniversalPath.h"
#include "commands/CommandController.h"
#include "docwindow/OVDocWindow.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "ovengine/CommandManager.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"

#include <string>
#include <vector>

namespace {

using Quarn::CoordPoint;
using Quarn::CoordRect;

constexpr uint32_t kLayoutModeMenuCommand = 49156;
constexpr int kSaveChangesAlert = 11076;

class LayoutUndoEndToEnd : public EntryFixture {
protected:
    void SetUp() override {
        EntryFixture::SetUp();
        mSolution = PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
    }

    /// Where the Last Name field stands in the window's layout now.
    CoordRect LastNameBounds() const { return Field(u"Last Name")->GetBounds(); }
    CoordPoint LastNameCentre() const {
        ShowWindow();
        return CentreOf(ViewOf(*LayoutRoot(), *Field(u"Last Name")));
    }
    static void Queue(Testing::Input input) { Testing::ScriptedUser::QueueInput(std::move(input)); }
    static void Menu(std::u16string menu, std::u16string item) {
        Queue(Testing::Input::Menu({Quarn::unistring(menu), Quarn::unistring(item)}));
    }
    /// Whether the last alert shown was the question of saving the layout.
    static bool SaveQuestionShown() {
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        return !transcript.empty() && transcript.back().shown.id == kSaveChangesAlert;
    }
    /// The Last Name field's place as the file holds it, opened on its own.
    CoordRect StoredLastNameBounds() const {
        Quarn::OVSession session;
        Quarn::DBError error;
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
        session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(mSolution), nullptr, {}, 0);
        if (error.IsError()) return {};
        auto& file = static_cast<Quarn::OVFileUser&>(*opened);
        Quarn::KTSerialKey<9> key;
        if (!file.GetLayoutCatalog().GetLayoutKey(1, key)) return {};
        Quarn::OVLayout layout(file.GetLayoutCatalog(), key);
        if (layout.Open().IsError()) return {};
        for (const auto& object : layout.GetObjectStore())
            if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetName(file) == u"Last Name")
                return object->GetBounds();
        return {};
    }

    /// Enters layout mode, clicks Last Name and drags it by (40, 20).
    void DragLastName() {
        ASSERT_TRUE(ExecuteCommand(Window(), kLayoutModeMenuCommand, 0));
        PlayUser();
        ASSERT_EQ(Window()->GetUserMode(), Quarn::DataEntryView::kLayoutMode);
        const CoordPoint centre = LastNameCentre();
        Queue(Testing::Input::Click(int(centre.x), int(centre.y), 100));
        for (Testing::Input& step :
             Testing::Input::Drag(int(centre.x), int(centre.y), int(centre.x) + 40, int(centre.y) + 20, {}, 100))
            Queue(std::move(step));
        PlayUser();
    }

    std::string mSolution;
};

TEST_F(LayoutUndoEndToEnd, ADragMovesTheFieldUndoPutsItBackRedoMovesItAgainAndSaveKeepsIt) {
    const CoordRect before = LastNameBounds();
    ASSERT_EQ(before.x, 140);
    ASSERT_EQ(before.y, 110);
    DragLastName();
    EXPECT_EQ(LastNameBounds().x, 180);
    EXPECT_EQ(LastNameBounds().y, 130);
    EXPECT_TRUE(Window()->GetLayout()->IsDirty());

    Menu(u"Edit", u"Undo Move");
    PlayUser();
    EXPECT_EQ(LastNameBounds().x, 140) << "undo puts the field back";
    EXPECT_EQ(LastNameBounds().y, 110);
    Menu(u"Edit", u"Redo Move");
    PlayUser();
    EXPECT_EQ(LastNameBounds().x, 180) << "redo moves it again";
    EXPECT_EQ(LastNameBounds().y, 130);

    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    Menu(u"View", u"Browse Mode");
    PlayUser();
    EXPECT_TRUE(SaveQuestionShown());
    EXPECT_EQ(Window()->GetUserMode(), Quarn::DataEntryView::kBrowseMode);
    EndProgram();
    EXPECT_EQ(StoredLastNameBounds().x, 180);
    EXPECT_EQ(StoredLastNameBounds().y, 130);
}

TEST_F(LayoutUndoEndToEnd, PressingASelectedFieldWithoutMovingItChangesNothingAndLeavingAsksNothing) {
    ASSERT_TRUE(ExecuteCommand(Window(), kLayoutModeMenuCommand, 0));
    PlayUser();
    const CoordRect before = LastNameBounds();
    const CoordPoint centre = LastNameCentre();
    // A click selects the field; a press on it then goes a few points aside
    // and comes back where it began before the release.
    const int x = int(centre.x), y = int(centre.y);
    Queue(Testing::Input::Click(x, y, 100));
    std::vector<Testing::Input> aside = Testing::Input::Drag(x, y, x + 16, y, {}, 100);
    for (size_t i = 3; i < aside.size(); ++i)
        aside[i].x = x;
    for (Testing::Input& step : aside)
        Queue(std::move(step));
    PlayUser();
    EXPECT_EQ(LastNameBounds(), before);
    EXPECT_FALSE(Window()->GetLayoutUndoManager().CanUndo());
    EXPECT_FALSE(Window()->GetLayout()->IsDirty());
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    Menu(u"View", u"Browse Mode");
    PlayUser();
    EXPECT_EQ(Window()->GetUserMode(), Quarn::DataEntryView::kBrowseMode);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown) << "nothing changed, nothing to ask";
}

TEST_F(LayoutUndoEndToEnd, AFieldStretchedPastTheLayoutsWidthWidensTheLayoutAndUndoNarrowsItAgain) {
    ASSERT_TRUE(ExecuteCommand(Window(), kLayoutModeMenuCommand, 0));
    PlayUser();
    Quarn::OVLayout& layout = *Window()->GetLayout();
    const Quarn::Coord width = layout.GetBaseWidth();
    const CoordRect before = LastNameBounds();
    const CoordPoint centre = LastNameCentre();
    Queue(Testing::Input::Click(int(centre.x), int(centre.y), 100));
    PlayUser();
    // The right knob, in the middle of the field's right edge, dragged to 60
    // points past the layout's right end.
    const int knobX = int(centre.x + before.width / 2), knobY = int(centre.y);
    const int past = int(double(width)) + 60 - int(double(before.Right())) + knobX;
    for (Testing::Input& step : Testing::Input::Drag(knobX, knobY, past, knobY, {}, 100))
        Queue(std::move(step));
    PlayUser();
    ShowWindow();
    ASSERT_EQ(LastNameBounds().Right(), width + 60);
    EXPECT_EQ(layout.GetBaseWidth(), width + 60) << "the layout holds what was stretched";
    LayoutObjectView* field = ViewOf(*LayoutRoot(), *Field(u"Last Name"));
    ASSERT_NE(field, nullptr);
    const IView* layoutView = field->GetEnclosingLayoutView();
    ASSERT_NE(layoutView, nullptr);
    EXPECT_GE(layoutView->GetFrame().width, width + 60) << "nothing of the field is cut off";
    EXPECT_EQ(Window()->GetLayoutUndoManager().GetUndoCount(), 1u) << "one step";

    ASSERT_FALSE(Window()->DoUndo().IsError());
    ShowWindow();
    EXPECT_EQ(LastNameBounds(), before);
    EXPECT_EQ(layout.GetBaseWidth(), width);
}

TEST_F(LayoutUndoEndToEnd, AnsweredDontSaveTheFileKeepsTheFieldWhereItWas) {
    DragLastName();
    ASSERT_EQ(LastNameBounds().x, 180);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(3));
    Menu(u"View", u"Browse Mode");
    PlayUser();
    EXPECT_TRUE(SaveQuestionShown());
    EXPECT_EQ(Window()->GetUserMode(), Quarn::DataEntryView::kBrowseMode);
    EXPECT_EQ(LastNameBounds().x, 140) << "the window shows the layout as saved";
    EndProgram();
    EXPECT_EQ(StoredLastNameBounds().x, 140);
    EXPECT_EQ(StoredLastNameBounds().y, 110);
}

} // namespace
