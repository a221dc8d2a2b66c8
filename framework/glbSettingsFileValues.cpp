#include "glbSettingsFileValues.h"

#include "FormatSettings.h"
#include "IniFile.h"
#include "glbSettingsField.h"

#include <QStringList>

#include <cmath>

namespace {

// The file's own form: the neutral settings ("yyyy-mm-dd", "hh:nn:ss", ".").
const FormatSettings& FileForm()
{
    static const FormatSettings Neutral;
    return Neutral;
}

} // namespace

QString SettingsFileFloatText(double value)
{
    return FileForm().FloatToStr(value);
}

QString SettingsFileDateText(const QDate& value)
{
    return FileForm().DateToStr(value);
}

QString SettingsFileTimeText(const QTime& value)
{
    return FileForm().TimeToStr(value);
}

bool ParseSettingsFileFloat(const QString& text, double& value)
{
    double read = 0;
    const QString trimmed = text.trimmed();
    // Floats are written without thousands separators, so a "," can only be a decimal comma.
    if (!FileForm().TryStrToFloat(trimmed, read) && !FormatSettings::Current().TryStrToFloat(trimmed, read)
        && !FileForm().TryStrToFloat(QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')), read))
        return false;
    if (!std::isfinite(read))
        return false;
    value = read;
    return true;
}

bool ParseSettingsFileDate(const QString& text, QDate& value)
{
    QDate read;
    if (!FileForm().TryStrToDate(text.trimmed(), read) && !FormatSettings::Current().TryStrToDate(text.trimmed(), read))
        return false;
    value = read;
    return true;
}

bool ParseSettingsFileTime(const QString& text, QTime& value)
{
    QTime read;
    if (!FileForm().TryStrToTime(text.trimmed(), read) && !FormatSettings::Current().TryStrToTime(text.trimmed(), read))
        return false;
    value = read;
    return true;
}

void CheckSettingsFileSection(const IniFile& ini, const QString& section, const QList<TKeyedDomain>& domains)
{
    for (const TKeyedDomain& field : domains) {
        const QString value = ini.ReadString(section, field.Key, QString());
        if (!value.trimmed().isEmpty())
            SettingsField::CheckFileValue(field.Domain, field.Key, value);
    }
}

bool UpdateSettingsFile(IniFile& ini)
{
    QStringList lines = ini.ToText().split(QStringLiteral("\r\n"));
    QStringList out;
    bool inSection = false;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')) && inSection)
            out << QString();
        inSection = inSection || line.startsWith(QLatin1Char('['));
        out << line;
    }
    if (inSection)
        out << QString();
    // The last empty line needs a line end of its own to be kept.
    ini.SetText(out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // Device-settings files carry module passwords: readable by their owner alone from the first byte.
    return ini.UpdateFile(IniFile::OwnerOnly);
}
