/*
 * Walks a folder and hands each file it takes to the import as one record, holding contents, name,
 * path and, for pictures, a thumbnail. Opening settles the options and the folder, then fills
 * mTaken and mKinds, two parallel lists that the rest indexes by file. GetNextRecord moves mNext
 * through them and reads a file's contents only when its record is wanted. A failure sets mAborted
 * and mError, which end the reading and silence the closing report. Opening must come first,
 * restarting goes back to the first file without a new walk, and closing reports refused files and
 * cut texts after a full reading.
 */
#include "exchange/import/OVImportBatch.h"

#include "basekit/File.h"
#include "basekit/Unicode.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBFileUser.h"
#include "platkit/XResource.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/FileChoosers.h"
#include "viewkit/PictureCodecs.h"
#include "web/ContainerDataAccessor.h"
#include "web/ContainerFileLoading.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

using Quarn::DBError;
using Quarn::unistring;
using Quarn::UniversalPath;
namespace Loading = ContainerFileLoading;

namespace {

constexpr int32_t kTexts = 329;
// Column names: the content with pictures and with text, the name, the path.
constexpr int32_t kPictureName = 2387, kFileNameName = 2388, kFilePathName = 2389, kThumbnailName = 2390,
                  kTextName = 2398;
// What the contents show while the mapping dialog is up.
constexpr int32_t kPicturePlaceholder = 2391, kThumbnailPlaceholder = 2392, kTextPlaceholder = 2399;
// The most bytes of a picture read for its thumbnail.
constexpr uintmax_t kMostThumbnailBytes = uintmax_t(64) << 20;
// The folder's line of the options dialog, and its line without one.
constexpr int32_t kNoFolderText = 2396;
constexpr uint32_t kStepWithoutDialog = 0x80;
// A text file is read this much at a time.
constexpr size_t kPiece = size_t(1) << 20;

// Only the file's own extension is folded, and only its ASCII letters, so `extension` must be
// given in lower case: "TXT" matches u"txt", while a caller passing u"TXT" would match nothing.
bool ExtensionIs(const UniversalPath& path, std::u16string_view extension) {
    const unistring given = path.GetExtension();
    return given.size() == extension.size() &&
           std::equal(given.begin(), given.end(), extension.begin(), [](char16_t a, char16_t b) {
               return (a < 0x80 ? char16_t(std::tolower(int(a))) : a) == b;
           });
}

} // namespace

// ---------------------------------------------------------------------------
// The options dialog.

CBatchFileImportOptionsDialog::CBatchFileImportOptionsDialog(Quarn::OVBatchFileProfile& profile)
    : COVDialog(kTemplate), mProfile(profile) {}

BOOL CBatchFileImportOptionsDialog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    // The control's text is the template with the place for the folder's name. It has to be taken
    // before UpdateFolderText writes over it, and it is kept for each later folder.
    mFolderTemplate = GetDlgItemText(kFolderText);
    UpdateFolderText();
    CheckDlgButton(kEnclosedFolders, mProfile.IsIncludeEnclosedFolders() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kPicturesRadio, mProfile.IsPictureAndMovieImport() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kTextRadio, mProfile.IsPictureAndMovieImport() ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(kByReference, mProfile.IsImportByReference() ? BST_CHECKED : BST_UNCHECKED);
    // Reads the pictures button, so it comes after the radio buttons are set.
    EnableReference();
    return result;
}

// Run at the start and after each choice of folder, so that the line, its enabled state and the OK
// button follow the profile's folder name together.
void CBatchFileImportOptionsDialog::UpdateFolderText() {
    const unistring name = mProfile.GetFolderName();
    SetCtlText(kFolderText, name.empty() ? XGetResString(kTexts, kNoFolderText)
                                         : Quarn::Unicode::ParamText(mFolderTemplate, name));
    if (CWnd* text = GetDlgItem(kFolderText)) ::EnableWindow(text->m_hWnd, name.empty() ? FALSE : TRUE);
    // Without a folder there is nothing to import.
    if (CWnd* ok = GetDlgItem(IDOK)) ::EnableWindow(ok->m_hWnd, name.empty() ? FALSE : TRUE);
}

