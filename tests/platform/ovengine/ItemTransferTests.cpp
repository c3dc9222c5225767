// The engine's transfer items: a table copied into another file keeps every
// field's definition member by member, takes a free name when its own is
// taken, names what its formulas read by the names the copy gave, and keeps
// a formula naming what the destination lacks only as text, logged.

#include "SolutionFixture.h"

#include "basekit/File.h"
#include "dbcore/DBCalc.h"
#include "ovengine/ItemEx.h"
#include "ovengine/OVThemeCatalog.h"
#include "ovengine/ThemeDef.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

using namespace Quarn;
using namespace OVTest;

/// A table item that carries its fields as the program's table item does:
/// one field item per source field, made while the table is made and filled
/// while it is filled.
class FieldCarryingTable : public DBTableExBase {
public:
    using DBTableExBase::DBTableExBase;

protected:
    // Each source field gets an item for itself and an item for its copy, the copy made in the
    // catalog of this item's own table key. So the table must already stand in the destination
    // when this runs, which is why it is called from within Create.
    DBError CreateFields(DBTableExBase& source) override {
        DBFileUser& from = *source.GetParentCatalog().GetFileUser();
        DBFieldCatalog& sourceFields = *from.GetFieldCatalog(source.GetKey());
        DBFieldCatalog& fields = *GetParentCatalog().GetFileUser()->GetFieldCatalog(GetKey());
        DBError first;
        // Both lists grow by one in each pass, so the item at index i of one always belongs to the
        // item at index i of the other. ReadFields pairs them by that index alone.
        for (const KTSerialKey<9>& key : sourceFields.GetOrder(KCustomList)) {
            mSources.push_back(std::make_unique<DBFieldEx>(sourceFields, key));
            mMade.push_back(std::make_unique<DBFieldEx>(fields, *GetRemap(), GetLogger()));
            // The first error is kept and the loop goes on. A mere warning, such as the one for
            // "First Name", must not stop the fields after it from being made.
            if (DBError error = mMade.back()->Create(*mSources.back()); error.IsError() && !first.IsError())
                first = error;
        }
        return first;
    }
    // Runs as a second pass, after CreateFields has made every field, so a formula or summary read
    // here can name any field of the table, even one later in the order. If no field was made, it
    // does nothing and reports no error.
    DBError ReadFields(DBTableExBase&) override {
        DBError first;
        for (size_t i = 0; i < mMade.size(); ++i)
            if (DBError error = mMade[i]->Read(*mSources[i]); error.IsError() && !first.IsError()) first = error;
        return first;
    }

private:
    // Held by the table item because ReadFields still needs them after CreateFields has returned.
    std::vector<std::unique_ptr<DBFieldEx>> mSources, mMade;
};

