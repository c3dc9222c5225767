#pragma once

#include "ovengine/OVExportManager.h"

#include <string>

/// The program's side of an export: the save dialog, the fields in the
/// layout's order, the progress window, opening the file afterwards and the
/// wait cursor.
class OVExportManagerUI : public Quarn::OVExportManager {
public:
    /// The export save dialog.
    static constexpr int kExportDialog = 24000;
    /// The progress window of an export.
    static constexpr int32_t kExportProgressTask = 2400;

    bool AskExportFile(Quarn::UniversalPath& path, Quarn::DataExportInfo& info, int32_t, bool plain) override;
    bool AskExportOrder(Quarn::OVWindowModel& window, Quarn::OVExportOptions& options, Quarn::QuadChar type,
                        bool definition, const Quarn::OVLayout* layout, bool picker) override;
    std::unique_ptr<Quarn::Task> CreateExportTask(int32_t taskId, uint32_t flags, int64_t first,
                                                  int64_t second) override;
    Quarn::DBError OpenExportedFile(const Quarn::UniversalPath& path) override;
    void BeginExportWait() override;
    void EndExportWait() override;
};

/// The open-after-export and mail-after-export choices, kept for the life of
/// the program and unchecked at its start.
extern int sOpenAfterExport;
extern int sMailAfterExport;

/// The export formats offered, in the order of the dialog's file-type entries
/// (from 1); 0 for a type that is none of them.
int ExportTypeToEntry(Quarn::QuadChar type);
Quarn::QuadChar ExportEntryToType(int entry);
/// The extension an entry's files get, without its dot.
Quarn::unistring ExportEntryExtension(int entry);
/// A name whose extension differs from the entry's (in any case) gets the
/// entry's instead; one that already ends in it, whatever its case, or that
/// has no dot, is kept as typed.
Quarn::unistring FollowEntryExtension(const Quarn::unistring& name, int entry);

/// Asks where the records go and in which format. The format follows the
/// typed name's extension when it names one of the formats; otherwise the
/// offered format stays and the name gets its extension. False on Cancel.
bool AskExportFilePath(Quarn::UniversalPath& path, Quarn::DataExportInfo& info, bool plain);
