#pragma once

#include "basekit/Coord.h"
#include "basekit/TextStyles.h"
#include "basekit/unistring.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quarn {
class DBSchema;
class OVFileUser;
} // namespace Quarn

/// One shown column of a table view. The field is a private copy shared
/// by copies of the record; a column without a field holds none.
struct TableViewColumn {
    TableViewColumn(const Quarn::DBFieldSpec* field, const Quarn::CoordRect& bounds, const Quarn::unistring& name,
                    const Quarn::unistring& headerText, const Quarn::KTAbstractKey& objectKey, uint8_t flag,
                    int32_t index);

    std::shared_ptr<const Quarn::DBFieldSpec> field;
    Quarn::CoordRect bounds;
    Quarn::unistring name;
    Quarn::unistring headerText;
    Quarn::KTKey<5> objectKey;
    uint8_t flag{0};
    int32_t index{0};
};

/// The columns of a table view in build order; the builder clears it first.
class TableViewColumnList {
public:
    void Clear();
    size_t GetCount() const { return mColumns.size(); }
    /// No range check: callers stay below the count.
    TableViewColumn* GetAt(size_t index) const { return mColumns[index].get(); }
    void Append(std::unique_ptr<TableViewColumn> column) { mColumns.push_back(std::move(column)); }

    /// The file whose default text style the column titles are drawn in.
    void SetTextStyleFile(Quarn::OVFileUser* file) { mTextStyleFile = file; }
    Quarn::OVFileUser* GetTextStyleFile() const { return mTextStyleFile; }
    /// The titles' text style: the file's default for new objects, completed
    /// by what the body's first object sets of its own.
    void SetTextStyle(const Quarn::CharacterStyle& style) { mTextStyle = style; }
    const Quarn::CharacterStyle& GetTextStyle() const { return mTextStyle; }

private:
    std::vector<std::unique_ptr<TableViewColumn>> mColumns;
    Quarn::OVFileUser* mTextStyleFile{nullptr};
    Quarn::CharacterStyle mTextStyle;
};

/// The state of a table-view field whose name or type is changed in place: it
/// holds the uncommitted schema, which never outlives the state.
struct FieldEditState {
    FieldEditState();
    ~FieldEditState();
    FieldEditState(const FieldEditState&) = delete;
    FieldEditState& operator=(const FieldEditState&) = delete;

    /// Back to no edit: the fields cleared and a pending schema aborted and dropped.
    void Reset();

    bool editOpen{false};
    std::unique_ptr<Quarn::DBSchema> schema;
    Quarn::DBFieldSpec field;
    Quarn::CoordRect rect;
    int32_t columnIndex{-1};
    bool newColumn{false};
};
