/*
 * Turns a checked solution description into a new database file by calling the engine's catalogs.
 * WriteSolutionFile creates the file, runs a Writer over it, records foreign formats if asked, and
 * closes the file again. Inside the Writer a step makes one kind of member and appends the new
 * keys to a vector in the order of the description, so a definition's position there is also the
 * position of its key. Later steps turn a name into a definition, the definition into its position
 * and the position into a key, so the order of the steps in Write carries meaning. A step that
 * returns false ends the run, with the reason left in the caller's problem string.
 */
#include "SolutionBuilder.h"

#include "constants/TableViewFlags.h"
#include "basekit/Coord.h"
#include "ovengine/FileFormats.h"
#include "basekit/PictureHeader.h"
#include "basekit/QuadChar.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBCalc.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFunctionCatalog.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "find/OVUserAccount.h"
#include "dbcore/DBValueListCatalog.h"
#include "dbcore/KTTransaction.h"
#include "dbcore/M_DBCustomList.h"
#include "ovengine/DotLayoutObject.h"
#include "ovengine/ExternalLayoutObject.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/PopoverLayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVCustomMenu.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVThemeCatalog.h"
#include "ovengine/ThemeDef.h"
#include "web/ContainerFileLoading.h"
#include "print/PrintCommon.h"
#include "basekit/SwapStream.h"
#include "dbcore/KTPosition.h"

#include <sstream>

#include <algorithm>
#include <map>

namespace ovbuild {

namespace {

using Quarn::DBError;
using Quarn::KTSerialKey;
using Quarn::unistring;

// Pictures in containers are stored with this type code.
constexpr Quarn::QuadChar kPNGType{"PNGf"};

// Descriptions keep their words as UTF-8, while the engine's calls take unistring, so names,
// formulas and field texts are converted here on their way in.
unistring Text(const std::string& utf8) {
    return unistring::FromUTF8(utf8);
}

// Bridges the description and the key vectors: the position found here is used to index
// mTableKeys, mFieldKeys and the others. The result is plain pointer subtraction, so item must
// point at an element of this very vector; a null pointer or the address of a copy gives a
// meaningless number, and nothing checks for it. A pointer to the third element gives 2.
template <typename T> size_t IndexOf(const std::vector<T>& items, const T* item) {
    return size_t(item - items.data());
}

// Writes one checked solution into an open, empty file.
class Writer {
public:
    // Keeps references to the file user and the source, so both must outlive the Writer.
    // AccountDef pointers taken during the run point into that same source, which must therefore
    // stay unchanged until Write returns.
    Writer(Quarn::OVFileUser& fileUser, const SolutionSource& source, bool autoLogin)
        : mFileUser(fileUser), mSource(source), mAutoLogin(autoLogin) {}

    // The && chain runs from left to right and stops at the first step that returns false. Tables
    // come first because occurrences need their keys, and relationships, lookups and calculations
    // need the occurrences. Accounts come before layouts, yet the layouts an account may not see
    // can be barred only when they have keys, hence WriteHiddenLayouts. Scripts refer to layouts
    // and menu sets by key, while buttons and menu items refer to scripts by key, so they fall on
    // either side of WriteScripts.
    bool Write(std::string& problem) {
        return WriteTables(problem) && WriteOccurrences(problem) && WriteRelationships(problem) && WriteLookups(problem) &&
               WriteFunctions(problem) && WriteCalculations(problem) && WriteSummaries(problem) && WriteValueLists(problem) &&
               WriteAccounts(problem) && WriteThemes(problem) && WriteLayouts(problem) && WriteHiddenLayouts(problem) && ReserveMenuSets(problem) && WriteScripts(problem) &&
               WriteOrders(problem) && WriteButtonSteps(problem) && WriteMenus(problem) && WriteRecords(problem) && WriteSavedFinds(problem) &&
               WritePageFormat(problem);
    }

private:
    // True means that there was an error and that problem now holds what followed by its number,
    // as in: cannot make the table "Orders" (error 5). Without an error problem is left as it was.
    // Steps therefore write "if (Failed(...)) return false", or "return !Failed(...)" for their
    // last call.
    static bool Failed(const DBError& error, const std::string& what, std::string& problem) {
        if (!error.IsError()) return false;
        problem = what + " (error " + std::to_string(error.GetError()) + ")";
        return true;
    }

    // The page format's common part, as the program stores it: Letter with
    // half-inch margins, turned as the description says. The printer's own
    // settings join it when the program first prints.
    bool WritePageFormat(std::string& problem) {
        // A description that says nothing about its page is no failure: the step ends here and
        // puts no page format into the file.
        if (!mSource.solution.pageGiven) return true;
        Quarn::PageFormatCommon format;
        // Sizes in points, 72 to the inch: 612 by 792 is 8.5 by 11 inches, and 36 is half an inch.
        constexpr double kLetterWidth = 612, kLetterHeight = 792, kMargin = 36;
        const bool turned = mSource.solution.landscape;
        const double width = turned ? kLetterHeight : kLetterWidth;
        const double height = turned ? kLetterWidth : kLetterHeight;
        format.SetPageOrientation(turned ? Quarn::PageFormatCommon::kLandscape : Quarn::PageFormatCommon::kPortrait);
        // The paper starts at minus the margin, which puts the origin at the corner of the
        // printable area. Upright, the paper is given as -36, -36, 612, 792 and the printable area
        // as 540 by 720; turned, the paper is 792 by 612 and the printable area 720 by 540.
        format.SetUnadjustedPaperRect({Quarn::Coord(-kMargin), Quarn::Coord(-kMargin), Quarn::Coord(width),
                                       Quarn::Coord(height)});
        format.SetPrintableDimensions({Quarn::Coord(width - 2 * kMargin), Quarn::Coord(height - 2 * kMargin)});
        // The format is written to memory first because the store takes a finished block of bytes
        // with its length.
        std::ostringstream out;
        Quarn::SwapOStream stream(out);
        format.Write(stream);
        const std::string bytes = out.str();
        Quarn::DBFile* file = mFileUser.GetMainFile();
        if (!file) return Failed(DBError::kDataMissing, "the file has no main file for its page", problem);
        // The page format belongs to no catalog: it goes straight under the file's root, at the
        // key joined from KStatus and KPageFormat.
        Quarn::KTPosition root = file->GetRootPosition();
        const DBError error = root.Put(Quarn::KTAbstractKey::Concat(Quarn::KStatus, Quarn::KPageFormat), bytes.data(),
                                       static_cast<uint32_t>(bytes.size()));
        return !Failed(error, "cannot store the page format", problem);
    }

    // Makes the tables with bare fields: names, types, storage and repetitions. Formulas,
    // summaries and lookups wait for steps of their own, as they can refer to fields further down,
    // to other tables or to occurrences that do not exist yet.
    bool WriteTables(std::string& problem) {
        for (const TableDef& table : mSource.solution.tables) {
            KTSerialKey<9> tableKey;
            DBError error = mFileUser.GetTableCatalog().CreateTable(Text(table.name), tableKey);
            if (Failed(error, "cannot make the table \"" + table.name + "\"", problem)) return false;
            Quarn::DBFieldCatalog* fields = mFileUser.GetFieldCatalog(tableKey);
            if (!fields)
                return Failed(DBError::kDataMissing, "the table \"" + table.name + "\" is lost", problem);
            // The two vectors grow together, so that mFieldKeys[t][f] is field f of the table
            // whose key is mTableKeys[t]. The row for the fields has to be there before the loop
            // below, which appends to the last one.
            mTableKeys.push_back(tableKey);
            mFieldKeys.emplace_back();
            for (const FieldDef& field : table.fields) {
                KTSerialKey<9> fieldKey;
                // A summary type other than zero decides first, then the presence of a
                // calculation; what remains is a plain data field. The data type of a summary is
                // worked out from its kind, since the description's own dataType applies to the
                // other fields.
                error = fields->CreateField(Text(field.name), SummaryDataType(table, field), fieldKey,
                                            field.summaryType != 0 ? Quarn::DBField::kFieldTypeSummary
                                            : field.calculation    ? Quarn::DBField::kFieldTypeCalculation
                                                                   : Quarn::DBField::kFieldTypeData);
                // The options are set on the field once it exists. WriteLookups later adds its own
                // bit to what is stored here, so it has to read the options before it writes them.
                if (!error.IsError() && field.unstored)
                    error = Quarn::DBField(*fields, fieldKey).SetOptions(Quarn::DBField::kOptionUnstored);
                // A field with one repetition is left as CreateField made it.
                if (!error.IsError() && field.repetitions != 1)
                    error = Quarn::DBField(*fields, fieldKey).SetMaxRepetitions(field.repetitions);
                if (Failed(error, "cannot make the field \"" + field.name + "\"", problem)) return false;
                mFieldKeys.back().push_back(fieldKey);
            }
        }
        return true;
    }

    // Gives tables the names by which layouts, relationships and formulas reach them. Several
    // occurrences may show one table: each gets a key of its own, while their fields share the
    // keys of that table.
    bool WriteOccurrences(std::string& problem) {
        const Solution& solution = mSource.solution;
        for (const OccurrenceDef& occurrence : solution.occurrences) {
            const size_t table = IndexOf(solution.tables, solution.FindTable(occurrence.table));
            KTSerialKey<9> key;
            const DBError error = mFileUser.GetTableAliasCatalog().CreateTableAlias(Text(occurrence.name),
                                                                                    mTableKeys[table], key);
            if (Failed(error, "cannot make the table occurrence \"" + occurrence.name + "\"", problem))
                return false;
            mOccurrenceKeys.push_back(key);
        }
        return true;
    }

