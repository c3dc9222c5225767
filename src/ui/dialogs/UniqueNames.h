#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBUniqueName.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>
#include <set>

namespace Quarn {
class UniversalPath;
}

/// The name typed in a dialog's item as OK takes it: blanks at either end
/// are taken off (and the item shows it). Empty (11) or longer than
/// `maxLength` (3951, the length as ^1) it is refused: the error is told, the
/// item takes the focus, the exchange fails and false comes back.
bool CheckTypedName(COVDialog& dialog, CDataExchange* pDX, int item, uint16_t maxLength, Quarn::unistring& typed);
/// The item's text with blanks at either end taken off; when OK takes it,
/// the item shows it so.
Quarn::unistring TakeTypedName(COVDialog& dialog, CDataExchange* pDX, int item);

/// Asks the user for a new name in place of one that could not be made unique:
/// item 100 holds the name, at most the maximum length long. OK with a name
/// that is blank (11) or too long (3951, the length as ^1) is refused and the
/// dialog stays open; Cancel leaves the caller's name as it was.
class CRequestNewNameDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5041;
    static constexpr int kNameItem = 100;

    CRequestNewNameDlog(uint16_t maxLength, Quarn::unistring& name)
        : COVDialog(kTemplate), mMaxLength(maxLength), mName(name) {}

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    uint16_t mMaxLength;
    Quarn::unistring& mName;
};

/// The catalog's unique-name maker that asks the user through CRequestNewNameDlog.
class DupNamer : public Quarn::DBCatalogUniqueName {
public:
    using DBCatalogUniqueName::DBCatalogUniqueName;
    void RequestNewName(Quarn::unistring& name) override;
};

/// The same for display names (a theme's), unique among the names in use.
class DupDisplayNamer : public Quarn::DBCatalogUniqueDisplayName {
public:
    using DBCatalogUniqueDisplayName::DBCatalogUniqueDisplayName;
    void RequestNewName(Quarn::unistring& name) override;
};

/// Makes the name unique among the catalog's member names, the named member
/// aside, within the maximum length; with `ask` the user is asked for a name
/// when no numbered one fits. False, with the name as given, when none was found.
bool MakeUniqueCatalogName(Quarn::unistring& name, uint16_t maxLength, const Quarn::DBCatalog& nameList,
                           const Quarn::KTAbstractKey& memberKey, bool ask);

/// Makes the name unique among the display names in use, asking the user when
/// no numbered name fits. False, with the name as given, when none was found.
bool MakeUniqueDisplayName(Quarn::unistring& name, uint16_t maxLength, const std::set<Quarn::unistring>& namesInUse);

/// Resource texts of the suffixes that copies of files take (group 329).
constexpr int32_t kDupSuffixGroup = 329;
constexpr int32_t kConvertedSuffix = 463;
constexpr int32_t kRecoveredSuffix = 465;
constexpr int32_t kCopySuffix = 466;

/// Turns the path into that of a file beside it that does not exist yet, with
/// the suffix text (group, id) after its base name and a number where needed.
/// False, with the path as given, when no free name was found.
bool MakeDupFileNameWithSuffix(Quarn::UniversalPath& path, int32_t group, int32_t id);
