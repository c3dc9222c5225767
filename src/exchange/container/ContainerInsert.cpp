/*
 * Brings files chosen by the user into the active container and saves field contents back out to
 * files. An insert finds the active container, runs an open dialog, settles between reference,
 * embedding and compression, and hands the path to Store, which alone changes the field. An export
 * picks a name, asks for a path and then either writes the bytes through WriteFile or lets the
 * container accessor write them. Two remembered reference answers link one insert to the next.
 * Failures and a cancelled dialog both come back as a DBError, the latter as kUserCancel.
 */
#include "exchange/container/ContainerInsert.h"

#include "basekit/StreamTypes.h"
#include "basekit/UniversalPath.h"
#include "basekit/Directory.h"
#include "basekit/File.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBData.h"
#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBFieldCatalog.h"
#include "layoutmode/commands/LayoutOperations.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XResource.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/FileChoosers.h"
#include "web/ContainerDataAccessor.h"
#include "web/ContainerFileLoading.h"
#include "win/AfxDialog.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using Quarn::DBError;
using Quarn::unistring;
namespace Loading = ContainerFileLoading;

namespace ContainerInsert {

namespace {

constexpr int32_t kContainerKind = Quarn::ActiveObjectBase::kContainerKind;
constexpr int32_t kInteractiveContainerKind = Quarn::ActiveObjectBase::kInteractiveContainerKind;

// Both the file insert's child template and the PDF insert's reference template use this number
// for their reference box, so it has to match in the two.
constexpr int kReferenceBox = 1053;
constexpr int kCompressBox = 1054;

// The last store-only-a-reference answer of the open dialogs, and that of the
// file insert's dialog, kept for the life of the program.
bool sSharedReference = false;
// InsertFileBoxes::Commit sets this one from the box, and only InsertFile starts from it. The PDF
// insert starts from sSharedReference, which InsertFile also updates.
bool sCustomReference = false;

unistring Text(int32_t number) { return XGetResString(329, number); }

// The PDF insert's chooser and the child template of its reference box.
constexpr uint32_t kInsertPDFDialog = 24019;
constexpr uint32_t kReferenceTemplate = 24009;

// The file insert's boxes beside the chooser's files: they follow the
// fileFilter's settings, and checking the reference box turns compression off.
class InsertFileBoxes : public FileChooserAccessory {
public:
    static constexpr UINT kChildTemplate = 24021;

    InsertFileBoxes(const FileFilterSpec& fileFilter, bool reference, bool compress)
        : mFilter(fileFilter), mReference(reference), mCompress(compress) {}

    // Until Commit has run, both getters give the values passed to the constructor, not the state
    // of the boxes on screen.
    bool GetReference() const { return mReference; }
    bool GetCompress() const { return mCompress; }

    uint32_t GetTemplate() const override { return kChildTemplate; }
    // For storage, 0 leaves the choice to the user, 1 forces a reference, and other values leave
    // the box unchecked and disabled. For compress, 0 leaves the choice to the user, 1 hides the
    // box and 2 forces compression unless a reference is stored. With storage 0, a remembered
    // reference and compress 2, the reference box starts checked and enabled, the compress box
    // unchecked and disabled.
    void OnInitDialog(CDialog& chooser) override {
        const bool reference = mFilter.storage == 1 || (mFilter.storage == 0 && mReference);
        chooser.CheckDlgButton(kReferenceBox, reference ? 1 : 0);
        EnableItem(chooser, kReferenceBox, mFilter.storage == 0);
        chooser.CheckDlgButton(kCompressBox, mFilter.compress == 2 && !reference ? 1 : 0);
        EnableItem(chooser, kCompressBox, mFilter.compress == 0 && !reference);
        if (CWnd* box = chooser.GetDlgItem(kCompressBox)) box->ShowWindow(mFilter.compress == 1 ? SW_HIDE : SW_SHOW);
    }
    // Answers for the two boxes only. The compress box needs no follow-up, since nothing else in
    // the dialog depends on it.
    bool OnCommand(CDialog& chooser, int item) override {
        if (item != kReferenceBox && item != kCompressBox) return false;
        if (item == kReferenceBox) {
            if (chooser.IsDlgButtonChecked(kReferenceBox)) {
                chooser.CheckDlgButton(kCompressBox, 0);
                EnableItem(chooser, kCompressBox, false);
            } else {
                // Checking the reference box cleared the compress box, so a forced compression has
                // to be checked again here. With compress 0 the box only becomes usable again and
                // stays unchecked until the user checks it.
                if (mFilter.compress == 2) chooser.CheckDlgButton(kCompressBox, 1);
                EnableItem(chooser, kCompressBox, mFilter.compress == 0);
            }
        }
        return true;
    }
    // Reads the boxes while the dialog's controls still exist, because InsertFile asks for the
    // answers after the dialog has returned.
    void Commit(CDialog& chooser) override {
        mReference = chooser.IsDlgButtonChecked(kReferenceBox) != 0;
        mCompress = chooser.IsDlgButtonChecked(kCompressBox) != 0;
        sCustomReference = mReference;
    }