    bool WriteRelationships(std::string& problem) {
        const Solution& solution = mSource.solution;
        for (const RelationshipDef& relationship : solution.relationships) {
            // Turns an occurrence name and a field name into the two keys the engine wants. Fields
            // belong to tables, so the way to the field key leads from the occurrence to its
            // table, then to the field's position in that table. Two occurrences of one table thus
            // give different first keys and the same field key.
            auto place = [&](const std::string& occurrenceName, const std::string& fieldName) {
                const size_t occurrence = IndexOf(solution.occurrences, solution.FindOccurrence(occurrenceName));
                const TableDef* tableDef = solution.FindTable(solution.occurrences[occurrence].table);
                const size_t table = IndexOf(solution.tables, tableDef);
                const size_t field = IndexOf(tableDef->fields, FindField(*tableDef, fieldName));
                return std::pair{mOccurrenceKeys[occurrence], mFieldKeys[table][field]};
            };
            const auto [leftAlias, leftField] = place(relationship.leftOccurrence, relationship.leftField);
            const auto [rightAlias, rightField] = place(relationship.rightOccurrence, relationship.rightField);
            DBError error =
                mFileUser.GetTableAliasCatalog().CreateRelationship(leftAlias, leftField, rightAlias, rightField);
            // The setting names the relationship by its two occurrences, so it can follow only
            // when the relationship has been made.
            if (!error.IsError() && relationship.create)
                error = mFileUser.GetTableAliasCatalog().SetCreatesRelated(leftAlias, rightAlias, true);
            if (Failed(error, "cannot relate \"" + relationship.leftOccurrence + "\" to \"" +
                                  relationship.rightOccurrence + "\"",
                       problem))
                return false;
        }
        return true;
    }

    // A formula the engine refuses names its line, the span at fault and the code.
    static std::string FormulaProblem(const Origin& origin, const std::string& what, const std::string& formula,
                                      const DBError& error) {
        // The message starts with file, colon and line, where the formula stands in the
        // description, so that its author can go straight to it.
        std::string problem = origin.file + ":" + std::to_string(origin.line) + ": the formula of " + what +
                              " is refused (error " + std::to_string(error.GetError()) + ")";
        // Not every error carries a span. Without one the message ends after the error number.
        if (const auto* span = Quarn::DBScanError::Retrieve(error)) {
            // The span is applied to the converted text, not to the UTF-8 bytes, in which a letter
            // such as é takes two places and would shift what follows it.
            const unistring text = Text(formula);
            // Both ends are forced into the text, and the end to no less than the beginning. The
            // order matters: substr throws when it starts past the end, and std::clamp needs its
            // lower bound to be no greater than the upper one, which holds for the second call
            // because begin is already within the text.
            const auto begin = static_cast<size_t>(std::clamp<int32_t>(span->Begin(), 0, int32_t(text.size())));
            const auto end = static_cast<size_t>(std::clamp<int32_t>(span->End(), int32_t(begin), int32_t(text.size())));
            // The span counts from 0 and excludes its end, while the message counts from 1 and
            // includes it, so only the beginning is raised by one. A span from 4 to 7 reads
            // "characters 5 to 7" and quotes those three.
            problem += " at characters " + std::to_string(begin + 1) + " to " + std::to_string(end) + ": \"" +
                       unistring(text.substr(begin, end - begin)).ToUTF8() + "\"";
        }
        return problem;
    }

    // Checks and stores the custom functions ahead of the calculations, whose formulas are handed
    // to the engine later in the run and may call them.
    bool WriteFunctions(std::string& problem) {
        Quarn::DBFunctionCatalog functions(*mFileUser.GetMainFile());
        for (const FunctionDef& function : mSource.solution.functions) {
            std::vector<unistring> parameters;
            for (const std::string& parameter : function.parameters) parameters.push_back(Text(parameter));
            // Checked before it is kept: a function names only its parameters,
            // qualified fields and other functions.
            Quarn::DBCalcNode tree;
            // The compiled tree is thrown away. The compile is there for its error, which can
            // carry the span that FormulaProblem quotes; CreateFunction below receives the formula
            // as text again.
            DBError error = Quarn::DBCalcScan("en", &mFileUser.GetTableAliasCatalog())
                                .CompileFunction(Text(function.formula), parameters, Quarn::KUnknown, tree);
            if (error.IsError()) {
                problem = FormulaProblem(function.origin, "the function \"" + function.name + "\"", function.formula,
                                         error);
                return false;
            }
            KTSerialKey<9> key;
            error = functions.CreateFunction(Text(function.name), parameters, Text(function.formula), key);
            if (Failed(error, "cannot make the function \"" + function.name + "\"", problem)) return false;
        }
        return true;
    }

    /// A summary's values: a list is text, a minimum or maximum of its
    /// field's kind, the others numbers.
    static int32_t SummaryDataType(const TableDef& table, const FieldDef& field) {
        using Def = Quarn::DBField::SummaryDef;
        // WriteTables asks this for each field it makes, summaries or not. Zero means that the
        // field is no summary and keeps the type given in the description.
        if (field.summaryType == 0) return field.dataType;
        if (field.summaryType == Def::kList) return Quarn::DBField::kDataText;
        const FieldDef* of = FindField(table, field.summaryOf);
        // The smallest of a date field is itself a date, so minimum and maximum take the type of
        // the field they look at. A total or a count falls through to number.
        if (of && (field.summaryType == Def::kMinimum || field.summaryType == Def::kMaximum)) return of->dataType;
        return Quarn::DBField::kDataNumber;
    }

    // Runs as a pass of its own over fields that already exist, so a summary may stand above the
    // field it summarizes. For a summary at position 1 of the field at position 4, the definition
    // set on mFieldKeys[t][1] names mFieldKeys[t][4].
    bool WriteSummaries(std::string& problem) {
        const Solution& solution = mSource.solution;
        for (size_t t = 0; t < solution.tables.size(); ++t) {
            const TableDef& table = solution.tables[t];
            for (size_t f = 0; f < table.fields.size(); ++f) {
                const FieldDef& field = table.fields[f];
                if (field.summaryType == 0) continue;
                const size_t of = IndexOf(table.fields, FindField(table, field.summaryOf));
                Quarn::DBField::SummaryDef def;
                def.SetSummaryType(field.summaryType);
                def.SetFlags(field.running ? Quarn::DBField::SummaryDef::kRunningFlag : 0);
                // The occurrence half of the reference is a default key: the summarized field is
                // looked up in the summary's own table, so no occurrence is named.
                def.SetField(Quarn::DBFieldSpec(KTSerialKey<9>(), mFieldKeys[t][of]));
                const DBError error =
                    Quarn::DBField(*mFileUser.GetFieldCatalog(mTableKeys[t]), mFieldKeys[t][f]).SetSummaryDef(def);
                if (Failed(error, "cannot define the summary \"" + field.name + "\"", problem)) return false;
            }
        }
        return true;
    }

    // Each looked-up field starts from its table's first occurrence.
    bool WriteLookups(std::string& problem) {
        // Needs the occurrence keys for both ends of a lookup: the context it starts from and the
        // occurrence it copies from. Fields whose lookupOccurrence is empty are no lookups and are
        // passed over.
        const Solution& solution = mSource.solution;
        for (size_t t = 0; t < solution.tables.size(); ++t) {
            const TableDef& table = solution.tables[t];
            for (size_t f = 0; f < table.fields.size(); ++f) {
                const FieldDef& field = table.fields[f];
                if (field.lookupOccurrence.empty()) continue;
                // Takes the first occurrence, in the order of the description, that shows the
                // field's table. There must be one, because the result is dereferenced below
                // without a test.
                const auto context = std::ranges::find_if(
                    solution.occurrences, [&](const OccurrenceDef& o) { return SameName(o.table, table.name); });
                // The source is named by occurrence, and its field is found through the table
                // behind that occurrence, which can be another table than the one being walked.
                const size_t source = IndexOf(solution.occurrences, solution.FindOccurrence(field.lookupOccurrence));
                const TableDef* sourceTable = solution.FindTable(solution.occurrences[source].table);
                const size_t sourceField = IndexOf(sourceTable->fields, FindField(*sourceTable, field.lookupField));
                Quarn::DBField::LookupDef lookup;
                lookup.context = mOccurrenceKeys[IndexOf(solution.occurrences, &*context)];
                lookup.source = Quarn::DBFieldSpec(mOccurrenceKeys[source],
                                                   mFieldKeys[IndexOf(solution.tables, sourceTable)][sourceField]);
                lookup.type = field.lookupNoMatch;
                lookup.flags = field.lookupSkipsEmpty ? Quarn::DBField::kLookupSkipEmpty : 0;
                Quarn::DBField member(*mFileUser.GetFieldCatalog(mTableKeys[t]), mFieldKeys[t][f]);
                // The lookup bit is joined to the options already there; writing it alone would
                // drop the unstored option that WriteTables may have set.
                DBError error = member.SetOptions(member.GetOptions() | Quarn::DBField::kOptionLookup);
                if (!error.IsError()) error = member.SetLookupDef(lookup);
                // The constant is written when the description gives one. Which result applies
                // when nothing matches is the job of lookupNoMatch, passed on as the type above.
                if (!error.IsError() && !field.lookupConstant.empty())
                    error = member.SetLookupConstant(Text(field.lookupConstant));
                if (Failed(error, "cannot define the lookup of \"" + field.name + "\"", problem)) return false;
            }
        }
        return true;
    }

