/*
 * Stores the data of file references, functions and base directories as items below each member's
 * own node. Creation runs through one helper that makes the member and fills it in a single
 * transaction, so a member is committed together with its data. Afterwards the getters and setters
 * work through the item helpers of DBCatalogMember: on an open member they see and collect its
 * pending changes, otherwise a write is stored at once. The kind and the sign-in mode are checked
 * when set and read with a fallback when the stored value is missing or unknown.
 */
#include "dbcore/DBBaseDirectoryCatalog.h"
#include "dbcore/DBContainerStorage.h"
#include "dbcore/DBFileRefCatalog.h"
#include "dbcore/DBFunctionCatalog.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTTransaction.h"

#include <string_view>

namespace Quarn {

namespace {

/// Makes a member and lets fill write its data, all in one transaction.
template <typename Member, typename Catalog, typename Fill>
DBError CreateFilled(Catalog& catalog, const unistring& name, KTSerialKey<9>& key, Fill fill) {
    // Opened before the member is made, so that CreateMember and the setters called by fill write
    // inside it. Commit is reached only when both succeeded; an error from either leaves without
    // committing.
    KTTransaction transaction(catalog.GetFile());
    DBError error = transaction.GetError();
    KTSerialKey<9> made;
    if (!error.IsError()) error = catalog.CreateMember(name, made);
    // Built even when CreateMember failed; it then stands on the default key and is not used,
    // because fill is skipped.
    Member member(catalog, made);
    if (!error.IsError()) error = fill(member);
    if (!error.IsError()) error = transaction.Commit();
    if (error.IsError()) return error;
    // Handed out only after the commit, so the caller's key keeps its value on an error.
    key = made;
    return {};
}

} // namespace

DBError DBFileRefCatalog::CreateFileRef(const unistring& name, const std::vector<unistring>& paths,
                                        KTSerialKey<9>& key) {
    return CreateFilled<DBFileRef>(*this, name, key, [&](DBFileRef& ref) { return ref.SetPaths(paths); });
}

// The member keeps a pointer to this catalog, which must outlive it. The key is not checked here;
// DBCatalogMember::Exists tells whether it names a member.
std::unique_ptr<DBCatalogMember> DBFileRefCatalog::MakeMember(const KTAbstractKey& key) {
    return std::make_unique<DBFileRef>(*this, key);
}

std::vector<unistring> DBFileRef::GetPaths() const {
    return ReadTextList(KPathList);
}

DBError DBFileRef::SetPaths(const std::vector<unistring>& paths) {
    return WriteTextList(KPathList, paths);
}

namespace {

// An ODBC source's own items lie below its path list, each under its number.
enum : uint16_t {
    // These numbers become part of the stored keys, so an item must keep its number and a new one
    // needs a number not used yet.
    kKindItem = 1, kDataSourceItem = 2, kAuthenticationItem = 3, kUserItem = 4, kTablesItem = 5, kServiceItem = 6,
    kFilterTextsItem = 7, kFilterKindsItem = 8, kPasswordCalcItem = 9
};

KTKey<255> FileRefItemKey(uint16_t item) {
    return KTAbstractKey::Concat(KPathList, KTInt16Key(item));
}

} // namespace

DBFileRef::Kind DBFileRef::GetKind() const {
    int16_t kind = kFiles;
    // ReadSwapped fails unless the item is exactly 2 bytes long, so a missing item, one of another
    // length and an unknown number all read as kFiles.
    return ReadSwapped(FileRefItemKey(kKindItem), kind) && kind == kODBC ? kODBC : kFiles;
}

DBError DBFileRef::SetKind(Kind kind) {
    // An enum can carry any number by a cast; refusing the others keeps out values that GetKind
    // would read back as kFiles.
    if (kind != kFiles && kind != kODBC) return DBError(DBError::kInvalidRequest);
    return WriteSwapped(FileRefItemKey(kKindItem), static_cast<int16_t>(kind));
}

unistring DBFileRef::GetDataSourceName() const {
    return ReadTextItem(FileRefItemKey(kDataSourceItem));
}

DBError DBFileRef::SetDataSourceName(const unistring& name) {
    return WriteTextItem(FileRefItemKey(kDataSourceItem), name);
}

DBFileRef::Authentication DBFileRef::GetAuthentication() const {
    int16_t mode = kAskUser;
    if (!ReadSwapped(FileRefItemKey(kAuthenticationItem), mode)) return kAskUser;
    // A mode this program does not know asks the user.
    return mode == kStoredUser || mode == kSystemSignIn ? static_cast<Authentication>(mode) : kAskUser;
}

DBError DBFileRef::SetAuthentication(Authentication mode) {
    if (mode != kAskUser && mode != kStoredUser && mode != kSystemSignIn) return DBError(DBError::kInvalidRequest);
    return WriteSwapped(FileRefItemKey(kAuthenticationItem), static_cast<int16_t>(mode));
}

unistring DBFileRef::GetUserNameW() const {
    return ReadTextItem(FileRefItemKey(kUserItem));
}

DBError DBFileRef::SetUserName(const unistring& user) {
    return WriteTextItem(FileRefItemKey(kUserItem), user);
}

unistring DBFileRef::GetPasswordCalculation() const {
    return ReadTextItem(FileRefItemKey(kPasswordCalcItem));
}

DBError DBFileRef::SetPasswordCalculation(const unistring& calculation) {
    // Refused before anything is written. A blank text passes, which is how the setting is
    // emptied, and a text that passes is stored as given, blanks around it included.
    if (!NamesFieldOrVariable(calculation)) return DBError(DBError::kInvalidRequest);
    return WriteTextItem(FileRefItemKey(kPasswordCalcItem), calculation);
}

// Judges the form of the text only and does not look up whether the field or variable exists.
// "Table::Field" and "$$name" pass; "12.5", "$1" and "a::b::c" do not.
bool DBFileRef::NamesFieldOrVariable(const unistring& calculation) {
    size_t begin = 0;
    size_t end = calculation.size();
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (begin < end && blank(calculation[begin])) ++begin;
    while (end > begin && blank(calculation[end - 1])) --end;
    // Nothing but blanks means that no calculation is set.
    if (begin == end) return true;
    unistring name = calculation.substr(begin, end - begin);
    // A variable: one or two "$" and its name.
    size_t dollars = 0;
    while (dollars < name.size() && name[dollars] == u'$') ++dollars;
    // Refuses "$$$x" for its third "$", and "$" or "$$" alone because no name follows.
    if (dollars > 2 || (dollars > 0 && dollars == name.size())) return false;
    name.erase(0, dollars);
    // A field: its name, after its table's and "::" at most once. Names hold
    // no quote, operator, bracket, separator or line break, so no literal
    // text, no number, no expression and no function call gets through.
    const size_t separator = name.find(u"::");
    // A variable belongs to no table, so "$a::b" is refused, as are "::b" and "a::" with one side
    // empty. "a:::b" gets past this test, as no second pair starts after the first, but the loop
    // below then meets the colon left over and refuses it.
    if (separator != unistring::npos) {
        if (dollars > 0 || separator == 0 || separator + 2 == name.size() ||
            name.find(u"::", separator + 2) != unistring::npos)
            return false;
    }
    static constexpr std::u16string_view kNotInNames = u"\"+-*/&=<>\u2260\u2264\u2265^()[]{};,\u00B6\\\r\n";
    bool digitsOnly = true;
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        // Steps over both colons of the separator without touching digitsOnly, so "1::2" still
        // counts as a number and is refused.
        if (c == u':' && (i + 1 < name.size() && name[i + 1] == u':')) {
            ++i;
            continue;
        }
        if (c == u':' || kNotInNames.find(c) != std::u16string_view::npos) return false;
        // One character other than a digit, point or space is enough to make a name: "2nd" passes,
        // "2 000.5" does not.
        if (!(c >= u'0' && c <= u'9') && c != u'.' && c != u' ') digitsOnly = false;
    }
    // A number is a literal, whatever its "$".
    return !digitsOnly;
}

