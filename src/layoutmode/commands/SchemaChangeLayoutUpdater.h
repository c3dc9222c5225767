#pragma once

#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include "basekit/unistring.h"

#include <map>
#include <set>
#include <vector>

class NewLayoutSettings;

namespace Quarn {
class OVFileUser;
class LayoutObject;
class OVLayout;
class OVWindowModel;
} // namespace Quarn

/// Brings a file's layouts in line with a change of its schema. Made before
/// the change is committed, it notes the tables with their fields (names and
/// repetitions) and the table occurrences' names as they stand; after the
/// commit UpdateLayouts compares them with what the file holds then:
/// - a table that has fields now and had none (or was not there) gets a
///   layout of its first occurrence, unless a layout shows one already;
/// - a layout named after an occurrence that was renamed, and showing it,
///   takes the new name;
/// - field objects of deleted fields go with their labels; labels (and
///   placeholders) that read a renamed field's old name whole read the new
///   one; field objects showing more repetitions than remain are cut;
/// - with the preference for it, fields new to the table of the window's
///   layout are placed below what its body holds.
/// A layout a window holds open is changed there (in layout mode it stays
/// open for the user to save; elsewhere it is committed); the others are
/// opened, changed and committed.
class SchemaChangeLayoutUpdater {
public:
    /// What happened to a field, as the comparison found it.
    enum : uint32_t { kFieldDeleted = 0x100, kFieldRenamed = 0x200, kFieldOptionsChanged = 0x1000 };
    struct ChangedField {
        Quarn::KTSerialKey<9> key;
        uint32_t flags{0};
        Quarn::unistring oldName;
    };
    /// The changed fields of one table.
    struct TableChange {
        Quarn::KTSerialKey<9> table;
        std::vector<ChangedField> fields;
    };
    /// The preference bit that places new fields on the window's layout.
    static constexpr uint32_t kPlaceNewFieldsPreference = 0x4;

    /// `fromLayoutContext`: the change was made from a document window, whose
    /// open layouts are changed in place and which may receive new fields.
    explicit SchemaChangeLayoutUpdater(Quarn::OVFileUser& file, bool fromLayoutContext = true);

    /// The layouts brought in line with the committed change; with
    /// `currentLayoutChanged` set when the window's own layout changed. An
    /// error only when a layout could not be made for a new table.
    Quarn::DBError UpdateLayouts(Quarn::OVWindowModel& window, bool* currentLayoutChanged = nullptr);

    /// One layout and the changed fields of one table (the layout is opened
    /// only when it shows one of them, and committed when it was not open);
    /// true when it changed.
    bool UpdateLayoutForChangedFields(Quarn::OVLayout& layout, const TableChange& change);

private:
    struct FieldState {
        Quarn::unistring name;
        int32_t maxRepetitions{1};
    };
    struct TableState {
        std::map<Quarn::KTSerialKey<9>, FieldState> fields;
        Quarn::KTSerialKey<9> lastField;
    };
    std::map<Quarn::KTSerialKey<9>, TableState> ReadTables() const;
    std::vector<TableChange> CompareFields(const std::map<Quarn::KTSerialKey<9>, TableState>& now) const;
    bool CreateLayoutForNewTable(const Quarn::KTSerialKey<9>& table, Quarn::OVWindowModel& window);
    bool RenameLayoutsForRenamedOccurrence(const Quarn::KTSerialKey<9>& occurrence, const Quarn::unistring& oldName,
                                           Quarn::OVWindowModel& window, bool* currentLayoutChanged);
    /// The window that holds the layout of the key open (the one the change
    /// was made from first), when one does.
    Quarn::OVWindowModel* HolderOf(Quarn::OVWindowModel& window, const Quarn::KTSerialKey<9>& layout) const;
    /// A label of the field object: a text object near it whose whole text is
    /// `name`, not taken yet.
    Quarn::LayoutObject* FindFieldLabel(Quarn::OVLayout& layout, std::set<uint64_t>& taken,
                                        const Quarn::LayoutObject& field, const Quarn::unistring& name) const;

    Quarn::OVFileUser& mFile;
    bool mFromLayoutContext;
    std::map<Quarn::KTSerialKey<9>, TableState> mTables;
    std::map<Quarn::KTSerialKey<9>, Quarn::unistring> mOccurrenceNames;
};

/// Builds a new layout as the choices of `settings` say: its parts, only the
/// fields chosen there (a value other than 0), the header and footer items as texts, the band's
/// picture where an item asks for it, and a new script under the name given
/// there, when one is. A picture that cannot be read, is too large or is of no
/// type the program knows is left out; the layout is built without it.
Quarn::DBError PlaceFieldsOnNewLayout(Quarn::OVFileUser& file, Quarn::OVLayout& layout,
                                      const NewLayoutSettings& settings);
