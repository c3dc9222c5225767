#pragma once

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "dbcore/KTKey.h"

#include <array>
#include <cstdint>
#include <map>

/// What was chosen for a layout about to be built: the fields to place, the
/// name of the script made with it, three header and three footer items and a
/// picture for each of the two bands. The builder reads it through the Get
/// accessors only.
class NewLayoutSettings {
public:
    static constexpr int32_t kItemCount = 6;
    /// Items 0 to 2 lie in the header, 3 to 5 in the footer.
    static constexpr int32_t kItemsPerBand = 3;
    /// An item of kind kNoItem is empty; one of kind kPictureItem stands for
    /// its band's picture; any other kind is a text.
    static constexpr int32_t kNoItem = 0;
    static constexpr int32_t kPictureItem = 6;
    static constexpr int32_t kHeaderBand = 1;
    static constexpr int32_t kFooterBand = 7;

    /// kNoItem for an item number outside 0 to 5.
    int32_t GetHeaderFooterItemKind(int32_t item) const;
    /// The empty text for an item number outside 0 to 5.
    void GetHeaderFooterItemText(int32_t item, Quarn::unistring& text) const;
    /// The band's picture and its byte; a band other than the header or the
    /// footer leaves both untouched.
    void GetBandPicture(int32_t band, Quarn::UniversalPath& path, uint8_t& byte) const;
    /// 0 for a field that was not chosen.
    int32_t GetChosenFieldValue(const Quarn::KTAbstractKey& key) const;
    void GetScriptName(Quarn::unistring& text) const;

    void SetScriptName(const Quarn::unistring& name) { mScriptName = name; }
    /// False, changing nothing, for an item number outside 0 to 5.
    bool SetHeaderFooterItem(int32_t item, int32_t kind, const Quarn::unistring& text);
    /// False, changing nothing, for a band other than the header or the footer.
    bool SetBandPicture(int32_t band, const Quarn::UniversalPath& path, uint8_t byte);
    void SetChosenFieldValue(const Quarn::KTSerialKey<9>& key, int32_t value) { mChosenFields[key] = value; }

private:
    struct Item {
        int32_t kind{kNoItem};
        Quarn::unistring text;
    };
    static bool IsItem(int32_t item) { return item >= 0 && item < kItemCount; }

    Quarn::unistring mScriptName;
    std::array<Item, kItemCount> mItems{};
    Quarn::UniversalPath mHeaderPicture;
    Quarn::UniversalPath mFooterPicture;
    uint8_t mHeaderPictureByte{0};
    uint8_t mFooterPictureByte{0};
    std::map<Quarn::KTSerialKey<9>, int32_t> mChosenFields;
};