unistring DBFileRef::GetServiceName() const {
    return ReadTextItem(FileRefItemKey(kServiceItem));
}

DBError DBFileRef::SetServiceName(const unistring& service) {
    return WriteTextItem(FileRefItemKey(kServiceItem), service);
}

std::vector<unistring> DBFileRef::GetTableFilter() const {
    return ReadTextList(FileRefItemKey(kTablesItem));
}

DBError DBFileRef::SetTableFilter(const std::vector<unistring>& tables) {
    return WriteTextList(FileRefItemKey(kTablesItem), tables);
}

namespace {
enum : int16_t { kAnyKindBit = 1, kPlainTablesBit = 2, kViewsBit = 4, kSystemTablesBit = 8 };
} // namespace

DBFileRef::OdbcFilter DBFileRef::GetOdbcFilterProperties() const {
    OdbcFilter filter;
    const std::vector<unistring> texts = ReadTextList(FileRefItemKey(kFilterTextsItem));
    // A list with fewer than three texts leaves the remaining members of the filter at their
    // defaults.
    if (texts.size() > 0) filter.catalog = texts[0];
    if (texts.size() > 1) filter.schema = texts[1];
    if (texts.size() > 2) filter.tables = texts[2];
    // Without a stored value of 2 bytes the four switches keep the defaults of OdbcFilter.
    if (int16_t kinds = 0; ReadSwapped(FileRefItemKey(kFilterKindsItem), kinds)) {
        filter.anyKind = (kinds & kAnyKindBit) != 0;
        filter.plainTables = (kinds & kPlainTablesBit) != 0;
        filter.views = (kinds & kViewsBit) != 0;
        filter.systemTables = (kinds & kSystemTablesBit) != 0;
    }
    return filter;
}

