/*
 * Asks for a file name and kind, then hands the list to the exporter of that kind; the dialog call
 * comes first because it fills the name the exporters take.
 */
#include "ListSaveDialog.h"

#include "ListExport.h"

bool SaveListWithDialog(const QTreeWidget* list, const QString& defaultExt, const QString& folder)
{
    QString fileName;
    switch (ListExport::ChooseExportFile(QString(), fileName, defaultExt, folder)) {
    case ListExport::ExportKind::Text:
        return ListExport::ExportListText(list, fileName);
    case ListExport::ExportKind::Csv:
        return ListExport::ExportListCsv(list, fileName);
    case ListExport::ExportKind::Excel:
        return ListExport::ExportListExcel(list, fileName);
    case ListExport::ExportKind::None:
        break;
    }
    return false;
}