void CBatchFileImportOptionsDialog::EnableReference() {
    // Only pictures may stay in their files; a text is read into its record.
    if (CWnd* box = GetDlgItem(kByReference))
        ::EnableWindow(box->m_hWnd, IsDlgButtonChecked(kPicturesRadio) ? TRUE : FALSE);
}

BOOL CBatchFileImportOptionsDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) != BN_CLICKED) return COVDialog::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
    case kSpecifyFolder: {
        // The result is ignored on purpose: without a kept folder the chooser is simply given an
        // empty path.
        UniversalPath folder;
        (void)mProfile.GetFolderLocation(folder);
        if (BrowseForFolder({}, folder, this, false, {})) {
            // The folder goes into the profile at once, since UpdateFolderText reads the name from
            // there. The check boxes and radio buttons wait for OnOK.
            mProfile.SetFolderLocation(folder);
            UpdateFolderText();
        }
        return TRUE;
    }
    case kPicturesRadio:
    case kTextRadio:
        // Both buttons are set from the one clicked, so exactly one stays checked, and the
        // reference box is then enabled or disabled to match.
        CheckDlgButton(kPicturesRadio, LOWORD(wParam) == kPicturesRadio ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(kTextRadio, LOWORD(wParam) == kTextRadio ? BST_CHECKED : BST_UNCHECKED);
        EnableReference();
        return TRUE;
    default:
        return COVDialog::OnCommand(wParam, lParam);
    }
}

void CBatchFileImportOptionsDialog::OnOK() {
    // Keeps the dialog open while there is no folder, even if OK arrives by a way other than its
    // button, which is disabled then.
    if (mProfile.GetFolderName().empty()) return;
    mProfile.SetIncludeEnclosedFolders(IsDlgButtonChecked(kEnclosedFolders) != 0);
    mProfile.SetPictureAndMovieImport(IsDlgButtonChecked(kPicturesRadio) != 0);
    // A disabled box keeps its check, so this may be set along with text import. It has no effect
    // there, because FileContents returns a text before it looks at the reference option.
    mProfile.SetImportByReference(IsDlgButtonChecked(kByReference) != 0);
    COVDialog::OnOK();
}

// ---------------------------------------------------------------------------
// The translator.

OVImportBatch::OVImportBatch(Quarn::OVBatchFileProfile profile, bool asks, const Quarn::DBFileUser* target)
    : OVImportTranslator(Quarn::OVTranslationData::FTBatchFile), mProfile(std::move(profile)), mAsks(asks),
      mTarget(target) {
    // The columns have their names: no record is ever names.
    mFirstRowIsData = false;
}

OVImportBatch::~OVImportBatch() = default;

// The dialog edits the translator's own copy of the profile, which callers read back through
// GetProfile.
bool OVImportBatch::AskOptions() {
    CBatchFileImportOptionsDialog dialog(mProfile);
    return dialog.DoModal() == IDOK;
}

bool OVImportBatch::ChooseFolder(UniversalPath& folder) {
    return BrowseForFolder({}, folder, nullptr, false, {});
}

