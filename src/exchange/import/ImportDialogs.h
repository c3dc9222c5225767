#pragma once

#include "basekit/unistring.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>

namespace Quarn {
class OVImportOptions;
}

/// The last choices before an import: how repetitions are split, whether
/// auto-enter options run, how container data is taken. Only the choices
/// that apply are enabled.
class CImportOptionsDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 1518;
    enum : int { kRepetitionsGroup = 100, kRepetitionsSplit = 101, kRepetitionsLabel = 102, kAutoEnter = 103,
                 kAutoEnterLabel = 104, kContainer = 105 };

    CImportOptionsDlog(Quarn::OVImportOptions& options, bool autoEnter, bool repetitions, bool container);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    Quarn::OVImportOptions& mOptions;
    bool mAutoEnter;
    bool mRepetitions;
    bool mContainer;
};

/// Whether the first row of a source holds field names.
class CImportFirstRowOptionDlg : public COVDialog {
public:
    static constexpr UINT kTemplate = 4101;
    // The group's first button says the first row holds names, its second data.
    enum : int { kMessage = 103, kNamesGroup = 104, kNames = 104, kData = 105 };

    CImportFirstRowOptionDlg(bool& answer, const Quarn::unistring& message);
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    bool& mAnswer;
    Quarn::unistring mMessage;
};

/// The result of a finished import: its three counts and the log it wrote.
class CImportSummaryDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 4120;
    enum : int { kLogNote = 102, kFirstCount = 103, kSecondCount = 104, kThirdCount = 105 };

    CImportSummaryDlog(const Quarn::unistring& logNote, int64_t first, int64_t second, int64_t third);
    BOOL OnInitDialog() override;
    /// What the dialog says: the counts' lines, then the log's.
    std::u16string GetMainText() const override;

private:
    const Quarn::unistring& mLogNote;
    int64_t mCounts[3];
};
