# Files of the system that are compiled on their own even in a batched build
# (OV_UNBATCHED, paths from the project root): each declares, in its anonymous
# namespace, a helper or constant named like one of a file batched before it,
# or includes a C library whose macros (glib's TRUE and FALSE, X11's Display)
# clash with the window layer's names. Renaming the helper lets the file join
# the batches again. The container loading of web/ is compiled into the
# solution builder as well, so it must stay an object of its own in web's
# library, which the builder's link then leaves out. The external objects'
# views stand on their own so that the batches of layout/objects stay as
# they were: moved between batches, some of its older files clash. The small
# files the interfaces between the subsystems added, and those moved down a
# library, stand on their own so that the batches around them stay as they were.
set(OV_UNBATCHED
    platform/dbcore/DBFieldIndex.cpp
    platform/ovengine/OVSimpleODBC.cpp
    platform/ovengine/OVImportODBC.cpp
    platform/win/WinUserWindows.cpp
    platform/headless/ScriptedUser.cpp
    platform/viewkit/PictureCodecs.cpp
    platform/viewkit/RasterGraphics.cpp
    platform/viewkit/TextShaping.cpp
    platform/display/ConnectionWatch.cpp
    src/ui/dialogs/AppDocuments.cpp
    src/ui/dialogs/AppPreferenceStore.cpp
    src/ui/dialogs/AppWindowList.cpp
    src/ui/dialogs/LoginDialogs.cpp
    src/ui/dialogs/MenuItems.cpp
    src/ui/dialogs/ModifierKeys.cpp
    src/find/ProgramFindState.cpp
    src/definitions/FieldTypeChecks.cpp
    src/layoutmode/commands/ContextMenuCommands.cpp
    src/layoutmode/commands/ThemeTransfer.cpp
    src/commands/CommandAnswers.cpp
    src/commands/ScriptStepTable.cpp
    src/app/LowerLayerServices.cpp
    platform/display/DesktopDisplay.cpp
    platform/display/ScreenVisual.cpp
    src/app/COVMainFrame.cpp
    src/app/COVProApp.cpp
    src/ui/dialogs/COVDialog.cpp
    src/ui/dialogs/DialogControls.cpp
    src/ui/dialogs/lists/OVTableAliasPopup.cpp
    src/ui/dialogs/QuestionAlerts.cpp
    src/ui/dialogs/lists/TableAliasPopupModel.cpp
    src/layout/render/tableview/ModifyTableViewDialog.cpp
    src/commands/DocWindowCommands.cpp
    src/commands/EditCommands.cpp
    src/commands/status/DocWindowStatus.cpp
    src/commands/status/LayoutBar.cpp
    src/commands/status/NavigationBars.cpp
    src/commands/status/QuickFindBar.cpp
    src/entry/ActiveObjectText.cpp
    src/definitions/CalcModel.cpp
    src/definitions/CalcStorageOptionsDialog.cpp
    src/definitions/SummaryDialog.cpp
    src/find/FindsDialogs.cpp
    src/web/ContainerFileLoading.cpp
    src/scripting/ScriptStepHandlers.cpp
    src/print/PageEntry.cpp
    src/print/PartMeasurer.cpp
    src/layoutmode/commands/LayoutCommands.cpp
    src/layoutmode/views/LayoutBadgeSet.cpp
    src/layoutmode/views/SelectionViewManager.cpp
    src/layout/objects/ChartSeries.cpp
    src/layout/objects/ExternalChildView.cpp
    src/layout/objects/ExternalLayoutObjectView.cpp
    src/layout/objects/ProExternalLayoutObjectView.cpp
    src/layout/objects/behaviors/ExternalBrowseLayoutObjectBehavior.cpp)