// Starts from a clean state, so a translator can be opened again. Each failure is stored in mError
// as well as returned, because RestartFile answers with it later, and sets mAborted so that no
// record follows.
DBError OVImportBatch::OpenTranslator(const UniversalPath& path) {
    mTaken.clear();
    mKinds.clear();
    mRefused = 0;
    mNext = 0;
    mTruncated = false;
    mAborted = false;
    if (!path.IsEmpty()) mProfile.SetFolderLocation(path);
    // A step that says it shows no dialog imports with the options it keeps.
    const ScriptRuntime* runtime = GetScriptRuntime();
    // Two things silence the dialog: a translator made not to ask, or a running script whose step
    // carries the flag. The flag counts only while the script runs.
    const bool quiet = !mAsks || (runtime && runtime->IsRunning() && runtime->HasFlag(kStepWithoutDialog));
    if (!quiet && !AskOptions()) {
        mAborted = true;
        return mError = DBError(DBError::kUserCancel);
    }
    UniversalPath folder;
    // The profile's folder may be missing even after the options were settled. A quiet import
    // cannot ask for another and fails with kFileNotFound; otherwise the user chooses, and a
    // cancel there ends the opening like one in the options dialog.
    if (!mProfile.GetFolderLocation(folder)) {
        if (quiet || !ChooseFolder(folder)) {
            mAborted = true;
            return mError = DBError(quiet ? DBError::kFileNotFound : DBError::kUserCancel);
        }
        mProfile.SetFolderLocation(folder);
    }
    if (DBError error = ScanFolder(folder); error.IsError()) {
        mAborted = true;
        return mError = error;
    }
    // Also reached when the folder itself cannot be resolved or listed, since the walk passes over
    // such folders without an error.
    if (mTaken.empty()) {
        mAborted = true;
        return mError = DBError(kNoFileTaken);
    }
    mSource = folder;
    const bool pictures = mProfile.IsPictureAndMovieImport();
    // The names must stand in the order of the column numbers. The thumbnail is column 3, the
    // last, so text import can leave it out and keep the other three in place.
    mColumnCount = pictures ? 4 : 3;
    mHeaderNames = {XGetResString(kTexts, pictures ? kPictureName : kTextName), XGetResString(kTexts, kFileNameName),
                    XGetResString(kTexts, kFilePathName)};
    if (pictures) mHeaderNames.push_back(XGetResString(kTexts, kThumbnailName));
    mRepetitions.assign(size_t(mColumnCount), 1);
    mRecordCount = int64_t(mTaken.size());
    return mError = DBError();
}

// Fills mTaken and mKinds in step, one entry in each per file taken, and counts other files in
// mRefused. File system errors skip the folder or refuse the file; only running out of memory
// fails the whole walk.
DBError OVImportBatch::ScanFolder(const UniversalPath& folder) {
    const bool pictures = mProfile.IsPictureAndMovieImport();
    // The chosen folder is depth 1, so a limit of 1 reads that folder alone, and a limit of 100
    // reaches 99 levels below it.
    const int deepest = mProfile.IsIncludeEnclosedFolders() ? kDeepest : 1;
    // Folders are entered once each, by where their links lead: a link back
    // to a folder already walked would walk it again without end.
    std::set<std::filesystem::path> walked;
    try {
        // A lambda cannot name itself, so it receives itself as `self` to go down into folders.
        const auto walk = [&](auto& self, const std::filesystem::path& at, int depth) -> void {
            std::error_code failed;
            const std::filesystem::path real = std::filesystem::canonical(at, failed);
            // A folder that cannot be resolved, or was walked before, is left without counting it
            // as refused.
            if (failed || !walked.insert(real).second) return;
            std::vector<std::filesystem::path> entries;
            for (std::filesystem::directory_iterator it(at, failed), end; !failed && it != end; it.increment(failed))
                entries.push_back(it->path());
            // Directory order is not defined, so sorting makes the record order repeatable.
            // Folders are sorted among the files: with a.txt, folder b and c.txt, the files of b
            // come between the other two.
            std::sort(entries.begin(), entries.end());
            for (const std::filesystem::path& entry : entries) {
                if (std::filesystem::is_directory(entry, failed)) {
                    if (depth < deepest) self(self, entry, depth + 1);
                    continue;
                }
                // A link stands for the file it leads to.
                std::filesystem::path file = std::filesystem::canonical(entry, failed);
                // A link that leads nowhere keeps its own path, then fails the regular file test
                // below and is counted as refused.
                if (failed) file = entry;
                const UniversalPath taken = UniversalPath::FromPlatform(file.string());
                FileKind kind{};
                // The regular file test comes first, so ClassifyFile, which may look into a file,
                // is not given pipes or devices.
                if (!std::filesystem::is_regular_file(file, failed) || !ClassifyFile(taken, pictures, kind)) {
                    ++mRefused;
                    continue;
                }
                // Only folders are kept from repeating. A file and a link to it in the same folder
                // give two records, both with the name and path of the real file.
                mTaken.push_back(taken);
                mKinds.push_back(kind);
            }
        };
        walk(walk, std::filesystem::path(folder.GetPlatformFormat()), 1);
    } catch (const std::bad_alloc&) {
        // The lists may be half filled or of different lengths here, so both are emptied.
        mTaken.clear();
        mKinds.clear();
        return DBError(DBError::kOutOfMemory);
    }
    return DBError();
}

