#pragma once

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>
#include <vector>

/// The chooser behind the add button of a script step's file list: only Send
/// Mail's attachment (step 63) has one; other steps choose nothing. True, with
/// `path` the file chosen, when the user chose one; `path` also gives the
/// folder the chooser starts in.
bool ChooseScriptStepFile(Quarn::UniversalPath& path, int16_t stepId, CWnd* parent);

/// The list of file references a step or a source names: typed one per line,
/// or added with the chooser that suits the list. Lines are the user-entry form
/// of paths; a relative one starts from the folder of the base path.
class CSpecifyFileDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 1505;
    static constexpr UINT kFolderTemplate = 1506;
    static constexpr int kPathsItem = 100;
    static constexpr int kAddItem = 102;
    static constexpr int kTextLimit = 30000;
    /// The lists besides a script step's: the kinds of source they name.
    enum Kind : int16_t { kStyleSheet = -1, kXMLSource = -2, kFolder = -3 };
    static constexpr int16_t kSendMailStep = 63;
    static constexpr int32_t kInvalidPathError = 3431;

    /// A script step's list (Send Mail's attachment); relative paths start from
    /// the folder of the step's file.
    CSpecifyFileDlog(std::vector<Quarn::UniversalPath>& paths, int16_t stepId, const Quarn::UniversalPath& filePath);
    /// A source's or folder's list; relative paths start from the base path's folder.
    CSpecifyFileDlog(std::vector<Quarn::UniversalPath>& paths, Kind kind, const Quarn::UniversalPath* basePath);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    /// Add, and an OK that finds a line to mend, leave the list up.
    bool StaysOpenAcrossPresses() const override { return true; }

    /// The line's path when it may stand in a list of this kind; false otherwise.
    /// Used by OnOK for each line; public so that a caller can check a text alike.
    bool ParseLine(const Quarn::unistring& line, Quarn::UniversalPath& path) const;
    /// The path as the list shows it: relative to the base folder when inside it.
    Quarn::unistring MakeListText(const Quarn::UniversalPath& chosen) const;

private:
    void AddChosen();

    std::vector<Quarn::UniversalPath>& mPaths;
    int16_t mStepId;
    Quarn::UniversalPath mBase; // the file (or path) relative paths start beside; empty for none
};
