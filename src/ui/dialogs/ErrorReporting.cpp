/*
 * Turns an error into an alert. ShowErrorAlert first asks whether the running script captures the
 * error; if not, ChooseAlert looks its code up in a sorted table, whose row says whether to stay
 * silent, use a fixed text, fill in a name or count, or inspect the error's details. The message
 * travels through COVAlert's four parameters, which a caller may fill beforehand, so the order of
 * reading and overwriting them matters. ReportError is the way in that prefers the installed
 * DialogHost, and MapFileSystemError turns file-system codes into codes of the same table.
 */
#include "ui/dialogs/ErrorReporting.h"

#include "dbcore/DBError.h"
#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBResource.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/RunningScript.h"

#include <algorithm>
#include <array>

namespace {

using R = ErrorAlertRoad;

// The columns are code, road, text group, text id, alert template, alert kind and script step.
// Rows must stay in ascending order of code, because FindErrorAlert searches by halves. The silent
// roads read no text columns, and the step counts just for kScriptRuleStep and kScriptRuleNotStep.
// A kSpecial row also needs a case in ChooseFromDetails, where most cases name their texts
// themselves, so changing the text id here has an effect for 825, 827 and 3438 but not for the
// other special codes.
constexpr std::array kErrorAlerts = std::to_array<ErrorAlertEntry>({
    {1, R::kSilent, 0, 0, 10000, 0, 0},
    {2, R::kMessage, 129, 971, 10000, 0, 0},
    {3, R::kSilent, 0, 0, 10000, 0, 0},
    {4, R::kSilent, 0, 0, 10000, 0, 0},
    {5, R::kSilent, 0, 0, 10000, 0, 0},
    {6, R::kSpecial, 329, 562, 10000, 0, 0},
    {7, R::kSilent, 0, 0, 10000, 0, 0},
    {8, R::kSilent, 0, 0, 10000, 0, 0},
    {9, R::kScriptRuleStep, 129, 1187, 10000, 0, 36},
    {10, R::kSilent, 0, 0, 10000, 0, 0},
    {11, R::kMessage, 129, 113, 10000, 0, 0},
    {12, R::kMessage, 129, 1186, 10000, 0, 0},
    {13, R::kSilent, 0, 0, 10000, 0, 0},
    {14, R::kSilent, 0, 0, 10000, 0, 0},
    {15, R::kSilent, 0, 0, 10000, 0, 0},
    {16, R::kSilent, 0, 0, 10000, 0, 0},
    {17, R::kMessage, 329, 45, 10000, 0, 0},
    {18, R::kSilent, 0, 0, 10000, 0, 0},
    {19, R::kMessage, 329, 407, 10000, 0, 0},
    {100, R::kSpecial, 329, 15, 10000, 0, 0},
    {101, R::kSilent, 0, 0, 10000, 0, 0},
    {102, R::kSilent, 0, 0, 10000, 0, 0},
    {103, R::kMessage, 129, 1185, 10000, 0, 0},
    {104, R::kMessage, 129, 968, 10000, 0, 0},
    {105, R::kSilent, 0, 0, 10000, 0, 0},
    {106, R::kMessage, 129, 967, 10000, 0, 0},
    {107, R::kSilent, 0, 0, 10000, 0, 0},
    {108, R::kSilent, 0, 0, 10000, 0, 0},
    {109, R::kSilent, 0, 0, 10000, 0, 0},
    {110, R::kMessage, 329, 585, 10000, 0, 0},
    {111, R::kSilent, 0, 0, 10000, 0, 0},
    {112, R::kSilent, 0, 0, 10000, 0, 0},
    {113, R::kSilent, 0, 0, 10000, 0, 0},
    {114, R::kMessage, 129, 1178, 10000, 0, 0},
    {115, R::kSilent, 0, 0, 10000, 0, 0},
    {116, R::kSilent, 0, 0, 10000, 0, 0},
    {117, R::kSilent, 0, 0, 10000, 0, 0},
    {130, R::kMessage, 329, 81, 10000, 0, 0},
    {200, R::kScriptRuleStep, 129, 1187, 10000, 0, 36},
    {201, R::kMessage, 329, 580, 10000, 1, 0},
    {202, R::kSilent, 0, 0, 10000, 0, 0},
    {203, R::kMessage, 329, 573, 10000, 0, 0},
    {204, R::kScriptRuleNotStep, 129, 1188, 10000, 0, 154},
    {205, R::kScriptRule, 129, 1192, 10000, 2, 0},
    {206, R::kScriptRuleStep, 129, 1187, 10000, 0, 36},
    {207, R::kScriptRuleStep, 129, 1187, 10000, 0, 36},
    {208, R::kSpecial, 129, 1177, 10000, 0, 0},
    {209, R::kMessage, 129, 1176, 10000, 0, 0},
    {210, R::kSpecial, 329, 631, 10000, 0, 0},
    {211, R::kSilent, 0, 0, 10000, 0, 0},
    {212, R::kMessage, 329, 630, 10000, 0, 0},
    {213, R::kSpecial, 329, 631, 10000, 0, 0},
    {214, R::kMessage, 329, 634, 10000, 0, 0},
    {216, R::kMessage, 329, 1629, 10000, 0, 0},
    {217, R::kSilent, 0, 0, 10000, 0, 0},
    {300, R::kMessage, 129, 981, 10000, 0, 0},
    {301, R::kSpecial, 329, 2, 10000, 0, 0},
    {302, R::kConflictNames, 129, 980, 10000, 0, 0},
    {303, R::kSpecial, 329, 3, 10000, 0, 0},
    {304, R::kSpecial, 329, 0, 10000, 0, 0},
    {308, R::kConflictNames, 329, 14, 8309, 0, 0},
    {309, R::kMessage, 329, 13, 10000, 0, 0},
    {400, R::kSilent, 0, 0, 10000, 0, 0},
    {401, R::kSilent, 0, 0, 10000, 0, 0},
    {402, R::kFieldName, 129, 977, 10000, 0, 0},
    {404, R::kMessage, 129, 1179, 10000, 0, 0},
    {405, R::kMessage, 329, 586, 10000, 0, 0},
    {406, R::kSilent, 0, 0, 10000, 0, 0},
    {407, R::kMessage, 129, 970, 10000, 0, 0},
    {408, R::kSilent, 0, 0, 10000, 0, 0},
    {409, R::kScriptRule, 129, 1191, 10000, 1, 0},
    {410, R::kScriptRule, 129, 1190, 10000, 1, 0},
    {412, R::kFileName, 329, 61, 10001, 0, 0},
    {414, R::kMessage, 129, 982, 10000, 0, 0},
    {415, R::kMessage, 129, 1184, 10000, 0, 0},
    {416, R::kMessage, 329, 452, 10000, 0, 0},
    {417, R::kMessage, 329, 453, 10000, 0, 0},
    {500, R::kSilent, 0, 0, 10000, 0, 0},
    {501, R::kSilent, 0, 0, 10000, 0, 0},
    {502, R::kSilent, 0, 0, 10000, 0, 0},
    {503, R::kSilent, 0, 0, 10000, 0, 0},
    {504, R::kSilentToField, 0, 0, 10000, 0, 0},
    {505, R::kSilentToField, 0, 0, 10000, 0, 0},
    {506, R::kSilent, 0, 0, 10000, 0, 0},
    {507, R::kSilentToField, 0, 0, 10000, 0, 0},
    {508, R::kSilent, 0, 0, 10000, 0, 0},
    {509, R::kSilentToField, 0, 0, 10000, 0, 0},
    {510, R::kFieldName, 129, 972, 10000, 0, 0},
    {511, R::kSilent, 0, 0, 10000, 0, 0},
    {512, R::kSilent, 0, 0, 10000, 0, 0},
    {513, R::kSilent, 0, 0, 10000, 0, 0},
    {600, R::kMessage, 329, 16, 10000, 0, 0},
    {601, R::kMessage, 329, 570, 10000, 0, 0},
    {602, R::kMessage, 329, 571, 10000, 0, 0},
    {603, R::kMessage, 329, 572, 10000, 0, 0},
    {700, R::kMessage, 129, 1202, 10000, 0, 0},
    {706, R::kFileName, 329, 1277, 10000, 0, 0},
    {707, R::kFileName, 329, 1276, 10000, 0, 0},
    {708, R::kFileName, 329, 1275, 10000, 0, 0},
    {709, R::kCallerMessage, 0, 0, 1067, 0, 0},
    {710, R::kMessage, 329, 584, 10000, 0, 0},
    {711, R::kMessage, 129, 1203, 10000, 1, 0},
    {714, R::kScriptRuleStep, 129, 1187, 10000, 0, 36},
    {715, R::kMessage, 329, 1172, 10000, 1, 0},
    {716, R::kMessage, 329, 1178, 10000, 0, 0},
    {717, R::kMessage, 329, 2401, 10000, 0, 0},
    {718, R::kMessage, 329, 22, 10002, 0, 0},
    {719, R::kCallerMessage, 0, 0, 10001, 0, 0},
    {720, R::kMessage, 129, 48, 10000, 1, 0},
    {721, R::kMessage, 329, 2400, 10000, 0, 0},
    {722, R::kMessage, 129, 1194, 10000, 0, 0},
    {723, R::kMessage, 129, 1195, 10000, 0, 0},
    {724, R::kMessage, 129, 1196, 10000, 0, 0},
    {725, R::kMessage, 129, 1197, 10000, 0, 0},
    {726, R::kMessage, 129, 1198, 10000, 0, 0},
    {727, R::kMessage, 129, 1199, 10000, 0, 0},
    {729, R::kSilent, 0, 0, 10000, 0, 0},
    {730, R::kMessage, 329, 1300, 10000, 0, 0},
    {731, R::kMessage, 329, 1302, 10000, 0, 0},
    {732, R::kMessage, 329, 567, 10000, 0, 0},
    {733, R::kMessage, 129, 1200, 10000, 0, 0},
    {734, R::kMessage, 329, 1280, 10000, 0, 0},
    {735, R::kMessage, 329, 1281, 10000, 1, 0},
    {736, R::kMessage, 129, 46, 10000, 0, 0},
    {737, R::kMessage, 329, 1303, 10000, 1, 0},
    {740, R::kMessage, 329, 2760, 10000, 0, 0},
    {741, R::kMessage, 329, 2761, 10000, 0, 0},
    {742, R::kMessage, 329, 2762, 10000, 0, 0},
    {743, R::kMessage, 329, 2763, 10000, 0, 0},
    {744, R::kMessage, 329, 2764, 10000, 0, 0},
    {800, R::kSpecial, 329, 30, 10000, 0, 0},
    {801, R::kFileName, 329, 27, 10001, 0, 0},
    {802, R::kSpecial, 0, 0, 10000, 0, 0},
    {803, R::kFileName, 329, 24, 10002, 0, 0},
    {804, R::kMessage, 329, 568, 10000, 0, 0},
    {805, R::kFileName, 329, 26, 10001, 0, 0},
    {806, R::kSpecial, 329, 60, 10000, 0, 0},
    {807, R::kSpecial, 329, 29, 10000, 0, 0},
    {808, R::kMessage, 129, 1175, 10000, 0, 0},
    {809, R::kMessage, 329, 564, 10000, 0, 0},
    {810, R::kMessage, 329, 565, 10000, 0, 0},
    {811, R::kFileName, 329, 25, 10000, 0, 0},
    {812, R::kMessage, 129, 1147, 10000, 0, 0},
    {813, R::kMessage, 329, 12, 10000, 1, 0},
    {814, R::kMessage, 329, 48, 10000, 0, 0},
    {815, R::kFileName, 329, 23, 10000, 0, 0},
    {816, R::kSpecial, 329, 830, 10000, 0, 0},
    {817, R::kMessage, 329, 566, 10000, 0, 0},
    {820, R::kSilent, 0, 0, 10000, 0, 0},
    {821, R::kMessage, 129, 969, 10000, 0, 0},
    {822, R::kMessage, 329, 1136, 10000, 0, 0},
    {824, R::kSilent, 0, 0, 10000, 0, 0},
    {825, R::kSpecial, 329, 36, 10000, 0, 0},
    {826, R::kMessage, 129, 978, 10000, 0, 0},
    {827, R::kSpecial, 129, 979, 10000, 0, 0},
    {850, R::kMessage, 329, 32, 10000, 0, 0},
    {852, R::kMessage, 329, 34, 10000, 0, 0},
    {853, R::kMessage, 129, 111, 10000, 0, 0},
    {900, R::kMessage, 329, 1783, 10000, 2, 0},
    {901, R::kMessage, 329, 1784, 10000, 2, 0},
    {902, R::kMessage, 329, 657, 10000, 1, 0},
    {903, R::kMessage, 329, 46, 10000, 0, 0},
    {905, R::kMessage, 329, 2363, 10000, 0, 0},
    {906, R::kMessage, 329, 47, 10000, 0, 0},
    {920, R::kMessage, 329, 1783, 10000, 2, 0},
    {921, R::kMessage, 329, 1786, 10000, 2, 0},
    {922, R::kMessage, 329, 1798, 10000, 2, 0},
    {923, R::kMessage, 329, 1799, 10000, 2, 0},
    {1219, R::kMessage, 329, 441, 10000, 0, 0},
    {1220, R::kMessage, 329, 444, 10000, 0, 0},
    {1221, R::kMessage, 329, 443, 10000, 0, 0},
    {1224, R::kSilent, 0, 0, 10000, 0, 0},
    {1225, R::kMessage, 329, 1225, 10000, 0, 0},
    {1300, R::kMessage, 329, 406, 10002, 0, 0},
    {1400, R::kMessage, 329, 1299, 10000, 0, 0},
    {1401, R::kMessage, 129, 1183, 10000, 0, 0},
    {1402, R::kMessage, 329, 1260, 10000, 0, 0},
    {1403, R::kMessage, 329, 1262, 10000, 0, 0},
    {1404, R::kMessage, 329, 1261, 10000, 0, 0},
    {1405, R::kMessage, 329, 1263, 10000, 0, 0},
    {1406, R::kMessage, 329, 1264, 10000, 0, 0},
    {1407, R::kMessage, 329, 1265, 10000, 0, 0},
    {1408, R::kSpecial, 129, 1182, 10000, 0, 0},
    {1409, R::kMessage, 329, 1174, 10000, 0, 0},
    {1413, R::kMessage, 129, 1180, 10000, 0, 0},
    {1414, R::kMessage, 329, 1266, 10000, 0, 0},
    {1450, R::kMessage, 329, 455, 10000, 0, 0},
    {1451, R::kMessage, 329, 454, 10000, 0, 0},
    {1501, R::kMessage, 129, 1204, 10000, 0, 0},
    {1502, R::kMessage, 129, 1205, 10000, 0, 0},
    {1503, R::kMessage, 129, 1206, 10000, 0, 0},
    {1504, R::kMessage, 129, 1207, 10000, 0, 0},
    {1505, R::kMessage, 129, 1208, 10000, 0, 0},
    {1506, R::kMessage, 129, 1209, 10000, 0, 0},
    {1507, R::kMessage, 129, 1210, 10000, 0, 0},
    {1550, R::kFileName, 129, 973, 10000, 0, 0},
    {1551, R::kFileName, 129, 974, 10000, 0, 0},
    {1626, R::kMessage, 129, 1240, 10000, 0, 0},
    {1627, R::kMessage, 129, 1241, 10000, 0, 0},
    {1628, R::kMessage, 129, 1242, 10000, 0, 0},
    {1629, R::kMessage, 129, 1243, 10000, 0, 0},
    {1630, R::kMessage, 129, 1244, 10000, 0, 0},
    {1631, R::kMessage, 129, 1245, 10000, 0, 0},
    {1632, R::kMessage, 129, 1246, 10000, 0, 0},
    {1633, R::kMessage, 129, 1247, 10000, 0, 0},
    {2000, R::kMessage, 329, 826, 10000, 0, 0},
    {2001, R::kMessage, 329, 566, 10000, 0, 0},
    {2002, R::kMessage, 329, 8, 10000, 0, 0},
    {2003, R::kMessage, 329, 9, 10000, 0, 0},
    {2004, R::kMessage, 329, 58, 10000, 0, 0},
    {2006, R::kFileName, 329, 1278, 10000, 0, 0},
    {2007, R::kMessage, 329, 581, 10000, 0, 0},
    {2008, R::kMessage, 329, 1258, 10000, 1, 0},
    {2009, R::kMessage, 129, 1201, 10000, 0, 0},
    {2011, R::kMessage, 329, 575, 10000, 0, 0},
    {2012, R::kMessage, 329, 576, 10000, 0, 0},
    {2013, R::kMessage, 329, 656, 10000, 0, 0},
    {2014, R::kMessage, 329, 574, 10000, 0, 0},
    {2015, R::kMessage, 329, 569, 10000, 0, 0},
    {2016, R::kMessage, 129, 1328, 10000, 0, 0},
    {2017, R::kMessage, 129, 1327, 10000, 0, 0},
    {2020, R::kScriptRule, 129, 1193, 10000, 1, 0},
    {2021, R::kMessage, 329, 56, 10000, 0, 0},
    {2022, R::kMessage, 329, 56, 10000, 0, 0},
    {2023, R::kMessage, 329, 1292, 10000, 0, 0},
    {2024, R::kMessage, 329, 1282, 10000, 0, 0},
    {2026, R::kFileName, 329, 2402, 10000, 0, 0},
    {2030, R::kMessage, 329, 2393, 10000, 0, 0},
    {2031, R::kMessage, 329, 2394, 10000, 0, 0},
    {2032, R::kMessage, 329, 2395, 10000, 0, 0},
    {2033, R::kMessage, 329, 665, 10000, 0, 0},
    {2034, R::kMessage, 129, 49, 10000, 1, 0},
    {2035, R::kMessage, 329, 21, 10000, 0, 0},
    {2036, R::kCounts, 129, 965, 10002, 1, 0},
    {2037, R::kCounts, 329, 59, 10001, 1, 0},
    {2038, R::kCounts, 129, 965, 10002, 1, 0},
    {2039, R::kMessage, 329, 1169, 10000, 1, 0},
    {2040, R::kMessage, 129, 110, 10001, 1, 0},
    {2041, R::kMessage, 329, 82, 10000, 0, 0},
    {2042, R::kMessage, 329, 83, 10000, 0, 0},
    {2043, R::kMessage, 329, 84, 10000, 0, 0},
    {2044, R::kMessage, 329, 2611, 10000, 0, 0},
    {2045, R::kSpecial, 129, 1181, 10000, 0, 0},
    {2046, R::kMessage, 129, 975, 10000, 0, 0},
    {2047, R::kMessage, 329, 1291, 10000, 1, 0},
    {2048, R::kMessage, 329, 1301, 10000, 0, 0},
    {2050, R::kMessage, 329, 667, 10000, 0, 0},
    {2051, R::kMessage, 329, 577, 10000, 2, 0},
    {2052, R::kMessage, 329, 635, 10000, 0, 0},
    {2053, R::kMessage, 329, 636, 10000, 0, 0},
    {2054, R::kMessage, 129, 1189, 10000, 0, 0},
    {2056, R::kMessage, 329, 654, 10000, 0, 0},
    {2057, R::kMessage, 129, 1401, 10000, 0, 0},
    {2058, R::kCounts, 129, 985, 10001, 1, 0},
    {2059, R::kCounts, 129, 986, 10002, 1, 0},
    {2060, R::kCounts, 129, 984, 10002, 1, 0},
    {2061, R::kErrorText, 129, 1182, 10000, 1, 0},
    {2999, R::kMessage, 329, 1785, 10000, 2, 0},
    {3000, R::kSilent, 0, 0, 10000, 0, 0},
    {3004, R::kMessage, 329, 671, 10001, 0, 0},
    {3005, R::kMessage, 329, 672, 10001, 0, 0},
    {3100, R::kMessage, 329, 3056, 10000, 0, 0},
    {3157, R::kMessage, 329, 54, 10000, 0, 0},
    {3219, R::kMessage, 329, 624, 10000, 0, 0},
    {3221, R::kMessage, 329, 5974, 10000, 0, 0},
    {3222, R::kMessage, 329, 627, 10000, 0, 0},
    {3312, R::kMessage, 329, 537, 10000, 1, 0},
    {3313, R::kSpecial, 329, 1, 10000, 0, 0},
    {3314, R::kSpecial, 329, 1, 10000, 0, 0},
    {3315, R::kSpecial, 329, 1, 10000, 0, 0},
    {3351, R::kMessage, 329, 77, 10000, 1, 0},
    {3401, R::kCounts, 329, 57, 10001, 1, 0},
    {3402, R::kMessage, 329, 51, 10001, 0, 0},
    {3403, R::kMessage, 329, 532, 10000, 0, 0},
    {3404, R::kMessage, 329, 534, 10001, 0, 0},
    {3405, R::kMessage, 329, 536, 10001, 0, 0},
    {3407, R::kMessage, 329, 538, 10000, 0, 0},
    {3408, R::kMessage, 329, 650, 10000, 1, 0},
    {3409, R::kMessage, 329, 649, 10000, 1, 0},
    {3410, R::kMessage, 329, 540, 10000, 0, 0},
    {3411, R::kMessage, 329, 541, 10000, 0, 0},
    {3412, R::kMessage, 329, 52, 10002, 1, 0},
    {3418, R::kMessage, 329, 548, 10000, 0, 0},
    {3420, R::kMessage, 329, 129, 10000, 0, 0},
    {3421, R::kMessage, 329, 130, 10000, 0, 0},
    {3422, R::kMessage, 329, 132, 10000, 0, 0},
    {3423, R::kMessage, 329, 133, 10000, 0, 0},
    {3427, R::kMessage, 329, 539, 10000, 0, 0},
    {3430, R::kMessage, 329, 44, 10000, 0, 0},
    {3431, R::kMessage, 329, 1377, 10000, 0, 0},
    {3437, R::kSpecial, 329, 39, 10000, 0, 0},
    {3438, R::kSpecial, 329, 38, 10000, 0, 0},
    {3450, R::kMessage, 329, 1651, 10001, 0, 0},
    {3457, R::kMessage, 129, 954, 10000, 0, 0},
    {3458, R::kMessage, 329, 1630, 10000, 0, 0},
    {3459, R::kMessage, 329, 1656, 10000, 0, 0},
    {3461, R::kMessage, 329, 1609, 10000, 0, 0},
    {3551, R::kScriptRuleStep, 129, 1187, 10000, 0, 36},
    {3553, R::kMessage, 329, 660, 10000, 1, 0},
    {3555, R::kMessage, 329, 661, 10000, 1, 0},
    {3600, R::kMessage, 129, 3600, 10000, 1, 0},
    {3601, R::kMessage, 129, 3601, 10000, 1, 0},
    {3602, R::kMessage, 129, 3602, 10000, 1, 0},
    {3603, R::kMessage, 129, 3603, 10000, 1, 0},
    {3702, R::kMessage, 329, 645, 10000, 0, 0},
    {3703, R::kMessage, 329, 646, 10000, 0, 0},
    {3704, R::kMessage, 329, 131, 10000, 0, 0},
    {3705, R::kMessage, 329, 662, 10000, 0, 0},
    {3750, R::kMessage, 329, 530, 10000, 0, 0},
    {3751, R::kMessage, 329, 531, 10000, 0, 0},
    {3752, R::kMessage, 329, 49, 10002, 0, 0},
    {3753, R::kMessage, 329, 50, 10000, 1, 0},
    {3802, R::kMessage, 329, 543, 10000, 1, 0},
    {3850, R::kMessage, 329, 582, 10000, 1, 0},
    {3851, R::kMessage, 129, 433, 10000, 0, 0},
    {3900, R::kMessage, 329, 1168, 10000, 1, 0},
    {3902, R::kMessage, 329, 17, 10000, 1, 0},
    {3903, R::kMessage, 329, 18, 10000, 1, 0},
    {3905, R::kMessage, 329, 1293, 10000, 0, 0},
    {3906, R::kMessage, 329, 1171, 10000, 0, 0},
    {3950, R::kMessage, 329, 583, 10000, 0, 0},
    {3951, R::kMessage, 329, 19, 10000, 0, 0},
    {3954, R::kMessage, 329, 663, 10000, 1, 0},
    {3955, R::kMessage, 329, 664, 10000, 1, 0},
    {3956, R::kMessage, 329, 31, 10000, 0, 0},
    {3957, R::kMessage, 329, 35, 10000, 0, 0},
    {3958, R::kMessage, 329, 3054, 10000, 0, 0},
    {3959, R::kMessage, 329, 3055, 10000, 0, 0},
    {4000, R::kSpecial, 329, 637, 10000, 0, 0},
    {4001, R::kMessage, 329, 827, 10000, 0, 0},
    {4002, R::kMessage, 329, 828, 10000, 0, 0},
    {4003, R::kMessage, 329, 28, 10000, 0, 0},
    {4004, R::kMessage, 329, 655, 10000, 0, 0},
    {4008, R::kMessage, 329, 125, 10000, 0, 0},
    {4009, R::kMessage, 329, 126, 10001, 0, 0},
    {4052, R::kMessage, 329, 578, 10000, 0, 0},
    {4053, R::kMessage, 329, 1170, 10000, 0, 0},
    {4054, R::kMessage, 329, 1176, 10000, 0, 0},
    {4060, R::kMessage, 329, 20, 10000, 0, 0},
    {4100, R::kMessage, 329, 579, 10000, 0, 0},
    {4105, R::kSilent, 0, 0, 10000, 0, 0},
    {4106, R::kMessage, 329, 2935, 10000, 0, 0},
    {4107, R::kMessage, 329, 2936, 10000, 0, 0},
    {4159, R::kMessage, 329, 1510, 10000, 0, 0},
    {4200, R::kCallerMessage, 0, 0, 10001, 1, 0},
    {4500, R::kMessage, 329, 1253, 10000, 1, 0},
    {4501, R::kMessage, 329, 1254, 10000, 1, 0},
    {4502, R::kMessage, 329, 1255, 10000, 1, 0},
    {4503, R::kMessage, 329, 1257, 10000, 1, 0},
    {4504, R::kMessage, 329, 1259, 10000, 1, 0},
    {4505, R::kMessage, 329, 1256, 10000, 1, 0},
    {4508, R::kMessage, 329, 1175, 10000, 0, 0},
    {4529, R::kMessage, 329, 1865, 10000, 0, 0},
    {4530, R::kMessage, 329, 1866, 10000, 0, 0},
    {4531, R::kMessage, 329, 1867, 10000, 0, 0},
    {4532, R::kMessage, 329, 1868, 10000, 0, 0},
    {4533, R::kMessage, 329, 1869, 10000, 0, 0},
    {4534, R::kMessage, 329, 1891, 10000, 0, 0},
    {4535, R::kMessage, 329, 834, 10000, 0, 0},
    {4536, R::kMessage, 329, 1897, 10000, 0, 0},
    {4537, R::kMessage, 329, 1870, 10000, 0, 0},
    {4538, R::kMessage, 329, 1871, 10000, 0, 0},
    {4539, R::kMessage, 329, 1872, 10000, 0, 0},
    {4540, R::kMessage, 329, 1873, 10000, 0, 0},
    {4541, R::kMessage, 329, 1907, 10000, 0, 0},
    {4542, R::kMessage, 329, 1874, 10000, 0, 0},
    {4543, R::kMessage, 329, 1875, 10000, 0, 0},
    {4544, R::kMessage, 329, 1876, 10000, 0, 0},
    {4545, R::kMessage, 329, 1877, 10000, 0, 0},
    {4546, R::kMessage, 329, 1926, 10000, 0, 0},
    {4547, R::kMessage, 329, 1927, 10000, 0, 0},
    {4548, R::kMessage, 329, 1878, 10000, 0, 0},
    {4549, R::kMessage, 329, 1879, 10000, 0, 0},
    {4550, R::kCallerMessage, 0, 0, 10000, 0, 0},
    {4555, R::kMessage, 329, 1500, 10000, 0, 0},
    {4556, R::kMessage, 329, 1880, 10000, 0, 0},
    {4557, R::kMessage, 329, 1881, 10000, 0, 0},
    {4558, R::kMessage, 329, 1882, 10000, 0, 0},
    {4559, R::kMessage, 329, 1883, 10000, 0, 0},
    {4575, R::kMessage, 329, 1884, 10000, 0, 0},
    {4576, R::kMessage, 329, 1885, 10000, 0, 0},
    {4601, R::kMessage, 329, 1795, 10000, 2, 0},
    {4602, R::kMessage, 329, 1797, 10000, 2, 0},
    {4650, R::kMessage, 329, 1787, 10000, 2, 0},
    {4651, R::kMessage, 329, 1790, 10000, 0, 0},
    {4652, R::kMessage, 329, 1791, 10000, 2, 0},
    {4653, R::kMessage, 329, 1792, 10000, 2, 0},
    {4654, R::kMessage, 329, 1793, 10000, 2, 0},
    {4655, R::kMessage, 329, 1796, 10000, 2, 0},
    {4656, R::kMessage, 329, 1794, 10000, 2, 0},
    {4657, R::kMessage, 329, 1800, 10000, 2, 0},
    {4680, R::kMessage, 329, 476, 10000, 0, 0},
    {4684, R::kMessage, 329, 2664, 10000, 0, 0},
    {4685, R::kMessage, 329, 2668, 10000, 0, 0},
    {4688, R::kMessage, 329, 85, 10000, 0, 0},
    {4689, R::kMessage, 329, 86, 10000, 0, 0},
    {4690, R::kMessage, 329, 2665, 10000, 0, 0},
    {4692, R::kMessage, 329, 2669, 10000, 0, 0},
    {4700, R::kErrorText, 129, 689, 10000, 0, 0},
    {4701, R::kErrorText, 129, 690, 10000, 0, 0},
    {4702, R::kErrorText, 129, 691, 10000, 0, 0},
    {4703, R::kMessage, 329, 2187, 10000, 0, 0},
    {4705, R::kMessage, 329, 675, 10000, 0, 0},
    {4706, R::kMessage, 329, 632, 10000, 0, 0},
    {4707, R::kSpecial, 329, 633, 10000, 0, 0},
    {4708, R::kMessage, 329, 676, 10000, 0, 0},
    {4709, R::kMessage, 329, 1063, 10000, 0, 0},
    {4800, R::kMessage, 329, 3048, 10000, 0, 0},
    {4801, R::kMessage, 329, 3049, 10000, 0, 0},
    {8002, R::kSilent, 0, 0, 10000, 0, 0},
    {8003, R::kConflictNames, 329, 4, 8309, 0, 0},
    {8200, R::kMessage, 329, 406, 10002, 0, 0},
    {8201, R::kMessage, 329, 414, 10000, 1, 0},
    {8202, R::kMessage, 329, 415, 10000, 1, 0},
    {8203, R::kFieldName, 329, 420, 10000, 0, 0},
    {8205, R::kMessage, 329, 659, 10000, 0, 0},
    {8206, R::kMessage, 129, 970, 10000, 0, 0},
    {8208, R::kErrorText, 329, 399, 2512, 0, 0},
    {8209, R::kMessage, 329, 416, 10000, 1, 0},
    {8210, R::kMessage, 329, 396, 10000, 0, 0},
    {8212, R::kSpecial, 329, 451, 10000, 0, 0},
    {8213, R::kMessage, 329, 1992, 10000, 0, 0},
    {8214, R::kMessage, 329, 1991, 10000, 0, 0},
    {8215, R::kMessage, 329, 1990, 10000, 0, 0},
    {8401, R::kMessage, 329, 1650, 10000, 0, 0},
    {8402, R::kMessage, 329, 1628, 10000, 0, 0},
    {8403, R::kMessage, 329, 1652, 10000, 0, 0},
    {8404, R::kMessage, 129, 966, 10000, 0, 0},
    {8498, R::kMessage, 329, 1180, 10001, 0, 0},
    {8499, R::kMessage, 329, 1181, 10001, 0, 0},
    {8550, R::kMessage, 129, 1212, 10000, 0, 0},
    {8551, R::kMessage, 129, 1214, 10000, 0, 0},
    {9002, R::kMessage, 129, 1402, 10000, 0, 0},
    {9141, R::kMessage, 129, 1405, 10000, 0, 0},
    {9142, R::kMessage, 129, 1406, 10000, 0, 0},
    {20402, R::kMessage, 129, 981, 10000, 0, 0},
    {20404, R::kSpecial, 0, 0, 10000, 0, 0},
    {20405, R::kSpecial, 0, 0, 10000, 0, 0},
    {20407, R::kMessage, 129, 981, 10000, 0, 0},
    {20600, R::kMessage, 329, 638, 10000, 0, 0},
    {20601, R::kMessage, 329, 639, 10000, 0, 0},
    {20602, R::kMessage, 329, 640, 10000, 0, 0},
    {20603, R::kSilent, 0, 0, 10000, 0, 0},
    {20604, R::kErrorText, 329, 55, 10002, 0, 0},
    {20610, R::kSilent, 0, 0, 10000, 0, 0},
});

// A row put in the wrong place stops the build here instead of making lookups miss at run time.
// Two rows with the same code would still pass, since equal neighbours count as sorted; the search
// would then find the first of them and the second would have no effect.
static_assert(std::is_sorted(kErrorAlerts.begin(), kErrorAlerts.end(),
                             [](const ErrorAlertEntry& a, const ErrorAlertEntry& b) {
                                 return a.code < b.code;
                             }));

// The template an AlertChoice starts with, so it also serves a code that has no row.
constexpr int kStandardAlert = 10000;
constexpr int kCautionAlert = 10001;
constexpr int kNoteAlert = 10002;
// The one template whose third button reaches the lock holder. Rows 308 and 8003 write the same
// number in the table, so a change here must be made there as well.
constexpr int kRecordInUseAlert = 8309;
// Group and id of the text for a code that has no row; the code itself is put into it as a
// parameter.
constexpr int kUnknownErrorGroup = 129;
constexpr int kUnknownErrorText = 956;
// Compared with the value that COVAlert::Show returns, and just for the record-in-use alert.
constexpr int kMessageToLockHolderButton = 3;
// This code asks for a quit as well as an alert; ShowErrorAlert checks it whether or not the alert
// was shown.
constexpr int32_t kQuitRequestedError = 20604;
// An error text this long no longer fits the standard alert.
constexpr size_t kLongErrorText = 150;
// A running step without this flag keeps the engine from handling its errors.
constexpr uint32_t kStepHandlesErrors = 128;
// Stands in a message where a name or number is not known, so that the sentence has no gap.
constexpr const char16_t* kMissingDetail = u"?";

// Set when an alert is chosen for code 4000 and not cleared afterwards, so it stays true until the
// program ends.
bool sSharingAlertShown = false;

// Copies the four alert parameters in order. The message builders must call this before
// SetMessage, which overwrites the parameters with the finished text.
std::vector<Quarn::unistring> CurrentParams() {
    return {COVAlert::GetParam(0), COVAlert::GetParam(1), COVAlert::GetParam(2), COVAlert::GetParam(3)};
}

// The finished text takes parameter 0 and the other three become empty. Whatever the caller had
// put there is gone from then on, so a step that still needs it must read it first.
void SetMessage(const Quarn::unistring& text) {
    SetAlertParams(text, {}, {}, {});
}

Quarn::unistring OrMissing(const Quarn::unistring& text) {
    return text.empty() ? kMissingDetail : text;
}

// An error without a file name and one with an empty name both give "?", so callers need no check
// of their own.
Quarn::unistring FileNameOf(const Quarn::Error& error) {
    return error.HasFileName() ? OrMissing(error.GetFileName()) : Quarn::unistring(kMissingDetail);
}

// Gives an empty text, not "?", when the error has no file details. The messages that use it
// therefore show nothing in that place.
Quarn::unistring FileErrorTextOf(const Quarn::Error& error) {
    const auto fileError = Quarn::DBFileError::Retrieve(error);
    return fileError ? fileError->GetMiscString() : Quarn::unistring();
}

// Empty both when no text is attached and when the attached text is empty. The kErrorText road
// turns that into "?", while code 1408 passes it on as it is.
Quarn::unistring ErrorTextOf(const Quarn::Error& error) {
    const auto* text = Quarn::ErrorString::Retrieve(error);
    return text ? text->GetText() : Quarn::unistring();
}

// Gives "?" when the error carries no lock and also when the lock's list of names is empty, so it
// can be called without checking for a lock.
Quarn::unistring ConflictNamesOf(const Quarn::Error& error) {
    const auto* lock = Quarn::DBLockError::Retrieve(error);
    return lock ? OrMissing(lock->GetConflictNameList()) : Quarn::unistring(kMissingDetail);
}

/// What the table row chose for one error.
struct AlertChoice {
    // The number of the alert layout to show. The row sets it first, and ChooseFromDetails may
    // replace it afterwards.
    int templateId{kStandardAlert};
    // Passed to COVAlert::Show beside the template; it comes from the row and no case changes it.
    int kind{0};
    // False means no alert, and ShowErrorAlert then empties the parameters instead.
    bool show{true};
    // What ShowErrorAlert returns. It does not depend on show: an alert can appear while this is
    // false, and a silent error leaves it true.
    bool result{true};
};

// Changes the result in one situation only: a script is running and its runtime lacks the flag.
// With no script, or with the flag set, the result stays true. The alert is shown either way,
// since show is not touched.
void ApplyScriptRule(AlertChoice& choice) {
    const Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime();
    if (runtime && !runtime->HasFlag(kStepHandlesErrors)) choice.result = false;
}

// Gives 0 when no script runs. A kScriptRuleStep row waiting for step 36 then does not match. A
// kScriptRuleNotStep row with step 154 does match, but ApplyScriptRule finds no runtime and leaves
// the result alone.
int32_t CurrentStepID() {
    const Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime();
    return runtime ? runtime->GetStepID() : 0;
}

// The codes whose message depends on what the error carries.
void ChooseFromDetails(const ErrorAlertEntry& entry, const Quarn::Error& error, AlertChoice& choice) {
    // The switch must cover each code whose row says kSpecial. By now choice holds the row's
    // template and kind, so a case sets only what differs.
    const int32_t code = entry.code;
    // Null when the error carries no lock. Cases 301, 303, 304 and 3313 to 3315 must allow for
    // that before they read the flag or the state.
    const Quarn::DBLockError* lock = Quarn::DBLockError::Retrieve(error);
    switch (code) {
    // The extended error decides between two texts, and with it the alert changes from the row's
    // standard template to the caution one.
    case 6:
        if (error.HasExtendedError()) {
            SetAlertMessage(329, 563);
            choice.templateId = kCautionAlert;
        } else {
            SetAlertMessage(329, 562);
        }
        return;
    // Three ways to name what is missing. With an extended error the name comes from the error, or
    // from text 370 if it has none. Otherwise a name that the caller left in parameter 0 fills the
    // text. With neither there is nothing to tell the user, and no alert appears.
    case 100:
        if (error.HasExtendedError())
            SetAlertMessageWithParam(329, 15,
                                     error.HasFileName() ? error.GetFileName()
                                                         : Quarn::DBResource::GetResourceString(329, 370));
        else if (!COVAlert::GetParam(0).empty())
            SetAlertMessage(329, 15);
        else
            choice.show = false;
        return;
    // The message names the shortest length allowed, taken from the error's details; without them
    // it shows "?" in place of the number.
    case 208: {
        const auto* minimum = Quarn::DBMinPassLengthError::Retrieve(error);
        SetAlertMessageWithParam(129, 1177,
                                 minimum ? Quarn::unistring::FromNumber(minimum->GetMinLength())
                                         : Quarn::unistring(kMissingDetail));
        return;
    }
    case 210:
    case 213:
        // The change-password dialog is not built yet, so it is never the one open.
        SetAlertMessage(329, 631);
        return;
    // No lock details, a lock with its flag set and a plain lock each have their own text. Only
    // the plain lock lists names and uses the template that offers to message the holder.
    case 301:
        if (!lock) {
            SetAlertMessage(329, 8);
        } else if (lock->GetFlag() != 0) {
            SetAlertMessage(329, 7);
        } else {
            SetAlertMessageWithParam(329, 2, OrMissing(lock->GetConflictNameList()));
            choice.templateId = kRecordInUseAlert;
        }
        return;
    // Both outcomes show the same text, with "?" when no names are known. The lock's state just
    // picks the template, and a missing lock counts as state 0 and gets the caution alert.
    case 303:
        SetAlertMessageWithParam(329, 3, ConflictNamesOf(error));
        choice.templateId = lock && lock->GetState() != 0 ? kRecordInUseAlert : kCautionAlert;
        return;
    // Four codes with one rule: a flagged lock gets a text of its own for each code, and otherwise
    // the names are listed.
    case 304:
    case 3313:
    case 3314:
    case 3315:
        if (lock && lock->GetFlag() != 0) {
            // Codes 3313, 3314 and 3315 take the consecutive texts 550, 551 and 552, so 3314 gives
            // 550 + 1 = 551. Code 304 lies outside that run and has 549.
            SetAlertMessage(329, code == 304 ? 549 : 550 + (code - 3313));
        } else {
            // An error without a lock comes here too, and shows "?" for the names. The three codes
            // from 3313 share text 1, and 304 has text 0.
            SetAlertMessageWithParam(329, code == 304 ? 0 : 1, ConflictNamesOf(error));
            choice.templateId = kRecordInUseAlert;
        }
        return;
    // A file error that records the user's own cancel is not reported back to the user. Other file
    // errors, and errors without file details, name the file.
    case 800: {
        const auto fileError = Quarn::DBFileError::Retrieve(error);
        if (fileError && fileError->GetFileError() == Quarn::Error::kUserCancel)
            choice.show = false;
        else
            SetAlertMessageWithParam(329, 30, FileNameOf(error));
        return;
    }
    // These rows carry no text id. The whole message comes from the error itself and goes straight
    // into parameter 0.
    case 802:
    case 20404:
    case 20405:
        SetMessage(Quarn::DBError(error).GetFileOpenErrorMessage());
        return;
    case 806:
        // The parameters must be set before SetAlertMessage, because it reads them to fill the
        // text. The file error's text goes into both parameter 1 and parameter 2.
        SetAlertParams(FileNameOf(error), FileErrorTextOf(error), FileErrorTextOf(error), {});
        SetAlertMessage(329, 60);
        return;
    case 807: {
        // A damaged file is always named: by the error, else by whoever reported it.
        const Quarn::unistring reported = COVAlert::GetParam(0);
        // A name in the error wins over the reported one. With neither, FileNameOf supplies "?".
        SetAlertMessageWithParam(329, 29,
                                 error.HasFileName() || reported.empty() ? FileNameOf(error) : reported);
        return;
    }
    case 816:
        // Emptying the other three parameters keeps values left by the caller out of this text.
        SetAlertParams(FileNameOf(error), {}, {}, {});
        SetAlertMessage(329, 830);
        return;
    case 3437:
        // The file name replaces parameter 0 and parameter 1 is emptied, but the caller's
        // parameters 2 and 3 are kept for the text.
        SetAlertParams(FileNameOf(error), {}, COVAlert::GetParam(2), COVAlert::GetParam(3));
        SetAlertMessage(329, 39);
        return;
    case 825:
    case 827:
    case 3438:
        // The first two parameters come from the error and the last two stay as the caller set
        // them. They are read while the arguments are built, before anything is overwritten.
        SetAlertParams(FileNameOf(error), FileErrorTextOf(error), COVAlert::GetParam(2),
                       COVAlert::GetParam(3));
        // Takes the text from the row, which lets three codes with different texts share this
        // case.
        SetAlertMessage(entry.group, entry.textId);
        return;
    case 1408: {
        const Quarn::unistring text = ErrorTextOf(error);
        // The text may be empty here, and is then shown empty, not as "?".
        SetAlertMessageWithParam(129, 1182, text);
        // The length is that of the error's own text, without the sentence around it: 149 units
        // keep the standard alert, and 150 move to the note alert.
        choice.templateId = text.size() < kLongErrorText ? kStandardAlert : kNoteAlert;
        return;
    }
    // The message names the running script step; when no script runs, the name is left empty.
    case 2045: {
        const RunningScript* script = GetRunningScript();
        SetAlertMessageWithParam(129, 1181, script ? script->GetStepName() : Quarn::unistring());
        return;
    }
    case 4000:
        SetAlertMessage(329, 637);
        // Recorded while the alert is being chosen, so it is already true when the alert opens.
        // HasShownSharingAlert reads it.
        sSharingAlertShown = true;
        return;
    case 4707:
        // No hosted-account session can be logged in here: the caller's message stands.
        return;
    // An attached text that is empty is replaced by text 370. With no text attached at all, the
    // parameters stay as they were and the alert shows those.
    case 8212:
        if (const auto* text = Quarn::ErrorString::Retrieve(error))
            SetAlertMessageWithParam(329, 451,
                                     text->GetText().empty() ? Quarn::DBResource::GetResourceString(329, 370)
                                                             : text->GetText());
        return;
    // A special row without a case ends here with its template and kind set but no message built,
    // so the alert would show whatever the parameters hold.
    default:
        return;
    }
}

// The user has been told what is wrong with the field (its validation alert):
// the front window takes them to it, so that they can put it right.
void GoToFailingField(const Quarn::Error& error) {
    // Entering the field may leave another entry whose save fails in turn.
    static bool sGoing = false;
    // Each pointer is null if the one before it is: no host gives no front window, and no front
    // window gives no active object. Testing active below therefore covers front as well.
    const auto* field = Quarn::DBFieldError::Retrieve(error);
    DialogHost* host = GetDialogHost();
    Quarn::OVWindowModel* front = host ? host->GetFrontWindowModel() : nullptr;
    const Quarn::ActiveObjectBase* active = front ? front->GetActiveObject() : nullptr;
    // All of this must hold before the window can move: the error names a field and its file, and
    // the front window has an active object with an active row. If leaving the current entry
    // raises a second error such as 504, ShowErrorAlert leads back here; the inner call returns at
    // once and does not clear the flag that the outer call still needs.
    if (sGoing || !field || !field->GetFileUser() || !active || !active->HasActiveRow()) return;
    sGoing = true;
    (void)front->GotoField(*field->GetFileUser(), field->GetFieldSpec());
    sGoing = false;
}

// Builds the message in the alert parameters and returns how to show it, without showing it. It is
// not free of side effects: it overwrites those parameters, may move the front window to a field
// and may set sSharingAlertShown. Call it once for an error, and only when the error is to be
// handled here.
AlertChoice ChooseAlert(const Quarn::Error& error) {
    AlertChoice choice;
    const ErrorAlertEntry* entry = FindErrorAlert(error.GetError());
    if (!entry) {
        // The number goes in first because SetAlertMessage fills the text from the parameters.
        // Code 20000, for example, has no row, so "20000" is set as parameter 0 and offered to
        // text 956.
        SetAlertParams(Quarn::unistring::FromNumber(error.GetError()), {}, {}, {});
        SetAlertMessage(kUnknownErrorGroup, kUnknownErrorText);
        // The untouched defaults give the standard alert, kind 0 and a true result.
        return choice;
    }
    // Copied before the switch so that ChooseFromDetails can replace the template for a particular
    // case.
    choice.templateId = entry->templateId;
    choice.kind = entry->kind;
    switch (entry->road) {
    case R::kSilent:
        choice.show = false;
        break;
    // No alert, because the validation alert has already told the user; the window is just taken
    // to the field.
    case R::kSilentToField:
        GoToFailingField(error);
        choice.show = false;
        break;
    case R::kMessage:
        SetAlertMessage(entry->group, entry->textId);
        break;
    // The caller has already put its message into the parameters, and building another would
    // overwrite it.
    case R::kCallerMessage:
        break;
    case R::kScriptRule:
        SetAlertMessage(entry->group, entry->textId);
        // Comes after the message because it only affects the result; the alert appears whatever
        // the script's flag says.
        ApplyScriptRule(choice);
        break;
    case R::kScriptRuleStep:
        SetAlertMessage(entry->group, entry->textId);
        // The rule holds only while the row's step is the one running. For the rows with step 36,
        // an error raised in any other step leaves the result true.
        if (CurrentStepID() == entry->step) ApplyScriptRule(choice);
        break;
    case R::kScriptRuleNotStep:
        SetAlertMessage(entry->group, entry->textId);
        // The reverse of the case above: the row's step is the exception. For code 204, step 154
        // keeps the result true and other steps go through the rule.
        if (CurrentStepID() != entry->step) ApplyScriptRule(choice);
        break;
    case R::kFileName:
        SetAlertMessageWithParam(entry->group, entry->textId, FileNameOf(error));
        break;
    case R::kCounts:
        // Needs the error itself, since both numbers are read from its details.
        SetAlertMessageWithCounts(entry->group, entry->textId, error);
        break;
    case R::kErrorText:
        // Unlike code 1408, an error without a text shows "?" here.
        SetAlertMessageWithParam(entry->group, entry->textId, OrMissing(ErrorTextOf(error)));
        break;
    case R::kConflictNames:
        SetAlertMessageWithParam(entry->group, entry->textId, ConflictNamesOf(error));
        break;
    case R::kFieldName: {
        const auto* field = Quarn::DBFieldError::Retrieve(error);
        // The field's name comes from the error's field details; missing details and an empty name
        // both give "?".
        SetAlertMessageWithParam(entry->group, entry->textId,
                                 field ? OrMissing(field->GetFieldName()) : Quarn::unistring(kMissingDetail));
        break;
    }
    case R::kSpecial:
        ChooseFromDetails(*entry, error, choice);
        break;
    }
    return choice;
}

// A script that captures errors gets them without an alert, except for those it says must be
// reported. The order of the tests matters: without a running script there is no runtime to ask.
bool IsCapturedByScript(const Quarn::Error& error) {
    RunningScript* script = GetRunningScript();
    return script && script->GetRuntimeBase().CaptureErrors() && !script->MustReportError(error);
}

} // namespace

