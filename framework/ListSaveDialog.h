#pragma once

#include <QString>

class QTreeWidget;
class TFormDeviceLogic;

// Saves a page's list through the save dialog of ListExport::ChooseExportFile (the chosen name's
// extension picks the exporter, else the chosen filter's) and the form's exporters. False when
// cancelled or when the export failed (which the exporter reported).
// `folder`: where the dialog opens (empty: where the last one was left).
bool SaveListWithDialog(
    TFormDeviceLogic& form, const QTreeWidget* list, const QString& defaultExt = {}, const QString& folder = {});
// The same with the shared exporters, for a page without a logic form of the shared base.
bool SaveListWithDialog(const QTreeWidget* list, const QString& defaultExt = {}, const QString& folder = {});
