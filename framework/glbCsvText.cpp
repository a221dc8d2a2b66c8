/*
 * Turns texts into CSV: CsvLine sends each text through CsvField and joins the results with
 * commas.
 */
#include "glbCsvText.h"

#include "FormatSettings.h"

#include <QStringView>

QString CsvField(const QString& text)
{
    QString field = text;
    if (!field.isEmpty() && QStringView(u"=+-@").contains(field.front())) {
        double number = 0;
        if (!TryStrToFloat(field, number))
            field.prepend(u'\'');
    }
    if (field.contains(u',') || field.contains(u'"') || field.contains(u'\r') || field.contains(u'\n')) {
        // Inner quotes are doubled before the outer pair is added, else that pair would be doubled
        // too.
        field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        field = u'"' + field + u'"';
    }
    return field;
}

QString CsvLine(const QStringList& fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields)
        quoted.append(CsvField(field));
    return quoted.join(u',');
}
