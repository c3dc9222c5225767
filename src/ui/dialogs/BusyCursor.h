#pragma once

/// Cursor kinds: 0 the arrow, 3 the busy cursor of an abortable script or task,
/// 4 the wait cursor.
enum CursorKind : int { kArrowCursor = 0, kAbortableBusyCursor = 3, kWaitCursor = 4 };

/// Back to the base of the cursor stack: depth 1, an arrow at the bottom.
void ResetCursorStack();
/// Sets the kind at the top of the stack.
void SetCursorKind(int kind);
int GetCursorKind();
int GetCursorStackDepth();
/// Shows a cursor of the kind over the one shown now; PopCursor takes it back.
void PushCursor(int kind);
void PopCursor();
/// Loads the cursors of every kind from the resource module (2000 + 100 x kind).
void FillCursorTable();
