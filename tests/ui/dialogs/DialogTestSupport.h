/*
 * Gives dialog tests a clean start, builders for resource entries and a view of what was shown
 * last. The current module, the scripted user and the modal counters are shared by the whole
 * process, so Fixture clears them both before and after a test. A derived SetUp must call the base
 * one first and install its module afterwards, because the reset drops the current module.
 */
#pragma once

// A fixture with an empty window system and scripted user, and a resource
// module holding the templates each test gives it.

#include "basekit/ResourceModule.h"
#include "basekit/UniversalPath.h"
#include "headless/ScriptedUser.h"
#include "testing/Testing.h"
#include "ui/dialogs/ModalState.h"
#include "win/WinHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace DialogTest {

inline Quarn::ResourceModule::Entry Template(uint32_t id, const Quarn::DialogTemplate& t) {
    return {Quarn::ResourceModule::Kind::kTemplate, 0, id, {}, t.Encode()};
}

inline Quarn::ResourceModule::Entry Text(uint32_t group, uint32_t number, const std::string& text) {
    return {Quarn::ResourceModule::Kind::kString, group, number, {}, text};
}

/// Item 100 the message, then the buttons.
inline Quarn::DialogTemplate AlertTemplate(const std::string& caption, int buttons) {
    Quarn::DialogTemplate t{360, 120, caption, {{100, Quarn::DialogItemKind::kStatic, 0, true, true, "^1"}}};
    t.items.push_back({1, Quarn::DialogItemKind::kDefaultButton, 0, true, true, "OK"});
    // With buttons at 3 this adds B2 and B3 after OK; at 1 or 0 OK stands alone. The count must
    // not be negative, as the cast would make it a huge bound.
    for (uint32_t b = 2; b <= static_cast<uint32_t>(buttons); ++b)
        t.items.push_back({b, Quarn::DialogItemKind::kButton, 0, true, true, "B" + std::to_string(b)});
    return t;
}

class Fixture : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        // Checked before Reset clears the queue, so an answer that no dialog consumed fails the
        // test.
        EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
        Reset();
    }
    void UseModule(std::vector<Quarn::ResourceModule::Entry> entries) {
        // The program title, which a dialog with an empty caption shows.
        entries.push_back(Text(329, 989, "Orvel"));
        Quarn::ResourceModule::SetCurrent(
            Quarn::ResourceModule::FromBytes(Quarn::ResourceModule::Encode(entries)));
    }
    /// The English resource module the build made, with every template and text.
    static void UseBuiltModule() {
        const char* bin = std::getenv("OV_TEST_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        std::shared_ptr<const Quarn::ResourceModule> module;
        ASSERT_FALSE(Quarn::ResourceModule::Load(
                         Quarn::UniversalPath::FromPlatform(std::string(bin) + "/English/OVRsrc.DLL"), module)
                         .IsError());
        Quarn::ResourceModule::SetCurrent(module);
    }
    static const Testing::TranscriptEntry& LastShown() {
        // Needs at least one shown entry, since back() on an empty transcript is undefined.
        return Testing::ScriptedUser::GetTranscript().back();
    }

private:
    static void Reset() {
        Testing::ResetAll();
        Win::ResetWindowSystem();
        Testing::ScriptedUser::Reset();
        Quarn::ResourceModule::SetCurrent(nullptr);
        sDialogModalCount = sSheetModalCount = sAlertModalCount = sModalBusyCount = sManagedDialogModalCount = 0;
    }
};

} // namespace DialogTest
