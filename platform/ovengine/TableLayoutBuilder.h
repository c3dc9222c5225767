#pragma once

#include "basekit/Coord.h"
#include "dbcore/DBError.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <vector>

namespace Quarn {

class LayoutObject;
class OVLayout;
class OVStyle;

/// The table view of a layout: one column per field object of the body part,
/// laid side by side from the left in the order of their left edges; the
/// summary and sub-summary parts hold their fields under the columns they sum.
/// Every operation changes the layout in memory; the caller opens the layout
/// for changes before and commits it after.
class TableLayoutBuilder {
public:
    /// Object flags of table columns.
    static constexpr uint32_t kNoColumnFlag = 0x4000000;   ///< the object gets no column
    static constexpr uint32_t kReadOnlyColumnFlag = 0x1000; ///< its column's field is not edited
    static constexpr uint32_t kUserAddedColumnFlag = 0x2000; ///< added by the user, removable
    /// Part option: the part's break-field column is hidden.
    static constexpr uint16_t kBreakFieldHiddenOption = 0x2000;
    /// The width that hides the column making a new field.
    static constexpr Coord kHiddenNewFieldColumnWidth{16};
    static constexpr Coord kMinColumnWidth{20};
    static constexpr Coord kDefaultColumnWidth{120};
    static constexpr Coord kDefaultPartHeight{20};

    /// The field objects of the body part that show as columns, left to right.
    static std::vector<LayoutObject*> BuildColumnIndexList(const OVLayout& layout);
    /// Whether the layout has what a table view needs: a body part.
    static bool HasTableLayout(const OVLayout& layout);

    /// Puts a column for the field after the last one. An empty field reference
    /// gives no object: the width becomes that of the column making a new
    /// field (kHiddenNewFieldColumnWidth hides it). A field already shown
    /// gets no second column; its object is answered. None without a body.
    static LayoutObject* AddColumn(OVLayout& layout, const DBFieldSpec& field, Coord width = kDefaultColumnWidth);
    /// Lays the columns side by side from 0 in their order, each as tall as
    /// the body, and the summary fields of the other parts under the columns
    /// of the fields they stand under; fields not shown yet get a column.
    /// Makes a body part when there is none.
    static void RebuildTableView(OVLayout& layout, const std::vector<DBFieldSpec>& fields = {});
    /// Makes the layout's table layout from its form: the form's parts, the
    /// body one row tall (kDefaultPartHeight), with the objects of the other
    /// parts as they stand; in the body a column for every field of the form's
    /// body (those of portals aside), in the form's object order, as wide as
    /// the field and drawn as it is, one repetition shown. The form itself is
    /// not touched; the table layout is loaded afterwards as it was before.
    static void Rebuild(OVLayout& layout);
    /// Removes every column and every object of the summary parts.
    static void ClearTableLayout(OVLayout& layout);

    /// Moves the column from one place to another (places from 0 in the
    /// column order); false when either is outside the columns.
    static bool MoveColumn(OVLayout& layout, int32_t from, int32_t to);
    /// Moves the selected columns, in their order, before or after the
    /// column of the key; false when nothing moved.
    static bool ReorderColumns(OVLayout& layout, const KTAbstractKey& target, bool before);
    /// Sets the width (at least kMinColumnWidth) of the key's column, or with
    /// the no-object key of every selected column; false when none changed.
    static bool ResizeColumns(OVLayout& layout, Coord width, const KTAbstractKey& key);

    /// Adds a summary part of the type (2, 3, 5 or 6); a sub-summary is
    /// keyed by its break field. Objects below the new part move down. The
    /// index of the part, -1 when the type cannot be added.
    static int32_t AddPart(OVLayout& layout, int32_t type, const DBFieldSpec& breakField = {});
    /// Removes the part of the type (and break field for a sub-summary),
    /// its objects with it; objects below move up.
    static bool RemovePart(OVLayout& layout, int32_t type, const DBFieldSpec& breakField = {});
    /// AddPart for a grand summary (type 2 leading, 6 trailing).
    static int32_t AddGrandSummaryPart(OVLayout& layout, int32_t type);
    /// A field object for the summary field in the part of the type, under
    /// the column of `under` (after the last column when it has none). The
    /// part is made when missing. None when it cannot be.
    static LayoutObject* AddSummaryField(OVLayout& layout, int32_t partType, const DBFieldSpec& summary,
                                         const DBFieldSpec& under);
    static bool RemoveSummaryField(OVLayout& layout, int32_t partType, const DBFieldSpec& summary);
    /// Whether a field object of the field lies in a part of the type.
    static bool IsFieldInPart(const OVLayout& layout, const DBFieldSpec& field, int32_t partType);
    /// A field object of the part's break field in the part, at the left,
    /// with the look given (none: the object's own).
    static LayoutObject* AddBreakField(OVLayout& layout, int32_t partIndex, const OVStyle* attributes = nullptr);
    /// The part's field object of its break field; none when it shows none.
    static LayoutObject* FindBreakField(const OVLayout& layout, int32_t partIndex);
    /// Takes the part's break-field objects off it; false when it had none.
    static bool RemoveBreakField(OVLayout& layout, int32_t partIndex);
};

} // namespace Quarn
