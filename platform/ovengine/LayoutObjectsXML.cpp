/*
 * Turns layout objects into XML and back, using a scratch node of a key tree as the go-between.
 * Writing lets each object store itself under the scratch key, then copies the resulting nodes out
 * as hex. Reading puts the hex nodes back under that key and lets a newly created object read
 * itself from there. Links between objects travel as ids local to the document, and table
 * occurrences and fields travel by name, to be looked up in the receiving file's catalogs. The
 * scratch node is emptied before and after each object, so its former content is lost.
 */
#include "ovengine/LayoutObjectsXML.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OV_XML.h"
#include "ovengine/OV_XMLTree.h"

#include <charconv>
#include <map>

namespace Quarn {

namespace {

constexpr char16_t kLayoutObjectsRoot[] = u"layout-objects";

// Writes two upper-case digits per byte, high half first: the byte 63 becomes "3F".
std::string LayoutXMLHex(std::span<const uint8_t> bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 15]);
    }
    return text;
}

// Takes either letter case, so "3f" gives 3 * 16 + 15 = 63. Empty text succeeds with no bytes; an
// odd length or a foreign character fails, and bytes may then be partly filled.
bool LayoutXMLUnhex(const std::string& text, std::vector<uint8_t>& bytes) {
    if (text.size() % 2) return false;
    bytes.clear();
    bytes.reserve(text.size() / 2);
    const auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = nibble(text[i]), low = nibble(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(uint8_t(high * 16 + low));
    }
    return true;
}

// The whole text must be one number in range: "12a" fails because parsing stops before the "a",
// and empty text fails too.
bool LayoutXMLNumber(const unistring& text, int64_t& value) {
    const std::string utf8 = text.ToUTF8();
    if (utf8.empty()) return false;
    const auto [end, error] = std::from_chars(utf8.data(), utf8.data() + utf8.size(), value);
    return error == std::errc() && end == utf8.data() + utf8.size();
}

/// Every node below path (relative to the position), parents before children.
DBError CollectLayoutXMLNodes(KTPosition& position, const KTKey<255>& path, int depth,
                              std::vector<std::pair<KTKey<255>, std::vector<uint8_t>>>& nodes) {
    // The first call has depth 0 and each node found causes a call one deeper, so nodes may lie up
    // to 16 levels down; one at level 17 fails the whole walk.
    if (depth > 16) return DBError(DBError::kInvalidRequest);
    // Children are gathered first and descended into only after ForEachChild has returned, so the
    // position is not used for a second walk inside the callback.
    std::vector<std::pair<KTKey<255>, std::vector<uint8_t>>> children;
    DBError error = position.ForEachChild(path, [&](KTPosition::Bytes child, KTPosition::Bytes data) {
        KTKey<255> key = path;
        if (!key.AppendContent(child.data(), child.size())) return false;
        children.emplace_back(key, std::vector<uint8_t>(data.begin(), data.end()));
        return true;
    });
    if (error.IsError()) return error;
    for (auto& child : children) {
        // Copied before the move below, because the recursion still needs the key.
        const KTKey<255> key = child.first;
        nodes.push_back(std::move(child));
        error = CollectLayoutXMLNodes(position, key, depth + 1, nodes);
        if (error.IsError()) return error;
    }
    return DBError();
}

DBError Refuse(std::string& message, std::string reason) {
    message = std::move(reason);
    return DBError(DBError::kInvalidRequest);
}

} // namespace

