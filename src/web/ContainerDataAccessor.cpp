/*
 * Moves a container field's value in and out of the database: from the clipboard, a drag or a
 * file, and out to the clipboard, an exported file or a layout object. The accessor works on the
 * value it was given and keeps two notes about it, how it is stored and what it holds, which the
 * copy, export, size and resolve methods branch on. Classify derives both at construction and
 * again after an insert that asks for it; the two file inserts set them directly. Paste and drop
 * share one path, where ApplyScrapRules picks among the offered flavours on a copy that replaces
 * the value on success. References are stored as text lines of a word, a colon and a path or size.
 */
#include "web/ContainerDataAccessor.h"
#include "basekit/StreamTypes.h"

#include "basekit/Directory.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBData.h"
#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFileUser.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XDrag.h"
#include "platkit/XScrap.h"
#include "platkit/XSound.h"
#include "ui/dialogs/ErrorReporting.h"
#include "viewkit/PictureCodecs.h"
#include "web/ContainerFileLoading.h"
#include "web/ContainerFileReference.h"
#include "win/WinShellExecute.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

namespace StreamTypes = Quarn::StreamTypes;

using Quarn::DBBinaryData;
using Quarn::DBData;
using Quarn::DBError;
using Quarn::QuadChar;
using Quarn::unistring;
using Quarn::UniversalPath;
namespace Loading = ContainerFileLoading;

namespace {

constexpr int kShellShowNormal = 1;
/// The flavour is not on the clipboard.
constexpr int32_t kFlavorMissing = 2;
// Reference text is split at this character by GetReferenceKind and joined with it by InsertFile,
// so the two must agree.
constexpr char16_t kLineSeparator = u'\r';

/// The same field and repetition, a repetition of 0 counting as the first.
bool SameField(const Quarn::DBFieldSpec& a, const Quarn::DBFieldSpec& b) {
    // The table occurrence is compared as well, so one field seen through two occurrences counts
    // as two fields.
    return a.GetTableAliasKey() == b.GetTableAliasKey() && a.GetFieldKey() == b.GetFieldKey() &&
           std::max<uint16_t>(a.GetRepetition(), 1) == std::max<uint16_t>(b.GetRepetition(), 1);
}

// Reads four bytes, least significant first, without a bounds check: the caller makes sure that at
// + 3 lies within the block. The bytes 14 00 00 00 (hex) give 20.
uint32_t LE32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Folds A to Z and leaves other letters alone, so a word compared with the result has to be in
// lower case to match.
unistring Lower(std::u16string_view word) {
    unistring out(word);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return out;
}

unistring TextFromUTF16(const std::vector<uint8_t>& bytes, size_t size) {
    // An odd last byte is dropped: 7 bytes give 3 units. The size may not exceed the number of
    // bytes, since the copy does not check it.
    unistring text(size / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * 2);
    // Takes off one terminating zero, such as CopyToClipboard appends to a reference; further
    // zeros stay in the text.
    if (!text.empty() && text.back() == u'\0') text.pop_back();
    return text;
}

Quarn::DBFileUser& FileUserOf(Quarn::OVWindowModel& window) { return window.GetFileUser(); }

/// A bitmap file goes on the clipboard as its DIB: the bytes after the file header.
void PutScrapBMP(const std::vector<uint8_t>& bitmapFile) {
    constexpr size_t kFileHeaderSize = 14;
    // A file no longer than its header has no bitmap in it, and nothing is put on the clipboard. A
    // file of 1078 bytes gives a block of 1064.
    if (bitmapFile.size() <= kFileHeaderSize) return;
    XScrap::PutScrap(QuadChar::kType_DIB,
                     std::vector<uint8_t>(bitmapFile.begin() + kFileHeaderSize, bitmapFile.end()));
}

/// A sound goes on the clipboard as WAVE too, when it converts.
void PutScrapSND(const std::vector<uint8_t>& sound) {
    std::vector<uint8_t> wave = XSound::SndToWave(sound.data(), sound.size());
    if (!wave.empty()) XScrap::PutScrap(QuadChar::kType_WAVE, std::move(wave));
}

/// The path relative to the database's folder; only the file name when it
/// lies on another volume or there is no database file.
unistring RelativePath(const Quarn::DBFileUser& fileUser, const UniversalPath& path) {
    const std::string file = path.GetPlatformFormat();
    const std::string database = fileUser.GetPath().GetPlatformFormat();
    struct stat a{}, b{};
    const std::filesystem::path folder = std::filesystem::path(database).parent_path();
    // Both the file and the database's folder must exist for their device numbers to be compared;
    // when either cannot be examined, the bare name is the answer.
    if (database.empty() || stat(file.c_str(), &a) != 0 || stat(folder.c_str(), &b) != 0 || a.st_dev != b.st_dev)
        return path.GetName();
    // The path is worked out from the text alone, without following links, and may climb: for the
    // folder /a/b the file /a/c/x.png becomes ../c/x.png. An empty result means that no relative
    // path could be formed.
    const std::filesystem::path relative = std::filesystem::path(file).lexically_relative(folder);
    return relative.empty() ? path.GetName() : unistring::FromUTF8(relative.generic_string());
}

} // namespace

// ContainerScrapSource ---------------------------------------------------------

