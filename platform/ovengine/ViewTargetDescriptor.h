#pragma once

#include "basekit/Coord.h"
#include "dbcore/KTKey.h"

#include <cstdint>

namespace Quarn {

class DataEntryView;

/// What a window's active object is at one moment: kept by a go-to to judge
/// whether a click asks for another focus, and by the script runtime with an
/// interrupted action.
class ActiveObjectState {
public:
    explicit ActiveObjectState(const DataEntryView& window);
    /// Takes the state again from the window's active object.
    void Reset();

    bool IsActive() const { return mKind != 0; }
    int32_t GetKind() const { return mKind; }
    const KTSerialKey<9>& GetObjectKey() const { return mObjectKey; }
    int16_t GetRepetition() const { return mRepetition; }
    /// The portal row entered; the null key outside portals.
    const KTSerialKey<9>& GetPortalRow() const { return mPortalRow; }
    const KTSerialKey<9>& GetPortalObjectKey() const { return mPortalObjectKey; }
    bool HasActivePortalRow() const { return mPortalRow.GetValue() != 0; }
    /// The window's current row (from 1; 0 when it has none).
    uint64_t GetRowOffset() const { return mRowOffset; }

private:
    const DataEntryView* mWindow;
    int32_t mKind{0};
    KTSerialKey<9> mObjectKey;
    int16_t mRepetition{1};
    KTSerialKey<9> mPortalRow;
    KTSerialKey<9> mPortalObjectKey;
    uint64_t mRowOffset{0};
};

/// The object (or record row) a click or a script asks to make active in a
/// window: the part it lies in, the record's row, the portal row, the object
/// and its repetition. Filled by the view that was clicked.
class ViewTargetDescriptor {
public:
    /// The part type of a target whose part is not known.
    static constexpr int32_t kUnknownPartType = 9;

    explicit ViewTargetDescriptor(const DataEntryView& window) : mWindow(&window) {}

    /// Whether making the target active changes the focus from the state's.
    /// False when the target is the object already active, in the current
    /// row, or when no object is meant, none is active and the row is current.
    /// The engine may answer another object for the key (none here).
    bool ResolveFocusChange(const ActiveObjectState& state, KTSerialKey<9>& objectKey) const;

    const DataEntryView& GetWindow() const { return *mWindow; }

    int32_t partType{kUnknownPartType};
    int16_t field{-1};
    /// The row offset (from 1) of the record the target shows.
    int64_t row{0};
    KTSerialKey<9> portalRow;
    KTSerialKey<9> portalObjectKey;
    /// The layout object's type; 10 for a button, 0 without an object.
    int32_t objectKind{0};
    KTSerialKey<9> objectKey;
    int16_t repetition{1};
    Coord coordinate{0};
    bool rowIsCurrent{false};
    bool portalChanged{false};

private:
    const DataEntryView* mWindow;
};

} // namespace Quarn