// The source is the contacts file with fields added for the parts of a definition that a copy
// could lose. The destination is a second file in the same folder whose table and occurrence names
// already clash with the source's.
class ItemTransfer : public SolutionTest<OVSession> {
protected:
    // The base SetUp goes first: the file and the keys used from here on come from it.
    void SetUp() override {
        SolutionTest<OVSession>::SetUp();
        DBFieldCatalog& fields = *fileUser->GetFieldCatalog(keys.table);
        DBError error;
        // A table the copy does not take, that one formula reads.
        KTSerialKey<9> elsewhere, elsewhereOccurrence, x;
        ASSERT_FALSE(fileUser->GetTableCatalog().CreateTable(u"Elsewhere", elsewhere).IsError());
        ASSERT_FALSE(
            fileUser->GetTableAliasCatalog().CreateTableAlias(u"Elsewhere", elsewhere, elsewhereOccurrence).IsError());
        ASSERT_FALSE(fileUser->GetFieldCatalog(elsewhere)->CreateField(u"X", DBField::kDataText, x).IsError());
        // Joins Contacts to Elsewhere by City and X, so that the formula of Stray has a path to
        // Elsewhere::X in the source file.
        ASSERT_FALSE(fileUser->GetTableAliasCatalog().CreateRelationship(keys.occurrence, keys.city,
                                                                         elsewhereOccurrence, x).IsError());

        // Failures are reported with EXPECT because the ASSERT macros return without a value and
        // cannot stand in a function that returns a field.
        auto make = [&](const char16_t* name, int32_t data, int32_t type = DBField::kFieldTypeData) {
            KTSerialKey<9> key;
            EXPECT_FALSE(fields.CreateField(name, data, key, type).IsError()) << ToUTF8(name);
            return DBField(fields, key);
        };
        DBField age = make(u"Age", DBField::kDataNumber);
        // The options only switch the checks on. The range and the message are values of their
        // own, set below and compared one by one after the copy.
        ASSERT_FALSE(age.SetValidationOptions(DBField::kValidNotEmpty | DBField::kValidRange | DBField::kValidMessage)
                         .IsError());
        ASSERT_FALSE(age.SetValidRangeValues(u"1", u"150").IsError());
        ASSERT_FALSE(age.SetValidationMessage(u"An age, please").IsError());
        ASSERT_FALSE(age.SetIndexingChoice(2).IsError());
        DBField serial = make(u"Serial", DBField::kDataNumber);
        // No record is made in the source table after this, so 100 is still the next number when
        // the table is copied.
        ASSERT_FALSE(serial.SetOptions(DBField::kOptionSerialOnCreate).IsError());
        ASSERT_FALSE(serial.SetSerialIncrement(5).IsError());
        ASSERT_FALSE(serial.SetNextSerialValue(u"100").IsError());
        make(u"Born", DBField::kDataDate);
        make(u"At", DBField::kDataTime);
        make(u"Stamp", DBField::kDataTimestamp);
        make(u"Photo", DBField::kDataContainer).SetMaxRepetitions(3);
        DBField global = make(u"Motto", DBField::kDataText);
        // A global field holds its value without any record, so the value has to travel with the
        // field itself.
        ASSERT_FALSE(global.SetOptions(DBField::kOptionGlobal).IsError());
        DBData motto;
        ASSERT_FALSE(motto.SetAsText(u"Onwards").IsError());
        ASSERT_FALSE(global.SetGlobalValue(motto).IsError());
        DBField twice = make(u"Twice", DBField::kDataNumber, DBField::kFieldTypeCalculation);
        // Age is named with its table and Serial without. After the copy only the first needs
        // rewriting, and the test on the formula's text shows both.
        ASSERT_FALSE(twice.SetCalculation(DBField::kCalcFormula, keys.occurrence, u"Contacts::Age * 2 + Serial", 0, {})
                         .IsError());
        DBField stray = make(u"Stray", DBField::kDataText, DBField::kFieldTypeCalculation);
        // Valid here, where Elsewhere exists, but the destination has no table or occurrence of
        // that name when the copy reads it.
        ASSERT_FALSE(stray.SetCalculation(DBField::kCalcFormula, keys.occurrence, u"Elsewhere::X & \"!\"", 0, {})
                         .IsError());
        DBField count = make(u"Count", DBField::kDataNumber, DBField::kFieldTypeSummary);
        DBField::SummaryDef summary;
        summary.SetSummaryType(DBField::SummaryDef::kCount);
        // The summary points at its field by occurrence and field key, not by name, so the copy
        // has to turn both into keys of the destination file.
        summary.SetField(DBFieldSpec(keys.occurrence, keys.firstName));
        ASSERT_FALSE(count.SetSummaryDef(summary).IsError());

        RefCountedObjPtr<DBFileUser> created;
        ASSERT_FALSE(session.CreateFileUser(error, created, destinationPath, DBAuthenticationInfo()).IsError());
        // The session hands back the base type. The cast gives null if the file is of another
        // kind, which the next line catches before any test uses it.
        destination = RefCountedObjPtr<OVFileUser>(dynamic_cast<OVFileUser*>(created.get()));
        ASSERT_TRUE(destination);
        // The destination has a table of the source table's name already.
        KTSerialKey<9> taken, takenOccurrence;
        ASSERT_FALSE(destination->GetTableCatalog().CreateTable(u"Contacts", taken).IsError());
        // Tables and occurrences are named in separate catalogs, so the name is taken in both, and
        // the copy has to find a free one for its table and for its occurrence.
        ASSERT_FALSE(destination->GetTableAliasCatalog().CreateTableAlias(u"Contacts", taken, takenOccurrence).IsError());
    }