bool ContainerScrapSource::HasFlavor(QuadChar type) const {
    // Without a drag the clipboard answers. With one, a single item that has the flavour is
    // enough, and an item whose reference number cannot be read is passed over.
    if (!mDrag) return XScrap::TestScrap(type);
    uint16_t count = 0;
    if (XDrag::CountDragItems(mDrag, &count) != 0) return false;
    for (uint16_t index = 1; index <= count; ++index) {
        uint32_t item = 0, flags = 0;
        if (XDrag::GetDragItemReferenceNumber(mDrag, index, &item) != 0) continue;
        // The zero result is what shows that the item has the flavour; the flags themselves are
        // not looked at.
        if (XDrag::GetFlavorFlags(mDrag, item, type.GetValue(), &flags) == 0) return true;
    }
    return false;
}

// Fetches the bytes of a flavour from the first item of the drag, or from the clipboard when there
// is no drag. HasFlavor looks through the other items too, so callers test this result even after
// it said yes.
bool ContainerScrapSource::GetFlavorData(QuadChar type, XSharedHandle& handle, uint32_t& size) const {
    // Cleared before anything can fail, so a false result leaves a null handle and a size of 0.
    handle.reset();
    size = 0;
    if (mDrag) {
        uint32_t item = 0;
        int32_t length = 0;
        if (XDrag::GetDragItemReferenceNumber(mDrag, 1, &item) != 0 ||
            XDrag::GetFlavorDataSize(mDrag, item, type.GetValue(), &length) != 0 || length < 1)
            return false;
        XSharedHandle block = XNewSharedHandle(size_t(length));
        // The length goes in as the room in the block and comes back as the bytes delivered; the
        // block is then cut to that, so that its size and the reported size agree.
        if (XDrag::GetFlavorData(mDrag, item, type.GetValue(), block->data(), &length, 0) != 0 || length < 1)
            return false;
        block->resize(size_t(length));
        handle = std::move(block);
        size = uint32_t(length);
        return true;
    }
    XSharedHandle block = XNewSharedHandle(0);
    // An empty block counts as a missing flavour, as a length below 1 does for a drag.
    if (!XScrap::GetScrap(type, *block) || block->empty()) return false;
    size = uint32_t(block->size());
    handle = std::move(block);
    return true;
}

bool ContainerScrapSource::AddFlavorStream(DBBinaryData& data, QuadChar flavor, QuadChar storeType) const {
    XSharedHandle handle;
    uint32_t size = 0;
    // No such flavour (kFlavorMissing within) is a plain false to the caller.
    if (!GetFlavorData(flavor, handle, size)) return false;
    const XHandleProxy proxy(handle, size);
    // A DIB lacks the file header, so it is made into a whole bitmap file and stored as BMP,
    // whatever store type was asked for. PutScrapBMP does the reverse on the way out.
    if (flavor == QuadChar::kType_DIB) {
        std::vector<uint8_t> bitmap = PictureCodecs::MakeBitmapFileFromDIB(proxy.GetBytes());
        if (bitmap.empty()) return false;
        data.AddStream(StreamTypes::kType_BMP, std::move(bitmap));
        return true;
    }
    // A store type of none keeps the flavour's own type for the stream.
    data.AddStream(storeType == QuadChar::kType_None ? flavor : storeType, proxy.GetBytes());
    return true;
}

bool ContainerScrapSource::GetFlavorText(QuadChar type, unistring& text) const {
    // Clipboard text comes from the clipboard's own text call, which is not told the type. The
    // reference flavour is the exception: it is read by its type as raw UTF-16, as are all text
    // flavours of a drag.
    if (!mDrag && type != QuadChar::kType_FPth) return XScrap::GetText(text);
    XSharedHandle handle;
    uint32_t size = 0;
    if (!GetFlavorData(type, handle, size)) return false;
    text = TextFromUTF16(*handle, size);
    return true;
}

bool ContainerScrapSource::SetDataFromFlavorText(DBData& value, QuadChar type) const {
    unistring text;
    if (!GetFlavorText(type, text)) return false;
    return !value.SetAsText(text, DBData::kTypeText).IsError();
}

// Gives the first path of a dropped file list; further paths in the list are not read.
bool ContainerScrapSource::GetDroppedFilePath(UniversalPath& path) const {
    XSharedHandle handle;
    uint32_t size = 0;
    if (!GetFlavorData(QuadChar::kType_HDrop, handle, size)) return false;
    const std::vector<uint8_t>& block = *handle;
    // DROPFILES: the list's offset, a point, a flag, and the wide flag at 16.
    constexpr size_t kHeaderSize = 20;
    // The header must be complete before the offset at 0 and the flag at 16 are read from it.
    if (size < kHeaderSize) return false;
    const size_t offset = LE32(block, 0);
    const bool wide = LE32(block, 16) != 0;
    // The list has to begin after the header and inside the block: with a block of 20 bytes an
    // offset of 20 is refused, as nothing follows the header.
    if (offset < kHeaderSize || offset >= size) return false;
    std::string utf8;
    if (wide) {
        std::u16string text;
        size_t at = offset;
        // Reads two bytes at a time while both lie in the block. With an offset of 20 and a size
        // of 26 the units at 20, 22 and 24 are read; if none is zero, the position reaches 26 and
        // the path is refused as unterminated.
        for (; at + 1 < size; at += 2) {
            const char16_t unit = char16_t(block[at] | block[at + 1] << 8);
            if (unit == 0) break;
            text.push_back(unit);
        }
        // A path must end within the block.
        if (at + 1 >= size) return false;
        utf8 = Quarn::ToUTF8(text);
    } else {
        const auto begin = block.begin() + ptrdiff_t(offset);
        const auto end = std::find(begin, block.begin() + ptrdiff_t(size), uint8_t(0));
        // The narrow form has the same rule: without a zero byte before the end of the block there
        // is no path.
        if (end == block.begin() + ptrdiff_t(size)) return false;
        utf8.assign(begin, end);
    }
    if (utf8.empty()) return false;
    path = UniversalPath::FromPlatform(utf8);
    return !path.IsEmpty();
}

