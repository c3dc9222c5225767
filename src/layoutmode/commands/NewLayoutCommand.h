#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"
#include "layoutmode/commands/NewLayoutSettings.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>
#include <vector>

class OVDocWindow;

namespace Quarn {
class OVFileUser;
class OVLayout;
} // namespace Quarn

/// The kinds of layout Layouts > New Layout… makes: an empty one with a
/// header, a body and a footer; the same with the occurrence's fields down
/// the body, labelled; a list of them, labels in the header over one row of
/// fields; a report: the fields down the body under a header and over a
/// footer that hold the texts (and pictures) of its settings, with the script
/// they name made beside it.
enum class NewLayoutKind : int32_t { kBlank = 0, kForm = 1, kList = 2, kReport = 3 };

/// Makes a layout named `name` (made unique among the file's layouts) that
/// shows `occurrence`, built as the kind says, and commits it. kInvalidRequest
/// for an empty name or an occurrence the file does not have; nothing is made
/// then. The new layout's key in `key`. With a model the new layout takes
/// its theme (and the measures fields are placed by) from it. A report is
/// built from the texts, pictures and script name of `report` (none: empty
/// settings), with every field of the occurrence's table.
Quarn::DBError CreateNewLayout(Quarn::OVFileUser& file, const Quarn::unistring& name,
                               const Quarn::KTSerialKey<9>& occurrence, NewLayoutKind kind,
                               Quarn::KTSerialKey<9>& key, const Quarn::OVLayout* model = nullptr,
                               const NewLayoutSettings* report = nullptr);

/// The dialog of Layouts > New Layout…: the name (100), the table occurrence
/// (pop-up 101) and the kind (pop-up 102: Blank, Form, List, Report), and a
/// report's header text (106), footer text (107) and script name (108). OK
/// with a blank or over-long name is refused and the dialog stays open. The
/// report's texts are remembered for the file while the program runs, and
/// offered again the next time.
class CNewLayoutDialog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5590;
    static constexpr int kNameItem = 100, kOccurrenceItem = 101, kKindItem = 102, kHeaderTextItem = 106,
                         kFooterTextItem = 107, kScriptNameItem = 108;
    /// A report's header text stands in the header's first item, its footer
    /// text in the footer's first, as texts.
    static constexpr int32_t kTextItemKind = 1;

    CNewLayoutDialog(Quarn::OVFileUser& file, const Quarn::KTSerialKey<9>& occurrence);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    const Quarn::unistring& GetName() const { return mName; }
    const Quarn::KTSerialKey<9>& GetOccurrence() const { return mOccurrence; }
    NewLayoutKind GetKind() const { return mKind; }
    /// The report's settings as the dialog was left with OK.
    const NewLayoutSettings& GetReportSettings() const { return mReport; }

private:
    Quarn::OVFileUser& mFile;
    std::vector<Quarn::KTSerialKey<9>> mOccurrences;
    Quarn::unistring mName;
    Quarn::KTSerialKey<9> mOccurrence;
    NewLayoutKind mKind{NewLayoutKind::kForm};
    NewLayoutSettings mReport;
};

/// Layouts > New Layout… in layout mode: the window's changes are saved (or
/// the command stops), the dialog asks, the layout is made and shown.
void RunNewLayoutCommand(OVDocWindow& window);