// Returns a view of the table, not a copy. The table is constant and lasts as long as the program,
// so the view may be kept.
std::span<const ErrorAlertEntry> GetErrorAlertTable() {
    return kErrorAlerts;
}

// Returns the row for a code, or null if there is none. The pointer leads into the constant table,
// so it stays valid and must not be freed.
const ErrorAlertEntry* FindErrorAlert(int32_t code) {
    const auto* it = std::lower_bound(kErrorAlerts.begin(), kErrorAlerts.end(), code,
                                      [](const ErrorAlertEntry& entry, int32_t c) { return entry.code < c; });
    // The search stops at the first row whose code is not below the one asked for, so the code
    // must still be compared. Asking for 215 stops at 216 and gives null. Asking for a code above
    // the last row, 20610, gives the end, which must be ruled out before the row is read.
    return it != kErrorAlerts.end() && it->code == code ? &*it : nullptr;
}

// Fills the text from the parameters in place and then stores the result as parameter 0. Anything
// the text needs must be set before the call. A second call would take the first message as its
// parameter 0, so build one message per alert.
void SetAlertMessage(int32_t group, int32_t id) {
    Quarn::unistring text = Quarn::DBResource::GetResourceString(group, id);
    Quarn::DBResource::SetParamText(text, CurrentParams());
    SetMessage(text);
}