// ContainerDataAccessor --------------------------------------------------------

ContainerDataAccessor::ContainerDataAccessor(DBData& value, Quarn::DBRecordCursor* cursor)
    : mValue(value), mCursor(cursor) {
    // Run at construction so that the storage and content kinds fit the value before another
    // method branches on them.
    Classify();
}

// The first line whose word is known decides. Lines without a colon or with another word, such as
// the size line InsertFile writes ahead of the path, are passed over.
int32_t ContainerDataAccessor::GetReferenceKind(const unistring& text) {
    for (const unistring& line : text.GetTokens(kLineSeparator)) {
        const size_t colon = line.find(u':');
        if (colon == unistring::npos) continue;
        const unistring word = Lower(std::u16string_view(line).substr(0, colon));
        // Ends the search with no kind, even if a later line names a file or picture, so Classify
        // takes such a value for text and not for a reference.
        if (word == kType_RemoteContainer) return kContentNone;
        if (word == kType_File || word == kType_FilePlatform) return kContentFile;
        if (word == kType_Image || word == kType_ImagePlatform) return kContentPicture;
        if (word == kType_Movie || word == kType_MoviePlatform) return kContentMedia;
    }
    return kContentNone;
}

DBError ContainerDataAccessor::ValidateContainerData(const Quarn::ActiveObjectBase& active) {
    const int32_t kind = active.GetKind();
    // Nothing entered takes the value as its caller does; a field of another kind refuses it.
    return kind == Quarn::ActiveObjectBase::kNoObject || kind == Quarn::ActiveObjectBase::kContainerKind ||
                   kind == Quarn::ActiveObjectBase::kInteractiveContainerKind
               ? DBError()
               : DBError(kRefused);
}

DBError ContainerDataAccessor::ValidateContainerFile(Quarn::DBFileUser& fileUser, const UniversalPath& path,
                                                     const Quarn::DBFieldSpec& field) {
    Quarn::DBFieldCatalog* fields = field.GetFieldCatalog(fileUser);
    // The order of the tests decides the error: a field that is unknown or no container is refused
    // outright, a container field that does not hold entered data reports that it cannot be
    // modified, and the path is looked at last.
    if (!fields || field.GetDataType(fileUser) != Quarn::DBField::kDataContainer) return DBError(kRefused);
    const Quarn::DBField definition(*fields, field.GetFieldKey());
    if (definition.GetFieldType() != Quarn::DBField::kFieldTypeData) return DBError(DBError::kFieldNotModifiable);
    std::error_code failed;
    // The error code form does not throw. A path that cannot be examined counts as no folder and
    // passes here, leaving it to the loading to report.
    if (std::filesystem::is_directory(path.GetPlatformFormat(), failed)) return DBError(DBBinaryData::kPathIsFolder);
    return DBError();
}

void ContainerDataAccessor::Classify() {
    const DBBinaryData data = DBBinaryData::FromValue(mValue);
    // A value of another type, or a container without streams, is judged by its text and not by
    // streams.
    if (mValue.GetDataType() != DBData::kTypeContainer || data.IsEmpty()) {
        mContentKind = kContentNone;
        if (mValue.IsEmpty()) {
            mStorageKind = kStorageEmpty;
            return;
        }
        // Taken for plain text first, and raised to a reference when GetReferenceKind finds a line
        // with a known word.
        mStorageKind = kStorageText;
        mContentKind = GetReferenceKind(mValue.GetAsText());
        if (mContentKind != kContentNone) mStorageKind = kStorageReference;
        return;
    }
    mStorageKind = kStorageEmbedded;
    mContentKind = kContentNone;
    // Document and picture streams set a kind but let the search go on, while the kinds further
    // down end it. A picture followed by a FILE stream is therefore a file, the picture being its
    // preview; of a document and a picture, the later one decides.
    for (const DBBinaryData::Stream& stream : data.GetStreams()) {
        const QuadChar type = stream.type;
        if (StreamTypes::IsDocumentType(type)) {
            mContentKind = kContentDocument;
            continue;
        }
        if (Loading::IsContainerPictureType(type, true)) {
            mContentKind = kContentPicture;
            continue;
        }
        if (type == QuadChar::kType_FILE || type == QuadChar::kType_ZLIB) {
            mContentKind = kContentFile;
            break;
        }
        if (type == QuadChar::kType_snd) {
            mContentKind = kContentSound;
            break;
        }
        if (type == StreamTypes::kType_EMBO) {
            mContentKind = kContentEmbeddedObject;
            break;
        }
        if (type == QuadChar::kType_XMLO2) {
            mContentKind = kContentLayoutObjects;
            break;
        }
        if (type == StreamTypes::kType_METO) {
            mContentKind = kContentPicture;
            break;
        }
        // An unrecognized type makes the value a file when it is the sole stream. Beside other
        // streams it leaves the kind found so far.
        if (data.CountStreams() == 1) mContentKind = kContentFile;
    }
}