// Makes two writes. On an open member both wait for the same Commit; on one that is not open each
// is stored by itself, the texts first.
DBError DBFileRef::SetOdbcFilterProperties(const OdbcFilter& filter) {
    // The texts are kept as one list of three, so that an empty one keeps its place.
    DBError error = WriteTextList(FileRefItemKey(kFilterTextsItem), {filter.catalog, filter.schema, filter.tables});
    if (error.IsError()) return error;
    // Plain tables and views alone give 2 | 4 = 6, which GetOdbcFilterProperties takes apart with
    // the same bits.
    const int16_t kinds = static_cast<int16_t>((filter.anyKind ? kAnyKindBit : 0) |
                                               (filter.plainTables ? kPlainTablesBit : 0) |
                                               (filter.views ? kViewsBit : 0) |
                                               (filter.systemTables ? kSystemTablesBit : 0));
    return WriteSwapped(FileRefItemKey(kFilterKindsItem), kinds);
}

DBError DBFunctionCatalog::CreateFunction(const unistring& name, const std::vector<unistring>& parameters,
                                          const unistring& formula, KTSerialKey<9>& key) {
    // If the parameters cannot be written the formula is not tried, and the error keeps
    // CreateFilled from committing the new function.
    return CreateFilled<DBFunction>(*this, name, key, [&](DBFunction& function) {
        DBError error = function.SetParameters(parameters);
        return error.IsError() ? error : function.SetFormula(formula);
    });
}

std::unique_ptr<DBCatalogMember> DBFunctionCatalog::MakeMember(const KTAbstractKey& key) {
    return std::make_unique<DBFunction>(*this, key);
}

std::vector<unistring> DBFunction::GetParameters() const {
    // The same sub-key that DBFileRef uses for its paths; the two do not meet, because each is
    // read below its own member's node.
    return ReadTextList(KPathList);
}

DBError DBFunction::SetParameters(const std::vector<unistring>& parameters) {
    return WriteTextList(KPathList, parameters);
}

unistring DBFunction::GetFormula() const {
    return ReadTextItem(KFormula);
}

DBError DBFunction::SetFormula(const unistring& formula) {
    return WriteTextItem(KFormula, formula);
}

unistring DBFunction::GetPrototype() const {
    unistring prototype = GetName();
    const std::vector<unistring> parameters = GetParameters();
    // A function without parameters is shown as its bare name, with no parentheses.
    if (parameters.empty()) return prototype;
    prototype += u" ( ";
    for (size_t i = 0; i < parameters.size(); ++i) {
        // The separator goes before each parameter but the first: "Area" with w and h gives "Area
        // ( w ; h )".
        if (i > 0) prototype += u" ; ";
        prototype += parameters[i];
    }
    prototype += u" )";
    return prototype;
}

// Kept as one byte under KProfile: 0 hidden from accounts without full access.
bool DBFunction::GetIsAvailableToUser() const {
    std::vector<uint8_t> bytes;
    // Only a single zero byte hides the function. A missing item or one of another length counts
    // as available.
    return !ReadItem(KProfile, bytes) || bytes.size() != 1 || bytes[0] != 0;
}

DBError DBFunction::SetIsAvailableToUser(bool available) {
    const uint8_t byte = available ? 1 : 0;
    return WriteItem(KProfile, std::span<const uint8_t>(&byte, 1));
}

DBError DBBaseDirectoryCatalog::CreateBaseDirectory(const unistring& name, const unistring& path,
                                                    KTSerialKey<9>& key) {
    return CreateFilled<DBBaseDirectory>(*this, name, key,
                                         [&](DBBaseDirectory& directory) { return directory.SetPath(path); });
}

std::unique_ptr<DBCatalogMember> DBBaseDirectoryCatalog::MakeMember(const KTAbstractKey& key) {
    return std::make_unique<DBBaseDirectory>(*this, key);
}

unistring DBBaseDirectory::GetPath() const {
    return ReadTextItem(KPathList);
}

DBError DBBaseDirectory::SetPath(const unistring& path) {
    // Runs before the write, so a refused path leaves the stored one as it was. The path is kept
    // as given, not resolved, which is why StorageFolder checks the resulting folder again when it
    // is used.
    if (DBError error = DBContainerStorage::CheckBaseDirectoryPath(GetParentCatalog().GetFile(), path);
        error.IsError())
        return error;
    return WriteTextItem(KPathList, path);
}

} // namespace Quarn
