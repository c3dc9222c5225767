#pragma once

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Quarn {
class DBData;
class DBFieldSpec;
class OVWindowModel;
} // namespace Quarn

/// Files that reach a web viewer from the desktop: an address of a local file
/// made a path, and a dropped file stored into the container field an
/// interactive container shows.
namespace WebContainerDrop {

// Errors.
/// The address names no local file that may be opened.
inline constexpr int32_t kNotLocalFile = 5;
/// The file is larger than a container takes.
inline constexpr int32_t kFileTooLarge = 812;
/// The largest file a drop stores: container data is held in memory whole.
inline constexpr uint64_t kMaxFileBytes = uint64_t(512) << 20;

/// A "file:" address (no host, or "localhost") made the local path it names,
/// percent escapes decoded. The address is only read, never fetched: kNotLocalFile
/// for another scheme or host, an escape that is no byte, a NUL, a path
/// references may never open (devices, shares), or no regular file there;
/// kFileTooLarge beyond kMaxFileBytes.
Quarn::DBError ResolveLocalFile(const std::string& address, Quarn::UniversalPath& file);

/// Whether a dropped path is one to store: not the container cache's own
/// files (the container's content dragged back), not a folder.
bool IsStorableDrop(const Quarn::unistring& path);

/// The dropped file goes into the field for the record: while the field is
/// the window's entered object, as a paste into it (saved when it is left);
/// otherwise into the window's current record at once, which `recordKey`
/// must name (else kInvalidRequest); or, for another record (a list's other
/// row, a portal's related row), handed to `writeOtherRecord`, given for
/// that case only, which writes it there. A picture the library cannot read is said and stored as
/// a file; a refused or failed load stores nothing and leaves the field as
/// it was.
Quarn::DBError InsertFileIntoWebContainer(
    Quarn::OVWindowModel& window, const Quarn::DBFieldSpec& field, const Quarn::KTSerialKey<9>& objectKey,
    const Quarn::KTSerialKey<9>& recordKey, const Quarn::UniversalPath& path,
    const std::function<Quarn::DBError(const Quarn::DBData&)>& writeOtherRecord = {});

} // namespace WebContainerDrop
