#pragma once

#include "basekit/RefCountedObj.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"
#include "ovengine/ItemEx.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quarn {
class DBCatalog;
class DBFieldCatalog;
class DBFileUser;
class DBSession;
class DBTableCatalog;
class OVFileUser;
class OVThemeCatalog;
} // namespace Quarn

/// The items of one side of a transfer of schema items: a source list holds
/// one item per member to copy, a destination list creates the copies.
class ItemExList {
public:
    virtual ~ItemExList() = default;
    /// Whether the progress shows "item n of m" for this kind.
    virtual bool CountsItemsInProgress() const { return false; }
    /// The kind's name (group 329): fields, tables, themes.
    virtual int32_t GetKind() const = 0;
    /// Makes this list's items from the source list's.
    virtual Quarn::DBError ImportFrom(ItemExList& source) = 0;

    size_t GetCount() const { return mItems.size(); }
    Quarn::ItemEx& GetItem(size_t index) const { return *mItems[index]; }
    void Append(std::unique_ptr<Quarn::ItemEx> item) { mItems.push_back(std::move(item)); }

protected:
    std::vector<std::unique_ptr<Quarn::ItemEx>> mItems;
};

/// The items of one catalog of one open file, with the transfer: every item
/// is created (phase 4), then filled from its source (phase 5); a failure
/// while creating removes what was made (phase 6), a cancel while filling
/// keeps the items already filled and removes the rest.
class DBCatalogMemberExList : public ItemExList {
public:
    ~DBCatalogMemberExList() override;

    Quarn::DBError ImportFrom(ItemExList& source) override { return Import(source, true, true, true); }
    Quarn::DBError Import(ItemExList& source, bool create, bool read, bool rollback);
    virtual Quarn::DBError CreateAll(ItemExList& source);
    virtual bool IsIgnorableError(const Quarn::DBError& error) const = 0;
    virtual Quarn::DBError CreateOne(Quarn::ItemEx& source);
    virtual std::unique_ptr<Quarn::ItemEx> NewItem() = 0;
    virtual Quarn::DBError ReadAll(ItemExList& source);
    virtual Quarn::DBError DeleteCreated();
    virtual Quarn::DBCatalog* GetCatalog() const { return mCatalog; }

    /// Asks for another database file and opens it as this list's source
    /// (a file open already is used and left open); 9 when the file does
    /// not give full access, 1 when nothing was chosen.
    virtual Quarn::DBError ChooseAndOpenSourceFile();
    virtual bool SourceHasGlobalAccess() const;
    /// Lets the user pick the items to take from the chosen file; false
    /// means cancelled.
    virtual bool ChooseItems() { return false; }

    /// The file the list is of: the one it opened, else its catalog's.
    Quarn::DBFileUser* GetListFileUser() const;
    /// The log in use, made on the list's file when there is none.
    Quarn::ItemImportEventLogger* GetImportLogger();
    Quarn::ItemImportEventLogger* GetLoggerInUse() const { return mLogger; }
    /// The keys of the members read, in order; none when not asked for.
    void SetKeySink(std::vector<Quarn::KTSerialKey<9>>* sink) { mKeySink = sink; }
    /// The file the source file is opened through, and the path it was chosen
    /// at (for the alert naming it).
    void SetSourceFile(Quarn::RefCountedObjPtr<Quarn::DBFileUser> file, bool openedHere);
    const Quarn::unistring& GetChosenFileName() const { return mChosenName; }
    /// The catalog whose file's session opens the chosen file, for a list
    /// that has no catalog of its own yet.
    void SetSessionCatalog(Quarn::DBCatalog& catalog) { mSessionCatalog = &catalog; }

protected:
    DBCatalogMemberExList(Quarn::DBCatalog* catalog, Quarn::ItemImportEventLogger* logger)
        : mCatalog(catalog), mLogger(logger) {}
    void ClearItems() { mItems.clear(); }

