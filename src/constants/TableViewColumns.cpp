/*
 * Fills the column records of a table view and keeps the state of an in-place field edit, whose
 * open schema is aborted when the state is reset or destroyed.
 */
#include "constants/TableViewColumns.h"

#include "dbcore/DBSchema.h"
#include "dbcore/KTKeyConstants.h"

TableViewColumn::TableViewColumn(const Quarn::DBFieldSpec* field, const Quarn::CoordRect& bounds,
                                 const Quarn::unistring& name, const Quarn::unistring& headerText,
                                 const Quarn::KTAbstractKey& objectKey, uint8_t flag, int32_t index)
    : field(field ? std::make_shared<const Quarn::DBFieldSpec>(*field) : nullptr), bounds(bounds), name(name),
      headerText(headerText), objectKey(objectKey), flag(flag), index(index) {}

void TableViewColumnList::Clear() {
    mColumns.clear();
}

FieldEditState::FieldEditState() {
    field.Set(Quarn::KUnknown, Quarn::KUnknown, 1);
}

FieldEditState::~FieldEditState() {
    // An abort that fails is not reported: the window is going anyway.
    if (schema && schema->IsOpen()) schema->Abort();
}

void FieldEditState::Reset() {
    editOpen = false;
    field.Set(Quarn::KUnknown, Quarn::KUnknown, 1);
    rect = {};
    columnIndex = -1;
    newColumn = false;
    // The abort comes before the pointer is dropped and only for an open schema; one no longer
    // open is simply freed.
    if (schema && schema->IsOpen()) schema->Abort();
    schema.reset();
}
