#pragma once

#include "basekit/Coord.h"

#include "basekit/QuadChar.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "web/XHandleProxy.h"

#include <string_view>

namespace Quarn {
class ActiveObjectBase;
class DBBinaryData;
class DBData;
class DBFieldSpec;
class DBFileUser;
class DBRecordCursor;
class LayoutObject;
class OVLayout;
class OVWindowModel;
class Task;
class UniversalPath;
} // namespace Quarn
class XDragRef;

/// Reads data by flavour from the clipboard or from a drop, so that paste and
/// drop run the same code. A source without a drag reads the clipboard.
class ContainerScrapSource {
public:
    explicit ContainerScrapSource(XDragRef* drag = nullptr) : mDrag(drag) {}

    bool HasFlavor(Quarn::QuadChar type) const;
    /// The flavour's bytes in a new handle; false (and no handle) when there are none.
    bool GetFlavorData(Quarn::QuadChar type, XSharedHandle& handle, uint32_t& size) const;
    /// Adds the flavour as a stream of the store type (none: the flavour's
    /// own); a DIB becomes a kType_BMP bitmap file.
    bool AddFlavorStream(Quarn::DBBinaryData& data, Quarn::QuadChar flavor,
                         Quarn::QuadChar storeType = Quarn::QuadChar::kType_None) const;
    /// The flavour's UTF-16 text without one trailing NUL.
    bool GetFlavorText(Quarn::QuadChar type, Quarn::unistring& text) const;
    /// The flavour's text becomes the value's text.
    bool SetDataFromFlavorText(Quarn::DBData& value, Quarn::QuadChar type) const;
    /// The first path of the dropped or copied files (kType_HDrop).
    bool GetDroppedFilePath(Quarn::UniversalPath& path) const;

private:
    XDragRef* mDrag;
};

/// The one place the user interface reads and changes a container value:
/// what it holds, and replacing it from the clipboard, a drop or a chosen
/// file (embedded or as a reference), and copying it to the clipboard. The
/// value belongs to the caller, and the accessor never commits the record.
/// A refused paste, drop or file leaves the value as it was.
class ContainerDataAccessor {
public:
    enum StorageKind : int32_t { kStorageEmpty = 1, kStorageEmbedded = 2, kStorageReference = 3, kStorageText = 4 };
    enum ContentKind : int32_t {
        kContentNone = 0,
        kContentPicture = 1,
        kContentFile = 2,
        kContentMedia = 4,
        kContentSound = 5,
        kContentEmbeddedObject = 6,
        kContentLayoutObjects = 7,
        kContentDocument = 8,
    };

    // Errors.
    /// A dropped file's link cannot be resolved.
    static constexpr int32_t kUnresolvedLink = 10;
    /// The clipboard or drag data cannot go into this container.
    static constexpr int32_t kRefused = 408;
    /// The path names no file of this machine.
    static constexpr int32_t kPathNotConvertible = 802;
    /// The dropped file is one of the container cache's own.
    static constexpr int32_t kCacheFile = 819;
    /// A referenced file that is not there (with its path).
    static constexpr int32_t kFileMissing = 100;
    /// Content without a picture size.
    static constexpr int32_t kNoPictureSize = 734;
    /// An export that could not write its target (with the target's path).
    static constexpr int32_t kExportNotWritten = 800;
    /// A reference that names no file.
    static constexpr int32_t kReferenceNotResolved = 20405;

    // The type words of a reference text's lines: each line is "<word>:<rest>".
    static constexpr std::u16string_view kType_Size = u"size";
    static constexpr std::u16string_view kType_Image = u"image";
    static constexpr std::u16string_view kType_ImagePlatform = u"imagelinux";
    static constexpr std::u16string_view kType_File = u"file";
    static constexpr std::u16string_view kType_FilePlatform = u"filelinux";
    static constexpr std::u16string_view kType_Movie = u"movie";
    static constexpr std::u16string_view kType_MoviePlatform = u"movielinux";
    static constexpr std::u16string_view kType_RemoteContainer = u"remote";

    ContainerDataAccessor(Quarn::DBData& value, Quarn::DBRecordCursor* cursor);

    void Classify();
    int32_t GetContentKind() const { return mContentKind; }
    int32_t GetStorageKind() const { return mStorageKind; }

