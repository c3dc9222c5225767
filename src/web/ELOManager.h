#pragma once

#include <cstdint>

namespace Quarn {
class OVWindowModel;
}

/// The external-object instances (web viewers, charts) of the windows. None is
/// made until the web viewer comes; what it keeps meanwhile is which records'
/// instances the views of a window's objects use, so that an instance no
/// view shows may go.
class ELOManager {
public:
    /// Deletes the instances of the window; null: of every window.
    static void DeleteInstances(Quarn::OVWindowModel* window);
    static int32_t GetInstanceCount() { return 0; }

    /// Notes that a view of the window's object shows (or no longer shows)
    /// the record's instance. Marks are counted: two views of one record
    /// (two repetitions, a list row and a popover) each mark it.
    static void MarkRowInUse(const Quarn::OVWindowModel* window, uint64_t objectKey, uint64_t recordId, bool inUse);
    static bool IsRowInUse(const Quarn::OVWindowModel* window, uint64_t objectKey, uint64_t recordId);
};