// Tries the flavours in a fixed order and takes the first that applies, so moving a block changes
// what a source offering several of them yields. The result goes into the caller's copy; an error
// means that the copy is to be thrown away.
DBError ContainerDataAccessor::ApplyScrapRules(DBData& work, Quarn::OVWindowModel& window,
                                               const ContainerScrapSource& source, const Quarn::DBFieldSpec* field,
                                               bool& classify) const {
    // Stays false through the movie refusal and the browse-mode reference text below, and is true
    // for the rules after them. InsertFromScrap classifies anew when it is true.
    classify = false;
    const int32_t mode = window.GetUserMode();
    const bool browse = mode == Quarn::DataEntryView::kBrowseMode;
    if (source.HasFlavor(StreamTypes::kType_moov)) return DBError(kRefused);
    if (browse && source.HasFlavor(QuadChar::kType_FPth))
        return source.SetDataFromFlavorText(work, QuadChar::kType_FPth) ? DBError() : DBError(kRefused);

    classify = true;
    // Only the entry the value goes into decides whether it takes container
    // data: a value for another field (a drop on a container not being
    // edited) does not ask the field being edited.
    Quarn::ActiveObjectBase* active = window.GetActiveObject();
    // With no field given, the active object stays and is asked, whichever field it shows.
    if (active && field && !(active->IsActive() && SameField(active->GetFieldSpec(), *field))) active = nullptr;
    XSharedHandle handle;
    uint32_t size = 0;
    // The streams the rules add, stored into the value with their result.
    DBBinaryData data;
    // The streams are stored even when the result is an error; InsertFromScrap then drops the
    // whole copy, so the value does not see them.
    const auto stored = [&](DBError error) {
        data.StoreInto(work);
        return error;
    };
    // The list is the one CopyToClipboard writes: the types of the streams, four bytes each. With
    // it the streams are rebuilt one by one in their old order, which is why it is tried before
    // the single flavours.
    if (source.GetFlavorData(XScrap::kType_LIST, handle, size)) {
        // An incomplete code at the end is ignored: a list of 10 bytes gives the codes at 0 and 4.
        for (uint32_t at = 0; at + 4 <= size; at += 4) {
            const QuadChar code = QuadChar::FromBytes(reinterpret_cast<const char*>(handle->data() + at));
            // CopyToClipboard leaves these types out, so a list naming them has no data to fetch
            // for them and must not fail over it.
            if (code == StreamTypes::kType_REMO || code == StreamTypes::kType_ENCR || code == StreamTypes::kType_SIGN)
                continue;
            // One listed stream that cannot be fetched refuses the whole paste, so that no value
            // with part of its streams is stored.
            if (!source.AddFlavorStream(data, code, code)) return DBError(kRefused);
        }
        (void)field;
        return stored(active ? ValidateContainerData(*active) : DBError());
    }
    if (source.HasFlavor(XScrap::kType_XMLO2)) {
        if (!source.AddFlavorStream(data, XScrap::kType_XMLO2)) return DBError(kRefused);
        // Outside browse mode the objects alone are enough. In browse mode the source must also
        // give a picture of them, which is turned from bitmap to JPEG.
        if (!browse) return stored(DBError());
        if (!source.AddFlavorStream(data, XScrap::kType_DIB)) return DBError(kRefused);
        return stored(Loading::ConvertStreamToJpeg(data, StreamTypes::kType_BMP, true));
    }
    if (source.HasFlavor(XScrap::kType_HDrop)) {
        UniversalPath path;
        if (!source.GetDroppedFilePath(path)) return DBError();
        std::error_code failed;
        // Follows links to the real file, which must exist; a link that leads nowhere ends here.
        const std::filesystem::path resolved = std::filesystem::canonical(path.GetPlatformFormat(), failed);
        if (failed) return DBError(kUnresolvedLink);
        path = UniversalPath::FromPlatform(resolved.string());
        if (!FileUserOf(window).GetMainFile()) return DBError();
        // Tested on the resolved path, so that a link leading into the container cache is
        // recognized too.
        if (DBBinaryData::IsPathFromContainerCache(path.GetCommandLineFormat())) return DBError(kCacheFile);
        if (field && active)
            if (DBError error = ValidateContainerData(*active); error.IsError()) return error;
        // The field the file is dropped on decides, whether or not it is being edited.
        if (field)
            if (DBError error = ValidateContainerFile(FileUserOf(window), path, *field); error.IsError()) return error;
        DBError error =
            Loading::LoadContainerFileData(data, path, Loading::GetInsertKindForFile(path), false, false, nullptr);
        // A picture that cannot be used as one is still taken, as a plain file. The user is told
        // first: a damaged picture is named as such, an unusable one is reported as stored as a
        // file. Other errors go back unchanged.
        if (error.GetError() == Loading::kNotUsablePicture || error.GetError() == Loading::kDamagedPicture) {
            ReportError(DBError(error.GetError() == Loading::kDamagedPicture ? Loading::kDamagedPicture
                                                                             : Loading::kStoredAsFile));
            error = Loading::LoadContainerFileData(data, path, Loading::kInsertFile, false, false, nullptr);
        }
        return stored(error);
    }
    if (source.HasFlavor(QuadChar::kType_furl)) return DBError();
    if (source.HasFlavor(QuadChar::kType_FPth)) {
        unistring text;
        if (!source.GetFlavorText(QuadChar::kType_FPth, text)) return DBError(kRefused);
        const int32_t kind = GetReferenceKind(text);
        if (mode == Quarn::DataEntryView::kLayoutMode && kind == kContentFile) return DBError();
        // On a layout a media reference is replaced by the picture that comes with it, and is
        // refused when there is none.
        if (mode == Quarn::DataEntryView::kLayoutMode && kind == kContentMedia) {
            if (!source.AddFlavorStream(data, QuadChar::kType_META)) return DBError(kRefused);
            return stored(Loading::ConvertStreamToJpeg(data, QuadChar::kType_META, true));
        }
        // The reference is kept as text; the caller's Classify then finds its kind from the same
        // lines.
        return work.SetAsText(text, DBData::kTypeText);
    }
    // The attempt is the test: a false result has added no stream, so the next flavour can be
    // tried with the same data.
    if (source.AddFlavorStream(data, QuadChar::kType_META))
        return stored(Loading::ConvertStreamToJpeg(data, QuadChar::kType_META, true));
    if (source.AddFlavorStream(data, XScrap::kType_DIB))
        return stored(Loading::ConvertStreamToJpeg(data, StreamTypes::kType_BMP, true));
    if (source.HasFlavor(XScrap::kType_utxt)) {
        if (!source.SetDataFromFlavorText(work, XScrap::kType_utxt)) return DBError(kRefused);
        // Text naming a file in the container cache is refused, as a dropped cache file is.
        return DBBinaryData::IsPathFromContainerCache(work.GetAsText()) ? DBError(kRefused) : DBError();
    }
    if (source.HasFlavor(XScrap::kType_WTXT))
        return source.SetDataFromFlavorText(work, XScrap::kType_WTXT) ? DBError() : DBError(kRefused);
    return DBError(kRefused);
}

