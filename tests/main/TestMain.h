#pragma once

/// For a test that ends the process on purpose (a death test's child): the
/// end is then not reported as a test binary cut short.
void AllowProcessEndBeforeTestsFinish();