    Quarn::DBCatalog* mCatalog;
    Quarn::ItemImportEventLogger* mLogger;
    std::unique_ptr<Quarn::ItemImportEventLogger> mOwnedLogger;
    std::vector<Quarn::KTSerialKey<9>>* mKeySink{nullptr};
    size_t mReadPosition{0};
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> mFileUser;
    bool mOpenedHere{false};
    Quarn::unistring mChosenName;
    Quarn::DBCatalog* mSessionCatalog{nullptr};
};

class DBTableEx;

/// The fields of one table. A destination list takes the remap of the
/// table list it is part of, or keeps its own.
class DBFieldExList : public DBCatalogMemberExList {
public:
    /// Source: every field of the catalog, in its custom order.
    explicit DBFieldExList(Quarn::DBFieldCatalog& catalog);
    /// Destination.
    DBFieldExList(Quarn::DBFieldCatalog& catalog, Quarn::DBTableFieldNameRemap* remap,
                  std::vector<Quarn::KTSerialKey<9>>* keySink, Quarn::ItemImportEventLogger* logger);

    int32_t GetKind() const override { return Quarn::ItemTransferText::kKindFields; }
    bool IsIgnorableError(const Quarn::DBError& error) const override {
        return error.GetError() == Quarn::DBError::kFieldNameNeedsQuoting || error.GetError() == 413;
    }
    std::unique_ptr<Quarn::ItemEx> NewItem() override;

private:
    std::unique_ptr<Quarn::OVFieldNameRemap> mOwnRemap;
    Quarn::DBTableFieldNameRemap* mRemap{nullptr};
};

/// Base tables; their fields travel with them.
class DBTableExList : public DBCatalogMemberExList {
public:
    /// Source: one item per key.
    DBTableExList(Quarn::DBTableCatalog& catalog, const std::vector<Quarn::KTSerialKey<9>>& keys);
    /// Destination.
    DBTableExList(Quarn::DBTableCatalog& catalog, std::vector<Quarn::KTSerialKey<9>>* keySink);

    bool CountsItemsInProgress() const override { return true; }
    int32_t GetKind() const override { return Quarn::ItemTransferText::kKindTables; }
    bool IsIgnorableError(const Quarn::DBError& error) const override {
        return error.GetError() == Quarn::DBError::kFieldNameNeedsQuoting;
    }
    std::unique_ptr<Quarn::ItemEx> NewItem() override;

private:
    Quarn::OVTableNameRemap mRemap;
};

/// Themes.
class DBThemeExList : public DBCatalogMemberExList {
public:
    /// Source: one item per key.
    DBThemeExList(Quarn::OVThemeCatalog& catalog, const std::vector<Quarn::KTSerialKey<9>>& keys);
    /// Destination.
    DBThemeExList(Quarn::OVThemeCatalog& catalog, std::vector<Quarn::KTSerialKey<9>>* keySink,
                  Quarn::ItemImportEventLogger* logger);
    /// Empty, with neither catalog nor file: a source chosen later.
    DBThemeExList();

    int32_t GetKind() const override { return Quarn::ItemTransferText::kKindThemes; }
    bool IsIgnorableError(const Quarn::DBError& error) const override { return !error.IsCancel(); }
    std::unique_ptr<Quarn::ItemEx> NewItem() override;
    /// Takes the chosen themes of the list's file (ChooseAndOpenSourceFile).
    bool ChooseItems() override;
};

/// A table item that carries its fields: made while the table is made,
/// filled while it is filled, all through the one table-name remap.
class DBTableEx : public Quarn::DBTableExBase {
public:
    using DBTableExBase::DBTableExBase;

    DBFieldExList& GetSourceFieldList();

protected:
    Quarn::DBError CreateFields(Quarn::DBTableExBase& source) override;
    Quarn::DBError ReadFields(Quarn::DBTableExBase& source) override;

private:
    DBFieldExList* GetDestinationFieldList(bool fresh);

    std::unique_ptr<DBFieldExList> mFields;
};