    static unistring Title(const FileFilterSpec& fileFilter) {
        if (!fileFilter.title.empty()) return fileFilter.title;
        return Text(2769);
    }

private:
    static void EnableItem(CDialog& chooser, int id, bool enabled) {
        if (CWnd* item = chooser.GetDlgItem(id)) ::EnableWindow(item->m_hWnd, enabled ? TRUE : FALSE);
    }

    // Held by reference, so the caller's spec has to outlive this object.
    const FileFilterSpec& mFilter;
    bool mReference;
    bool mCompress;
};

// Gives null both when nothing is active and when the active object is of another kind; the
// inserts turn that into kNoContainerActive.
Quarn::ActiveObjectBase* ActiveContainer(Quarn::OVWindowModel& window) {
    Quarn::ActiveObjectBase* active = window.GetActiveObject();
    if (!active || (active->GetKind() != kContainerKind && active->GetKind() != kInteractiveContainerKind))
        return nullptr;
    return active;
}

// Puts the file into the active container: by reference, or embedded. A
// picture or PDF the library refuses, or one that is damaged, is reported and
// embedded as a file.
DBError Store(Quarn::OVWindowModel& window, Quarn::ActiveObjectBase& active, const Quarn::UniversalPath& path,
              int32_t kind, bool reference, bool compress) {
    // The accessor works on this local value. The active object receives it only through
    // SetContainerData at the end, so each earlier return skips that step.
    Quarn::DBData value = active.GetData();
    ContainerDataAccessor accessor(value, nullptr);
    // Compression applies to embedding only; the reference branch has no use for it.
    const auto put = [&](int32_t insertKind) {
        return reference ? accessor.InsertFile(window.GetFileUser(), path, insertKind)
                         : accessor.ReplaceWithFile(path, insertKind, compress, nullptr);
    };
    DBError error = put(kind);
    if ((kind == Loading::kInsertPicture || kind == Loading::kInsertDocument) &&
        (error.GetError() == Loading::kNotUsablePicture || error.GetError() == Loading::kDamagedPicture)) {
        // A damaged picture is reported as such, while one that is merely not usable is reported
        // as stored as a file. The alert comes before the second attempt.
        ReportError(DBError(error.GetError() == Loading::kDamagedPicture ? Loading::kDamagedPicture
                                                                         : Loading::kStoredAsFile));
        // Only the insert kind changes: put still follows the reference choice, so a reference
        // stays a reference. The new result replaces the first error, which lets a successful
        // second attempt go on to SetContainerData.
        error = put(Loading::kInsertFile);
    }
    if (error.IsError()) return error;
    if (DBError validated = ContainerDataAccessor::ValidateContainerData(active); validated.IsError())
        return validated;
    return active.SetContainerData(value);
}

DBError InsertPictureOrPDF(Quarn::OVWindowModel& window, bool picture) {
    Quarn::ActiveObjectBase* active = ActiveContainer(window);
    if (!active) return DBError(kNoContainerActive);
    bool reference = sSharedReference;
    std::vector<Quarn::UniversalPath> chosen;
    if (picture) {
        ListFileFilter pictures(u"Pictures|*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tif;*.tiff;*.eps;*.ovmf|All Files|*.*");
        FileSelectOptions open(nullptr, 0);
        open.SetFilter(&pictures);
        open.SetTitle(u"Insert Picture");
        if (!open.RunOpenDialog(chosen)) return DBError(DBError::kUserCancel);
        // This dialog has no reference box, so an answer remembered from another dialog must not
        // turn the picture into a reference. sSharedReference itself keeps its value.
        reference = false;
    } else {
        // The program's chooser, offering PDF documents, with the box that
        // stores only a reference beside them.
        MiscFileFilter pdf;
        pdf.SetTypes(MiscFileFilter::kPDFType, false);
        FileSelectOptions open(nullptr, kInsertPDFDialog);
        open.SetFilter(&pdf);
        open.SetTitle(Text(2475));
        open.AddOption(kReferenceTemplate, kReferenceBox, &reference);
        if (!open.RunOpenDialog(chosen)) return DBError(DBError::kUserCancel);
        // Reached only once a file was chosen, so cancelling leaves the remembered answer as it
        // was.
        sSharedReference = reference;
    }
    // A true answer from the dialog is taken to mean at least one path; only the first is used.
    // Neither of these inserts compresses.
    return Store(window, *active, chosen.front(), picture ? Loading::kInsertPicture : Loading::kInsertDocument,
                 reference, false);
}

// Writes the bytes to the path; any failure is kFileNotWritten carrying the
// path, so the alert names the file. The bytes go to a new file beside the
// target, which takes the target's name only once it is whole: a file the
// user chose to replace stays as it was when the writing fails.
DBError WriteFile(const Quarn::UniversalPath& path, const std::vector<uint8_t>& bytes) {
    const std::string target = path.GetPlatformFormat();
    // mkstemp replaces the six X's in place, so the string must be writable and afterwards holds
    // the real name. Staying in the target's folder keeps both names on one file system, which
    // rename needs.
    std::string beside = target + ".XXXXXX";
    Quarn::Error error;
    const int descriptor = ::mkstemp(beside.data());
    // The file system's answer in the words the file alerts know.
    const auto failure = [](int code) {
        // Everything but ENOENT, such as a full disk or a denied permission, becomes the general
        // I/O error.
        return Quarn::Error(code == ENOENT ? Quarn::File::kFileNotFound : Quarn::File::kFileIOError);
    };
    if (descriptor < 0) {
        error = failure(errno);
    } else {
        size_t done = 0;
        while (done < bytes.size()) {
            // A write may take fewer bytes than asked. Of 10000 bytes, a first write of 4096
            // leaves done at 4096, and the next call offers the remaining 5904. Empty input skips
            // the loop and yields an empty file.
            const ssize_t wrote = ::write(descriptor, bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) break;
            done += size_t(wrote);
        }
        // The bytes are flushed to disk before the rename, so the target's name is not given to
        // content that could still fail to be written.
        const bool whole = done == bytes.size() && ::fsync(descriptor) == 0;
        // The calls below can overwrite errno, so the write's or flush's code is kept first.
        // mkstemp makes the file readable by its owner only, hence the new mode: a mask of 022
        // gives 0644.
        const int saved = errno;
        ::close(descriptor);
        // Made for the user's eyes as any new file of theirs is.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        (void)::chmod(beside.c_str(), 0666 & ~mask);
        if (!whole || ::rename(beside.c_str(), target.c_str()) != 0) {
            // If the content was whole, the rename failed and errno is its code; otherwise the
            // saved one counts. This is read before unlink, which could change errno.
            error = failure(whole ? errno : saved);
            ::unlink(beside.c_str());
        }
    }
    if (!error.IsError()) return DBError();
    DBError failed(kFileNotWritten);
    Quarn::DBFileError::Attach(failed, error.GetError(), unistring::FromUTF8(target));
    return failed;
}

// The save dialog, starting at the suggested name in the documents folder.
DBError AskSavePath(const unistring& suggestedName, const unistring& title, Quarn::UniversalPath& path) {
    ListFileFilter anyFile(Text(2477) + u" (*.*)|*.*");
    SaveFileSelectOptions save(nullptr, 0);
    save.SetFilter(&anyFile);
    save.SetTitle(title);
    save.SetFileName(suggestedName);
    const Quarn::UniversalPath documents = Quarn::Directory::GetDirectory(Quarn::Directory::kDocuments);
    // Without a documents folder the dialog keeps its own starting place.
    if (!documents.GetPlatformFormat().empty()) save.SetStartLocation(documents);
    std::vector<Quarn::UniversalPath> chosen;
    // A chosen path without a file name counts as a cancel. The caller's path is set only on
    // success.
    if (!save.RunSaveDialog(chosen) || chosen.front().GetName().empty()) return DBError(DBError::kUserCancel);
    path = chosen.front();
    return DBError();
}

// Encodes the text as UTF-16, low byte first, behind the byte order mark FF FE. The letter A
// (0x0041) gives FF FE 41 00. Surrogate pairs pass through as two units.
std::vector<uint8_t> TextFileBytes(const unistring& text) {
    std::vector<uint8_t> bytes{0xFF, 0xFE};
    bytes.reserve(2 + text.size() * 2);
    for (const char16_t unit : text) {
        bytes.push_back(uint8_t(unit & 0xFF));
        bytes.push_back(uint8_t(unit >> 8));
    }
    return bytes;
}

} // namespace

DBError SaveBinaryDataAs(const std::vector<uint8_t>& bytes, const unistring& suggestedName) {
    Quarn::UniversalPath path;
    if (DBError error = AskSavePath(suggestedName, Text(457), path); error.IsError()) return error;
    return WriteFile(path, bytes);
}

DBError ExportFieldContents(Quarn::OVWindowModel& window) {
    Quarn::ActiveObjectBase* active = window.GetActiveObject();
    if (!active || !active->IsActive() || active->GetFieldSpec().GetFieldKey().IsEmpty())
        return DBError(kNoFieldActive);
    const int32_t type = active->GetFieldSpec().GetDataType(window.GetFileUser());
    const unistring untitled = Text(108);
    // Relies on the order of the DBField constants: every type from kDataText up to, but not
    // including, kDataContainer is written as text.
    if (type >= Quarn::DBField::kDataText && type < Quarn::DBField::kDataContainer) {
        Quarn::UniversalPath path;
        if (DBError error = AskSavePath(untitled + u".txt", Text(468), path); error.IsError()) return error;
        return WriteFile(path, TextFileBytes(active->GetData().GetAsText()));
    }
    if (type != Quarn::DBField::kDataContainer) return DBError(kTypeNotExportable);
    // The container writes its content itself: the file it holds, a copy of
    // the file it refers to (a missing one names its path), or its text.
    Quarn::DBData value = active->GetData();
    ContainerDataAccessor accessor(value, nullptr);
    // Has to come before GetStorageKind, whose answer picks the branch below.
    accessor.Classify();
    // The suggested name and the export itself are both worked out from this same folder.
    const Quarn::UniversalPath databaseFolder = window.GetFileUser().GetPath().GetParent();
    unistring stored;
    switch (accessor.GetStorageKind()) {
    case ContainerDataAccessor::kStorageEmbedded: {
        const Quarn::DBBinaryData streams = Quarn::DBBinaryData::FromValue(value);
        std::vector<uint8_t> bytes;
        // The contents are fetched only to find out, before the user is asked for a path, whether
        // they can be read. The bytes are then dropped, and ExportToFile does the writing.
        if (streams.GetFileContents(bytes).IsError()) return DBError(kNotExportable);
        stored = streams.GetFileName();
        break;
    }
    case ContainerDataAccessor::kStorageReference:
        stored = unistring::FromUTF8(accessor.GetSuggestedFileName(databaseFolder).GetPlatformFormat());
        break;
    case ContainerDataAccessor::kStorageText:
        stored = untitled + u".txt";
        break;
    default:
        return DBError(kNotExportable);
    }
    // The name came with the file (or the record) and is offered only once
    // stripped of folders and device names.
    const unistring name = OfferedExportName(stored, untitled);
    Quarn::UniversalPath path;
    if (DBError error = AskSavePath(name, Text(468), path); error.IsError()) return error;
    return accessor.ExportToFile(databaseFolder, path);
}

// Builds pairs of description and patterns separated by bars, with one more bar closing the list.
// A filter named Audio with mp3 and wav gives "Audio (*.mp3;*.wav)|*.mp3;*.wav||". A spec without
// filters offers all files.
unistring GetFilterText(const FileFilterSpec& fileFilter) {
    if (fileFilter.filters.empty()) return Text(2477) + u" (*.*)|*.*||";
    unistring text;
    for (const FileFilterSpec::Filter& filter : fileFilter.filters) {
        unistring patterns;
        for (const unistring& extension : filter.extensions)
            patterns += (patterns.empty() ? u"*." : u";*.") + extension;
        text += filter.name + u" (" + patterns + u")|" + patterns + u"|";
    }
    return text + u"|";
}

int32_t GetInsertKindForFileType(const unistring& fileName) {
    // Only the part after the last dot counts, so "a.b.mov" is looked up as "mov". A name without
    // a dot is looked up with an empty extension.
    const size_t dot = fileName.rfind(u'.');
    const std::string extension = dot == unistring::npos ? std::string() : unistring(fileName.substr(dot + 1)).ToUTF8();
    const Quarn::QuadChar type = Quarn::StreamTypes::GetTypeFromFileExtension(extension, true);
    // The first matching test decides, and a type that matches none is inserted as a plain file.
    if (Quarn::StreamTypes::IsDocumentType(type) || type == Quarn::QuadChar::kType_PDF) return Loading::kInsertDocument;
    if (Quarn::StreamTypes::IsVideoType(type) || Quarn::StreamTypes::IsAudioType(type)) return Loading::kInsertMedia;
    if (Quarn::StreamTypes::IsImageType(type)) return Loading::kInsertPicture;
    return Loading::kInsertFile;
}

DBError InsertPicture(Quarn::OVWindowModel& window) { return InsertPictureOrPDF(window, true); }

DBError InsertPDF(Quarn::OVWindowModel& window) { return InsertPictureOrPDF(window, false); }

DBError InsertFileIntoContainer(Quarn::OVWindowModel& window) {
    // The temporary spec lives until InsertFile returns, which covers the boxes' reference to it.
    return InsertFile(window, FileFilterSpec{}, Loading::kInsertFile);
}

DBError InsertAudioVideo(Quarn::OVWindowModel& window) {
    FileFilterSpec fileFilter;
    fileFilter.storage = 0;
    // Hides the compress box, and InsertFile then never compresses.
    fileFilter.compress = 1;
    // A nonzero display lets the file's extension choose the final insert kind.
    fileFilter.display = 1;
    fileFilter.title = Text(1162);
    // Splits at single spaces: "mov qt" gives "mov" from 0 to 3, then "qt" from 4 to the end. Two
    // spaces in a row would add an empty entry.
    const auto split = [](std::u16string_view words) {
        std::vector<unistring> list;
        size_t start = 0;
        while (start < words.size()) {
            size_t end = words.find(u' ', start);
            if (end == std::u16string_view::npos) end = words.size();
            list.emplace_back(words.substr(start, end - start));
            start = end + 1;
        }
        return list;
    };
    // The first list is the union of the video and audio lists below it, so an extension added to
    // either belongs there too.
    fileFilter.filters = {{Text(2480), split(u"mov qt mpg mpeg mp4 m4v wmv avi mp3 wav wave au aif aiff m4a wma")},
                    {Text(2482), split(u"mov qt mpg mpeg mp4 m4v wmv avi")},
                    {Text(2481), split(u"mp3 wav wave au aif aiff m4a wma")}};
    return InsertFile(window, fileFilter, Loading::kInsertMedia);
}

DBError InsertFile(Quarn::OVWindowModel& window, const FileFilterSpec& fileFilter, int32_t kind) {
    Quarn::ActiveObjectBase* active = ActiveContainer(window);
    if (!active) return DBError(kNoContainerActive);
    // A remembered reference answer starts the box checked, and compression off.
    const bool remembered = sCustomReference;
    // The dialog is given pointers to the boxes and the filter, so both are locals that outlive
    // RunOpenDialog.
    InsertFileBoxes boxes(fileFilter, remembered, false);
    ListFileFilter types(GetFilterText(fileFilter));
    FileSelectOptions open(nullptr, 0);
    open.SetFilter(&types);
    open.SetTitle(InsertFileBoxes::Title(fileFilter));
    open.SetAccessory(&boxes);
    std::vector<Quarn::UniversalPath> chosen;
    if (!open.RunOpenDialog(chosen)) return DBError(DBError::kUserCancel);
    const Quarn::UniversalPath& path = chosen.front();
    // The filter's settings come before the boxes, by the same rules that set them up in
    // OnInitDialog. A reference rules out compression even where the filter forces it: storage 0
    // with the box checked and compress 2 gives a reference, uncompressed.
    const bool reference = fileFilter.storage == 1 || (fileFilter.storage == 0 && boxes.GetReference());
    const bool compress = !reference && (fileFilter.compress == 2 || (fileFilter.compress == 0 && boxes.GetCompress()));
    if (kind != Loading::kInsertFile)
        kind = fileFilter.display ? GetInsertKindForFileType(path.GetName()) : Loading::kInsertFile;
    // Carries the answer over to the next PDF insert, even if Store fails. A kind other than
    // kInsertFile was only a request to go by type: an audio or video insert can still end up as a
    // picture or a plain file.
    sSharedReference = reference;
    return Store(window, *active, path, kind, reference, compress);
}

} // namespace ContainerInsert