    // Gives the calculation fields their formulas once tables, occurrences, relationships and
    // custom functions are in the file, so that a formula can name them wherever they stand in the
    // description.
    bool WriteCalculations(std::string& problem) {
        const Solution& solution = mSource.solution;
        for (size_t t = 0; t < solution.tables.size(); ++t) {
            const TableDef& table = solution.tables[t];
            for (size_t f = 0; f < table.fields.size(); ++f) {
                const FieldDef& field = table.fields[f];
                if (!field.calculation) continue;
                // Finds the occurrence from which the formula is evaluated. If the field names
                // one, it is matched by occurrence name; otherwise the first occurrence showing
                // the field's own table is taken. With occurrences "Orders" and "Open Orders",
                // both of the table Orders, a field that names none gets position 0. One of them
                // has to match, as the position indexes mOccurrenceKeys next.
                size_t occurrence = 0;
                while (occurrence < solution.occurrences.size() &&
                       !(field.occurrence.empty() ? SameName(solution.occurrences[occurrence].table, table.name)
                                                  : SameName(solution.occurrences[occurrence].name, field.occurrence)))
                    ++occurrence;
                Quarn::DBField member(*mFileUser.GetFieldCatalog(mTableKeys[t]), mFieldKeys[t][f]);
                const DBError error = member.SetCalculation(Quarn::DBField::kCalcFormula, mOccurrenceKeys[occurrence],
                                                            Text(field.formula), 0, "en");
                // Reported through FormulaProblem rather than Failed, so that the message leads to
                // the line of the description and, where the engine gives one, to the span it
                // refused.
                if (error.IsError()) {
                    problem = FormulaProblem(field.origin, "\"" + field.name + "\"", field.formula, error);
                    return false;
                }
            }
        }
        return true;
    }

    // Each through the account, as the program stores the finds its user saves.
    bool WriteSavedFinds(std::string& problem) {
        // Comes after the accounts, since a find is stored under the account that owns it, and
        // after the fields and occurrences its request refers to.
        const Solution& solution = mSource.solution;
        for (const SavedFindDef& def : solution.finds) {
            const auto account = std::ranges::find_if(
                solution.accounts, [&](const AccountDef& a) { return SameName(a.name, def.account); });
            const size_t occurrence = IndexOf(solution.occurrences, solution.FindOccurrence(def.occurrence));
            const TableDef* tableDef = solution.FindTable(solution.occurrences[occurrence].table);
            const size_t table = IndexOf(solution.tables, tableDef);
            const size_t field = IndexOf(tableDef->fields, FindField(*tableDef, def.field));
            // A saved find is one request with one criterion, the field containing the given text,
            // asked from the find's own occurrence.
            Quarn::DBRequestSet requests(mOccurrenceKeys[occurrence]);
            requests.AddRequest({{Quarn::DBFieldSpec(mOccurrenceKeys[occurrence], mFieldKeys[table][field]),
                                  Text(def.text), Quarn::DBRequestSet::kMatchContains}});
            // The position of the account in the description is also the position of its key, as
            // WriteAccounts appends one key for each account.
            OVUserAccount user(mFileUser, mAccountKeys[size_t(account - solution.accounts.begin())]);
            SavedFindObject find;
            find.SetName(Text(def.name));
            // A find may come without a name: it is stored all the same and marked as unnamed.
            find.SetNamed(!def.name.empty());
            const Quarn::KTKey<255> key = user.GetClientUserDataKey();
            // The number of finds is kept apart from the finds themselves, so it is read, raised
            // by one and written back. A count that cannot be read is taken as zero, as for an
            // account with none so far: two finds for one account write 1, then 2. The add stands
            // first in the condition below, so the count is not raised for a find that was
            // refused.
            uint32_t count = 0;
            if (user.GetSavedFindCount(key, count).IsError()) count = 0;
            if (user.AddSavedFind(user.GetClientUserDataIdentity(), requests, find) != 0 ||
                user.SetSavedFindCount(key, count + 1) != 0)
                return Failed(DBError::kInvalidRequest, "cannot save the find of \"" + def.account + "\"", problem);
        }
        return true;
    }

    // Makes value lists of two kinds, one that draws its values from a field and one with the
    // values written out. Both append their key, which keeps mValueListKeys in step with the
    // description for the fields that show a list.
    bool WriteValueLists(std::string& problem) {
        const Solution& solution = mSource.solution;
        for (const ValueListDef& list : solution.valueLists) {
            KTSerialKey<9> key;
            DBError error;
            // The returned occurrence is the one to read the field through; null means that the
            // list is not based on a field and its own values are used.
            if (const OccurrenceDef* occurrence = solution.FindValueListField(list)) {
                const size_t table = IndexOf(solution.tables, solution.FindTable(occurrence->table));
                const size_t field =
                    IndexOf(solution.tables[table].fields, FindField(solution.tables[table], list.field));
                error = mFileUser.GetValueListCatalog().CreateFieldValueList(
                    Text(list.name), mOccurrenceKeys[IndexOf(solution.occurrences, occurrence)],
                    mFieldKeys[table][field], key);
            } else {
                std::vector<unistring> values;
                for (const std::string& value : list.values)
                    values.push_back(Text(value));
                error = mFileUser.GetValueListCatalog().CreateValueList(Text(list.name), values, key);
            }
            if (Failed(error, "cannot make the value list \"" + list.name + "\"", problem)) return false;
            mValueListKeys.push_back(key);
        }
        return true;
    }

    /// The set of data-entry accounts, made with the first of them: records
    /// to browse, find, change, print and export, every layout to view but
    /// not to change, and no managing of layouts.
    bool DataEntrySet(KTSerialKey<9>& set, std::string& problem) {
        // A value of zero in mDataEntrySet means that the set has not been made. The member is
        // assigned only after all calls below have succeeded, so later accounts share a complete
        // set, and a solution without plain data-entry accounts gets none.
        if (mDataEntrySet.GetValue() != 0) {
            set = mDataEntrySet;
            return true;
        }
        using Quarn::DBPrivileges;
        DBError error = mFileUser.GetPrivilegesCatalog().CreateMember(u"[Data Entry Only]", set);
        if (!error.IsError()) {
            DBPrivileges privileges(mFileUser.GetPrivilegesCatalog(), set);
            error = privileges.SetAccessBits(kDataEntryBits);
            // KUnknown stands where WriteHiddenLayouts gives the key of a layout, so this entry
            // speaks for layouts in general, and those made later in the run need no entry of
            // their own.
            if (!error.IsError())
                error = privileges.SetLayoutAccess(Quarn::KUnknown, {Quarn::kViewOnlyAccess, Quarn::kModifyAccess});
        }
        if (Failed(error, "cannot make the privilege set for data entry", problem)) return false;
        mDataEntrySet = set;
        return true;
    }

    // Shared by the common data-entry set and the sets made for single accounts, so that the two
    // kinds differ in the layouts they show and in nothing else. A privilege added here reaches
    // both.
    static constexpr uint32_t kDataEntryBits =
        Quarn::DBPrivileges::kPrintPrivilege | Quarn::DBPrivileges::kExportPrivilege | Quarn::DBPrivileges::kEditPrivilege |
        Quarn::DBPrivileges::kQuickFindPrivilege | Quarn::DBPrivileges::kNormalMenusPrivilege;

    /// A data-entry account that may not see some layouts has a set of its
    /// own, named as the account: what the data-entry set allows, the
    /// layouts it may not see shown as no access once they exist.
    bool OwnDataEntrySet(const AccountDef& account, KTSerialKey<9>& set, std::string& problem) {
        using Quarn::DBPrivileges;
        // Follows the steps of DataEntrySet under the account's name, but keeps no set for reuse:
        // two accounts with hidden layouts get two sets.
        DBError error = mFileUser.GetPrivilegesCatalog().CreateMember(Text(account.name), set);
        if (!error.IsError()) {
            DBPrivileges privileges(mFileUser.GetPrivilegesCatalog(), set);
            error = privileges.SetAccessBits(kDataEntryBits);
            if (!error.IsError())
                error = privileges.SetLayoutAccess(Quarn::KUnknown, {Quarn::kViewOnlyAccess, Quarn::kModifyAccess});
        }
        if (Failed(error, "cannot make the privilege set of \"" + account.name + "\"", problem)) return false;
        // Layouts do not exist at this point, so the set is noted together with its account and
        // WriteHiddenLayouts finishes it. The pointer stays good because the account is an element
        // of the source's own vector, not a copy.
        mHiddenLayoutSets.emplace_back(set, &account);
        return true;
    }

    /// The layouts each own set may not see, once the layouts are made.
    bool WriteHiddenLayouts(std::string& problem) {
        // Walks the sets noted by OwnDataEntrySet and adds one entry for each hidden layout, by
        // its key. These entries stand beside the general one, which lets the layouts not listed
        // be viewed.
        for (const auto& [set, account] : mHiddenLayoutSets) {
            Quarn::DBPrivileges privileges(mFileUser.GetPrivilegesCatalog(), set);
            for (const std::string& name : account->hiddenLayouts) {
                const size_t index = IndexOf(mSource.solution.layouts, mSource.solution.FindLayout(name));
                const DBError error =
                    privileges.SetLayoutAccess(mLayoutKeys[index], {Quarn::kNoAccess, Quarn::kNoAccess});
                if (Failed(error, "cannot keep \"" + name + "\" from \"" + account->name + "\"", problem)) return false;
            }
        }
        return true;
    }

