#pragma once

#include <cstdint>

/// Cursor kinds 0 to 26. 0 the arrow, 3 the busy cursor of a script or task that
/// may be aborted, 4 the wait cursor of one that may not; 3 to 7 are the busy
/// kinds, and 3, 4 and 5 appear only after a short delay when pushed.
enum CursorKind : int { kArrowCursor = 0, kAbortableBusyCursor = 3, kWaitCursor = 4 };

constexpr int kCursorKindCount = 27;
/// The deepest level of the cursor stack; pushes beyond it are ignored.
constexpr int kMaxCursorDepth = 20;
/// Ticks (60 to the second) before a pushed busy cursor appears.
constexpr uint32_t kBusyCursorDelayTicks = 45;

/// One entry of the cursor table: how many frames the kind has and the id of the
/// first (32512 and above: a system cursor; below: a cursor of the resource module).
struct CursorTableEntry {
    uint16_t frameCount{0};
    uint16_t cursorId{0};
};

/// Fills the cursor table and shows the start kind: the wait cursor, or what a
/// running script asks for. Start-up only, once the resource module is loaded.
void InitCursorTable();
/// The start-up name of InitCursorTable.
void FillCursorTable();
const CursorTableEntry& GetCursorTableEntry(int kind);

/// Back to level 0 showing the arrow, with nothing pushed (start-up and tests).
void ResetCursorStack();
/// Replaces the current level's kind at once (a running script may choose another).
void SetCursorKind(int kind);
/// Replaces the current level's kind, shown only after the delay.
void SetCursorKindDelayed(int kind, int32_t delayTicks);
int GetCursorKind();
int GetCursorStackDepth();
/// Pushes a level for the length of an operation; PopCursor takes it back. A push
/// beyond the deepest level is ignored, and so is the pop that matches it.
void PushCursor(int kind);
void PushCursorDelayed(int kind, int32_t delayTicks);
void PopCursor();

/// Shows frame `frame` (from 1) of the current level's kind.
void ApplyCursor(int frame);
/// Shows the current frame again; when the application becomes active.
void RefreshCursor();
/// True while the manager keeps the cursor shown for a busy kind on a system
/// without a mouse (where the cursor is otherwise hidden).
bool IsBusyCursorForcedVisible();
/// The idle step: shows cursors whose delay has passed and animates the others.
void AnimateBusyCursor();
/// True when the user pressed Escape: an Escape key-down waits in the queue. The
/// key presses up to and including it are taken from the queue. Also animates.
bool PollEscapeKey();

/// The wait cursor, shown at once, for the object's lifetime.
class WatchCursor {
public:
    WatchCursor();
    ~WatchCursor();
    WatchCursor(const WatchCursor&) = delete;
    WatchCursor& operator=(const WatchCursor&) = delete;
};