    Quarn::DBError InsertFromScrap(Quarn::OVWindowModel& window, const ContainerScrapSource& source,
                                   const Quarn::DBFieldSpec* field);
    Quarn::DBError PasteFromClipboard(Quarn::OVWindowModel& window, const Quarn::DBFieldSpec* field);
    Quarn::DBError InsertFromDrop(Quarn::OVWindowModel& window, XDragRef* drag, const Quarn::DBFieldSpec* field);
    Quarn::DBError CopyToClipboard() const;
    /// Stores a reference to the file, relative to the database's file.
    Quarn::DBError InsertFile(const Quarn::DBFileUser& fileUser, const Quarn::UniversalPath& path,
                              int32_t insertKind);
    /// Embeds the file.
    Quarn::DBError ReplaceWithFile(const Quarn::UniversalPath& path, int32_t insertKind, bool compressionAllowed,
                                   Quarn::Task* task);

    bool IsFileReference() const { return mContentKind == kContentFile && mStorageKind == kStorageReference; }
    std::u16string_view GetReferenceTypeWord() const;
    /// Whether the active object takes container data (a dropped file too):
    /// an entry of another kind than a container refuses it (kRefused).
    static Quarn::DBError ValidateContainerData(const Quarn::ActiveObjectBase& active);
    /// Whether the field takes a dropped or chosen file, as its definition
    /// says: only a stored field of container type does (a calculation or
    /// summary cannot be modified, a field of another type refuses a file with
    /// kRefused), and a folder is no file (kPathIsFolder). A field that is no
    /// longer defined refuses.
    static Quarn::DBError ValidateContainerFile(Quarn::DBFileUser& fileUser, const Quarn::UniversalPath& path,
                                                const Quarn::DBFieldSpec& field);
    /// The kind the first recognised line of a reference text names.
    static int32_t GetReferenceKind(const Quarn::unistring& text);

    /// The value refers to a local file that may be opened.
    bool IsOpenableFileReference(Quarn::OVWindowModel& window) const;
    /// Hands the referenced file to the system's shell; its failure is the result.
    Quarn::DBError OpenFileReference(Quarn::OVWindowModel& window) const;

    /// The file the value names. Embedded data: its stored file name. A
    /// reference: its path made absolute from the database's folder, or
    /// kReferenceNotResolved (and an empty path) when it names none or, with
    /// `mustExist`, when its file is gone. Other values leave `path` alone.
    Quarn::DBError ResolveReferencedFile(const Quarn::UniversalPath& databaseFolder, Quarn::UniversalPath& path,
                                         bool mustExist) const;
    /// The name to offer when the content is saved as a file.
    Quarn::UniversalPath GetSuggestedFileName(const Quarn::UniversalPath& databaseFolder) const;
    /// The picture size of the content. A reference whose file is gone takes
    /// its "size:<width>,<height>" line; a line without a comma, with a
    /// negative number or one beyond a layout's extent is skipped. kNoPictureSize
    /// for content without one.
    Quarn::DBError GetContentSize(const Quarn::UniversalPath& databaseFolder, Quarn::CoordRect& bounds) const;
    /// Writes the content to `target`: embedded data its stored file, a
    /// reference a copy of its file (kFileMissing naming the path when gone),
    /// plain text as UTF-16 with its byte-order mark; an empty value writes
    /// nothing. A folder at the target is refused (kExportNotWritten naming
    /// the path), never removed. The file is written beside the target and
    /// renamed, so a failed export keeps the user's old file.
    Quarn::DBError ExportToFile(const Quarn::UniversalPath& databaseFolder, const Quarn::UniversalPath& target) const;

    /// A new picture object with no key of the layout's object store.
    static constexpr int32_t kNoObjectKey = 2006;
    /// The content placed on the open layout as a picture object at the
    /// bounds (marked as placed from a container): its picture stream with
    /// the stored name. A layout not open for editing leaves everything as
    /// it was (no error); content without a picture adds nothing
    /// (kNoPictureSize). `sourceCode` says where the content came from (7 a
    /// paste, 22 an inserted file); without a layout the layout-mode paste
    /// places it, which is not this accessor's road (kInvalidRequest).
    /// `made`, when given, is the new object (none when nothing was added).
    Quarn::DBError CreateGraphicObject(int32_t sourceCode, Quarn::OVLayout* layout, const Quarn::CoordRect& bounds,
                                       Quarn::LayoutObject** made = nullptr) const;

private:
    Quarn::DBError ApplyScrapRules(Quarn::DBData& work, Quarn::OVWindowModel& window,
                                   const ContainerScrapSource& source, const Quarn::DBFieldSpec* field,
                                   bool& classify) const;

    Quarn::DBData& mValue;
    Quarn::DBRecordCursor* mCursor;
    int32_t mContentKind{kContentNone};
    int32_t mStorageKind{kStorageEmpty};
};
