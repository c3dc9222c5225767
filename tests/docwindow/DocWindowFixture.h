#pragma once

#include "AppFixture.h"

#include <string>

class OVDocWindow;
class ScriptRuntime;

/// The program started on the bundled solution, with its document window; the
/// script runtime's states are put back after each test.
class DocWindowFixture : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    /// The window made 900 by 500 and showing the sample's "Contact Table".
    void ShowContactTable();
    /// Changes the copy of the solution at `path` before the program opens
    /// it; the base leaves it as the sample has it.
    virtual void PrepareSolution(const std::string& path) { (void)path; }

    OVDocWindow* window{nullptr};
    ScriptRuntime* runtime{nullptr};
};