void SetAlertMessageWithParam(int32_t group, int32_t id, const Quarn::unistring& param) {
    Quarn::unistring text = Quarn::DBResource::GetResourceString(group, id);
    // The given value goes in at index 0 before the current parameters are tried. In the opposite
    // order, whatever the caller had left in parameter 0 would have the first claim on that place.
    Quarn::DBResource::SetParamText(text, param, 0);
    Quarn::DBResource::SetParamText(text, CurrentParams());
    SetMessage(text);
}

void SetAlertMessageWithCounts(int32_t group, int32_t id, const Quarn::Error& error) {
    // Starts as two empty texts, so an error without counts still fills both places, with nothing
    // in them. The current parameters are not used here, unlike in the other two builders.
    std::vector<Quarn::unistring> counts(2);
    if (const auto found = Quarn::ErrorCount::Retrieve(error))
        counts = {Quarn::unistring::FromNumber(found->GetCount()),
                  Quarn::unistring::FromNumber(found->GetCount2())};
    Quarn::unistring text = Quarn::DBResource::GetResourceString(group, id);
    Quarn::DBResource::SetParamText(text, counts);
    SetMessage(text);
}

// The host decides how the error is handled; without one the alert is shown directly and its
// result is dropped. Code that needs the result must call ShowErrorAlert itself.
void ReportError(const Quarn::DBError& error) {
    if (DialogHost* host = GetDialogHost())
        host->ReportError(error);
    else
        ShowErrorAlert(error);
}

