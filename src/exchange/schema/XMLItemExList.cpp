/*
 * Carries schema items over the clipboard as XML, in both directions. Copying writes each source
 * item into a shared tree, turns the tree into bytes and puts those on the clipboard. Pasting
 * parses the bytes into a tree, wraps its nodes as items and passes that list to the destination's
 * ImportFrom. Both directions report to the one ItemImportProgress. A list's item node has two
 * meanings: the parent of the items when writing, the first of the items when reading.
 */
#include "exchange/schema/XMLItemExList.h"

#include "dbcore/DBFileUser.h"
#include "dbcore/DBResource.h"
#include "exchange/schema/ItemImportProgress.h"
#include "ovengine/OV_XML.h"
#include "ovengine/OV_XMLTree.h"
#include "ovengine/OVThemeCatalog.h"
#include "ovengine/XMLThemeEx.h"
#include "platkit/XScrap.h"

using Quarn::DBError;
namespace ClipText = Quarn::ItemTransferText;

namespace {

const Quarn::OV_XML* (*sProgramXMLService)() = nullptr;

/// The program's XML service; none before it started (and in a process
/// without the program, where a test starts its own).
const Quarn::OV_XML* ClipboardXMLService() {
    static Quarn::OV_XML fallback;
    if (const Quarn::OV_XML* service = sProgramXMLService ? sProgramXMLService() : nullptr) return service;
    // Startup is tried again on each later call for as long as the fallback has not started.
    if (!fallback.IsStarted()) (void)fallback.Startup();
    return &fallback;
}

} // namespace

// The function is kept and asked at each use, so the service may start later than this call. Null
// brings back the fallback.
void SetProgramXMLServiceSource(const Quarn::OV_XML* (*source)()) {
    sProgramXMLService = source;
}

DBError XMLItemExList::ImportFrom(ItemExList& source) {
    ItemImportProgress& progress = ItemImportProgress::Get();
    progress.ReportPhase(GetKind(), 4, int64_t(source.GetCount()), CountsItemsInProgress());
    DBError error;
    for (size_t i = 0; i < source.GetCount() && !error.IsError(); ++i) {
        // The first error ends the loop. A cancel leaves at once, while another error still takes
        // its progress step, and a stop seen there replaces it with a cancel.
        error = WriteItem(mItemNode, source.GetItem(i));
        if (error.IsCancel()) break;
        if (!progress.Continue(GetKind())) error = DBError(DBError::kUserCancel);
    }
    return error;
}

std::unique_ptr<Quarn::ItemEx> XMLThemeExList::NewItemFromNode(Quarn::OV_XML_Node* node) {
    return std::make_unique<Quarn::XMLThemeEx>(mTree, node);
}

DBError XMLThemeExList::WriteItem(Quarn::OV_XML_Node* node, Quarn::ItemEx& source) {
    // The writer is temporary; what it reads from the source stays in the tree under the node.
    Quarn::XMLThemeEx writer(mTree, node, true);
    return writer.Read(source);
}

bool ClipboardHasXMTHData() { return XScrap::TestScrap(XScrap::kType_XMTH); }

void CopyThemesToClipboard(Quarn::OVThemeCatalog& catalog, const std::vector<Quarn::KTSerialKey<9>>& keys) {
    CopyThemesAsXML(catalog, keys, ClipText::kKindThemes, XScrap::kType_XMTH);
}

void CopyThemesAsXML(Quarn::OVThemeCatalog& catalog, const std::vector<Quarn::KTSerialKey<9>>& keys, int32_t kind,
                     Quarn::QuadChar type) {
    ItemImportProgress& progress = ItemImportProgress::Get();
    // The task is ended below only if it was begun here, so a copy inside a larger transfer leaves
    // the outer task running.
    const bool began = !progress.IsRunning();
    if (began) progress.Begin(ItemImportProgress::kCopyToClipboard, kind);
    {
        DBThemeExList source(catalog, keys);
        // An outer task may already have been stopped, in which case the clipboard is not touched.
        if (!progress.IsAborted()) {
            auto tree = std::make_shared<Quarn::OV_XML_Results>();
            XMLThemeExList xml(tree);
            PutItemsOnClipboard(source, xml, type);
        }
    }
    if (began) EndItemImportTask();
}