DBError WriteLayoutObjectsXML(DBFileUser& fileUser, KTPosition& scratchRoot, const KTAbstractKey& scratchKey,
                              const std::vector<const LayoutObject*>& objects, std::string& utf8) {
    utf8.clear();
    // Ids are list positions counted from 1, which leaves 0 to mean no object. With keys 40 and 52
    // in the list, a parent key of 52 is written as "2" and a parent key of 99 as "0".
    std::map<uint64_t, size_t> ids;
    for (size_t i = 0; i < objects.size(); ++i)
        ids[objects[i]->GetKey().GetValue()] = i + 1;
    const auto idOf = [&](const KTSerialKey<9>& key) -> size_t {
        const auto found = ids.find(key.GetValue());
        return key.GetValue() && found != ids.end() ? found->second : 0;
    };
    OV_XML_Results tree;
    OV_XML_Node* root = tree.AddElement(nullptr, unistring(kLayoutObjectsRoot));
    root->SetAttribute(u"version", u"1");
    DBTableAliasCatalog& aliases = fileUser.GetTableAliasCatalog();
    for (size_t i = 0; i < objects.size(); ++i) {
        const LayoutObject& object = *objects[i];
        OV_XML_Node* element = tree.AddElement(root, u"object");
        element->SetAttribute(u"type", unistring::FromNumber((long long)object.GetType()));
        element->SetAttribute(u"id", unistring::FromNumber((long long)(i + 1)));
        element->SetAttribute(u"parent", unistring::FromNumber((long long)idOf(object.GetParentKey())));
        element->SetAttribute(u"label", unistring::FromNumber((long long)idOf(object.GetLabelKey())));
        const DBFieldSpec& field = object.GetFieldSpec();
        if (field.GetTableAliasKey().GetValue()) {
            element->SetAttribute(u"occurrence", aliases.GetMemberName(field.GetTableAliasKey()));
            if (DBFieldCatalog* fields = field.GetFieldCatalog(fileUser))
                element->SetAttribute(u"field", fields->GetMemberName(field.GetFieldKey()));
        }
        if (const auto* portal = dynamic_cast<const PortalLayoutObject*>(&object);
            portal && !portal->GetTableAliasKey().IsEmpty())
            element->SetAttribute(u"rows-of", aliases.GetMemberName(portal->GetTableAliasKey()));

        // Anything left under the scratch key would otherwise be collected as part of this object.
        if (scratchRoot.NodeExists(scratchKey)) scratchRoot.Delete(scratchKey);
        KTPosition node;
        DBError error = node.PutAnchor(scratchRoot, scratchKey);
        if (!error.IsError()) error = object.Write(node);
        std::vector<std::pair<KTKey<255>, std::vector<uint8_t>>> nodes;
        if (!error.IsError()) error = CollectLayoutXMLNodes(node, KTKey<255>(), 0, nodes);
        // Runs on failure too. The nodes were copied into the vector, so the XML below no longer
        // needs the scratch data.
        scratchRoot.Delete(scratchKey);
        if (error.IsError()) return error;
        for (const auto& [key, data] : nodes) {
            OV_XML_Node* record = tree.AddElement(element, u"node");
            record->SetAttribute(u"key", unistring::FromUTF8(LayoutXMLHex({key.GetContent(), key.GetLength()})));
            record->SetAttribute(u"data", unistring::FromUTF8(LayoutXMLHex(data)));
        }
    }
    return WriteBuffer(tree, utf8);
}