void ReportErrorWithNumber(const Quarn::DBError& error, int64_t number) {
    // Must come before the report, so that the message can pick the number up as parameter 0. It
    // also empties the other three parameters, so a caller cannot pass further details along with
    // the number.
    SetAlertParams(Quarn::unistring::FromNumber(number), {}, {}, {});
    ReportError(error);
}

// Shows the alert that fits the error, if any, and returns whether the script rule lets the engine
// go on handling it. The return value does not say whether an alert appeared: a captured error, a
// silent one and a value that is no error can all return true.
bool ShowErrorAlert(const Quarn::Error& error) {
    AlertChoice choice;
    // Tested before ChooseAlert is called, because that call already overwrites the parameters and
    // may move the front window. A captured error must cause neither.
    if (!error.IsError() || IsCapturedByScript(error))
        choice.show = false;
    else
        choice = ChooseAlert(error);

    if (choice.show) {
        // Show gives back the number of the button pressed, which matters for one template only.
        const int button = COVAlert::Show(choice.templateId, choice.kind);
        DialogHost* host = GetDialogHost();
        // Button 3 has this meaning only in the record-in-use alert, so the template is checked
        // too. Without a host there is nobody to send the message, and the press has no further
        // effect.
        if (host && choice.templateId == kRecordInUseAlert && button == kMessageToLockHolderButton)
            host->SendMessageToLockHolder(error);
    } else {
        // Parameters and detail text set for an alert that does not appear must not stay behind,
        // or the next message would be filled with them.
        COVAlert::ClearParams();
        COVAlert::SetDetailText({});
    }
    // Stands outside the branches above, so the quit is requested even if a script captured the
    // error. When there is an alert, its button has been pressed by this point.
    if (error.GetError() == kQuitRequestedError) SetQuitPending(true);
    return choice.result;
}

