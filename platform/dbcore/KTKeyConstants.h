#pragma once

#include "dbcore/KTKey.h"

#include <string_view>

namespace Quarn {

/// The named keys of the key tree. Each is the one group [1][value]; the
/// values below are part of the file format and never change meaning. They
/// keep clear of the numbers that the program itself turns into one-byte keys
/// (1 and 2 below a preview page, 11 a layout's theme, 16 the recent finds,
/// 27 the preview store, 62 layout snapshots, 251 the layout update).
struct KTNamedKey {
    std::string_view name;
    uint8_t value;
};

inline constexpr KTNamedKey kKTNamedKeys[] = {
    {"KStatus", 64},
    {"KItems", 65},
    {"KList", 66},
    {"KIndex", 67},
    {"KName", 68},
    {"KType", 69},
    {"KMemberFlags", 70},
    {"KPrivateMemberFlags", 71},
    {"KNameList", 72},
    {"KCustomList", 73},
    {"KSerNum", 74},
    {"KProfile", 75},
    {"KProfileExtended", 76},
    {"KOne", 77},
    {"KClientUserData", 78},
    {"KClientUserDataRequests", 79},
    {"KRequests", 80},
    {"KDescription", 81},
    {"KSavedFinds", 82},
    {"KCount", 83},
    {"KDefaults", 84},
    {"KFormat", 85},
    {"KVersion", 86},
    {"KSummary", 87},
    {"KSorted", 88},
    {"KLayoutDefs", 89},
    {"KScriptDefs", 90},
    {"KTableAliasCatalog", 91},
    {"KTableCatalog", 92},
    {"KPrivilegesCatalog", 93},
    {"KLayoutStyleDefs", 94},
    {"KMetadataDefs", 95},
    {"KGuides", 96},
    {"KGlobalGuides", 97},
    {"KCFConditions", 98},
    {"KTabOrder", 99},
    {"KSortOrder", 100},
    {"KScriptTriggers", 101},
    {"KState", 102},
    {"KTemp", 103},
    {"KUnique", 104},
    {"KFormula", 105},
    {"KPageFormat", 106},
    {"KPrintSettings", 107},
    {"KSSpellOptions", 108},
    {"KThumbNails", 109},
    {"KLargeIcon", 110},
    {"KSmallIcon", 111},
    {"KMiniIcon", 112},
    {"KOrigThumbImg", 113},
    {"KHostedTag", 114},
    {"KBaseDirectories", 115},
    {"KImportOrder", 116},
    {"KLocalToFile", 117},
    {"KStandardMenuSet", 118},
    {"KFieldCatalog", 119},
    {"KValueListCatalog", 120},
    {"KUserAccountCatalog", 121},
    {"KRecords", 122},
    {"KBaseTable", 123},
    {"KPassword", 124},
    {"KPrivilegeSet", 125},
    {"KDeletedRecords", 126},
    {"KRelationships", 127},
    {"KFileRefCatalog", 128},
    {"KFunctionCatalog", 129},
    {"KThemeCatalog", 130},
    {"KPathList", 131},
    {"KLibraryCatalog", 133},
    {"KMenuSetDefs", 140},
    {"KCustomMenuDefs", 141},
};

consteval uint8_t KTNamedKeyValue(std::string_view name) {
    for (const auto& key : kKTNamedKeys) {
        if (key.name == name) return key.value;
    }
    throw "not a named key";
}

/// The empty key: the anchor itself, or "all" where a range is asked for.
inline constexpr KTKey<1> KNull{};
/// The serial key of value 0: no member, no record.
inline constexpr KTSerialKey<5> KUnknown{};
/// The begin marker [0][1], before every other key of its level.
inline constexpr uint8_t kKTBeginContent[]{0, KTAbstractKey::kMarkerBegin};
inline constexpr KTKey<2> KBegin = KTKey<2>::FromContent(kKTBeginContent, 2);

inline constexpr KTKey<2> KStatus{KTNamedKeyValue("KStatus")};
inline constexpr KTKey<2> KItems{KTNamedKeyValue("KItems")};
inline constexpr KTKey<2> KList{KTNamedKeyValue("KList")};
inline constexpr KTKey<2> KIndex{KTNamedKeyValue("KIndex")};
inline constexpr KTKey<2> KName{KTNamedKeyValue("KName")};
inline constexpr KTKey<2> KType{KTNamedKeyValue("KType")};
inline constexpr KTKey<2> KMemberFlags{KTNamedKeyValue("KMemberFlags")};
inline constexpr KTKey<2> KPrivateMemberFlags{KTNamedKeyValue("KPrivateMemberFlags")};
inline constexpr KTKey<2> KNameList{KTNamedKeyValue("KNameList")};
inline constexpr KTKey<2> KCustomList{KTNamedKeyValue("KCustomList")};
inline constexpr KTKey<2> KSerNum{KTNamedKeyValue("KSerNum")};
inline constexpr KTKey<2> KProfile{KTNamedKeyValue("KProfile")};
inline constexpr KTKey<2> KProfileExtended{KTNamedKeyValue("KProfileExtended")};
inline constexpr KTKey<2> KOne{KTNamedKeyValue("KOne")};
inline constexpr KTKey<2> KClientUserData{KTNamedKeyValue("KClientUserData")};
inline constexpr KTKey<2> KClientUserDataRequests{KTNamedKeyValue("KClientUserDataRequests")};
inline constexpr KTKey<2> KRequests{KTNamedKeyValue("KRequests")};
inline constexpr KTKey<2> KDescription{KTNamedKeyValue("KDescription")};
inline constexpr KTKey<2> KSavedFinds{KTNamedKeyValue("KSavedFinds")};
inline constexpr KTKey<2> KCount{KTNamedKeyValue("KCount")};
inline constexpr KTKey<2> KDefaults{KTNamedKeyValue("KDefaults")};
inline constexpr KTKey<2> KFormat{KTNamedKeyValue("KFormat")};
inline constexpr KTKey<2> KVersion{KTNamedKeyValue("KVersion")};
inline constexpr KTKey<2> KSummary{KTNamedKeyValue("KSummary")};
inline constexpr KTKey<2> KSorted{KTNamedKeyValue("KSorted")};
inline constexpr KTKey<2> KLayoutDefs{KTNamedKeyValue("KLayoutDefs")};
inline constexpr KTKey<2> KScriptDefs{KTNamedKeyValue("KScriptDefs")};
inline constexpr KTKey<2> KTableAliasCatalog{KTNamedKeyValue("KTableAliasCatalog")};
inline constexpr KTKey<2> KTableCatalog{KTNamedKeyValue("KTableCatalog")};
inline constexpr KTKey<2> KPrivilegesCatalog{KTNamedKeyValue("KPrivilegesCatalog")};
inline constexpr KTKey<2> KLayoutStyleDefs{KTNamedKeyValue("KLayoutStyleDefs")};
inline constexpr KTKey<2> KMetadataDefs{KTNamedKeyValue("KMetadataDefs")};
inline constexpr KTKey<2> KGuides{KTNamedKeyValue("KGuides")};
inline constexpr KTKey<2> KGlobalGuides{KTNamedKeyValue("KGlobalGuides")};
inline constexpr KTKey<2> KCFConditions{KTNamedKeyValue("KCFConditions")};
inline constexpr KTKey<2> KTabOrder{KTNamedKeyValue("KTabOrder")};
inline constexpr KTKey<2> KSortOrder{KTNamedKeyValue("KSortOrder")};
inline constexpr KTKey<2> KScriptTriggers{KTNamedKeyValue("KScriptTriggers")};
inline constexpr KTKey<2> KState{KTNamedKeyValue("KState")};
inline constexpr KTKey<2> KTemp{KTNamedKeyValue("KTemp")};
inline constexpr KTKey<2> KUnique{KTNamedKeyValue("KUnique")};
inline constexpr KTKey<2> KFormula{KTNamedKeyValue("KFormula")};
inline constexpr KTKey<2> KPageFormat{KTNamedKeyValue("KPageFormat")};
inline constexpr KTKey<2> KPrintSettings{KTNamedKeyValue("KPrintSettings")};
inline constexpr KTKey<2> KSSpellOptions{KTNamedKeyValue("KSSpellOptions")};
inline constexpr KTKey<2> KThumbNails{KTNamedKeyValue("KThumbNails")};
inline constexpr KTKey<2> KLargeIcon{KTNamedKeyValue("KLargeIcon")};
inline constexpr KTKey<2> KSmallIcon{KTNamedKeyValue("KSmallIcon")};
inline constexpr KTKey<2> KMiniIcon{KTNamedKeyValue("KMiniIcon")};
inline constexpr KTKey<2> KOrigThumbImg{KTNamedKeyValue("KOrigThumbImg")};
inline constexpr KTKey<2> KHostedTag{KTNamedKeyValue("KHostedTag")};
inline constexpr KTKey<2> KBaseDirectories{KTNamedKeyValue("KBaseDirectories")};
inline constexpr KTKey<2> KImportOrder{KTNamedKeyValue("KImportOrder")};
/// The base-table file key of a table occurrence whose table is in the same file.
inline constexpr KTKey<2> KLocalToFile{KTNamedKeyValue("KLocalToFile")};
/// The menu-set key of the program's own menus.
inline constexpr KTKey<2> KStandardMenuSet{KTNamedKeyValue("KStandardMenuSet")};
/// Below a table's member node: the catalog of the table's fields.
inline constexpr KTKey<2> KFieldCatalog{KTNamedKeyValue("KFieldCatalog")};
inline constexpr KTKey<2> KValueListCatalog{KTNamedKeyValue("KValueListCatalog")};
inline constexpr KTKey<2> KUserAccountCatalog{KTNamedKeyValue("KUserAccountCatalog")};
/// The root of the records: KRecords / table key / record key / field key.
inline constexpr KTKey<2> KRecords{KTNamedKeyValue("KRecords")};
/// Below a table occurrence's member node: the key of its base table.
inline constexpr KTKey<2> KBaseTable{KTNamedKeyValue("KBaseTable")};
/// Below an account's member node: its salted password hash.
inline constexpr KTKey<2> KPassword{KTNamedKeyValue("KPassword")};
/// Below an account's member node: the key of its privilege set.
inline constexpr KTKey<2> KPrivilegeSet{KTNamedKeyValue("KPrivilegeSet")};
/// Below a table's records node: the runs of record serials deleted (DBRecordLedger).
inline constexpr KTKey<2> KDeletedRecords{KTNamedKeyValue("KDeletedRecords")};

/// Below a table occurrence: the occurrences it is related to, each with the
/// fields that match.
inline constexpr KTKey<2> KRelationships{KTNamedKeyValue("KRelationships")};
inline constexpr KTKey<2> KFileRefCatalog{KTNamedKeyValue("KFileRefCatalog")};
inline constexpr KTKey<2> KFunctionCatalog{KTNamedKeyValue("KFunctionCatalog")};
inline constexpr KTKey<2> KThemeCatalog{KTNamedKeyValue("KThemeCatalog")};
inline constexpr KTKey<2> KPathList{KTNamedKeyValue("KPathList")};
inline constexpr KTKey<2> KLibraryCatalog{KTNamedKeyValue("KLibraryCatalog")};
/// The roots of the menu-set and custom-menu catalogs.
inline constexpr KTKey<2> KMenuSetDefs{KTNamedKeyValue("KMenuSetDefs")};
inline constexpr KTKey<2> KCustomMenuDefs{KTNamedKeyValue("KCustomMenuDefs")};

} // namespace Quarn