    // Built from the fixture's folder, which is ready by now because base class members are
    // initialised before those of the derived class.
    UniversalPath destinationPath = UniversalPath::FromPlatform(folder.Append("Destination.ovp12"));
    RefCountedObjPtr<OVFileUser> destination;
};

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed search
// in the test and not as an error here.
std::string ReadAll(const UniversalPath& path) {
    std::ifstream in(path.GetPlatformFormat());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// Create must come before Read: the first makes the table, its occurrence and its fields under
// their final names, the second fills in definitions that refer to them. The remap records the new
// table name on the way, and the formulas are rewritten from it.
TEST_F(ItemTransfer, CopiedTableKeepsEveryFieldDefinitionUnderFreeNames) {
    OVTableNameRemap remap;
    ItemImportEventLogger logger(*destination);
    DBTableExBase source(fileUser->GetTableCatalog(), keys.table);
    // The field items take the remap and the logger from this table item, so the whole copy shares
    // one set of names and one log.
    FieldCarryingTable copy(destination->GetTableCatalog(), remap, &logger);
    // "First Name" needs quoting in formulas: a warning, the copy goes on.
    EXPECT_EQ(copy.Create(source).GetError(), DBError::kFieldNameNeedsQuoting);
    ASSERT_FALSE(copy.Read(source).IsError());

    EXPECT_EQ(copy.GetName(), u"Contacts 2");
    EXPECT_EQ(destination->GetTableAliasCatalog().GetMemberName(copy.GetOccurrenceKey()), u"Contacts 2");
    // Asked for in lower case on purpose: a formula may write a table's name in any case and must
    // still find the new one.
    EXPECT_EQ(remap.RemapTableName(u"contacts"), u"Contacts 2");

    DBFieldCatalog& from = *fileUser->GetFieldCatalog(keys.table);
    DBFieldCatalog& to = *destination->GetFieldCatalog(copy.GetKey());
    // With equal counts, finding each source field by name below also proves that the copy has no
    // field too many.
    ASSERT_EQ(to.GetMemberCount(), from.GetMemberCount());
    for (const KTSerialKey<9>& key : from.GetOrder(KCustomList)) {
        const DBField a(from, key);
        KTSerialKey<9> copied;
        // Fields are matched by name, since the copies have keys of their own in the destination's
        // catalog.
        ASSERT_TRUE(to.GetKeyByName(a.GetName(), copied)) << a.GetName().ToUTF8();
        const DBField b(to, copied);
        SCOPED_TRACE(a.GetName().ToUTF8());
        EXPECT_EQ(b.GetFieldType(), a.GetFieldType());
        EXPECT_EQ(b.GetDataType(), a.GetDataType());
        EXPECT_EQ(b.GetOptions(), a.GetOptions());
        EXPECT_EQ(b.GetMaxRepetitions(), a.GetMaxRepetitions());
        EXPECT_EQ(b.GetValidationOptions(), a.GetValidationOptions());
        EXPECT_EQ(b.GetValidRangeMinValue(), a.GetValidRangeMinValue());
        EXPECT_EQ(b.GetValidRangeMaxValue(), a.GetValidRangeMaxValue());
        EXPECT_EQ(b.GetValidationMessage(), a.GetValidationMessage());
        EXPECT_EQ(b.GetIndexingChoice(), a.GetIndexingChoice());
        EXPECT_EQ(b.GetSerialIncrement(), a.GetSerialIncrement());
        EXPECT_EQ(b.GetNextSerialValue(), a.GetNextSerialValue());
        DBData va, vb;
        // The value is there although the copied table has no record yet.
        if (a.IsGlobalData()) {
            ASSERT_FALSE(b.GetGlobalValue(vb).IsError());
            EXPECT_EQ(vb.GetAsText(), u"Onwards");
        }
        DBField::SummaryDef sa, sb;
        // A field that is no summary answers with an error here, which is how the loop passes over
        // it.
        if (!a.GetSummaryDef(sa).IsError()) {
            ASSERT_FALSE(b.GetSummaryDef(sb).IsError());
            EXPECT_EQ(sb.GetSummaryType(), sa.GetSummaryType());
            // The key is looked up in the destination's catalog, so a source key carried over
            // unchanged would have to name the same field there to pass.
            EXPECT_EQ(to.GetMemberName(sb.GetField().GetFieldKey()), u"First Name");
        }
    }

    // The calculation reads the renamed table's fields and still evaluates.
    KTSerialKey<9> twiceKey, ageKey, serialKey, strayKey;
    ASSERT_TRUE(to.GetKeyByName(u"Twice", twiceKey));
    ASSERT_TRUE(to.GetKeyByName(u"Age", ageKey));
    ASSERT_TRUE(to.GetKeyByName(u"Serial", serialKey));
    KTSerialKey<9> context;
    unistring text;
    ASSERT_FALSE(DBField(to, twiceKey).GetCalculationText(DBField::kCalcFormula, context, text).IsError());
    // The new name contains a space, so the formula has to quote it as ${Contacts 2}. Serial was
    // written without a table and stays that way.
    EXPECT_EQ(text, u"${Contacts 2}::Age * 2 + Serial");
    // The formula is evaluated from the copy's own occurrence and not from the destination's older
    // Contacts.
    EXPECT_EQ(context, copy.GetOccurrenceKey());
    DBRecord record(*destination, copy.GetKey());
    DBData age;
    age.SetAsNumber(21);
    // The copied validation applies to this record too: Age must not be empty and must lie between
    // 1 and 150, so 21 lets the commit through.
    ASSERT_FALSE(record.SetFieldData(ageKey, age).IsError());
    ASSERT_FALSE(record.Commit().IsError());
    // The copied serial number goes on from where the source's stood.
    DBData serial;
    ASSERT_FALSE(record.GetFieldData(serialKey, serial).IsError());
    EXPECT_EQ(serial.GetAsText(), u"100");
    DBCalcFormula formula;
    ASSERT_FALSE(DBField(to, twiceKey).GetCalculation(DBField::kCalcFormula, formula).IsError());
    DBCalcContext calc;
    calc.fileUser = destination.get();
    // The same occurrence as the formula's context, so that Age and Serial are read from the
    // record just committed.
    calc.tableAliasKey = copy.GetOccurrenceKey();
    calc.recordKey = record.GetKey();
    DBData result;
    ASSERT_FALSE(formula.Evaluate(calc, result).IsError());
    // Age 21 and serial 100 give 21 * 2 + 100 = 142.
    EXPECT_EQ(result.GetAsNumber(), 142);

    // The formula naming a table the copy lacks is kept as text only.
    ASSERT_TRUE(to.GetKeyByName(u"Stray", strayKey));
    ASSERT_FALSE(DBField(to, strayKey).GetCalculationText(DBField::kCalcFormula, context, text).IsError());
    // The old formula stays readable inside a comment, and the empty text after it leaves
    // something that can still be evaluated.
    EXPECT_EQ(text, u"/* Elsewhere::X & \"!\" */ \"\"");
    // The one error is the formula of Stray and the one rename is the table. The quoting warning
    // for "First Name" counts as neither.
    EXPECT_EQ(logger.GetErrorCount(), 1);
    EXPECT_EQ(logger.GetRenamedCount(), 1);
    // Has to come before the log is read, as entries may not have reached the file until then.
    logger.Flush();
    const std::string log = ReadAll(ItemImportEventLogger::LogPathFor(*destination));
    EXPECT_NE(log.find("Contacts 2"), std::string::npos) << log;
    EXPECT_NE(log.find("Elsewhere::X"), std::string::npos) << log;
}

// Create passes the error of CreateFields on, but unlike the quoting warning above, this one makes
// it take back all it has made.
TEST_F(ItemTransfer, FailedTableCreationLeavesNothingBehind) {
    // A failure after one field was made stands for any failure inside the
    // table's creation: the table, its occurrence and the field go with it.
    OVTableNameRemap remap;
    class FailingFields : public DBTableExBase {
    public:
        using DBTableExBase::DBTableExBase;
        // Leaves one real field behind before it fails, so that there is something to clean up in
        // the field catalog as well.
        DBError CreateFields(DBTableExBase&) override {
            KTSerialKey<9> key;
            (void)GetParentCatalog().GetFileUser()->GetFieldCatalog(GetKey())->CreateField(u"Half", DBField::kDataText,
                                                                                          key);
            return DBError(DBError::kDiskFull);
        }
    };
    DBTableExBase source(fileUser->GetTableCatalog(), keys.table);
    FailingFields copy(destination->GetTableCatalog(), remap, nullptr);
    // Counted after the item is constructed but before Create, so any difference below is the work
    // of Create alone.
    const uint32_t tables = destination->GetTableCatalog().GetMemberCount();
    const uint32_t occurrences = destination->GetTableAliasCatalog().GetMemberCount();
    EXPECT_EQ(copy.Create(source).GetError(), DBError::kDiskFull);
    // The item itself must also know that its table is gone, and not go on holding a key that
    // leads nowhere.
    EXPECT_FALSE(copy.Exists());
    EXPECT_EQ(destination->GetTableCatalog().GetMemberCount(), tables);
    EXPECT_EQ(destination->GetTableAliasCatalog().GetMemberCount(), occurrences);
}

// The styles reach the copy by a detour: they are written to a layout that uses the theme, and the
// theme item collects them from there when it is copied.
TEST_F(ItemTransfer, ThemesCopyTheirStylesUnderFreeNames) {
    KTSerialKey<9> themeKey;
    ASSERT_FALSE(fileUser->GetThemeCatalog().CreateMember(u"Ocean", themeKey).IsError());
    // Kept by name only: the styles are those of the layout given it.
    OVLayout layout(fileUser->GetLayoutCatalog(), keys.formLayout);
    ASSERT_FALSE(layout.Open().IsError());
    // The layout is given its theme and committed before the styles are written, since they are
    // found later through the layout that names the theme.
    layout.SetThemeKey(themeKey);
    ASSERT_FALSE(layout.Commit().IsError());
    ThemeDef styles;
    styles.EditStyle(1).Set(OVStyle::kWidth, OVStyle::Value(int32_t(12)));
    ASSERT_FALSE(ThemeDef::WriteLayoutTheme(layout, styles).IsError());

    KTSerialKey<9> clash;
    // Differs from "Ocean" only in case, which is enough to make the name taken, so the copy
    // becomes "Ocean 2".
    ASSERT_FALSE(destination->GetThemeCatalog().CreateMember(u"ocean", clash).IsError());
    ItemImportEventLogger logger(*destination);
    DBThemeEx source(fileUser->GetThemeCatalog(), themeKey, 0);
    DBThemeEx copy(destination->GetThemeCatalog(), &logger);
    ASSERT_FALSE(copy.Create(source).IsError());
    EXPECT_EQ(copy.GetName(), u"Ocean 2");
    ThemeDef copied;
    ASSERT_FALSE(copy.GetThemeDefinition(copied).IsError());
    std::string a, b;
    ASSERT_FALSE(styles.WriteBytes(a).IsError());
    ASSERT_FALSE(copied.WriteBytes(b).IsError());
    // Comparing the written bytes covers the whole definition at once, not just the one width set
    // above.
    EXPECT_EQ(b, a);
    EXPECT_EQ(logger.GetRenamedCount(), 1);
    // Deleting through the item must also leave the item itself without a theme.
    ASSERT_FALSE(copy.Delete().IsError());
    EXPECT_FALSE(copy.Exists());
}