    // Picks a privilege set for each account, makes the account with it and appends the key that
    // WriteSavedFinds looks up by position.
    bool WriteAccounts(std::string& problem) {
        Quarn::DBUserAccountCatalog& accounts = mFileUser.GetUserAccountCatalog();
        for (const AccountDef& account : mSource.solution.accounts) {
            // Descriptions give no passwords, a password in a readable file
            // would be no secret: only the hash of one.
            KTSerialKey<9> set = Quarn::DBPrivileges::KFullAccess;
            // Hidden layouts are tested first, so an account that lists some gets a data-entry set
            // of its own even if it is also marked for full access. An account without them keeps
            // full access when so marked, and otherwise shares the common data-entry set.
            if (!account.hiddenLayouts.empty()) {
                if (!OwnDataEntrySet(account, set, problem)) return false;
            } else if (!account.fullAccess && !DataEntrySet(set, problem)) {
                return false;
            }
            KTSerialKey<9> key;
            // CreateAccount takes a password, but the description has at most a hash, so the hash
            // is stored in a second call on the finished account.
            DBError error = accounts.CreateAccount(Text(account.name), unistring(), set, key);
            if (!error.IsError() && !account.passwordHash.empty())
                error = Quarn::DBUserAccount(accounts, key).SetStoredPassword(account.passwordHash);
            // Two switches must agree: the account asks for automatic login, and the caller of
            // WriteSolutionFile allows it. With autoLogin false the same description gives a file
            // in which this call is not made for any account.
            if (!error.IsError() && account.autoLogin && mAutoLogin)
                error = Quarn::DBUserAccount(accounts, key).SetAutoLogin(true);
            if (Failed(error, "cannot make the account \"" + account.name + "\"", problem)) return false;
            mAccountKeys.push_back(key);
        }
        return true;
    }

    // Each theme is a member of the file's theme catalog, which the layouts
    // that use it name; its styles are kept with each of those layouts.
    bool WriteThemes(std::string& problem) {
        // Registers just the names, so that a layout can refer to its theme by key. The style
        // lines are handled by WriteTheme, once for each layout that uses the theme.
        for (const ThemeDescriptionDef& theme : mSource.solution.themes) {
            KTSerialKey<9> key;
            const DBError error = mFileUser.GetThemeCatalog().CreateMember(Text(theme.name), key);
            if (Failed(error, "cannot make the theme \"" + theme.name + "\"", problem)) return false;
            mThemeKeys.push_back(key);
        }
        return true;
    }