// The order of the tests decides the kind: the pdf extension wins before the picture test, and
// media is tried last. `kind` is written only when the answer is true. For text import the
// extension alone decides.
bool OVImportBatch::ClassifyFile(const UniversalPath& path, bool pictures, FileKind& kind) {
    if (!pictures) {
        if (!ExtensionIs(path, u"txt")) return false;
        kind = kText;
        return true;
    }
    if (ExtensionIs(path, u"pdf")) {
        kind = kPDF;
        return true;
    }
    if (Loading::IsContainerPictureType(Loading::DetectContainerFileType(path), false)) {
        kind = kPicture;
        return true;
    }
    // A ".pic" file that is no picture is nothing the import knows.
    if (!ExtensionIs(path, u"pic") && Loading::GetInsertKindForFile(path) == Loading::kInsertMedia) {
        kind = kMovie;
        return true;
    }
    return false;
}

unistring OVImportBatch::FolderPathText(const UniversalPath& path) {
    unistring text = path.GetUserEntryFormat();
    const size_t slash = text.find(u'/');
    if (slash != unistring::npos && slash > 0 && (slash + 1 >= text.size() || text[slash + 1] != u'/'))
        text.insert(slash + 1, 1, u'/');
    return text;
}

DBError OVImportBatch::ReadTextFile(const UniversalPath& path, unistring& text, int64_t& cutFrom) {
    text.clear();
    cutFrom = 0;
    std::ifstream in(path.GetPlatformFormat(), std::ios::binary);
    if (!in) return DBError(DBError::kFileNotFound);
    // Enough bytes for the longest text in any of the character sets read,
    // taken a piece at a time: the file's own size is never allocated.
    const size_t most = 3 * Quarn::DBData::kMaxTextLength + 4;
    std::string bytes;
    bool more = false;
    try {
        std::string piece(kPiece, '\0');
        while (in) {
            // The size asked for is never zero, because the loop breaks as soon as `most` bytes
            // are in.
            in.read(piece.data(), std::streamsize(std::min(kPiece, most - bytes.size())));
            bytes.append(piece.data(), size_t(in.gcount()));
            if (bytes.size() >= most) {
                // Looks one byte ahead to tell a file that ends exactly at the limit from one that
                // goes on.
                more = in.peek() != std::char_traits<char>::eof();
                break;
            }
        }
        // Reaching the end of the file also sets the stream's fail state, so only bad() counts as
        // a read error.
        if (in.bad()) return DBError(DBError::kFileNotFound);
        const auto unit = [&](size_t i, bool little) {
            return char16_t(little ? uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8
                                   : uint8_t(bytes[i]) << 8 | uint8_t(bytes[i + 1]));
        };
        // The XOR accepts just the pairs FF FE and FE FF, since FF ^ 1 is FE and FE ^ 1 is FF. FF
        // first means the low byte leads, so 41 00 reads as U+0041.
        if (bytes.size() >= 2 && (uint8_t(bytes[0]) == 0xFF || uint8_t(bytes[0]) == 0xFE) &&
            uint8_t(bytes[1]) == (uint8_t(bytes[0]) ^ 0x01)) {
            const bool little = uint8_t(bytes[0]) == 0xFF;
            // Units start after the two bytes of the mark, and an odd byte at the end is dropped.
            text.reserve(bytes.size() / 2);
            for (size_t i = 2; i + 1 < bytes.size(); i += 2)
                text.push_back(unit(i, little));
        } else {
            const size_t start = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
            text = unistring::FromUTF8(std::string_view(bytes).substr(start));
        }
        // `more` counts as a cut too, since bytes of the file were left unread. cutFrom takes the
        // length of the decoded text before it is shortened.
        if (text.size() > Quarn::DBData::kMaxTextLength || more) {
            cutFrom = int64_t(text.size());
            size_t keep = std::min(text.size(), Quarn::DBData::kMaxTextLength);
            // Never half a surrogate pair.
            if (keep > 0 && keep < text.size() && (text[keep - 1] & 0xFC00) == 0xD800) --keep;
            text.resize(keep);
        }
    } catch (const std::bad_alloc&) {
        text.clear();
        return DBError(DBError::kOutOfMemory);
    } catch (const std::length_error&) {
        text.clear();
        return DBError(DBError::kOutOfMemory);
    }
    return DBError();
}

