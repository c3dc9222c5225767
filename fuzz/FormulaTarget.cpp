// Formulas: the check that compiles a text and the evaluator that runs it, on a
// scratch file with a field of each kind, a related table, a record of each and
// a custom function.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "dbcore/DBCalc.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBFunctionCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "testing/TemporaryFolder.h"

#include <memory>

using namespace Quarn;

namespace {

// The order of the members matters: they are destroyed from the last to the first, so the file
// user goes before the session, and the folder holding the file goes last.
struct ScratchFile {
    Testing::TemporaryFolder folder;
    DBSession session;
    RefCountedObjPtr<DBFileUser> user;
    KTSerialKey<9> people, orders, peopleAlias, ordersAlias, record;
};

// Set once by the initializer, before the first input; every input then works on this same file.
ScratchFile* gFile = nullptr;

// Ends in Fuzz::Fail when a step of the fixture goes wrong, so a half-built file is reported and
// not fuzzed.
void Require(const DBError& error, const char* what) {
    if (error.IsError()) Fuzz::Fail(what);
}

// Turns the text into a value of the field's type and sets it on the record. Build commits the
// record afterwards, once all its fields are filled.
void Put(DBRecord& record, const KTSerialKey<9>& field, const char16_t* text, int32_t type) {
    DBData data;
    Require(data.SetAsText(text, type), "a fixture value");
    Require(record.SetFieldData(field, data), "a fixture value");
}

// Each step needs keys from the ones before: tables come first, then their occurrences and fields,
// then the relationship between two occurrences, and the records last.
void Build(ScratchFile& file) {
    DBError error;
    Require(file.session.CreateFileUser(error, file.user,
                                        UniversalPath::FromPlatform(file.folder.Append("formulas.ovk")), {}),
            "the scratch file");
    Require(file.user->GetTableCatalog().CreateTable(u"People", file.people), "a table");
    Require(file.user->GetTableCatalog().CreateTable(u"Orders", file.orders), "a table");
    DBTableAliasCatalog& aliases = file.user->GetTableAliasCatalog();
    Require(aliases.CreateTableAlias(u"People", file.people, file.peopleAlias), "an occurrence");
    Require(aliases.CreateTableAlias(u"Orders", file.orders, file.ordersAlias), "an occurrence");
    DBFieldCatalog& fields = *file.user->GetFieldCatalog(file.people);
    KTSerialKey<9> name, age, born, alarm, updated, photo, id, twice, person, amount;
    Require(fields.CreateField(u"Name", DBData::kTypeText, name), "a field");
    Require(fields.CreateField(u"Age", DBData::kTypeNumber, age), "a field");
    Require(fields.CreateField(u"Born", DBData::kTypeDate, born), "a field");
    Require(fields.CreateField(u"Alarm", DBData::kTypeTime, alarm), "a field");
    Require(fields.CreateField(u"Updated", DBData::kTypeTimestamp, updated), "a field");
    Require(fields.CreateField(u"Photo", DBData::kTypeContainer, photo), "a field");
    Require(fields.CreateField(u"ID", DBData::kTypeNumber, id), "a field");
    Require(fields.CreateField(u"Twice", DBData::kTypeNumber, twice, DBField::kFieldTypeCalculation), "a field");
    DBFieldCatalog& orderFields = *file.user->GetFieldCatalog(file.orders);
    Require(orderFields.CreateField(u"Person", DBData::kTypeNumber, person), "a field");
    Require(orderFields.CreateField(u"Amount", DBData::kTypeNumber, amount), "a field");
    // Matches ID in People with Person in Orders. Ada has ID 1 and both orders have Person 1, so
    // her record has two related ones.
    Require(aliases.CreateRelationship(file.peopleAlias, id, file.ordersAlias, person), "a relationship");
    DBFunctionCatalog functions(*file.user->GetMainFile());
    KTSerialKey<9> function;
    // Lets an input call a function defined in the file: Half(250) works out as 125.
    Require(functions.CreateFunction(u"Half", {u"x"}, u"x / 2", function), "a custom function");

    DBRecord ada(*file.user, file.people);
    Put(ada, name, u"Ada Lovelace", DBData::kTypeText);
    Put(ada, age, u"36", DBData::kTypeNumber);
    Put(ada, born, u"1815-12-10", DBData::kTypeDate);
    Put(ada, alarm, u"07:30:00", DBData::kTypeTime);
    Put(ada, updated, u"1852-11-27 12:00:00", DBData::kTypeTimestamp);
    Put(ada, id, u"1", DBData::kTypeNumber);
    Require(ada.Commit(), "a record");
    // Kept for the evaluation context, which makes Ada's record the current one for every formula.
    file.record = ada.GetKey();
    // Two amounts, one negative with a fraction, so that a formula over the related records meets
    // more than one value; their sum is 246.5.
    for (const char16_t* value : {u"250", u"-3.5"}) {
        DBRecord order(*file.user, file.orders);
        Put(order, person, u"1", DBData::kTypeNumber);
        Put(order, amount, value, DBData::kTypeNumber);
        Require(order.Commit(), "a record");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Static, because gFile points to it long after this function has returned.
    static ScratchFile file;
    Build(file);
    gFile = &file;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Longer texts are refused by length alone; the check still sees the limit.
    if (size > 2 * DBCalcScan::kMaxFormulaLength) return 0;
    const unistring text = unistring::FromUTF8(Fuzz::AsText(data, size));
    DBCalcFormula formula;
    const DBCalcScan scan("en", &gFile->user->GetTableAliasCatalog());
    // Tries the stricter check first, then the same text without warnings. A text that fails only
    // for a warning is still evaluated; one refused both times ends here.
    if (formula.Set(scan, text, gFile->peopleAlias, DBCalcScan::kCheckWarnings).IsError() &&
        formula.Set(scan, text, gFile->peopleAlias, 0).IsError())
        return 0;
    DBCalcContext context;
    context.fileUser = gFile->user.get();
    context.tableAliasKey = gFile->peopleAlias;
    context.recordKey = gFile->record;
    // Knows a single variable, $x, which holds the text 12. For other names it returns false and
    // leaves the value untouched.
    context.variables = [](const unistring& name, DBData& value) {
        return name == u"$x" && !value.SetAsText(u"12").IsError();
    };
    // The outcome is not compared with anything: an evaluation error is ignored, and the
    // conversion to text runs on whatever the result holds.
    DBData result;
    (void)formula.Evaluate(context, result);
    (void)result.GetAsText();
    // The remaining calls walk the compiled tree without running it, from the occurrence it was
    // compiled for, and do so even when the evaluation failed.
    std::vector<KTSerialKey<9>> fields;
    DBCalcFormula::CollectFields(formula.GetTree(), gFile->peopleAlias, fields);
    (void)DBCalcFormula::TreeMustBeUnstored(*gFile->user, formula.GetTree(), gFile->peopleAlias);
    return 0;
}