    // Builds each layout in memory, with its parts and then its objects, and commits it as a
    // whole. The first error met is the one kept: adding parts, the commit and the theme are
    // skipped after it, while the setters in between go on working on the object in memory.
    bool WriteLayouts(std::string& problem) {
        const Solution& solution = mSource.solution;
        for (const LayoutDef& def : solution.layouts) {
            // Resolved once for the layout: the occurrence gives the key for fields outside
            // portals, and its table is where the break fields of parts are looked up.
            const size_t occurrence = IndexOf(solution.occurrences, solution.FindOccurrence(def.occurrence));
            const size_t table =
                IndexOf(solution.tables, solution.FindTable(solution.occurrences[occurrence].table));
            const KTSerialKey<9>& occurrenceKey = mOccurrenceKeys[occurrence];

            Quarn::OVLayout layout(mFileUser.GetLayoutCatalog());
            DBError error = layout.Create(Text(def.name));
            layout.SetTableAliasKey(occurrenceKey);
            if (!def.theme.empty())
                layout.SetThemeKey(mThemeKeys[IndexOf(solution.themes, solution.FindTheme(def.theme))]);
            // Form view is the fallback, for a view that is neither table nor list.
            layout.SetViewStyle(def.view == LayoutDef::View::kTable  ? Quarn::OVLayout::kTableView
                                : def.view == LayoutDef::View::kList ? Quarn::OVLayout::kListView
                                                                     : Quarn::OVLayout::kFormView);
            // A table shows its body's fields as columns, which its headers resize
            // and move, under its header part and over its footer part.
            // Any layout, seen as a table, sorts by a header's click and offers column menus.
            if (def.view == LayoutDef::View::kTable)
                layout.SetLayoutFlags(Quarn::OVLayout::kTableViewFlag | Quarn::OVLayout::kTableColumnsResizableFlag |
                                      Quarn::OVLayout::kTableColumnsMovableFlag |
                                      TableViewFlags::kHeaderPart | TableViewFlags::kFooterPart |
                                      TableViewFlags::kNewLayoutDefaults);
            else
                layout.SetLayoutFlags(TableViewFlags::kNewLayoutDefaults);
            // SetLayoutFlags takes the whole set of flags, so the ruler's bit is joined to the
            // flags just set for the view instead of being passed alone.
            if (def.ruler) layout.SetLayoutFlags(layout.GetLayoutFlags() | Quarn::OVLayout::kTextRulerFlag);
            layout.SetBaseWidth(def.width);
            for (const PartDef& part : def.parts) {
                const uint16_t options = (part.alternate ? Quarn::LayoutPart::kAltStylingOption : 0) |
                                         (part.currentRow ? Quarn::LayoutPart::kCurrentRowStylingOption : 0);
                Quarn::LayoutPart added(part.type, part.height, options);
                // A part with a break field names it through the layout's own occurrence, so the
                // field must belong to that occurrence's table.
                if (!part.breakField.empty()) {
                    const TableDef& tableDef = solution.tables[table];
                    const size_t field = IndexOf(tableDef.fields, FindField(tableDef, part.breakField));
                    added.SetBreakField(Quarn::DBFieldSpec(occurrenceKey, mFieldKeys[table][field]));
                }
                if (!error.IsError()) error = layout.GetPartList().AddPart(added);
            }
            // Maps the name of a container on this layout to its key, so that an object can name
            // its parent. Groups, portals, tab controls, panels, button bars, popover buttons,
            // popovers, slide controls and slides share this one map. A container must therefore
            // stand in the description ahead of what it holds, and two with the same name on one
            // layout would leave the later key in the map.
            std::map<std::string, KTSerialKey<9>> groups;
            // What the ordinary objects have in common: parent, quick find, tooltip, triggers,
            // conditional formats and text style. The containers do not go through it; panels,
            // popovers and slides set their parent themselves.
            const auto join = [&](Quarn::LayoutObject& added, const ObjectDef& object) {
                if (!object.group.empty()) added.SetParentKey(groups[object.group]);
                added.SetQuickFind(object.quickFind);
                added.SetTooltipCalcText(Text(object.tooltip));
                // A trigger carries its script as text, not as a key: layouts are written before
                // scripts, so there is no key to give yet.
                for (const auto& [event, script] : object.triggers)
                    added.SetScriptTrigger({event, Text(script), {}});
                // The formats are gathered first and handed over in one call, in the order of the
                // description. Each compares with a constant and changes the background color
                // alone.
                std::vector<Quarn::ConditionalFormat> formats;
                for (const ObjectDef::Format& format : object.formats) {
                    Quarn::ConditionalFormat& entry = formats.emplace_back();
                    entry.flags = Quarn::ConditionalFormat::kAppliesToObjectStyle |
                                  Quarn::ConditionalFormat::kSetsBackground;
                    entry.test = format.test;
                    entry.constant = Text(format.value);
                    entry.style.Set(Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, Quarn::OVStyle::kBackgroundColor,
                                    format.background);
                }
                if (!formats.empty()) added.SetConditionalFormats(std::move(formats));
                // Checked when the description was read.
                for (const auto& [property, values] : object.textStyle)
                    (void)ApplyTextStyle(property, values, added.EditOwnStyle(), Quarn::OVStyle::kNormal);
            };
            // One branch for each kind of object, ending in continue. What reaches the end of the
            // loop body is taken as a field, so a new kind needs its branch above that point.
            for (const ObjectDef& object : def.objects) {
                const Quarn::CoordRect bounds{object.left, object.top, object.width, object.height};
                if (object.kind == ObjectDef::Kind::kGroup) {
                    Quarn::LayoutObject& added = *layout.AddObject(Quarn::LayoutObject::kGroupObject, bounds);
                    Place(added, object);
                    groups[object.text] = added.GetKey();
                    // A group with a script acts as one button. The flag says so now, and the
                    // script itself is set by WriteButtonSteps, as it has no key until later.
                    if (!object.script.empty()) {
                        added.SetFlag(Quarn::LayoutObject::kButtonGroupFlag, true);
                        mButtonScripts.push_back({layout.GetKey(), added.GetKey(), object.script});
                    }
                    continue;
                }
                if (object.kind == ObjectDef::Kind::kPortal) {
                    // The text of a portal does double duty: it is the name by which fields join
                    // it and the name of the occurrence whose records it shows.
                    Quarn::LayoutObject& added = *layout.AddObject(Quarn::LayoutObject::kPortalObject, bounds);
                    Place(added, object);
                    groups[object.text] = added.GetKey();
                    auto& portal = static_cast<Quarn::PortalLayoutObject&>(added);
                    const size_t related = IndexOf(solution.occurrences, solution.FindOccurrence(object.text));
                    portal.SetTableAliasKey(mOccurrenceKeys[related]);
                    portal.SetRawRowCount(int16_t(object.rows));
                    portal.SetInitialRow(int16_t(object.firstRow));
                    portal.SetPortalFlag(Quarn::PortalLayoutObject::kScrollsFlag, object.scrolls);
                    continue;
                }
                if (object.kind == ObjectDef::Kind::kTabs) {
                    Quarn::LayoutObject& added = *layout.AddObject(Quarn::LayoutObject::kTabControlObject, bounds);
                    Place(added, object);
                    groups[object.text] = added.GetKey();
                    continue;
                }
                if (object.kind == ObjectDef::Kind::kPanel) {
                    // The first panel is in front until the user picks another.
                    Quarn::LayoutObject& added = *layout.AddObject(Quarn::LayoutObject::kTabPanelObject, bounds);
                    Place(added, object);
                    // A panel is linked both ways through the map: its parent is the tab control
                    // named as its group, and its own title becomes the name under which objects
                    // are placed on it.
                    added.SetParentKey(groups[object.group]);
                    added.SetText(Text(object.text));
                    groups[object.text] = added.GetKey();
                    continue;
                }
                if (object.kind == ObjectDef::Kind::kButtonBar) {
                    Quarn::LayoutObject& added = *layout.AddObject(Quarn::LayoutObject::kButtonBarObject, bounds);
                    Place(added, object);
                    groups[object.text] = added.GetKey();
                    continue;
                }
                // Segments and popover buttons are both buttons and share their setup. One that
                // names a group is marked as a segment of that bar; a popover button without a
                // group stands by itself.
                if (object.kind == ObjectDef::Kind::kSegment || object.kind == ObjectDef::Kind::kPopoverButton) {
                    const bool popover = object.kind == ObjectDef::Kind::kPopoverButton;
                    Quarn::LayoutObject& added = *layout.AddObject(
                        popover ? Quarn::LayoutObject::kPopoverButtonObject : Quarn::LayoutObject::kButtonObject,
                        bounds);
                    Place(added, object);
                    join(added, object);
                    added.SetText(Text(object.text));
                    static_cast<Quarn::ButtonLayoutObject&>(added).SetSegment(!object.group.empty());
                    // A popover button opens its popover, so its key goes into the map for the
                    // popover to find. A segment performs a script and joins the queue for
                    // WriteButtonSteps.
                    if (popover)
                        groups[object.text] = added.GetKey();
                    else
                        mButtonScripts.push_back({layout.GetKey(), added.GetKey(), object.script});
                    continue;
                }
                if (object.kind == ObjectDef::Kind::kPopover) {
                    Quarn::LayoutObject& added = *layout.AddObject(Quarn::LayoutObject::kPopoverObject, bounds);
                    // The parent is the button that opens the popover, so the button has to come
                    // first. Place is not called: the description's anchors and print options are
                    // not applied to a popover.
                    added.SetParentKey(groups[object.group]);
                    added.SetText(Text(object.text));
                    auto& popover = static_cast<Quarn::PopoverLayoutObject&>(added);
                    popover.SetEdge(object.edge);
                    popover.SetPopoverFlag(Quarn::PopoverLayoutObject::kNoTitleBarFlag, object.noTitle);
                    groups[object.text] = added.GetKey();
                    continue;
                }
                if (object.kind == ObjectDef::Kind::kSlides) {
                    Quarn::LayoutObject& added = *layout.AddObject(Quarn::LayoutObject::kSlideControlObject, bounds);
                    Place(added, object);
                    // This call gives all the dot flags at once: either the one that hides the
                    // dots or none.
                    static_cast<Quarn::DotLayoutObject&>(added).SetDotFlags(
                        object.noDots ? Quarn::DotLayoutObject::kHideDotsFlag : 0);
                    groups[object.text] = added.GetKey();
                    continue;
                }
                if (object.kind == ObjectDef::Kind::kSlide) {
                    // The first slide shows until the user moves on.
                    Quarn::LayoutObject& added = *layout.AddObject(Quarn::LayoutObject::kSlidePanelObject, bounds);
                    Place(added, object);
                    added.SetParentKey(groups[object.group]);
                    // A slide keeps its text as an object name, where a tab panel keeps it as the
                    // text on its tab. In both cases the same text is the name that the objects on
                    // it use as their group.
                    added.SetObjectName(Text(object.text));
                    groups[object.text] = added.GetKey();
                    continue;
                }
                if (object.kind == ObjectDef::Kind::kButton) {
                    Quarn::LayoutObject& added = *layout.AddObject(Quarn::LayoutObject::kButtonObject, bounds);
                    Place(added, object);
                    join(added, object);
                    added.SetText(Text(object.text));
                    auto& button = static_cast<Quarn::ButtonLayoutObject&>(added);
                    button.SetIconName(Text(object.icon));
                    button.SetIconPosition(uint8_t(object.iconPosition));
                    button.SetGlyphSize(uint16_t(object.glyphSize));
                    // The script is made after the layouts: its step is set then.
                    mButtonScripts.push_back({layout.GetKey(), added.GetKey(), object.script});
                    continue;
                }
                if (object.kind == ObjectDef::Kind::kShape) {
                    // The shape's kind is already the engine's object type and is passed through,
                    // so rectangles, lines and the like need no branches here.
                    Quarn::LayoutObject& added = *layout.AddObject(object.shapeType, bounds);
                    Place(added, object);
                    join(added, object);
                    // The bounds of a line give a box with two diagonals and do not tell which is
                    // meant; the flag picks the one that rises.
                    if (object.rising) added.SetFlag(Quarn::ShapeLayoutObject::kLineMirroredAcross, true);
                    // A gradient is stored as an image of the background, not as a color, so it
                    // goes into the object's own style as a list with one image.
                    if (object.fillGradient)
                        added.EditOwnStyle().Set(
                            Quarn::OVStyle::kBackgroundImage,
                            std::vector<Quarn::OVStyle::Image>{
                                {Quarn::OVStyle::kGradientImage, *object.fillGradient, 0}});
                    continue;
                }
                if (object.kind == ObjectDef::Kind::kGraphic) {
                    Quarn::LayoutObject& added = *layout.AddObject(Quarn::LayoutObject::kGraphicObject, bounds);
                    Place(added, object);
                    join(added, object);
                    // The bytes were loaded with the source under the picture's name. The lookup
                    // throws std::out_of_range for a name that was not loaded, so loading must
                    // cover the pictures that objects name.
                    const std::string& bytes = mSource.images.at(object.text);
                    std::vector<uint8_t> picture(bytes.begin(), bytes.end());
                    // The type is read from the bytes and not from the name's ending. Bytes of no
                    // known type end the whole run here, before this layout is committed.
                    const Quarn::QuadChar type = Quarn::PictureHeader::DetectType(picture);
                    if (type == Quarn::QuadChar::kType_None) {
                        problem = object.origin.file + ":" + std::to_string(object.origin.line) + ": images/" +
                                  object.text + " holds no picture";
                        return false;
                    }
                    (void)static_cast<Quarn::GraphicLayoutObject&>(added).SetPicture(type, std::move(picture),
                                                                                     Text(object.text));
                    continue;
                }
                if (object.kind == ObjectDef::Kind::kChart) {
                    Quarn::LayoutObject& added = *layout.AddObject(Quarn::LayoutObject::kExternalObject, bounds);
                    Place(added, object);
                    join(added, object);
                    auto& chart = static_cast<Quarn::ExternalLayoutObject&>(added);
                    // Charts and web viewers are both external objects, and the type set here
                    // tells them apart. The cast above it relies on the object having been added
                    // as kExternalObject.
                    chart.SetExternalType(Quarn::ExternalLayoutObject::kChartType);
                    chart.SetExternalFlag(Quarn::ExternalLayoutObject::kInteractiveFlag, true);
                    chart.SetChart({uint8_t(object.chartKind), Text(object.text), Text(object.chartCategory),
                                    Text(object.chartValue)});
                    continue;
                }
                if (object.kind == ObjectDef::Kind::kWebViewer) {
                    Quarn::LayoutObject& added = *layout.AddObject(Quarn::LayoutObject::kExternalObject, bounds);
                    Place(added, object);
                    join(added, object);
                    auto& viewer = static_cast<Quarn::ExternalLayoutObject&>(added);
                    viewer.SetExternalType(Quarn::ExternalLayoutObject::kWebViewerType);
                    // webFlags can carry several bits, which are switched on together in one call.
                    viewer.SetExternalFlag(object.webFlags, true);
                    viewer.SetWebAddressCalc(Text(object.webAddress));
                    continue;
                }
                if (object.kind == ObjectDef::Kind::kText) {
                    Quarn::LayoutObject& added = layout.AddTextObject(Text(object.text), bounds);
                    Place(added, object);
                    join(added, object);
                    continue;
                }
                // A field in a portal is one of the portal's occurrence.
                size_t fieldOccurrence = occurrence;
                // The field starts out as one of the layout's occurrence. If its group is the name
                // of a portal on this layout, that portal's occurrence takes over, and the field
                // is then looked up in that occurrence's table. The match is on the portal's own
                // name, so a field's group has to name the portal itself.
                for (const ObjectDef& portal : def.objects)
                    if (portal.kind == ObjectDef::Kind::kPortal && portal.text == object.group)
                        fieldOccurrence = IndexOf(solution.occurrences, solution.FindOccurrence(portal.text));
                const size_t fieldTable =
                    IndexOf(solution.tables, solution.FindTable(solution.occurrences[fieldOccurrence].table));
                const TableDef& tableDef = solution.tables[fieldTable];
                const size_t field = IndexOf(tableDef.fields, FindField(tableDef, object.field));
                Quarn::LayoutObject& added = layout.AddFieldObject(
                    Quarn::DBFieldSpec(mOccurrenceKeys[fieldOccurrence], mFieldKeys[fieldTable][field]), bounds);
                Place(added, object);
                join(added, object);
                // The description gives the box of all the repetitions together,
                // as the object's bounds hold them.
                added.SetRepetitionsShown(int16_t(object.across ? -object.repetitions : object.repetitions));
                // The display settings exist only on the field class, so they are applied if the
                // added object is one.
                if (auto* fieldObject = dynamic_cast<Quarn::FieldLayoutObject*>(&added)) {
                    using Field = Quarn::FieldLayoutObject;
                    // Drop-down fields and pop-up menus show their icon; their theme says which.
                    const bool icon = object.display == Field::kDropDownList ||
                                      object.display == Field::kDropDownCalendar ||
                                      object.display == Field::kPopUpMenu;
                    // The flags are built in full and set once. The lowest bit of webFlags has a
                    // second use here: on a field it makes a container interactive, while a web
                    // viewer takes the same member as its own flags.
                    fieldObject->SetFieldFlags((object.tabMoves ? Field::kTabMovesFlag : 0) |
                                               (object.enterMoves ? Field::kEnterMovesFlag : 0) |
                                               (icon ? Field::kIconFlag : 0) |
                                               (object.otherValue ? Field::kOtherValueFlag : 0) |
                                               (object.editValues ? Field::kEditValuesFlag : 0) |
                                               (object.autoComplete ? Field::kAutoCompleteFlag : 0) |
                                               ((object.webFlags & 0x1) ? Field::kInteractiveContainerFlag : 0));
                    // An empty name means no list, and then no key is set. A name must be that of
                    // a list in the description, as its position picks the key.
                    if (!object.valueList.empty())
                        fieldObject->SetValueListKey(mValueListKeys[IndexOf(
                            solution.valueLists, solution.FindValueList(object.valueList))]);
                    fieldObject->SetPlaceholder(Text(object.placeholder));
                    fieldObject->SetDisplayType(object.display);
                }
            }
            // Objects and parts reach the file with this commit, and the theme is written for the
            // layout after it.
            if (!error.IsError()) error = layout.Commit();
            if (!error.IsError() && !def.theme.empty())
                error = WriteTheme(layout, *solution.FindTheme(def.theme));
            if (Failed(error, "cannot make the layout \"" + def.name + "\"", problem)) return false;
            // Appended once the layout is complete, in the order of the description, so that
            // WriteHiddenLayouts can find the key by position.
            mLayoutKeys.push_back(layout.GetKey());
        }
        return true;
    }

