#pragma once

#include "EntrySession.h"
#include "SolutionFixture.h"

#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVWindowModel.h"

namespace PrintTest {

using namespace OVTest;

/// The contacts file open in one window on its form layout.
class PrintWindowTest : public SolutionTest<EntrySession<ActiveObjectBase>> {
protected:
    void SetUp() override {
        SolutionTest::SetUp();
        window = session.OpenWindow(*fileUser, false, true);
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(window->GotoLayout(keys.formLayout).IsError());
    }

    OVWindowModel* window{nullptr};
};

} // namespace PrintTest
