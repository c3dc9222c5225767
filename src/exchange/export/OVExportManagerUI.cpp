#include "exchange/export/OVExportManagerUI.h"

#include "basekit/Task.h"
#include "scripting/ShellRequests.h"
#include "testing/ScriptedUser.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/ErrorReporting.h"

#include <array>

using Quarn::DBError;
using Quarn::OVTranslationData;
using Quarn::QuadChar;
using Quarn::unistring;

int sOpenAfterExport = 0;
int sMailAfterExport = 0;

namespace {

struct ExportEntry {
    QuadChar type;
    const char16_t* extension;
};

constexpr std::array<ExportEntry, 3> kExportEntries{{
    {OVTranslationData::FTCommaSep, u"csv"},
    {OVTranslationData::FTTabSep, u"tab"},
    {OVTranslationData::FTMerge, u"mer"},
}};

constexpr int kExportWaitCursor = 4;

unistring Lower(unistring text) {
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

} // namespace

int ExportTypeToEntry(QuadChar type) {
    for (size_t i = 0; i < kExportEntries.size(); ++i)
        if (kExportEntries[i].type == type) return int(i) + 1;
    return 0;
}

QuadChar ExportEntryToType(int entry) {
    return entry >= 1 && entry <= int(kExportEntries.size()) ? kExportEntries[size_t(entry - 1)].type
                                                              : OVTranslationData::FTNone;
}

unistring ExportEntryExtension(int entry) {
    return entry >= 1 && entry <= int(kExportEntries.size()) ? unistring(kExportEntries[size_t(entry - 1)].extension)
                                                              : unistring();
}

unistring FollowEntryExtension(const unistring& name, int entry) {
    const unistring extension = ExportEntryExtension(entry);
    const size_t dot = name.rfind(u'.');
    if (name.empty() || extension.empty() || dot == unistring::npos) return name;
    if (Lower(name.substr(dot + 1)) == Lower(extension)) return name;
    return name.substr(0, dot + 1) + extension;
}

bool AskExportFilePath(Quarn::UniversalPath& path, Quarn::DataExportInfo& info, bool plain) {
    QuadChar type = info.GetForeignFileType();
    // A format that is not offered opens the dialog on the first entry.
    int entry = ExportTypeToEntry(type);
    if (entry == 0) {
        entry = 1;
        type = ExportEntryToType(1);
    }
    Testing::Answer answer = Testing::ScriptedUser::Take(
        {Testing::ShownKind::kSaveFile, OVExportManagerUI::kExportDialog, {}, path.GetName()},
        Testing::Answer::Button(2));
    if (answer.button != 1 || answer.path.empty()) {
        ReportError(DBError(DBError::kUserCancel));
        return false;
    }
    if (!plain) {
        // The dialog's two option boxes.
        for (const Testing::ItemValue& item : answer.items) {
            const auto* value = std::get_if<int64_t>(&item.value);
            if (!value) continue;
            if (item.item == 1054) sOpenAfterExport = int(*value != 0);
            if (item.item == 1055) sMailAfterExport = int(*value != 0);
        }
    }
    Quarn::UniversalPath chosen = Quarn::UniversalPath::FromPlatform(answer.path);
    const int named = ExportTypeToEntry(Quarn::OVTranslationManager::GuessFileType(chosen, QuadChar(), false));
    if (named != 0) {
        entry = named;
        type = ExportEntryToType(named);
    } else {
        const unistring name = chosen.GetName();
        const unistring followed =
            name.find(u'.') == unistring::npos ? name + u"." + ExportEntryExtension(entry)
                                                : FollowEntryExtension(name, entry);
        chosen = chosen.GetParent().Append(followed);
    }
    path = chosen;
    if (!(info.GetForeignFileType() == type)) info.typeChanged = true;
    info.SetForeignFileType(type);
    info.openAfterExport = sOpenAfterExport != 0;
    info.mailAfterExport = sMailAfterExport != 0;
    return true;
}

bool OVExportManagerUI::AskExportFile(Quarn::UniversalPath& path, Quarn::DataExportInfo& info, int32_t,
                                      bool plain) {
    return AskExportFilePath(path, info, plain);
}

bool OVExportManagerUI::AskExportOrder(Quarn::OVWindowModel& window, Quarn::OVExportOptions& options,
                                       QuadChar, bool, const Quarn::OVLayout*, bool) {
    // The field order dialog is not built: the layout's fields in its order.
    options.GetFields() = LayoutFields(window);
    return !options.GetFields().empty();
}

std::unique_ptr<Quarn::Task> OVExportManagerUI::CreateExportTask(int32_t taskId, uint32_t, int64_t first,
                                                                 int64_t second) {
    if (taskId == kExportTask) {
        SetClassicParamText(GetOutputPath().GetName(), {}, {}, {});
        taskId = kExportProgressTask;
    }
    auto task = std::make_unique<Quarn::Task>(taskId);
    task->SetRange(first, second);
    return task;
}

DBError OVExportManagerUI::OpenExportedFile(const Quarn::UniversalPath& path) {
    DBError error;
    ShellOpenPath(error, path, nullptr);
    return error;
}

void OVExportManagerUI::BeginExportWait() {
    PushCursorDelayed(kExportWaitCursor, 0);
}

void OVExportManagerUI::EndExportWait() {
    PopCursor();
}
