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

    bool ExportHeader(Quarn::OVFileUser* file, Quarn::DataExportInfo& info, Quarn::OVExportOptions& options,
                      Quarn::Task* task) override;
    std::unique_ptr<Quarn::OVExportTranslator> CreateExportTranslator(Quarn::QuadChar type,
                                                                     Quarn::OVWindowModel& window) override;
    /// Opens the new database file in a window of its own.
    Quarn::DBError OpenExportedDatabase(const Quarn::UniversalPath& path) override;
    bool AskExportFile(Quarn::UniversalPath& path, Quarn::DataExportInfo& info, int32_t, bool plain) override;
    bool AskExportOrder(Quarn::OVWindowModel& window, Quarn::OVExportOptions& options, Quarn::QuadChar type,
                        bool definition, const Quarn::OVLayout* layout, bool picker) override;
    std::unique_ptr<Quarn::Task> CreateExportTask(int32_t taskId, uint32_t flags, int64_t first,
                                                  int64_t second) override;
    Quarn::DBError OpenExportedFile(const Quarn::UniversalPath& path) override;
    /// Hands the file to the mail client; when none takes it the user is told.
    Quarn::DBError MailExportedFile(const Quarn::UniversalPath& path) override;
    /// Tells how many characters the chosen set cannot hold; OK goes ahead.
    bool ConfirmLostCharacters(int64_t count) override;
    void BeginExportWait() override;
    void EndExportWait() override;
};

/// The workbook writer of an export, asking for the workbook's options.
class OVExportExcelUI : public Quarn::OVExportExcel {
public:
    using Quarn::OVExportExcel::OVExportExcel;
    bool AskExportOptions(Quarn::ExcelOptions& options, bool flag) override;
};

/// Gives a new database file of an export its layout: the first table
/// occurrence's fields, named like it, in the classic theme.
bool AddExportedFileLayout(Quarn::OVFileUser& file);

/// Asks where the records go and in which format (the export save dialog);
/// the name's extension follows the format. False on Cancel, reported as the
/// quiet user cancel.
bool AskExportFilePath(Quarn::UniversalPath& path, Quarn::DataExportInfo& info, bool plain);

/// Mails a file an export wrote; when no mail client takes it the user is
/// told that the file was written but not mailed. The mail client's error.
Quarn::DBError MailWrittenFile(const Quarn::UniversalPath& path);
