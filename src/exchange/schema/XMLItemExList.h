#pragma once

#include "basekit/QuadChar.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"
#include "exchange/schema/ItemExList.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quarn {
class OV_XML;
class OV_XML_Node;
class OV_XML_Results;
class OVThemeCatalog;
} // namespace Quarn

/// Items held as elements of one document tree: the document put on the
/// clipboard, or read from it.
class XMLItemExList : public ItemExList {
public:
    /// The most items one document gives: a document from outside may list
    /// any number of elements.
    static constexpr size_t kMaxItems = 10000;

    explicit XMLItemExList(std::shared_ptr<Quarn::OV_XML_Results> tree) : mTree(std::move(tree)) {}

    /// Writes the source items into the tree, under the item node.
    Quarn::DBError ImportFrom(ItemExList& source) override;
    virtual std::unique_ptr<Quarn::ItemEx> NewItemFromNode(Quarn::OV_XML_Node* node) = 0;
    virtual Quarn::DBError WriteItem(Quarn::OV_XML_Node* node, Quarn::ItemEx& source) = 0;

    Quarn::OV_XML_Results& GetTree() const { return *mTree; }
    Quarn::OV_XML_Node* GetItemNode() const { return mItemNode; }
    void SetItemNode(Quarn::OV_XML_Node* node) { mItemNode = node; }

protected:
    std::shared_ptr<Quarn::OV_XML_Results> mTree;
    Quarn::OV_XML_Node* mItemNode{nullptr};
};

/// Themes in a document.
class XMLThemeExList : public XMLItemExList {
public:
    using XMLItemExList::XMLItemExList;
    int32_t GetKind() const override { return Quarn::ItemTransferText::kKindThemes; }
    std::unique_ptr<Quarn::ItemEx> NewItemFromNode(Quarn::OV_XML_Node* node) override;
    Quarn::DBError WriteItem(Quarn::OV_XML_Node* node, Quarn::ItemEx& source) override;
};

/// Whether the clipboard holds themes; the theme dialog's Paste follows it.
bool ClipboardHasXMTHData();
/// Copies the catalog's themes of the keys to the clipboard (nothing with no key).
void CopyThemesToClipboard(Quarn::OVThemeCatalog& catalog, const std::vector<Quarn::KTSerialKey<9>>& keys);
void CopyThemesAsXML(Quarn::OVThemeCatalog& catalog, const std::vector<Quarn::KTSerialKey<9>>& keys, int32_t kind,
                     Quarn::QuadChar type);
void PutItemsOnClipboard(DBCatalogMemberExList& source, XMLItemExList& xml, Quarn::QuadChar type);
/// The tree as UTF-8 bytes, with the document's root around the items.
void WriteXMLToBuffer(XMLItemExList& xml, std::vector<uint8_t>& buffer);
/// Makes the clipboard's themes in the catalog; their keys go to the sink.
Quarn::DBError PasteThemesFromClipboard(Quarn::OVThemeCatalog& catalog, std::vector<Quarn::KTSerialKey<9>>* keySink);
Quarn::DBError RunItemPaste(XMLItemExList& source, DBCatalogMemberExList& destination, Quarn::QuadChar type,
                            const Quarn::unistring* parentName);
Quarn::DBError PasteItemsFromClipboard(XMLItemExList& source, DBCatalogMemberExList& destination,
                                       Quarn::QuadChar type);
/// Parses the bytes into the list's tree through the XML service; a refused
/// or broken document leaves the tree empty (the reason is logged by the
/// caller). 1 when cancelled.
Quarn::DBError ParseClipboardXML(XMLItemExList& xml, const uint8_t* data, size_t size);
Quarn::DBError ReadXMLItems(XMLItemExList& xml);
/// The first item element under the document's root; none for another root.
Quarn::OV_XML_Node* FindClipboardItemNodes(Quarn::OV_XML_Results& tree);

/// The program's XML service, which its application object starts; the program
/// installs where it is. Without one (or before it started) the clipboard's XML
/// goes through a service of this library's own.
void SetProgramXMLServiceSource(const Quarn::OV_XML* (*source)());