// Text goes into record.values and container contents into record.data, so the content's text
// value stays empty for pictures, movies and PDF files. Expects the values to be sized already by
// GetNextRecord.
DBError OVImportBatch::FileContents(size_t index, Quarn::DelimitedRow& record) {
    const UniversalPath& path = mTaken[index];
    const FileKind kind = mKinds[index];
    if (kind == kText) {
        unistring text;
        int64_t cut = 0;
        if (DBError error = ReadTextFile(path, text, cut); error.IsError()) return error;
        if (cut > 0) {
            // Stays set for the rest of the reading, so CloseTranslator reports cut texts once,
            // however many there were.
            mTruncated = true;
            record.cut.push_back({size_t(kContentColumn), 0, cut});
        }
        record.values[kContentColumn] = {std::move(text)};
        return DBError();
    }
    Quarn::DBData value;
    ContainerDataAccessor accessor(value, nullptr);
    const int32_t insertKind = kind == kPDF     ? Loading::kInsertDocument
                               : kind == kMovie ? Loading::kInsertMedia
                                                : Loading::kInsertPicture;
    DBError error;
    if (mProfile.IsImportByReference()) {
        // A reference is written relative to the target file, so there is nothing to build it from
        // without one.
        if (!mTarget) return DBError(DBError::kInvalidRequest);
        error = accessor.InsertFile(*mTarget, path, insertKind);
    } else {
        error = accessor.ReplaceWithFile(path, insertKind, false, nullptr);
        // A picture the library cannot show is kept as the file it is.
        if (error.GetError() == Loading::kNotUsablePicture || error.GetError() == Loading::kDamagedPicture)
            error = accessor.ReplaceWithFile(path, Loading::kInsertFile, false, nullptr);
    }
    if (error.IsError()) return error;
    record.data.emplace_back(size_t(kContentColumn), std::move(value));
    // Pictures and PDF files have a thumbnail; one that cannot be made leaves it empty.
    if (kind == kPicture || kind == kPDF) record.data.emplace_back(size_t(kThumbnailColumn), MakeThumbnail(path));
    return DBError();
}

// Each failure returns the empty value rather than an error, so a missing thumbnail never stops
// the import. This includes a PDF file whose bytes the decoder does not take as a picture.
Quarn::DBData OVImportBatch::MakeThumbnail(const UniversalPath& path) {
    Quarn::DBData value;
    std::error_code failed;
    const uintmax_t size = std::filesystem::file_size(path.GetPlatformFormat(), failed);
    if (failed || size == 0 || size > kMostThumbnailBytes) return value;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::ifstream in(path.GetPlatformFormat(), std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) return value;
    const IImage::Ptr picture = PictureCodecs::Decode(bytes);
    // The sizes are divisors below, so zero must be turned away here.
    if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return value;
    const int width = picture->GetWidth(), height = picture->GetHeight();
    // The longer side is brought to 128 and never enlarged: 512 by 256 has scale 0.25 and gives
    // 128 by 64. A very flat picture, 4096 by 8, would get height 0, so each side is at least 1.
    const double scale = std::min(1.0, double(kThumbnailSide) / double(std::max(width, height)));
    const int w = std::max(1, int(width * scale)), h = std::max(1, int(height * scale));
    const IImage::Ptr small = IImage::CreateWithSize(w, h);
    if (!small) return value;
    // Each pixel of the thumbnail the mean of the picture's pixels it covers.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The source pixels covered by this one, with the end left out: at 512 to 128, x = 1
            // covers columns 4 to 7. The max keeps at least one pixel in the box, so the count
            // below is never zero.
            const int x0 = x * width / w, x1 = std::max(x0 + 1, (x + 1) * width / w);
            const int y0 = y * height / h, y1 = std::max(y0 + 1, (y + 1) * height / h);
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const uint32_t p = picture->GetPixel(sx, sy);
                    // The four bytes of a pixel are averaged apart, so their order does not matter
                    // here. The mean is rounded down.
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (p >> (8 * c)) & 0xFF;
                }
            const uint64_t count = uint64_t(x1 - x0) * uint64_t(y1 - y0);
            uint32_t mean = 0;
            for (int c = 0; c < 4; ++c)
                mean |= uint32_t(sum[c] / count) << (8 * c);
            small->SetPixel(x, y, mean);
        }
    std::vector<uint8_t> png = small->EncodePNG();
    if (png.empty()) return value;
    Quarn::DBBinaryData data;
    data.AddStream(Quarn::QuadChar::kType_PNG, std::move(png));
    data.StoreInto(value);
    return value;
}

