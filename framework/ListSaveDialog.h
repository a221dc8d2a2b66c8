#pragma once

#include <QString>

class QTreeWidget;
class TFormDeviceLogic;

// Saving a page's list through a save dialog with the filter
// "Text file (*.txt)|*.txt|CSV file (*.csv)|*.csv|Excel file (*.xls)|*.xls": the chosen name's
// extension (".txt", ".csv", ".xls", without regard to case) picks the exporter; any other
// extension or none gets the extension of the filter chosen, and that exporter is used.
enum class TListExportKind { Text, Csv, Excel };

// The exporter and the final file name for a chosen name and 1-based filter index.
TListExportKind ListExportKindFor(const QString& chosen, int filterIndex, QString& fileName);

// Shows the dialog (with `defaultExt` when not empty) and exports the list through the form's
// exporters. False when cancelled or when the export failed (which the exporter reported).
bool SaveListWithDialog(TFormDeviceLogic& form, const QTreeWidget* list, const QString& defaultExt = {});
