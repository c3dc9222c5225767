#pragma once

#include "basekit/Coord.h"
#include "layoutmode/commands/LMU_Command.h"

#include "basekit/QuadChar.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarn {
class LayoutObject;
}

// The undoable edits that put new things on the layout or place them by a
// drop, a drawn rectangle or a part's move. The drops and the new tab or
// slide control are carried out; the others are not yet: each refuses with 1
// (nothing done), so that the base rolls the layout back and records no
// step, and no menu item or tool reaches them.

/// Moves the selected part's boundary by an amount (operation code, amount).
class LMU_ApplyMoveOpCommand : public LMU_Command {
public:
    LMU_ApplyMoveOpCommand(OVDocWindow& window, int32_t operation, Quarn::Coord amount)
        : LMU_Command(window, Quarn::kUndoMove, 0, true, true), mOperation(operation), mAmount(amount) {}
    Quarn::DBError Perform() override;

private:
    int32_t mOperation;
    Quarn::Coord mAmount;
};

/// Layout objects dragged from another layout (as XML) dropped on the
/// layout, their bounds' top left at the drop.
class LMU_DropItemsCommand : public LMU_Command {
public:
    LMU_DropItemsCommand(OVDocWindow& window, int32_t kind, std::vector<uint8_t> xml, Quarn::CoordPoint topLeft)
        : LMU_Command(window, kind, 0, true, true), mXML(std::move(xml)), mTopLeft(topLeft) {}
    Quarn::DBError Perform() override;

private:
    std::vector<uint8_t> mXML;
    Quarn::CoordPoint mTopLeft;
};

/// Text dropped on the layout, which becomes a text object whose top left
/// is the drop; a text beyond a text object's length is cut.
class LMU_DropTextCommand : public LMU_Command {
public:
    LMU_DropTextCommand(OVDocWindow& window, int32_t kind, std::u16string text, Quarn::CoordPoint at)
        : LMU_Command(window, kind, 0, true, true), mText(std::move(text)), mAt(at) {}
    Quarn::DBError Perform() override;

private:
    std::u16string mText;
    Quarn::CoordPoint mAt;
};

class LMU_InsertNewFieldCommand : public LMU_Command {
public:
    LMU_InsertNewFieldCommand(OVDocWindow& window, int32_t value)
        : LMU_Command(window, Quarn::kUndoNewObject, 0, true, true), mValue(value) {}
    Quarn::DBError Perform() override;

private:
    int32_t mValue;
};

class LMU_InsertNewObjectCommand : public LMU_Command {
public:
    LMU_InsertNewObjectCommand(OVDocWindow& window, int32_t value)
        : LMU_Command(window, Quarn::kUndoNewObject, 0, true, true), mValue(value) {}
    Quarn::DBError Perform() override;

private:
    int32_t mValue;
};

class LMU_InsertNewPartCommand : public LMU_Command {
public:
    explicit LMU_InsertNewPartCommand(OVDocWindow& window)
        : LMU_Command(window, Quarn::kUndoNewObject, 0, true, true) {}
    Quarn::DBError Perform() override;
};

/// A new tab control or slide control (the control kind).
class LMU_LAY_InsertNewPanelContainerCommand : public LMU_Command {
public:
    LMU_LAY_InsertNewPanelContainerCommand(OVDocWindow& window, uint8_t controlKind)
        : LMU_Command(window, Quarn::kUndoNewObject, 0, true, true), mControlKind(controlKind) {}
    Quarn::DBError Perform() override;

private:
    uint8_t mControlKind;
};

class LMU_LAY_NewTextObjCommand : public LMU_Command {
public:
    LMU_LAY_NewTextObjCommand(OVDocWindow& window, const Quarn::CoordRect& rect, int32_t value)
        : LMU_Command(window, Quarn::kUndoNewObject, 0, true, true), mRect(rect), mValue(value) {}
    Quarn::DBError Perform() override;

private:
    Quarn::CoordRect mRect;
    int32_t mValue;
};

/// Gives an object (a field or a field's label) the field it shows.
class LMU_LAY_SpecifyFieldCommand : public LMU_Command {
public:
    LMU_LAY_SpecifyFieldCommand(OVDocWindow& window, Quarn::LayoutObject* object, int32_t first, int32_t second,
                                int32_t third)
        : LMU_Command(window, Quarn::kUndoFormat, 0, true, true), mObject(object), mValues{first, second, third} {}
    Quarn::DBError Perform() override;

private:
    Quarn::LayoutObject* mObject;
    int32_t mValues[3];
};

/// A new field placed in the rectangle drawn with the field tool.
class LMU_LAY_TrackNewFieldCommand : public LMU_Command {
public:
    LMU_LAY_TrackNewFieldCommand(OVDocWindow& window, const int32_t (&rect)[4])
        : LMU_Command(window, Quarn::kUndoNewObject, 0, true, true), mRect{rect[0], rect[1], rect[2], rect[3]} {}
    Quarn::DBError Perform() override;

private:
    int32_t mRect[4];
};

/// A new text object where the text tool clicked.
class LMU_LAY_TrackNewTextObjectCommand : public LMU_Command {
public:
    LMU_LAY_TrackNewTextObjectCommand(OVDocWindow& window, Quarn::CoordPoint point)
        : LMU_Command(window, Quarn::kUndoTextTool, 0, true, true), mPoint(point) {}
    Quarn::DBError Perform() override;

private:
    Quarn::CoordPoint mPoint;
};

/// A picture (PNG or JPEG bytes) dropped on the layout, which becomes a
/// picture object whose top left is the drop.
class LMU_PastePictCommand : public LMU_Command {
public:
    LMU_PastePictCommand(OVDocWindow& window, int32_t kind, Quarn::QuadChar type, std::vector<uint8_t> bytes,
                         Quarn::CoordPoint at)
        : LMU_Command(window, kind, 0, true, true), mType(type), mBytes(std::move(bytes)), mAt(at) {}
    Quarn::DBError Perform() override;

private:
    Quarn::QuadChar mType;
    std::vector<uint8_t> mBytes;
    Quarn::CoordPoint mAt;
};

/// A new part placed in the rectangle drawn with the part tool.
class LMU_TrackNewPartCommand : public LMU_Command {
public:
    LMU_TrackNewPartCommand(OVDocWindow& window, const int32_t (&rect)[4])
        : LMU_Command(window, Quarn::kUndoNewObject, 0, true, true), mRect{rect[0], rect[1], rect[2], rect[3]} {}
    Quarn::DBError Perform() override;

private:
    int32_t mRect[4];
};
