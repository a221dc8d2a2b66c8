#include "ListSaveDialog.h"

#include "Prompts.h"
#include "frmDeviceLogic.h"

#include <QFileInfo>

TListExportKind ListExportKindFor(const QString& chosen, int filterIndex, QString& fileName)
{
    const QString ext = QFileInfo(chosen).suffix().toLower();
    fileName = chosen;
    if (ext == QLatin1String("txt"))
        return TListExportKind::Text;
    if (ext == QLatin1String("csv"))
        return TListExportKind::Csv;
    if (ext == QLatin1String("xls"))
        return TListExportKind::Excel;
    switch (filterIndex) {
    case 2:
        fileName += QStringLiteral(".csv");
        return TListExportKind::Csv;
    case 3:
        fileName += QStringLiteral(".xls");
        return TListExportKind::Excel;
    default:
        fileName += QStringLiteral(".txt");
        return TListExportKind::Text;
    }
}

bool SaveListWithDialog(TFormDeviceLogic& form, const QTreeWidget* list, const QString& defaultExt)
{
    FileDialogOptions options;
    options.Filter = QStringLiteral("Text file (*.txt)|*.txt|CSV file (*.csv)|*.csv|Excel file (*.xls)|*.xls");
    options.DefaultExt = defaultExt;
    options.OverwritePrompt = true;
    const FileChoice choice = Prompts::SaveFile(options);
    if (!choice.Accepted())
        return false;
    QString fileName;
    switch (ListExportKindFor(choice.FileName, choice.FilterIndex, fileName)) {
    case TListExportKind::Text:
        return form.ExportListText(list, fileName);
    case TListExportKind::Csv:
        return form.ExportListCsv(list, fileName);
    case TListExportKind::Excel:
        return form.ExportListExcel(list, fileName);
    }
    return false;
}
