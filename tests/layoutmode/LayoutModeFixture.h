#pragma once

#include "EntryFixture.h"

#include "docwindow/OVDocWindow.h"
#include "headless/ScriptedUser.h"
#include "ovengine/CommandManager.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"

/// The program on a copy of the bundled solution with its window in layout
/// mode, its views built, on the sample's form layout.
class LayoutModeFixture : public EntryFixture {
protected:
    void SetUp() override {
        EntryFixture::SetUp();
        PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
        ASSERT_FALSE(Window()->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
        ShowWindow();
        ASSERT_NE(Layout(), nullptr);
        ASSERT_TRUE(Layout()->IsOpen());
    }

    Quarn::OVLayout* Layout() const { return Window()->GetLayout(); }
    Quarn::CommandManager& Manager() const { return Window()->GetLayoutUndoManager(); }
    Quarn::LayoutObject& FirstObject() const { return *Layout()->GetObjectStore().GetAt(0); }
    /// The layout as the file holds it, read on its own.
    std::unique_ptr<Quarn::OVLayout> Stored() const {
        auto stored = std::make_unique<Quarn::OVLayout>(Window()->GetFileUser().GetLayoutCatalog(),
                                                        Layout()->GetKey());
        EXPECT_FALSE(stored->Open().IsError());
        return stored;
    }
    /// Moves the first object by (dx, 0) as one undo step of kind 10.
    void MoveFirstObject(double dx) const;
    /// The id of the last alert or dialog shown; 0 when none was.
    static int LastShownId() {
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        return transcript.empty() ? 0 : transcript.back().shown.id;
    }
};
