#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "viewkit/Forward.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class XDragRef;
namespace Quarn {
class DBField;
class OVWindowModel;
} // namespace Quarn

/// Text dragged onto fields: the flavours a drag offers, which fields take
/// it, the text it carries and where that text goes.
namespace FieldDrops {

/// The drag layer's answer for a drop it did not take.
constexpr int32_t kDropRefused = -1857;

/// Flavour type codes of the drag layer.
uint32_t UnicodeTextFlavor(); ///< utxt: UTF-16 text, maybe ending in a NUL
uint32_t PlainTextFlavor();   ///< TEXT: 8-bit text
uint32_t WindowsTextFlavor(); ///< WTXT
uint32_t DragSourceFlavor();  ///< a drag-source record of this process

/// The most text a drop takes, in characters: beyond it the drop is refused
/// rather than cut.
constexpr size_t kMaxDroppedCharacters = 1u << 20;

/// Where a drag comes from, when it comes from a field of this program: the
/// record the drag carries is a token that names a registered source, never
/// an address, so a record forged by another program or left over from an
/// earlier drag names nothing.
struct DragSource {
    ViewID view{0};
    const void* window{nullptr};
    /// The dragged text and where it began in its field.
    Quarn::unistring text;
    size_t start{0};
};

/// The record carried in a drag: a random token and the source view's id.
struct DragSourceRecord {
    uint64_t token{0};
    ViewID view{0};
};
constexpr size_t kDragSourceRecordSize = sizeof(uint64_t) * 2;

/// Registers the source of a drag about to start and answers its record;
/// the source stays known until Unregister (the drag ended) or the next
/// registration for the same view.
DragSourceRecord RegisterDragSource(const DragSource& source);
void UnregisterDragSource(const DragSourceRecord& record);
/// The record as written into the drag; read back by ReadDragSourceRecord.
std::string EncodeDragSourceRecord(const DragSourceRecord& record);
/// The live source a record names: none when the bytes are not a record of
/// the right size or name no source registered in this process.
std::optional<DragSource> ResolveDragSource(const void* bytes, size_t size);

/// The text of dropped flavour data. `utxt` is UTF-16: an odd size, or less
/// than one character, is refused, and a final NUL is dropped only when it
/// is there. `TEXT` is read as 8-bit text. More than kMaxDroppedCharacters
/// is refused. Line ends become CR.
std::optional<Quarn::unistring> DecodeDroppedText(uint32_t flavor, const void* bytes, size_t size);

/// The dropped text as a field of the data type keeps it: a number without
/// the blanks and line ends around it, a date or time in its stored form
/// (as dropped when it is none); text as it is.
Quarn::unistring NormaliseForField(const Quarn::unistring& text, int32_t dataType);

/// The field keeps one value for the whole file, whatever record is shown.
bool IsGlobal(const Quarn::DBField& field);

/// Whether a field takes drops in the window's mode: a global data field
/// everywhere but find mode; otherwise only with records found, a data field
/// always and a calculation field in find mode only.
bool CanDropIntoField(const Quarn::DBField& field, int32_t userMode, uint64_t foundCount);

/// What a drop does to a field's text.
struct DropTarget {
    Quarn::unistring text;
    /// Where the drag points; none: the end of the text.
    std::optional<size_t> position;
    /// Insert at the position (a text edit box, or a drag from this field);
    /// otherwise the dropped text replaces the value.
    bool insert{true};
    /// The field shows its placeholder: the text is empty for the drop.
    bool placeholder{false};
};
struct DropSource {
    /// The drag comes from this very field.
    bool sameField{false};
    /// The copy modifier was held.
    bool copy{false};
    /// The dragged range of this field's text.
    size_t start{0};
    size_t length{0};
};
struct DropResult {
    int32_t error{0}; ///< 0, or kDropRefused
    Quarn::unistring text;
    /// The inserted text, selected.
    size_t selectionStart{0};
    size_t selectionLength{0};
};
/// Puts the dropped text into the target. A drop from the same field onto a
/// place inside the dragged range is refused (for a move also at either end);
/// a move takes the dragged characters from their old place.
DropResult ApplyDrop(const DropTarget& target, const Quarn::unistring& dropped, const DropSource& source);

} // namespace FieldDrops
