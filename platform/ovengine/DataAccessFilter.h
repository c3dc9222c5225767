#pragma once

#include <cstdint>

namespace Quarn {

class OVWindowModel;
class ScriptRuntimeBase;

/// Holds the engine's data access to what a window may show while it lives
/// (drawing asks for data the window's account may not see). The filtering is
/// the engine's own; the object only marks the span.
class DataAccessFilter {
public:
    explicit DataAccessFilter(OVWindowModel& window);
    ~DataAccessFilter();
    DataAccessFilter(const DataAccessFilter&) = delete;
    DataAccessFilter& operator=(const DataAccessFilter&) = delete;

    OVWindowModel& GetWindow() const { return mWindow; }
    /// Filters alive in the process.
    static int32_t GetActiveCount() { return sActive; }

private:
    OVWindowModel& mWindow;
    static inline int32_t sActive{0};
};

/// Turns a script runtime's full access off while it lives, so that what is
/// drawn follows the account's privileges even inside a script with full access.
class TemporaryFullAccessDisabler {
public:
    explicit TemporaryFullAccessDisabler(ScriptRuntimeBase* runtime);
    ~TemporaryFullAccessDisabler();
    TemporaryFullAccessDisabler(const TemporaryFullAccessDisabler&) = delete;
    TemporaryFullAccessDisabler& operator=(const TemporaryFullAccessDisabler&) = delete;

private:
    ScriptRuntimeBase* mRuntime{nullptr};
};

} // namespace Quarn
