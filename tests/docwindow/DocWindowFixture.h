#pragma once

#include "AppFixture.h"

class OVDocWindow;
class ScriptRuntime;

/// The program started on the bundled solution, with its document window; the
/// script runtime's states are put back after each test.
class DocWindowFixture : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    OVDocWindow* window{nullptr};
    ScriptRuntime* runtime{nullptr};
};
