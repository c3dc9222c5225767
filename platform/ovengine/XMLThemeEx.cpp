/*
 * Carries a theme between a document tree and ThemeDef by way of the stored record, spelled as hex
 * text. A reading item decodes its element's text and lets ThemeDef check the bytes; a writing
 * item asks its source for a theme, encodes it and appends a new element. The writing flag decides
 * which half works: the other half's calls answer kInvalidRequest or an empty name.
 */
#include "ovengine/XMLThemeEx.h"

#include "dbcore/DBCatalog.h"
#include "ovengine/OV_XMLTree.h"
#include "ovengine/ThemeDef.h"

namespace Quarn {

namespace {

constexpr char16_t kThemeHexDigits[] = u"0123456789abcdef";

int ThemeHexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

/// False for text that is not pairs of hex digits (white space aside).
bool ThemeFromHex(const unistring& text, std::string& bytes) {
    bytes.clear();
    // Holds the first digit of a pair, or -1 between pairs. For "4a", 4 waits here, then 10 joins
    // it as (4 << 4) | 10, the byte 0x4A.
    int high = -1;
    for (char16_t c : text) {
        if (c == u' ' || c == u'\n' || c == u'\r' || c == u'\t') continue;
        const int value = ThemeHexValue(c);
        if (value < 0) return false;
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(char((high << 4) | value));
            high = -1;
        }
    }
    // A digit still waiting means an odd number of digits; empty text passes and gives no bytes.
    return high < 0;
}

} // namespace

XMLThemeEx::XMLThemeEx(std::shared_ptr<OV_XML_Results> tree, OV_XML_Node* node, bool writing)
    : mTree(std::move(tree)), mNode(node), mWriting(writing) {}

unistring XMLThemeEx::GetName() const {
    if (mWriting || !mNode) return {};
    return mNode->GetAttribute(kName);
}

bool XMLThemeEx::IsValid() const {
    if (mWriting) return mTree != nullptr;
    if (!mNode || mNode->IsText() || mNode->GetName() != kElement) return false;
    const unistring name = GetName();
    if (name.empty() || name.size() > DBCatalog::kMaxNameLength) return false;
    // The theme is decoded in full just to be judged and then dropped, so each call costs a whole
    // read.
    ThemeDef theme;
    return !GetThemeDefinition(theme).IsError();
}

DBError XMLThemeEx::GetThemeDefinition(ThemeDef& theme) const {
    if (mWriting || !mNode) return DBError(DBError::kInvalidRequest);
    const OV_XML_Node* styles = mNode->FindChild(kStyles);
    std::string bytes;
    // An element without styles skips the decoding and passes no bytes on, which reads as an empty
    // theme.
    if (styles && !ThemeFromHex(styles->GetTextContent(), bytes)) return DBError(DBError::kFileDamaged);
    return theme.ReadBytes(std::move(bytes));
}

DBError XMLThemeEx::Read(ItemEx& sourceItem) {
    auto* source = dynamic_cast<ThemeSource*>(&sourceItem);
    if (!mWriting || !mTree || !source) return DBError(DBError::kInvalidRequest);
    ThemeDef theme;
    // Both conversions come before the tree is touched, so a failure in either adds no element.
    if (DBError error = source->GetThemeDefinition(theme); error.IsError()) return error;
    std::string bytes;
    if (DBError error = theme.WriteBytes(bytes); error.IsError()) return error;
    unistring hex;
    hex.reserve(bytes.size() * 2);
    // The bytes are taken as unsigned because a negative char would index before the digit table.
    for (unsigned char byte : bytes) {
        hex += kThemeHexDigits[byte >> 4];
        hex += kThemeHexDigits[byte & 0xF];
    }
    OV_XML_Node* element = mTree->AddElement(mNode, kElement);
    if (!element) return DBError(DBError::kInvalidRequest);
    element->SetAttribute(kName, source->GetThemeName());
    mTree->AddText(mTree->AddElement(element, kStyles), hex);
    return DBError();
}

} // namespace Quarn