    /// The object's anchors and how it prints.
    static void Place(Quarn::LayoutObject& added, const ObjectDef& object) {
        Anchor(added, object.anchors);
        // Zero means that the description gives no print options, and the object keeps the ones it
        // was made with.
        if (object.printOptions) added.SetFlag(object.printOptions, true);
    }

    // Translates the description's side bits into the engine's anchor flags. Left and right
    // together, for example, become kAnchorLeft | kAnchorRight.
    static void Anchor(Quarn::LayoutObject& object, uint32_t sides) {
        // No sides means that the description says nothing, not that the object is to be free of
        // anchors, so the engine's own choice is left alone.
        if (sides == 0) return;
        using Quarn::LayoutObject;
        // The two sets of flags are declared independently, so they are paired by name here and
        // not assumed to have equal values.
        constexpr std::pair<uint32_t, uint32_t> kSides[] = {
            {ObjectDef::kAnchorLeft, LayoutObject::kAnchorLeft},
            {ObjectDef::kAnchorTop, LayoutObject::kAnchorTop},
            {ObjectDef::kAnchorRight, LayoutObject::kAnchorRight},
            {ObjectDef::kAnchorBottom, LayoutObject::kAnchorBottom},
        };
        // SetAnchors takes the full set, so the flags are collected before the one call; setting
        // them one by one would keep just the last.
        uint32_t anchors = 0;
        for (const auto& [side, flag] : kSides)
            if (sides & side) anchors |= flag;
        object.SetAnchors(anchors);
    }

    // The theme is kept with each layout that uses it.
    DBError WriteTheme(const Quarn::OVLayout& layout, const ThemeDescriptionDef& def) const {
        // Builds the theme afresh from its style lines, applied in order. A true result from
        // ApplyThemeStyle is a refusal; it becomes an error that WriteLayouts reports under the
        // layout's name.
        Quarn::ThemeDef theme;
        for (const ThemeStyleLine& line : def.styles)
            if (ApplyThemeStyle(line, theme, &mSource.pictures)) // checked when the description was read
                return DBError(DBError::kInvalidRequest);
        return Quarn::ThemeDef::WriteLayoutTheme(layout, theme);
    }

    // Folders and separators: markers and members made here, then the
    // custom order rebuilt around the members as the description places them.
    template <typename Member, typename Catalog>
    bool WriteOrder(Catalog& catalog, const std::vector<OrderEntryDef>& entries, std::string& problem) {
        using Kind = OrderEntryDef::Kind;
        // With no folder and no separator there is nothing to arrange, and the members stay in the
        // order in which they were made. An empty list passes this test too.
        if (std::ranges::all_of(entries, [](const OrderEntryDef& e) { return e.kind == Kind::kMember; })) return true;
        Quarn::M_DBCustomList custom(&catalog);
        // The finished order is flat: a folder is a pair of markers around its contents. Folder A
        // holding X, followed by Y, becomes begin of A, X, end of A, Y.
        std::vector<KTSerialKey<9>> order;
        // A stack of the end markers of folders still open, so that nested folders close from the
        // inside out.
        std::vector<KTSerialKey<9>> ends;
        for (const OrderEntryDef& entry : entries) {
            const std::string where = "line " + std::to_string(entry.origin.line) + ": ";
            KTSerialKey<9> key;
            switch (entry.kind) {
            case Kind::kMember:
                // Members are found by name in the catalog, which is why the orders are written
                // after the layouts and scripts exist.
                if (!catalog.GetKeyByName(Text(entry.name), key)) {
                    problem = where + "no member \"" + entry.name + "\" to place";
                    return false;
                }
                order.push_back(key);
                break;
            case Kind::kFolderBegin: {
                KTSerialKey<9> end;
                // One call makes both markers. The first goes into the order right away, the
                // second waits on the stack for the matching end.
                DBError error = custom.CreateFolder(Text(entry.name), key, end);
                if (!error.IsError() && entry.collapsed) error = catalog.SetFolderState(key, true);
                if (Failed(error, where + "cannot make the folder \"" + entry.name + "\"", problem)) return false;
                order.push_back(key);
                ends.push_back(end);
                break;
            }
            case Kind::kFolderEnd:
                // Closes the folder opened last. The entries must be balanced, because the stack
                // is not tested for being empty.
                order.push_back(ends.back());
                ends.pop_back();
                break;
            case Kind::kSeparator: {
                // A separator is a member of the catalog itself, with a dash for its name. That is
                // why the member type is a template parameter: it cannot be deduced from the
                // arguments, and callers name it.
                Member separator(catalog);
                if (Failed(separator.Create(u"-"), where + "cannot make the separator", problem)) return false;
                order.push_back(separator.GetKey());
                break;
            }
            }
        }
        // Members the description does not place (none the program makes of
        // itself today) keep their place after the ones it does.
        for (const KTSerialKey<9>& key : catalog.GetOrder(Quarn::KList))
            if (std::ranges::find(order, key) == order.end()) order.push_back(key);
        return !Failed(custom.RebuildOrdering(order), "cannot arrange the folders", problem);
    }
    // Layouts and scripts share the arranging code and differ in their member and catalog types.
    // The scripts are not touched if arranging the layouts fails.
    bool WriteOrders(std::string& problem) {
        return WriteOrder<Quarn::OVLayout>(mFileUser.GetLayoutCatalog(), mSource.solution.layoutOrder, problem) &&
               WriteOrder<Quarn::OVScript>(mFileUser.GetScriptCatalog(), mSource.solution.scriptOrder, problem);
    }