void PutItemsOnClipboard(DBCatalogMemberExList& source, XMLItemExList& xml, Quarn::QuadChar type) {
    // Copy with nothing chosen leaves the clipboard as it was.
    if (source.GetCount() == 0) return;
    // The items go under the document's root.
    Quarn::OV_XML_Results& tree = xml.GetTree();
    if (!xml.GetItemNode()) {
        // The same element name and type attribute are what FindClipboardItemNodes looks for when
        // pasting.
        Quarn::OV_XML_Node* root = tree.AddElement(nullptr, Quarn::kOVXML_SnippetParent);
        root->SetAttribute(Quarn::kOVXML_Type, Quarn::kOVXML_OVObjectList);
        xml.SetItemNode(root);
    }
    // Only a cancel gives up the copy; after another error the items written so far still go to
    // the clipboard.
    if (xml.ImportFrom(source).IsCancel()) return;
    ItemImportProgress& progress = ItemImportProgress::Get();
    if (progress.IsRunning()) {
        progress.ReportClipboardPhase(0);
        // First of the four steps that phase 0 announces; two follow the writing of the text and
        // one the clipboard call.
        progress.Continue(0);
    }
    std::vector<uint8_t> buffer;
    // The text is made before the clipboard is cleared, so the old contents stay in place during
    // the slow part.
    WriteXMLToBuffer(xml, buffer);
    progress.Continue(0);
    progress.Continue(0);
    XScrap::ClearScrap();
    XScrap::PutScrap(type, std::move(buffer));
    progress.Continue(0);
}

void WriteXMLToBuffer(XMLItemExList& xml, std::vector<uint8_t>& buffer) {
    // When there is no service or the tree can't be written, the buffer is left as it was passed
    // in.
    if (!ClipboardXMLService()) return;
    std::string text;
    if (Quarn::WriteBuffer(xml.GetTree(), text).IsError()) return;
    buffer.assign(text.begin(), text.end());
}

DBError PasteThemesFromClipboard(Quarn::OVThemeCatalog& catalog, std::vector<Quarn::KTSerialKey<9>>* keySink) {
    auto tree = std::make_shared<Quarn::OV_XML_Results>();
    XMLThemeExList source(tree);
    DBThemeExList destination(catalog, keySink, nullptr);
    return RunItemPaste(source, destination, XScrap::kType_XMTH, nullptr);
}

DBError RunItemPaste(XMLItemExList& source, DBCatalogMemberExList& destination, Quarn::QuadChar type,
                     const Quarn::unistring* parentName) {
    // Fetched before the paste, so that the header, the items' lines and the closing line go to
    // one log.
    Quarn::ItemImportEventLogger* logger = destination.GetImportLogger();
    Quarn::DBFileUser* file = destination.GetListFileUser();
    if (logger && file) logger->SetItemName(file->GetFileName(), false);
    if (logger)
        logger->Log(ClipText::kGroup, ClipText::kLogPasteHeader, 0,
                    Quarn::DBResource::GetResourceString(ClipText::kGroup, destination.GetKind()));
    if (logger && parentName) logger->SetItemName(*parentName, true);
    const DBError error = PasteItemsFromClipboard(source, destination, type);
    // Popped before the closing line, which belongs to the whole paste and not to the parent; the
    // condition must match the one that set the name.
    if (logger && parentName) logger->PopItemName();
    if (logger) {
        logger->cancelled = error.IsCancel();
        logger->Log(ClipText::kGroup, logger->cancelled ? ClipText::kLogCancelled : ClipText::kLogCompleted, 0, {});
        logger->Flush();
    }
    return error;
}