DBError ContainerDataAccessor::InsertFromScrap(Quarn::OVWindowModel& window, const ContainerScrapSource& source,
                                               const Quarn::DBFieldSpec* field) {
    // The rules work on a copy, so that a refusal leaves the value as it was.
    DBData work = mValue;
    // The copy of a container value starts from an empty set of streams, before the rules add
    // theirs.
    if (work.GetDataType() == DBData::kTypeContainer) DBBinaryData().StoreInto(work);
    bool classify = false;
    const DBError error = ApplyScrapRules(work, window, source, field, classify);
    if (error.IsError()) return error;
    // The value is replaced before Classify runs, since Classify reads the value and not the copy.
    mValue = std::move(work);
    if (classify) Classify();
    return error;
}

DBError ContainerDataAccessor::PasteFromClipboard(Quarn::OVWindowModel& window, const Quarn::DBFieldSpec* field) {
    return InsertFromScrap(window, ContainerScrapSource(), field);
}

DBError ContainerDataAccessor::InsertFromDrop(Quarn::OVWindowModel& window, XDragRef* drag,
                                              const Quarn::DBFieldSpec* field) {
    return InsertFromScrap(window, ContainerScrapSource(drag), field);
}

// Puts an embedded value on the clipboard stream by stream with a list of their types, a reference
// as its own flavour, and other text as text. InsertFromScrap can rebuild the value from these.
DBError ContainerDataAccessor::CopyToClipboard() const {
    const DBBinaryData data = DBBinaryData::FromValue(mValue);
    if (mValue.GetDataType() != DBData::kTypeContainer || data.IsEmpty()) {
        // Returns before the clipboard is cleared, so copying an empty value leaves what was
        // there.
        if (mValue.IsEmpty()) return DBError();
        const unistring text = mValue.GetAsText();
        XScrap::ClearScrap();
        if (mStorageKind == kStorageText) {
            XScrap::PutText(text);
            return DBError();
        }
        // Sized for the text and a terminating zero: three characters take 8 bytes. TextFromUTF16
        // removes the zero when the reference is read back.
        std::vector<uint8_t> units((text.size() + 1) * 2, 0);
        std::memcpy(units.data(), text.data(), text.size() * 2);
        XScrap::PutScrap(QuadChar::kType_FPth, std::move(units));
        return DBError();
    }
    // The streams are loaded before the clipboard is cleared, so a failed load leaves its old
    // contents in place.
    if (DBError error = data.LoadAll(); error.IsError()) return error;
    XScrap::ClearScrap();
    bool thumbnail = mContentKind == kContentPicture;
    std::vector<uint8_t> list;
    for (const DBBinaryData::Stream& stream : data.GetStreams()) {
        const QuadChar type = stream.type;
        if (type == QuadChar::kType_PICT || type == StreamTypes::kType_SIGN || type == StreamTypes::kType_REMO ||
            type == StreamTypes::kType_ENCR || StreamTypes::IsRemoteType(type))
            continue;
        // Added here, after the skipped types, so that the list names just the streams that are
        // put on the clipboard below.
        list.insert(list.end(), type.Bytes(), type.Bytes() + 4);
        const XHandleProxy proxy(std::make_shared<std::vector<uint8_t>>(stream.bytes), uint32_t(stream.bytes.size()));
        if (type == QuadChar::kType_snd) PutScrapSND(proxy.GetBytes());
        if (type == StreamTypes::kType_BMP) {
            PutScrapBMP(proxy.GetBytes());
            // The bitmap has already gone out as a DIB, so no further one needs to be made from
            // the picture.
            thumbnail = false;
        }
        XScrap::PutScrap(type, proxy.GetBytes());
    }
    XScrap::PutScrap(XScrap::kType_LIST, std::move(list));
    // A picture without a BMP stream also gets a DIB, made from the first stream that decodes, for
    // programs that do not know the other types. If none decodes, the copy still succeeds without
    // it.
    if (thumbnail) {
        for (const DBBinaryData::Stream& stream : data.GetStreams()) {
            const IImage::Ptr image = PictureCodecs::Decode(stream.bytes);
            if (!image) continue;
            PutScrapBMP(PictureCodecs::EncodeBMP(*image));
            break;
        }
    }
    return DBError();
}