    bool WriteScripts(std::string& problem) {
        const Solution& solution = mSource.solution;
        for (const ScriptDef& def : solution.scripts) {
            // The occurrence in which the script's field names are understood. A script that names
            // none works from the first occurrence of the solution, so there must be at least one.
            const OccurrenceDef* occurrenceDef = def.occurrence.empty()
                                                     ? &solution.occurrences.front()
                                                     : solution.FindOccurrence(def.occurrence);
            const size_t occurrence = IndexOf(solution.occurrences, occurrenceDef);
            const TableDef* tableDef = solution.FindTable(occurrenceDef->table);
            const size_t table = IndexOf(solution.tables, tableDef);
            // Resolves a field name in the table behind the script's occurrence. Step fields, find
            // criteria and sort levels all use it, so one script names fields of one table.
            auto field = [&](const std::string& name) {
                return Quarn::ScriptStepOptions::FieldRef{
                    mOccurrenceKeys[occurrence],
                    mFieldKeys[table][IndexOf(tableDef->fields, FindField(*tableDef, name))]};
            };
            Quarn::OVScript script(mFileUser.GetScriptCatalog());
            DBError error = script.Create(Text(def.name));
            // The step's def hides the script's def inside this loop; the message after the loop
            // speaks of the script again.
            for (const StepDef& def : def.steps) {
                Quarn::ScriptStep step(def.stepId);
                step.SetStepValue(def.value);
                step.SetFlags(def.flags);
                Quarn::ScriptStepOptions options;
                // These steps hold their layout by key, which can be looked up because the layouts
                // were written earlier.
                if (def.stepId == Quarn::ScriptStepID::kGoToLayout || def.stepId == Quarn::ScriptStepID::kNewWindow) {
                    Quarn::KTSerialKey<9> layout;
                    mFileUser.GetLayoutCatalog().GetKeyByName(Text(def.parameter), layout);
                    step.SetKey(layout);
                }
                // The set was made empty by ReserveMenuSets for this lookup; its menus are filled
                // in after the scripts.
                if (def.stepId == kInstallMenuSetStep) {
                    Quarn::KTSerialKey<9> set;
                    Quarn::OVCustomMenuSetCatalog(mFileUser).GetKeyByName(Text(def.parameter), set);
                    step.SetKey(set);
                }
                // Calculations are numbered from 1 and may leave gaps, so the list grows to the
                // highest number and the places between stay empty. A lone calculation number 3
                // gives a list of three, with its text at index 2. A number below 1 must not
                // occur, as it would index outside the list.
                for (const auto& [number, calc] : def.calcs) {
                    if (options.calcs.size() < size_t(number)) options.calcs.resize(size_t(number));
                    options.calcs[size_t(number) - 1] = Text(calc);
                }
                options.name = Text(def.variable);
                if (!def.field.empty()) options.field = field(def.field);
                for (const std::string& more : def.moreFields)
                    options.moreFields.push_back(field(more));
                // The criteria of a step go into a single request, one entry for each field named.
                // Without criteria no request is added at all.
                if (!def.criteria.empty()) {
                    Quarn::ScriptStepOptions::Request request;
                    for (const auto& [name, criterion] : def.criteria)
                        request.criteria.push_back({field(name), Text(criterion)});
                    options.requests.push_back(std::move(request));
                }
                for (const auto& [name, descending] : def.sortLevels)
                    options.sortLevels.push_back({field(name), descending});
                options.paths = Text(def.paths);
                options.values = def.values;
                options.printType = def.printType;
                // Steps that name a layout, a place or a switch keep the word as
                // their text; Perform Script's text is its parameter's calculation.
                const bool calls = def.stepId == Quarn::ScriptStepID::kPerformScript;
                // The calculation wins over the plain word when the step has one. A step with the
                // parameter "Home" and no calculation keeps "Home"; Perform Script without a
                // calculation gets an empty text, so that its word is not read as the script's
                // parameter.
                script.AddStep(step, Text(calls || !def.calc.empty() ? def.calc : def.parameter), options);
            }
            if (!error.IsError()) error = script.Commit();
            if (Failed(error, "cannot make the script \"" + def.name + "\"", problem)) return false;
        }
        return true;
    }

