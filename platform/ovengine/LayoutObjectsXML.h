#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Quarn {

class DBFileUser;
class KTPosition;
class LayoutObject;

/// Layout objects as XML, for the clipboard and drags: the way objects
/// travel between layouts, files and program runs.
///
///   <layout-objects version="1">
///     <object type="1" id="1" parent="0" label="2"
///             occurrence="Contacts" field="Last Name">
///       <node key="HEX" data="HEX"/>...
///     </object>
///   </layout-objects>
///
/// An object's record is carried node by node as the store writes it. Keys
/// belong to one file: objects refer to one another by their ids in the
/// document, and to fields and table occurrences by name, resolved in the
/// file that reads them.
struct LayoutObjectsXMLLimits {
    size_t maxBytes{16 * 1024 * 1024};
    int32_t maxDepth{8};
    int64_t maxElements{400000};
    size_t maxObjects{20000};
    size_t maxNodesPerObject{256};
};

/// Writes the objects (given in layout order) as the document. Scratch is a
/// node of a file's temporary store that the writer may fill and removes.
DBError WriteLayoutObjectsXML(DBFileUser& fileUser, KTPosition& scratchRoot, const KTAbstractKey& scratchKey,
                              const std::vector<const LayoutObject*>& objects, std::string& utf8);

/// One object read from the document, keyless: parentIndex and labelIndex
/// name other objects of the same read (by their place in the list), or -1.
struct ReadLayoutObject {
    std::unique_ptr<LayoutObject> object;
    int64_t parentIndex{-1};
    int64_t labelIndex{-1};
};

/// Reads every object of the document, or none: a document that does not
/// parse, breaks a limit, names an unknown object type or a reference that
/// is not in it is refused (kInvalidRequest) with its reason in message.
/// Fields and occurrences not found in the file are left unset (shown as
/// missing).
DBError ReadLayoutObjectsXML(DBFileUser& fileUser, KTPosition& scratchRoot, const KTAbstractKey& scratchKey,
                             const char* bytes, size_t length, std::vector<ReadLayoutObject>& objects,
                             std::string& message, const LayoutObjectsXMLLimits& limits = {});

} // namespace Quarn
