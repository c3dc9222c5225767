#pragma once

#include "EntryFixture.h"

#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObject.h"
#include "headless/ScriptedUser.h"
#include "ovengine/LayoutObject.h"

#include <gtest/gtest.h>

/// The program on the bundled solution with its window shown, where the
/// user clicks into fields whose drop-downs open at the idle pass.
class DropDownFixture : public EntryFixture {
protected:
    void SetUp() override {
        EntryFixture::SetUp();
        PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
        ShowWindow();
    }
    /// The user's input, then the idle passes that the program's main timer
    /// runs once the input is handled (what they ask for may post more).
    void PlayUserThenIdle() const {
        PlayUser();
        for (int pass = 0; pass < 3; ++pass) {
            Window()->OnIdle(false);
            PlayUser();
        }
    }
    /// The user clicks into the middle of the field, which is then entered.
    void ClickInto(const char16_t* name) {
        const Quarn::LayoutObject* field = Field(name);
        ASSERT_NE(field, nullptr);
        const Quarn::CoordPoint point = CentreOf(*field);
        Testing::ScriptedUser::QueueInput(Testing::Input::Click(int(point.x), int(point.y)));
        PlayUserThenIdle();
        ASSERT_EQ(Active().GetObjKey(), field->GetKey());
    }
};
