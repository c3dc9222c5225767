#pragma once

#include "ovengine/ItemEx.h"

#include <memory>

namespace Quarn {

class OV_XML_Node;
class OV_XML_Results;

/// The root of a document of items on the clipboard: an element named
/// kOVXML_SnippetParent whose kOVXML_Type attribute is kOVXML_OVObjectList,
/// or, as older copies wrote it, an element named kOVXML_LegacyClipboard.
/// Its children are the items.
inline constexpr char16_t kOVXML_SnippetParent[] = u"Snippet";
inline constexpr char16_t kOVXML_Type[] = u"type";
inline constexpr char16_t kOVXML_OVObjectList[] = u"ObjectList";
inline constexpr char16_t kOVXML_LegacyClipboard[] = u"Clipboard";

/// A theme held as an element of a document tree:
///   <Theme name="..."><Styles>hex of the theme's stored record</Styles></Theme>
/// A reading item stands on an element of a parsed document (outside input:
/// the name and the record are checked as a file's are); a writing item
/// appends the element for the theme it reads from under its node.
class XMLThemeEx : public ItemEx, public ThemeSource {
public:
    static constexpr char16_t kElement[] = u"Theme";
    static constexpr char16_t kName[] = u"name";
    static constexpr char16_t kStyles[] = u"Styles";

    XMLThemeEx(std::shared_ptr<OV_XML_Results> tree, OV_XML_Node* node, bool writing = false);

    /// A reading item: an element of a theme with a name a catalog takes and
    /// styles that read as a stored theme.
    bool IsValid() const override;
    /// A writing item: appends the source theme (a ThemeSource).
    DBError Read(ItemEx& source) override;
    DBError Delete() override { return DBError(); }
    DBError Create(ItemEx&) override { return DBError(DBError::kInvalidRequest); }
    unistring GetName() const override;

    unistring GetThemeName() const override { return GetName(); }
    DBError GetThemeDefinition(ThemeDef& theme) const override;

private:
    std::shared_ptr<OV_XML_Results> mTree;
    OV_XML_Node* mNode;
    bool mWriting;
};

} // namespace Quarn