// Goes back to the first file of the list already made. mAborted is left as it is, so after a
// failure this returns the kept error and no records follow. mTruncated is cleared because the new
// reading finds its own cuts.
DBError OVImportBatch::RestartFile(bool) {
    mNext = 0;
    mRecordsSinceRestart = 0;
    mTruncated = false;
    return mError;
}

OVImportBatch::Next OVImportBatch::GetNextRecord(Quarn::DelimitedRow& record) {
    // The caller's record is reused, so whatever the last file left is cleared first. At least
    // three values are made, which gives the content, name and path columns their places.
    record.values.assign(size_t(std::max(mColumnCount, 3)), {unistring()});
    record.cut.clear();
    record.data.clear();
    if (mAborted || mNext >= mTaken.size()) return Next::kEnd;
    const size_t index = mNext++;
    record.line = int64_t(index + 1);
    record.values[kNameColumn] = {mTaken[index].GetName()};
    record.values[kPathColumn] = {FolderPathText(mTaken[index])};
    ++mRecordsSinceRestart;
    if (IsMappingDialogUp()) {
        // The dialog shows what a content is, not the content.
        record.values[kContentColumn] = {
            XGetResString(kTexts, mKinds[index] == kText ? kTextPlaceholder : kPicturePlaceholder)};
        // These kinds arise only in picture import, where the record has its fourth column. A
        // movie has no thumbnail, so its value stays empty.
        if (mKinds[index] == kPicture || mKinds[index] == kPDF)
            record.values[kThumbnailColumn] = {XGetResString(kTexts, kThumbnailPlaceholder)};
        return Next::kRecord;
    }
    if (DBError error = FileContents(index, record); error.IsError()) {
        // A file that cannot be read ends the import there, with its error.
        mAborted = true;
        // The caller sees only the end of the records; the reason stays in mError.
        mError = error;
        return Next::kEnd;
    }
    return Next::kRecord;
}

void OVImportBatch::CloseTranslator() {
    // Told once, after a reading that went through every file.
    if (mAborted || mTaken.empty() || mNext != mTaken.size()) return;
    // A second close finds mNext short of the list's end and says nothing. That test alone would
    // pass for an empty list, hence the separate check for one.
    mNext = 0;
    if (mRefused > 0) {
        // The count and folder name are set before the report, whose alert they are meant for.
        SetAlertParams(unistring::FromUTF8(std::to_string(mRefused)), mProfile.GetFolderName());
        ReportError(DBError(kFilesRefused));
    }
    if (mTruncated) ReportError(DBError(kTextCut));
}

unistring OVImportBatch::GetDataSourceName() const {
    return mProfile.GetFolderName();
}

unistring OVImportBatch::GetDataSourceBaseName() const {
    return mProfile.GetFolderName();
}

// Picture import gives its content and thumbnail columns as containers, in line with
// GivesContainerData; name and path are text in both modes.
int32_t OVImportBatch::GetColumnDataType(int32_t column) const {
    if ((column == kContentColumn || column == kThumbnailColumn) && mProfile.IsPictureAndMovieImport())
        return Quarn::DBData::kTypeContainer;
    return Quarn::DBData::kTypeText;
}