    // A title written in the description is a text; the engine keeps titles as calculations.
    static unistring QuotedCalc(const std::string& text) {
        // Wraps the text in quotes, which makes it a calculation giving that text. Say "Hi"
        // becomes "Say \"Hi\"".
        std::string quoted = "\"";
        for (const char c : text) {
            // The backslash needs escaping as well as the quote, or it would act on the character
            // after it. Walking byte by byte is fine for UTF-8: the bytes of longer characters are
            // 0x80 or above and cannot equal either sign.
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        return Text(quoted + "\"");
    }

    // Compared with the stepId of the steps in WriteScripts, to pick out those that need the key
    // of a menu set.
    static constexpr int16_t kInstallMenuSetStep = 142;

    // The menu sets are made empty before the scripts, whose Install Menu Set
    // steps name them; their menus come after the scripts, which items perform.
    bool ReserveMenuSets(std::string& problem) {
        Quarn::OVCustomMenuSetCatalog sets(mFileUser);
        for (const MenuSetDef& def : mSource.solution.menuSets) {
            // KUnknown says that there is no stored set yet; Create gives it a name, and its key
            // is used just below. WriteMenus opens the same set later by that key.
            Quarn::OVCustomMenuSet set(sets, Quarn::KUnknown);
            DBError error = set.Create(Text(def.name));
            if (!error.IsError()) error = set.Commit();
            // Follows the commit, so that the file's default refers to a set that is stored.
            if (!error.IsError() && def.isDefault) error = sets.SetDefaultMenuSetKey(set.GetKey());
            if (Failed(error, "cannot make the menu set \"" + def.name + "\"", problem)) return false;
        }
        return true;
    }

    // The custom menus first, then the sets that list them; the items name
    // their submenus and scripts by key.
    bool WriteMenus(std::string& problem) {
        Quarn::OVCustomMenuCatalog catalog(mFileUser);
        for (const MenuDef& def : mSource.solution.menus) {
            Quarn::OVCustomMenu menu(catalog, Quarn::KUnknown);
            // Made empty first, so that submenus can name menus further down.
            DBError error = menu.Create(Text(def.name));
            if (!error.IsError()) error = menu.Commit();
            if (Failed(error, "cannot make the menu \"" + def.name + "\"", problem)) return false;
        }
        for (const MenuDef& def : mSource.solution.menus) {
            // The second pass opens each menu again by its name. By now all the menus exist, so an
            // item can name any of them as its submenu, the ones further down included.
            KTSerialKey<9> key;
            catalog.GetKeyByName(Text(def.name), key);
            Quarn::OVCustomMenu menu(catalog, key);
            DBError error = menu.Open();
            if (!error.IsError()) {
                Quarn::OVCustomMenu::MenuDef menuDef;
                // A standard menu id other than zero both sets the flag and is stored as the id;
                // with zero the menu is wholly the description's own.
                menuDef.flags = def.modes | (def.standard ? unsigned(Quarn::OVCustomMenu::kStandardMenu) : 0u);
                menuDef.standardMenuId = def.standard;
                menu.SetMenuDef(menuDef);
                menu.SetTitleCalc(QuotedCalc(def.title));
                for (const MenuItemDef& itemDef : def.items) {
                    Quarn::CustomMenuItem item;
                    switch (itemDef.kind) {
                    case MenuItemDef::Kind::kSeparator:
                        item.flags = Quarn::CustomMenuItem::kSeparator;
                        break;
                    case MenuItemDef::Kind::kSubmenu:
                        item.flags = Quarn::CustomMenuItem::kSubmenu;
                        item.name = QuotedCalc(itemDef.title);
                        catalog.GetKeyByName(Text(itemDef.submenu), item.submenuKey);
                        break;
                    case MenuItemDef::Kind::kItem:
                        // The two flags are independent of each other. The titles, here and for
                        // submenus, go through QuotedCalc because the engine evaluates them, while
                        // install is already a calculation and is passed as it is.
                        item.flags = (itemDef.replace ? unsigned(Quarn::CustomMenuItem::kReplacesCommand) : 0u) |
                                     (itemDef.fixed ? unsigned(Quarn::CustomMenuItem::kFixedTitle) : 0u);
                        item.command = itemDef.command;
                        item.name = QuotedCalc(itemDef.title);
                        item.install = Text(itemDef.install);
                        item.shortcut = {itemDef.key, itemDef.modifiers};
                        // An item without a script gets no action of its own. With one, the action
                        // is a Perform Script step that holds the script's key, which is why the
                        // menus are written after the scripts.
                        if (!itemDef.script.empty()) {
                            KTSerialKey<9> script;
                            mFileUser.GetScriptCatalog().GetKeyByName(Text(itemDef.script), script);
                            item.action = Quarn::ScriptStep(Quarn::ScriptStepID::kPerformScript);
                            item.action.SetKey(script);
                            item.action.SetDirty(false);
                        }
                        break;
                    }
                    menu.GetItemList().Add(std::move(item));
                }
                error = menu.Commit();
            }
            if (Failed(error, "cannot write the menu \"" + def.name + "\"", problem)) return false;
        }
        // The sets come last, as they list menus by key. Each was reserved empty before the
        // scripts and is opened here to receive its menus, in the order in which the description
        // lists them.
        Quarn::OVCustomMenuSetCatalog sets(mFileUser);
        for (const MenuSetDef& def : mSource.solution.menuSets) {
            KTSerialKey<9> setKey;
            sets.GetKeyByName(Text(def.name), setKey);
            Quarn::OVCustomMenuSet set(sets, setKey);
            DBError error = set.Open();
            std::vector<KTSerialKey<9>> keys;
            for (const std::string& name : def.menus) {
                KTSerialKey<9> key;
                catalog.GetKeyByName(Text(name), key);
                keys.push_back(key);
            }
            set.SetMenuKeys(std::move(keys));
            if (!error.IsError()) error = set.Commit();
            if (Failed(error, "cannot write the menu set \"" + def.name + "\"", problem)) return false;
        }
        return true;
    }

    // Each button, and each group acting as one, performs its script.
    bool WriteButtonSteps(std::string& problem) {
        // Works through what WriteLayouts queued. Each entry opens its stored layout, changes one
        // object and commits, so a layout with three buttons is opened and committed three times,
        // each time on top of the change before.
        for (const ButtonScript& entry : mButtonScripts) {
            Quarn::OVLayout layout(mFileUser.GetLayoutCatalog(), entry.layout);
            DBError error = layout.Open();
            KTSerialKey<9> script;
            mFileUser.GetScriptCatalog().GetKeyByName(Text(entry.script), script);
            // The object is found by the key noted when it was added. Single buttons and groups
            // acting as buttons are different classes, so both casts are tried; a cast gives null
            // when the object is not of its class.
            Quarn::LayoutObject* object = layout.GetObjectStore().Get(entry.button);
            auto* button = dynamic_cast<Quarn::ScriptStepButtonLayoutObject*>(object);
            auto* group = dynamic_cast<Quarn::GroupLayoutObject*>(object);
            if (!error.IsError() && (button || group)) {
                Quarn::ScriptStep step(Quarn::ScriptStepID::kPerformScript);
                step.SetKey(script);
                step.SetDirty(false);
                if (button) button->SetScriptStep(step);
                if (group) group->SetScriptStep(step);
                error = layout.Commit();
            }
            if (Failed(error, "cannot set the script of a button to \"" + entry.script + "\"", problem)) return false;
        }
        return true;
    }

    // Turns the text of a record column into a value for the field. For a container the text is
    // the name of an image; for the other types the engine reads the text as the field's type.
    // False means that the value was not taken, and WriteRecords then names the row and the field.
    bool MakeValue(const FieldDef& field, const std::string& text, Quarn::DBData& data) const {
        if (field.dataType != Quarn::DBData::kTypeContainer)
            return !data.SetAsText(Text(text), field.dataType).IsError();
        // Throws std::out_of_range for an image that was not loaded with the source, as in
        // WriteLayouts.
        const std::string& bytes = mSource.images.at(text);
        // The ending is compared exactly, in lower case. A PNG is stored as its plain bytes under
        // the type code; a name with another ending goes the way below.
        if (text.ends_with(".png")) {
            data.SetAsContainer(kPNGType, std::vector<uint8_t>(bytes.begin(), bytes.end()));
            return true;
        }
        // Photos and GIFs go in as Insert Picture puts them: the file's own
        // stream (a photo keeps the thumbnail it carries), its size and name.
        const auto path = mSource.imagePaths.find(text);
        if (path == mSource.imagePaths.end()) return false;
        Quarn::DBBinaryData streams;
        if (ContainerFileLoading::LoadContainerFileData(streams, Quarn::UniversalPath::FromPlatform(path->second),
                                                        ContainerFileLoading::kInsertPicture, false, true, nullptr)
                .IsError())
            return false;
        streams.StoreInto(data);
        return true;
    }

    // All records of the file in one transaction: a failure leaves none.
    bool WriteRecords(std::string& problem) {
        // The descriptions of the record sets and their loaded rows are parallel:
        // solution.records[r] names the table, and mSource.records[r] holds the columns and rows
        // for it.
        const Solution& solution = mSource.solution;
        Quarn::KTTransaction transaction(*mFileUser.GetMainFile());
        if (Failed(transaction.GetError(), "cannot begin writing the records", problem)) return false;
        for (size_t r = 0; r < solution.records.size(); ++r) {
            const RecordsDef& def = solution.records[r];
            const TableDef& table = *solution.FindTable(def.table);
            const size_t tableIndex = IndexOf(solution.tables, &table);
            // Done once for a set of records: columns[c] tells which field and repetition the
            // value row.values[c] belongs to, so these two must stay parallel as well.
            const std::vector<RecordColumn> columns = MatchColumns(table, mSource.records[r]);
            for (const RecordRow& row : mSource.records[r].rows) {
                const std::string where = row.origin.file + ":" + std::to_string(row.origin.line) + ": ";
                Quarn::DBRecord record(mFileUser, mTableKeys[tableIndex]);
                for (size_t c = 0; c < columns.size(); ++c) {
                    // An empty value is skipped, so the field is left unset in the new record and
                    // no conversion is tried. For a number or a date this keeps an empty column
                    // from being refused.
                    if (row.values[c].empty()) continue;
                    const FieldDef& fieldDef = *columns[c].field;
                    Quarn::DBData data;
                    if (!MakeValue(fieldDef, row.values[c], data)) {
                        problem =
                            where + fieldDef.name + ": the engine does not take \"" + row.values[c] + "\"";
                        return false;
                    }
                    // Works because the column refers to the definition inside this table's own
                    // field list, not to a copy.
                    const size_t field = IndexOf(table.fields, &fieldDef);
                    const DBError error = record.SetFieldData(mFieldKeys[tableIndex][field], data,
                                                              uint16_t(columns[c].repetition));
                    if (Failed(error, where + "cannot set " + mSource.records[r].columns[c], problem))
                        return false;
                }
                if (Failed(record.Commit(), where + "cannot write the record", problem)) return false;
            }
        }
        // The records were committed one by one inside the transaction; this commit is what makes
        // them last. The earlier returns leave it uncommitted.
        return !Failed(transaction.Commit(), "cannot write the records", problem);
    }

    Quarn::OVFileUser& mFileUser;
    const SolutionSource& mSource;
    // The caller's leave for accounts to log in by themselves, read in WriteAccounts. The
    // constructor sets it, whatever the default here.
    bool mAutoLogin{true};
    // This and the key vectors below are filled by appending, one key for each definition, and
    // then read by the definition's position. A step that skipped an entry without appending would
    // shift the keys of those after it.
    std::vector<KTSerialKey<9>> mTableKeys;              // by table
    KTSerialKey<9> mDataEntrySet;                         // made with the first data-entry account
    std::vector<KTSerialKey<9>> mAccountKeys;            // by account
    std::vector<std::vector<KTSerialKey<9>>> mFieldKeys; // by table, then field
    std::vector<KTSerialKey<9>> mOccurrenceKeys;         // by occurrence
    std::vector<KTSerialKey<9>> mValueListKeys;          // by value list
    std::vector<KTSerialKey<9>> mThemeKeys;              // by theme
    std::vector<KTSerialKey<9>> mLayoutKeys;             // by layout
    std::vector<std::pair<KTSerialKey<9>, const AccountDef*>> mHiddenLayoutSets; // own sets, by account
    // A button waiting for its script. It holds keys and not pointers, because the layout object
    // it was noted from is gone by the time WriteButtonSteps runs.
    struct ButtonScript {
        KTSerialKey<9> layout, button;
        std::string script;
    };
    std::vector<ButtonScript> mButtonScripts;
};

} // namespace

// The document preference by which a file of foreign formats asks, in each
// window, whether to show them in the system's formats.
constexpr uint32_t kAskFormatsPreference = 512;

// Makes the file at path and returns whether it was written and closed without error; otherwise
// problem says why. A false result can leave a partly written file behind, which this function
// does not remove.
bool WriteSolutionFile(const SolutionSource& source, const std::string& path, std::string& problem,
                       bool autoLogin, int32_t formatsLanguage) {
    // Declared before the file user so that it is destroyed after it; the file is also closed
    // through it at the end.
    Quarn::OVSession session;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> fileUser;
    DBError error;
    session.CreateFileUser(error, fileUser, Quarn::UniversalPath::FromPlatform(path),
                           Quarn::DBAuthenticationInfo::EmptyInfo());
    if (error.IsError()) {
        problem = "cannot make the database file (error " + std::to_string(error.GetError()) + ")";
        return false;
    }
    // The session hands out the file user by its base type, but the Writer needs the layouts,
    // scripts and themes of the derived one. If the cast gives null, the Writer is not run, and
    // the message for it is set further down.
    auto* ovFileUser = dynamic_cast<Quarn::OVFileUser*>(fileUser.get());
    bool written = ovFileUser && Writer(*ovFileUser, source, autoLogin).Write(problem);
    // Zero asks for no special formats, and the file's preferences are then left alone. Otherwise
    // the locale is recorded first, and the preference to ask about it is joined to those already
    // set only if that worked.
    if (written && formatsLanguage != 0) {
        if (DBError formats = Quarn::SetFileFormatsLocale(*ovFileUser, static_cast<Quarn::Locale::Type>(formatsLanguage));
            formats.IsError()) {
            problem = "cannot record the file's formats (error " + std::to_string(formats.GetError()) + ")";
            written = false;
        } else if (DBError asks = ovFileUser->SetPreferences(ovFileUser->GetPreferences() | kAskFormatsPreference);
                   asks.IsError()) {
            problem = "cannot record the file's formats (error " + std::to_string(asks.GetError()) + ")";
            written = false;
        }
    }
    if (!ovFileUser) problem = "the engine made no file user of its own kind";

    // The file is closed even when writing failed. Dropping the reference afterwards lets go of
    // the file user while the session still exists.
    DBError closeError;
    session.CloseFileUser(closeError, fileUser.get());
    fileUser.reset();
    // An error on closing turns a success into a failure, but does not replace the message of an
    // earlier failure, which is the one worth reading.
    if (written && closeError.IsError()) {
        problem = "cannot close the database file (error " + std::to_string(closeError.GetError()) + ")";
        written = false;
    }
    return written;
}

} // namespace ovbuild