// Gives objects back only when the whole document is accepted; on a refusal the list stays empty
// and message holds the reason. Parent and label links come back as indexes into the list, with -1
// for none.
DBError ReadLayoutObjectsXML(DBFileUser& fileUser, KTPosition& scratchRoot, const KTAbstractKey& scratchKey,
                             const char* bytes, size_t length, std::vector<ReadLayoutObject>& objects,
                             std::string& message, const LayoutObjectsXMLLimits& limits) {
    objects.clear();
    message.clear();
    if (!bytes || length == 0) return Refuse(message, "no layout objects");
    if (length > limits.maxBytes) return Refuse(message, "the layout objects are too large");
    OV_XML_Parser parser;
    parser.GetSettings().maxBytes = limits.maxBytes;
    parser.GetSettings().maxDepth = limits.maxDepth;
    parser.GetSettings().maxElements = limits.maxElements;
    OV_XML_Results tree;
    if (tree.Parse(parser, bytes, length).IsError()) return Refuse(message, tree.GetParseMessage());
    const OV_XML_Node* root = tree.GetNextPeer(nullptr);
    if (!root || root->GetName() != unistring(kLayoutObjectsRoot) || root->GetAttribute(u"version") != u"1")
        return Refuse(message, "not layout objects");

    // The elements are listed before any is read, so that a reference can point to an object
    // further down the document.
    std::vector<const OV_XML_Node*> elements;
    for (const OV_XML_Node* child = root->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child->IsText()) continue;
        if (child->GetName() != u"object") return Refuse(message, "an unknown element");
        if (elements.size() == limits.maxObjects) return Refuse(message, "too many layout objects");
        elements.push_back(child);
    }
    if (elements.empty()) return Refuse(message, "no layout objects");
    std::map<int64_t, size_t> indexOfId;
    for (size_t i = 0; i < elements.size(); ++i) {
        int64_t id = 0;
        // Ids must be positive and unique but need not be consecutive: ids 5 and 9 map to indexes
        // 0 and 1. A repeated id makes emplace report false.
        if (!LayoutXMLNumber(elements[i]->GetAttribute(u"id"), id) || id <= 0 || !indexOfId.emplace(id, i).second)
            return Refuse(message, "an object without an id of its own");
    }
    // A missing attribute or "0" succeeds with index -1. Text that is no number, a negative id or
    // an id no element has fails.
    const auto reference = [&](const OV_XML_Node* element, const char16_t* name, int64_t& index) {
        int64_t id = 0;
        index = -1;
        const unistring text = element->GetAttribute(name);
        if (text.empty()) return true;
        if (!LayoutXMLNumber(text, id) || id < 0) return false;
        if (id == 0) return true;
        const auto found = indexOfId.find(id);
        if (found == indexOfId.end()) return false;
        index = int64_t(found->second);
        return true;
    };

    DBTableAliasCatalog& aliases = fileUser.GetTableAliasCatalog();
    std::vector<ReadLayoutObject> read;
    for (const OV_XML_Node* element : elements) {
        int64_t type = 0;
        // The last comparison catches values that change when narrowed: 4294967297 becomes 1,
        // which could pass as a valid type.
        if (!LayoutXMLNumber(element->GetAttribute(u"type"), type) || !LayoutObject::IsValidType(int32_t(type)) ||
            type != int32_t(type))
            return Refuse(message, "an unknown layout object type");
        ReadLayoutObject entry;
        if (!reference(element, u"parent", entry.parentIndex) || !reference(element, u"label", entry.labelIndex))
            return Refuse(message, "a reference to an object that is not there");
        if (entry.parentIndex >= 0 && elements[size_t(entry.parentIndex)] == element)
            return Refuse(message, "an object that lies in itself");

        if (scratchRoot.NodeExists(scratchKey)) scratchRoot.Delete(scratchKey);
        KTPosition node;
        DBError error = node.PutAnchor(scratchRoot, scratchKey);
        size_t count = 0;
        // A storage error ends the loop early and is turned into a refusal after the scratch node
        // has been deleted.
        for (const OV_XML_Node* record = element->GetFirstChild(); record && !error.IsError();
             record = record->GetNextSibling()) {
            if (record->IsText()) continue;
            std::vector<uint8_t> key, data;
            // A key must have 1 to 255 bytes to fit the path type, while data may be empty. The
            // node limit is tested before anything is decoded.
            if (record->GetName() != u"node" || ++count > limits.maxNodesPerObject ||
                !LayoutXMLUnhex(record->GetAttribute(u"key").ToUTF8(), key) ||
                !LayoutXMLUnhex(record->GetAttribute(u"data").ToUTF8(), data) || key.empty() || key.size() > 255 ||
                data.size() > 0x7fffffff) {
                // Each return from inside this loop has to remove the scratch node itself, as the
                // common deletion comes only after the read.
                scratchRoot.Delete(scratchKey);
                return Refuse(message, "an object record that does not read");
            }
            const KTKey<255> path = KTKey<255>::FromContent(key.data(), key.size());
            if (!path.IsWellFormed()) {
                scratchRoot.Delete(scratchKey);
                return Refuse(message, "an object record that does not read");
            }
            error = node.Put(path, data.data(), uint32_t(data.size()));
        }
        std::unique_ptr<LayoutObject> object = LayoutObjectFactory::Create(int32_t(type));
        if (!error.IsError()) {
            KTPosition reading;
            error = reading.SetAnchor(scratchRoot, scratchKey);
            if (!error.IsError()) error = object->Read(reading);
        }
        scratchRoot.Delete(scratchKey);
        // The object's type after reading must still equal the type attribute it was created from.
        if (error.IsError() || object->GetType() != type) return Refuse(message, "an object record that does not read");

        // Keys of the file it came from mean nothing here.
        object->SetParentKey(LayoutObject::kNoObjectKey);
        // The caller gets these links through parentIndex and labelIndex instead.
        object->SetLabelKey(LayoutObject::kNoObjectKey);
        object->Select(false);
        DBFieldSpec field;
        KTSerialKey<9> aliasKey, fieldKey;
        if (aliases.GetKeyByName(element->GetAttribute(u"occurrence"), aliasKey)) {
            // The occurrence is set first because the field catalog is looked up through it. If
            // the field name is then not found, the occurrence stays without a field; the
            // repetition is kept either way.
            field.Set(aliasKey, KTSerialKey<9>(), object->GetFieldSpec().GetRepetition());
            if (DBFieldCatalog* fields = field.GetFieldCatalog(fileUser);
                fields && fields->GetKeyByName(element->GetAttribute(u"field"), fieldKey))
                field.Set(aliasKey, fieldKey, object->GetFieldSpec().GetRepetition());
        }
        // Set even when no occurrence matched, so the field keys read from the record never
        // remain.
        object->SetFieldSpec(field);
        if (auto* portal = dynamic_cast<PortalLayoutObject*>(object.get())) {
            KTSerialKey<9> rowsKey;
            if (aliases.GetKeyByName(element->GetAttribute(u"rows-of"), rowsKey)) portal->SetTableAliasKey(rowsKey);
            else portal->SetTableAliasKey(KNull);
        }
        entry.object = std::move(object);
        read.push_back(std::move(entry));
    }
    // A parent chain that comes back on itself would hold no object in the layout.
    for (size_t i = 0; i < read.size(); ++i) {
        // Without a loop, a chain among n objects passes at most n - 1 parents. With two objects
        // that are each other's parent, steps reaches 3, which exceeds 2, and the document is
        // refused.
        int64_t at = read[i].parentIndex;
        for (size_t steps = 0; at >= 0; ++steps, at = read[size_t(at)].parentIndex)
            if (steps > read.size()) return Refuse(message, "objects that lie in one another");
    }
    objects = std::move(read);
    return DBError();
}

} // namespace Quarn
