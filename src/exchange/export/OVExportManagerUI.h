#pragma once

#include "ovengine/OVExportManager.h"

#include <string>

/// The program's side of an export: the save dialog, the fields in the
/// layout's order, the progress window, opening the file afterwards and the
/// wait cursor.
class OVExportManagerUI : public Quarn::OVExportManager {
public:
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

/// Asks where the records go and in which format (the export save dialog);
/// the name's extension follows the format. False on Cancel, reported as the
/// quiet user cancel.
bool AskExportFilePath(Quarn::UniversalPath& path, Quarn::DataExportInfo& info, bool plain);
