#pragma once

#include "dbcore/DBError.h"

namespace Quarn {
class DBData;
class DBFieldSpec;
class DBRecordCursor;
class OVWindowModel;
} // namespace Quarn

/// Reads and writes the value of a container field for the clipboard: a
/// picture (PNG, JPEG, GIF) travels under its own type, a reference to a file
/// as that file's path (and as text). Other content (sounds, movies, PDFs,
/// dropped files, text) is not moved yet: copying it leaves the clipboard as
/// it was and pasting it is refused with kNotMoved, the value unchanged.
class ContainerDataAccessor {
public:
    /// The error of content that is not moved yet.
    static constexpr int32_t kNotMoved = 3;

    ContainerDataAccessor(Quarn::DBData& data, Quarn::DBRecordCursor* cursor)
        : mData(data), mCursor(cursor) {}

    /// Puts the value on the clipboard as its whole content.
    Quarn::DBError CopyToClipboard() const;
    /// Takes a picture, else a file path, from the clipboard into the value.
    /// `plain` changes nothing for these. A path that may never be opened
    /// (a device, a share) is refused with kInvalidRequest.
    Quarn::DBError PasteFromClipboard(Quarn::OVWindowModel& window, bool plain,
                                      const Quarn::DBFieldSpec& field);
    /// The value refers to a local file that may be opened.
    bool IsOpenableFileReference(Quarn::OVWindowModel& window) const;
    /// Hands the referenced file to the system's shell; its failure is the result.
    Quarn::DBError OpenFileReference(Quarn::OVWindowModel& window) const;

private:
    Quarn::DBData& mData;
    Quarn::DBRecordCursor* mCursor;
};