namespace {
// One line of the table below: a file-system code and the error code it becomes.
struct FileSystemMapping {
    int16_t code;
    int32_t error;
};
// Grouped by result and not sorted, so it is searched from the front. The entry for 0 is needed:
// without it, a call that succeeded would fall through to the general error.
constexpr FileSystemMapping kFileSystemErrors[] = {
    {0, 0},        {20402, 300}, {20404, 800}, {20405, 800}, {-34, 800},  {-5010, 4003},
    {-5000, 4003}, {-61, 4003},  {-46, 4003},  {-45, 4003},  {-44, 4003}, {-1073, 803},
    {-1072, 803},  {-1070, 803}, {-1069, 803}, {-54, 803},   {-49, 803},  {-121, 814},
    {-42, 814},    {-41, 814},   {-120, 100},  {-43, 100},   {-37, 100},  {-35, 100},
};
// The result for a code that is not listed. Its alert takes the message from
// GetFileOpenErrorMessage.
constexpr int32_t kOtherFileSystemError = 802;
} // namespace

// Several codes share one result: -43 gives 100, -42 gives 814, and -50, which is not listed,
// gives 802. Only the new number is returned, so a caller that wants the original code must keep
// it.
Quarn::DBError MapFileSystemError(int16_t code) {
    for (const FileSystemMapping& mapping : kFileSystemErrors) {
        if (mapping.code == code) return mapping.error;
    }
    return kOtherFileSystemError;
}

// True once ChooseAlert has met code 4000. An error 4000 that a script captured does not count,
// since ChooseAlert is then not called.
bool HasShownSharingAlert() {
    return sSharingAlertShown;
}