DBError PasteItemsFromClipboard(XMLItemExList& source, DBCatalogMemberExList& destination, Quarn::QuadChar type) {
    ItemImportProgress& progress = ItemImportProgress::Get();
    // Does nothing if a task is already running, but the end below closes whichever task is there.
    progress.Begin(ItemImportProgress::kPasteFromClipboard, destination.GetKind());
    DBError error;
    std::vector<uint8_t> data;
    // A clipboard without data of this type is no error: nothing is pasted and the result is
    // success.
    if (XScrap::GetScrap(type, data) && !data.empty()) {
        error = ParseClipboardXML(source, data.data(), data.size());
        // Outside input that was refused pastes nothing, and the log says why.
        if (!error.IsCancel() && source.GetTree().IsEmpty())
            if (Quarn::ItemImportEventLogger* logger = destination.GetImportLogger())
                logger->Log(ClipText::kGroup, ClipText::kLogRefusedDocument, 0,
                            Quarn::unistring::FromUTF8(source.GetTree().GetParseMessage()));
    }
    // Every item is read from the document before the first is created, so
    // a paste into the file the items came from reads nothing it makes.
    if (!error.IsCancel() && source.GetCount() > 0) error = destination.ImportFrom(source);
    EndItemImportTask();
    return error;
}

DBError ParseClipboardXML(XMLItemExList& xml, const uint8_t* data, size_t size) {
    ItemImportProgress& progress = ItemImportProgress::Get();
    if (progress.IsRunning()) progress.ReportClipboardPhase(1);
    progress.Continue(xml.GetKind());
    if (const Quarn::OV_XML* service = ClipboardXMLService()) {
        // The parse result is dropped because a refused document shows itself as an empty tree,
        // which PasteItemsFromClipboard checks for and logs.
        if (std::unique_ptr<Quarn::OV_XML_Parser> parser = service->GetParser(Quarn::OV_XML::kSAXParser))
            (void)xml.GetTree().Parse(*parser, reinterpret_cast<const char*>(data), size);
    }
    // Second of the two parsing steps; a stop here returns before any item is read.
    if (!progress.Continue(xml.GetKind())) return DBError(DBError::kUserCancel);
    return ReadXMLItems(xml);
}

DBError ReadXMLItems(XMLItemExList& xml) {
    ItemImportProgress& progress = ItemImportProgress::Get();
    progress.ReportPhase(xml.GetKind(), 3, 0, false);
    // Finding no accepted root leaves the node null, so the loop doesn't run and the list stays
    // empty without an error.
    if (!xml.GetItemNode()) xml.SetItemNode(FindClipboardItemNodes(xml.GetTree()));
    // Items beyond kMaxItems are left unread, which bounds what one document can create.
    for (Quarn::OV_XML_Node* node = xml.GetItemNode(); node && xml.GetCount() < XMLItemExList::kMaxItems;
         node = node->GetNextSibling()) {
        // Text between elements, such as line breaks, is no item and takes no progress step.
        if (node->IsText()) continue;
        std::unique_ptr<Quarn::ItemEx> item = xml.NewItemFromNode(node);
        // An invalid item is dropped and the reading goes on; its step is still counted.
        if (item && item->IsValid()) xml.Append(std::move(item));
        if (!progress.Continue(xml.GetKind())) return DBError(DBError::kUserCancel);
    }
    return DBError();
}

Quarn::OV_XML_Node* FindClipboardItemNodes(Quarn::OV_XML_Results& tree) {
    Quarn::OV_XML_Node* root = tree.GetNextPeer(nullptr);
    if (!root) return nullptr;
    // The snippet root needs both its name and its type attribute, while the legacy root is
    // accepted by name alone. Any other root yields no items.
    const bool snippet = root->GetName() == Quarn::kOVXML_SnippetParent &&
                         tree.GetAttribute(root, Quarn::kOVXML_Type) == Quarn::kOVXML_OVObjectList;
    if (!snippet && root->GetName() != Quarn::kOVXML_LegacyClipboard) return nullptr;
    // This may be a text node; ReadXMLItems skips those while it walks the siblings.
    return tree.GetFirstChild(root);
}
