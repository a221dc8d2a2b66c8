#pragma once

#include <QString>

class QTreeWidget;

// Saves a page's list through the save dialog of ListExport::ChooseExportFile (the chosen name's
// extension picks the exporter, else the chosen filter's). False when cancelled or when the export
// failed (which the exporter reported).
// `folder`: where the dialog opens (empty: where the last one was left).
bool SaveListWithDialog(const QTreeWidget* list, const QString& defaultExt = {}, const QString& folder = {});