// Stores a reference to the file and not its bytes. The text and the two kinds change at the very
// end, so an error on the way leaves the accessor as it was.
DBError ContainerDataAccessor::InsertFile(const Quarn::DBFileUser& fileUser, const UniversalPath& chosen,
                                          int32_t insertKind) {
    // A path the user gave from the working folder names the same file from anywhere.
    std::error_code failed;
    const std::filesystem::path whole = std::filesystem::absolute(chosen.GetPlatformFormat(), failed);
    // The path as given is kept when it is empty or cannot be made absolute, and the test below
    // then judges it.
    const UniversalPath path = failed || chosen.GetPlatformFormat().empty()
                                   ? chosen
                                   : UniversalPath::FromPlatform(whole.lexically_normal().string());
    unistring native;
    if (!path.MakePlatformSpec(native) || !path.IsLocal()) return DBError(kPathNotConvertible);
    if (Quarn::Directory::IsFolder(path)) return DBError(Loading::kPathIsFolder);
    const unistring relative = RelativePath(fileUser, path);
    const QuadChar type = Loading::DetectContainerFileType(path);
    // An image inserted as media is treated as a picture, so it gets a size line and the image
    // words. A PDF keeps the media kind.
    if (insertKind == Loading::kInsertMedia && StreamTypes::IsImageType(type) && type != QuadChar::kType_PDF)
        insertKind = Loading::kInsertPicture;

    std::u16string_view relativeWord = kType_File, absoluteWord = kType_FilePlatform;
    int32_t content = mContentKind;
    Quarn::PictureHeader::Dimensions size;
    if (insertKind == Loading::kInsertFile) {
        content = kContentFile;
    } else if (insertKind == Loading::kInsertMedia) {
        relativeWord = kType_Movie, absoluteWord = kType_MoviePlatform;
        content = kContentMedia;
    } else if (insertKind == Loading::kInsertPicture || insertKind == Loading::kInsertDocument) {
        relativeWord = kType_Image, absoluteWord = kType_ImagePlatform;
        DBBinaryData loaded;
        // Loaded for its dimensions alone; the bytes are dropped with this block. When the first
        // attempt fails, a second is made with the other setting of the flag before the error is
        // returned.
        DBError error = Loading::LoadContainerFileData(loaded, path, insertKind, false, false, nullptr);
        if (error.IsError()) error = Loading::LoadContainerFileData(loaded, path, insertKind, false, true, nullptr);
        if (error.IsError()) return error;
        size = loaded.GetDimensions();
        content = kContentPicture;
    }
    unistring text;
    // Only a picture or document has set a size. One of 640 by 480 gives three lines: the size
    // word with 640,480, the word with the relative path, and the platform word with the full
    // path. The last line has no separator after it.
    if (!size.IsEmpty())
        text += unistring(kType_Size) + u":" + unistring::FromNumber(size.width) + u"," +
                unistring::FromNumber(size.height) + kLineSeparator;
    text += unistring(relativeWord) + u":" + relative + kLineSeparator;
    text += unistring(absoluteWord) + u":" + native;
    if (DBError error = mValue.SetAsText(text, DBData::kTypeText); error.IsError()) return error;
    // Set from the insert kind instead of through Classify, and only once the text has been
    // accepted.
    mContentKind = content;
    mStorageKind = kStorageReference;
    return DBError();
}

DBError ContainerDataAccessor::ReplaceWithFile(const UniversalPath& path, int32_t insertKind, bool compressionAllowed,
                                               Quarn::Task* task) {
    DBBinaryData data;
    // Loaded into separate data, so that a failed load leaves the value and both kinds untouched.
    const DBError error = Loading::LoadContainerFileData(data, path, insertKind, compressionAllowed, false, task);
    if (error.IsError()) return error;
    data.StoreInto(mValue);
    mStorageKind = kStorageEmbedded;
    // The content kind follows the insert kind and not the streams, unlike in Classify; an insert
    // kind outside these four leaves the old one standing.
    if (insertKind == Loading::kInsertFile) mContentKind = kContentFile;
    if (insertKind == Loading::kInsertPicture || insertKind == Loading::kInsertDocument)
        mContentKind = kContentPicture;
    if (insertKind == Loading::kInsertMedia) mContentKind = kContentMedia;
    return error;
}

std::u16string_view ContainerDataAccessor::GetReferenceTypeWord() const {
    if (mContentKind == kContentPicture) return kType_Image;
    if (mContentKind == kContentMedia) return kType_Movie;
    return kType_File;
}

bool ContainerDataAccessor::IsOpenableFileReference(Quarn::OVWindowModel& window) const {
    UniversalPath resolved;
    // Resolves the same way as OpenFileReference, relative to the folder of the database file, but
    // opens nothing.
    return !ContainerFileReference::Resolve(mValue, window.GetFileUser().GetPath().GetParent(), resolved).IsError();
}

DBError ContainerDataAccessor::OpenFileReference(Quarn::OVWindowModel& window) const {
    UniversalPath resolved;
    if (DBError error = ContainerFileReference::Resolve(mValue, window.GetFileUser().GetPath().GetParent(), resolved);
        error.IsError())
        return error;
    const std::u16string file = unistring::FromUTF8(resolved.GetPlatformFormat());
    const intptr_t result = ShellExecuteW(nullptr, u"open", file.c_str(), nullptr, nullptr, kShellShowNormal);
    constexpr intptr_t kShellSucceeded = 32;
    // ShellExecuteW reports success with a value above 32; a smaller one is its error code and is
    // passed on, so a result of 2 becomes error 2.
    return result > kShellSucceeded ? DBError() : DBError(int32_t(result));
}

