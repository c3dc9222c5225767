#pragma once

#include "ovengine/OVBatchFileProfile.h"
#include "ovengine/OVImportManager.h"
#include "ui/dialogs/COVDialog.h"

#include <string>
#include <vector>

namespace Quarn {
class DBFileUser;
}

/// What a folder import asks before it reads the folder: the folder, whether
/// the folders inside it are read too, pictures and movies or text files, and
/// whether pictures are kept as references. Writes the profile on OK.
class CBatchFileImportOptionsDialog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5054;
    enum : int {
        kHeading = 100,
        kSpecifyFolder = 102,
        kFolderText = 103,
        kEnclosedFolders = 104,
        kPicturesRadio = 106,
        kTextRadio = 107,
        kByReference = 108,
    };

    explicit CBatchFileImportOptionsDialog(Quarn::OVBatchFileProfile& profile);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    /// The folder chooser opens over it.
    bool StaysOpenAcrossPresses() const override { return true; }

private:
    void UpdateFolderText();
    void EnableReference();

    Quarn::OVBatchFileProfile& mProfile;
    Quarn::unistring mFolderTemplate;
};

/// Imports a folder's files as records, one a file: pictures, movies, sounds
/// and PDF files (their contents, name and path), or text files (their text,
/// name and path). The folder is walked once, when the translator opens.
class OVImportBatch : public Quarn::OVImportTranslator {
public:
    enum FileKind : int32_t { kPicture = 0, kMovie = 1, kText = 2, kPDF = 3 };
    /// The columns of a record.
    enum : int32_t { kContentColumn = 0, kNameColumn = 1, kPathColumn = 2, kThumbnailColumn = 3 };
    /// The side a thumbnail fits in.
    static constexpr int kThumbnailSide = 128;
    /// How deep a walk with the enclosed folders goes.
    static constexpr int kDeepest = 100;
    /// Errors: no file of the folder could be taken; some were refused; a
    /// text was cut.
    static constexpr int32_t kNoFileTaken = 2032;
    static constexpr int32_t kFilesRefused = 2030;
    static constexpr int32_t kTextCut = 2031;

    /// `asks`: the options dialog is shown when the translator opens; the
    /// target file is the one references are written relative to.
    OVImportBatch(Quarn::OVBatchFileProfile profile, bool asks, const Quarn::DBFileUser* target);
    ~OVImportBatch() override;

    /// A folder path names the folder (else the profile's); the options are
    /// asked unless the translator may not ask.
    Quarn::DBError OpenTranslator(const Quarn::UniversalPath& path) override;
    /// After a complete reading, the refused files and a cut text are told.
    void CloseTranslator() override;
    Quarn::DBError RestartFile(bool) override;
    Next GetNextRecord(Quarn::DelimitedRow& record) override;
    Quarn::unistring GetDataSourceName() const override;
    Quarn::unistring GetDataSourceBaseName() const override;
    int32_t GetColumnDataType(int32_t column) const override;
    int32_t GetProgressType() const override { return 1; }
    Quarn::DBError LearnRepetitions() override { return {}; }
    bool GivesContainerData() const override { return mProfile.IsPictureAndMovieImport(); }

    Quarn::OVBatchFileProfile& GetProfile() { return mProfile; }
    const std::vector<Quarn::UniversalPath>& GetTakenFiles() const { return mTaken; }
    const std::vector<FileKind>& GetKinds() const { return mKinds; }
    int64_t GetRefusedCount() const { return mRefused; }
    bool WasTextCut() const { return mTruncated; }

    /// The kind a file is taken as; false when the import refuses it.
    static bool ClassifyFile(const Quarn::UniversalPath& path, bool pictures, FileKind& kind);
    /// The path as a record shows it: in its typed form, "file://" before a
    /// local path.
    static Quarn::unistring FolderPathText(const Quarn::UniversalPath& path);
    /// A text file's text: UTF-16 by its byte order mark, else UTF-8; read
    /// in bounded pieces and cut to the longest text a field holds (`cut`
    /// set to its whole length then). kOutOfMemory when it does not fit.
    static Quarn::DBError ReadTextFile(const Quarn::UniversalPath& path, Quarn::unistring& text, int64_t& cutFrom);
    /// A picture's thumbnail as a PNG container value fitting in
    /// kThumbnailSide by kThumbnailSide (a smaller picture keeps its size);
    /// empty for a file that is no picture decoded here.
    static Quarn::DBData MakeThumbnail(const Quarn::UniversalPath& path);

protected:
    /// What the user is asked; the program's dialog. False on Cancel.
    virtual bool AskOptions();
    /// Asks for the folder when the one named is not there; false on Cancel.
    virtual bool ChooseFolder(Quarn::UniversalPath& folder);

private:
    Quarn::DBError ScanFolder(const Quarn::UniversalPath& folder);
    Quarn::DBError FileContents(size_t index, Quarn::DelimitedRow& record);

    Quarn::OVBatchFileProfile mProfile;
    bool mAsks{true};
    const Quarn::DBFileUser* mTarget{nullptr};
    std::vector<Quarn::UniversalPath> mTaken;
    std::vector<FileKind> mKinds;
    size_t mNext{0};
    int64_t mRefused{0};
    bool mTruncated{false};
    bool mAborted{false};
};
