#include "ListSaveDialog.h"

#include "ListExport.h"
#include "frmDeviceLogic.h"

bool SaveListWithDialog(TFormDeviceLogic& form, const QTreeWidget* list, const QString& defaultExt)
{
    QString fileName;
    switch (ListExport::ChooseExportFile(QString(), fileName, defaultExt)) {
    case ListExport::ExportFormat::Text:
        return form.ExportListText(list, fileName);
    case ListExport::ExportFormat::Csv:
        return form.ExportListCsv(list, fileName);
    case ListExport::ExportFormat::Workbook:
        return form.ExportListExcel(list, fileName);
    case ListExport::ExportFormat::None:
        break;
    }
    return false;
}