namespace {

/// The largest coordinate a layout holds: a size line beyond it is damage.
constexpr int64_t kLargestPictureExtent = 120000;

/// Writes the bytes beside the target, then puts them in its place; the
/// target's old file stays when anything fails.
DBError WriteExportFile(const UniversalPath& target, const std::vector<uint8_t>& bytes) {
    const std::string path = target.GetPlatformFormat();
    const auto failed = [&](int32_t fileError) {
        DBError error(ContainerDataAccessor::kExportNotWritten);
        Quarn::DBFileError::Attach(error, fileError, unistring::FromUTF8(path));
        return error;
    };
    std::error_code code;
    if (path.empty() || std::filesystem::is_directory(path, code)) return failed(DBError::kFileIOError);
    // Lies in the target's own folder, so that the rename stays on one volume. The process number
    // keeps two processes exporting to the same target from sharing the file.
    const std::string beside = path + ".export" + std::to_string(long(getpid()));
    {
        std::ofstream out(beside, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closed before the test, because buffered bytes may fail to reach the disk only now; the
        // state then covers opening, writing and closing.
        out.close();
        if (!out) {
            std::filesystem::remove(beside, code);
            return failed(DBError::kFileIOError);
        }
    }
    // Replaces an existing target in one step, so the target holds either its old contents or all
    // of the new ones.
    std::filesystem::rename(beside, path, code);
    if (code) {
        std::filesystem::remove(beside, code);
        return failed(DBError::kFileIOError);
    }
    return DBError();
}

/// The stored file name ("<word>:<name>") without its word.
UniversalPath StoredFilePath(const Quarn::DBData& value) {
    const DBBinaryData data = DBBinaryData::FromValue(value);
    const unistring& stored = data.GetFileName();
    const size_t colon = stored.find(u':');
    // Cut at the first colon, so later colons stay in the name: "image:a:b.png" gives "a:b.png". A
    // name without a colon is taken whole.
    return UniversalPath::FromPlatform(colon == unistring::npos ? stored : unistring(stored.substr(colon + 1)));
}

bool SameWordIgnoringCase(std::u16string_view a, std::u16string_view b) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    // The lengths are compared first, which keeps the element comparison from running past the end
    // of the shorter word.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

/// "<width>,<height>" of a size line; false for one that gives no usable size.
bool ParseSizeLine(std::u16string_view rest, int64_t& width, int64_t& height) {
    const size_t comma = rest.find(u',');
    if (comma == std::u16string_view::npos) return false;
    const auto number = [](std::u16string_view text, int64_t& out) {
        while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
        while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
        // Nine digits at most keep the sum far inside 64 bits; the extent limit is applied
        // afterwards. " 640 , 480 " gives 640 and 480, while "1,2,3" fails, as the second part
        // then contains a comma.
        if (text.empty() || text.size() > 9) return false;
        out = 0;
        for (char16_t c : text) {
            if (c < u'0' || c > u'9') return false;
            out = out * 10 + (c - u'0');
        }
        return out <= kLargestPictureExtent;
    };
    // The width may already be written when the height fails, so the numbers count only with a
    // true result.
    return number(rest.substr(0, comma), width) && number(rest.substr(comma + 1), height);
}

} // namespace

DBError ContainerDataAccessor::ResolveReferencedFile(const UniversalPath& databaseFolder, UniversalPath& path,
                                                     bool mustExist) const {
    // Embedded content has no file to look for: the stored name is returned, and whether it must
    // exist is not asked.
    if (mStorageKind == kStorageEmbedded) {
        path = StoredFilePath(mValue);
        return DBError();
    }
    // Text and empty values succeed with the path left as the caller passed it, so a caller must
    // be ready for an empty path.
    if (mStorageKind != kStorageReference) return DBError();
    UniversalPath resolved;
    std::error_code code;
    if (ContainerFileReference::Resolve(mValue, databaseFolder, resolved).IsError() ||
        (mustExist && !std::filesystem::is_regular_file(resolved.GetPlatformFormat(), code))) {
        // Cleared on failure, so that no path from an earlier call is taken for the answer.
        path = UniversalPath();
        return DBError(kReferenceNotResolved);
    }
    path = resolved;
    return DBError();
}

UniversalPath ContainerDataAccessor::GetSuggestedFileName(const UniversalPath& databaseFolder) const {
    UniversalPath path;
    // The file need not exist, as its name is all that is wanted. Without a usable path the name
    // stored with the value is used, which may be empty as well.
    if (ResolveReferencedFile(databaseFolder, path, false).IsError() || path.IsEmpty()) {
        path = StoredFilePath(mValue);
    }
    return path;
}

DBError ContainerDataAccessor::GetContentSize(const UniversalPath& databaseFolder, Quarn::CoordRect& bounds) const {
    if (mStorageKind == kStorageEmbedded) {
        DBBinaryData data = DBBinaryData::FromValue(mValue);
        // The dimensions are worked out on a local copy; the value itself does not get them.
        if (!data.HasDimensions()) (void)data.GenerateDimensions();
        if (!data.HasDimensions()) return DBError(kNoPictureSize);
        bounds.width = data.GetDimensions().width;
        bounds.height = data.GetDimensions().height;
        return DBError();
    }
    // Text and empty values count as success and leave the bounds alone.
    if (mStorageKind != kStorageReference) return DBError();
    UniversalPath path;
    // The file itself comes first, and the size line of the reference serves only when the file
    // cannot be resolved. A file that is there but gives no dimensions is an error, without a look
    // at the size line.
    if (!ResolveReferencedFile(databaseFolder, path, true).IsError()) {
        std::ifstream in(path.GetPlatformFormat(), std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        std::string extension = std::filesystem::path(path.GetPlatformFormat()).extension().string();
        // Takes off the leading dot, which the standard library counts as part of the extension.
        if (!extension.empty()) extension.erase(0, 1);
        const QuadChar type = StreamTypes::GetTypeFromFileExtension(extension, true);
        DBBinaryData data;
        data.AddStream(type, std::move(bytes));
        if (data.GenerateDimensions().IsError() || !data.HasDimensions()) return DBError(kNoPictureSize);
        bounds.width = data.GetDimensions().width;
        bounds.height = data.GetDimensions().height;
        return DBError();
    }
    const unistring text = mValue.GetAsText();
    size_t start = 0;
    // The last line has no separator, so its end is the end of the text: for 10 characters the
    // next start is 11, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(u'\r', start);
        if (end == unistring::npos) end = text.size();
        const std::u16string_view line(text.data() + start, end - start);
        const size_t colon = line.find(u':');
        int64_t width = 0, height = 0;
        // A size line with unusable numbers is passed over like any other line, and the search
        // goes on.
        if (colon != std::u16string_view::npos &&
            SameWordIgnoringCase(line.substr(0, colon), kType_Size) &&
            ParseSizeLine(line.substr(colon + 1), width, height)) {
            bounds = Quarn::CoordRect{Quarn::Coord(0), Quarn::Coord(0), Quarn::Coord(double(width)),
                                      Quarn::Coord(double(height))};
            return DBError();
        }
        start = end + 1;
    }
    return DBError(kReferenceNotResolved);
}

DBError ContainerDataAccessor::ExportToFile(const UniversalPath& databaseFolder, const UniversalPath& target) const {
    switch (mStorageKind) {
    case kStorageEmbedded: {
        const DBBinaryData data = DBBinaryData::FromValue(mValue);
        std::vector<uint8_t> bytes;
        if (data.IsEmpty() || data.GetFileContents(bytes).IsError()) return DBError();
        return WriteExportFile(target, bytes);
    }
    case kStorageReference: {
        UniversalPath path;
        if (ResolveReferencedFile(databaseFolder, path, true).IsError()) {
            (void)ResolveReferencedFile(databaseFolder, path, false);
            DBError missing(kFileMissing);
            Quarn::DBFileError::Attach(missing, kFileMissing, unistring::FromUTF8(path.GetPlatformFormat()));
            return missing;
        }
        std::ifstream in(path.GetPlatformFormat(), std::ios::binary);
        // The file can exist and still refuse to open, for instance for lack of rights; that is
        // reported as missing too, before the target is touched.
        if (!in) {
            DBError missing(kFileMissing);
            Quarn::DBFileError::Attach(missing, kFileMissing, unistring::FromUTF8(path.GetPlatformFormat()));
            return missing;
        }
        return WriteExportFile(target, std::vector<uint8_t>{std::istreambuf_iterator<char>(in), {}});
    }
    case kStorageText: {
        const unistring text = mValue.GetAsText();
        // Text is written as UTF-16 with the low byte first, and these two bytes mark that order.
        // The letter A follows as 41 00 (hex).
        std::vector<uint8_t> bytes{0xFF, 0xFE};
        for (char16_t unit : text) {
            bytes.push_back(uint8_t(unit & 0xFF));
            bytes.push_back(uint8_t(unit >> 8));
        }
        return WriteExportFile(target, bytes);
    }
    default:
        return DBError();
    }
}


DBError ContainerDataAccessor::CreateGraphicObject(int32_t /*sourceCode*/, Quarn::OVLayout* layout,
                                                  const Quarn::CoordRect& bounds, Quarn::LayoutObject** made) const {
    // Cleared first, so that the caller finds null on each return but the last.
    if (made) *made = nullptr;
    if (!layout) return DBError(DBError::kInvalidRequest);
    // A layout that is not open is no error, yet nothing is made: a caller needing the object has
    // to test the pointer as well as the result.
    if (!layout->IsOpen()) return DBError();
    const DBBinaryData data = DBBinaryData::FromValue(mValue);
    const QuadChar type = data.DetermineTypeToThumbnail();
    std::vector<uint8_t> bytes;
    // No type to show, unreadable data or a picture above the size limit all end here, before
    // anything is added to the layout.
    if (type == QuadChar::kType_None || data.GetData(type, bytes).IsError() ||
        bytes.size() > Quarn::GraphicLayoutObject::kMaxPictureBytes)
        return DBError(kNoPictureSize);
    auto object = std::make_unique<Quarn::GraphicLayoutObject>();
    object->SetBounds(bounds);
    // Placed from a container's content.
    constexpr uint32_t kPlacedFromContainerFlag = 0x400000;
    object->SetFlag(kPlacedFromContainerFlag, true);
    // The store takes ownership here; the reference, and the pointer handed out at the end, belong
    // to the layout and are not for the caller to delete.
    Quarn::LayoutObject& added = layout->GetObjectStore().Add(std::move(object));
    if (added.GetKey() == Quarn::LayoutObject::kNoObjectKey) return DBError(kNoObjectKey);
    auto& picture = static_cast<Quarn::GraphicLayoutObject&>(added);
    // The object is already in the store at this point, so a refused picture has to be followed by
    // its removal, or an object without a picture would stay on the layout.
    if (!picture.SetPicture(type, std::move(bytes), StoredFilePath(mValue).GetName())) {
        (void)layout->GetObjectStore().Remove(added.GetKey());
        return DBError(kNoPictureSize);
    }
    if (made) *made = &added;
    return DBError();
}
