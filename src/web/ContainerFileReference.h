#pragma once

#include "basekit/UniversalPath.h"
#include "dbcore/DBError.h"

namespace Quarn {
class DBData;
}

/// A container that holds a reference to a file rather than the file: its type
/// code is kReferenceType and its bytes are lines of UTF-8 text, of which the
/// first "file:" or "image:" line names the file the way users type
/// references. Relative names lie beside the database file. A container's
/// reference text (its lines separated by CR) is read the same way.
///
/// Only local files are ever resolved. Device names, network shares and the
/// platform's raw device namespaces are refused, whatever the record says:
/// record data is input, and a path taken from it must never open a device or
/// reach another machine.
namespace ContainerFileReference {

constexpr char kReferenceType[5] = "FREF";

/// The referenced file's path, or kInvalidRequest (nothing resolved) for data
/// that is no reference, a hosted or refused path, or a malformed one.
Quarn::DBError Resolve(const Quarn::DBData& data, const Quarn::UniversalPath& databaseFolder,
                       Quarn::UniversalPath& resolved);
/// The path text (after the reference's prefix) is one that may never be opened.
bool IsRefusedPath(const std::string& path);

} // namespace ContainerFileReference
