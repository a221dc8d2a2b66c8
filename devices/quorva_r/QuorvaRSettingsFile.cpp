// The X-series device-settings file: section "Quorva-R", one key per settings field in the
// fields' order, walked by one loop over the field table.

#include "IniFile.h"
#include "Prompts.h"
#include "QuorvaRFields.h"
#include "cstQuorvaR.h"
#include "frmQuorvaRForm.h"
#include "glbSettingsFileValues.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// Times and dates in one form whatever the regional settings, so that a file written under one
// locale reads back under another.
const QString TimeFormat = QStringLiteral("hh:mm:ss");
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

QString Section()
{
    return QString::fromLatin1(cstQuorvaR::SettingsSection);
}

QString Text(const char* text)
{
    return QCoreApplication::translate("cstQuorvaR", text);
}

const QStringList& EligibilityDates()
{
    static const QStringList keys = { QStringLiteral("VoltageEligibilityClearAssignedDate"),
        QStringLiteral("VoltageEligibilityFreezeAssignedDate") };
    return keys;
}

// A date of 0 stands for no date, which the meter takes as 1 January 2000.
void ApplyDateRule(TQuorvaRSettings& s)
{
    for (const QString& key : EligibilityDates())
        if (s.DateTime(key) == 0.0)
            s.SetDateTime(key, NoDateValue);
}

bool IsPassword(const QString& key)
{
    return key == QLatin1String("Password");
}

} // namespace

void TFormQuorvaRForm::ExportSettingsFile(const QString& fileName, bool storeFromPage)
{
    if (storeFromPage && DeviceFrame)
        DeviceFrame->StoreSettingsFromPage();
    ApplyDateRule(Settings);
    IniFile ini(fileName);
    for (const TQuorvaRFieldKey& field : QuorvaRFieldKeys()) {
        const QString& key = field.Key;
        switch (field.Kind) {
        case qfText:
            // The device password stays out of the file: the key is kept, its value never written.
            ini.WriteString(Section(), key, IsPassword(key) ? QString() : Settings.Text(key));
            break;
        case qfInteger:
            ini.WriteInteger(Section(), key, Settings.Integer(key));
            break;
        case qfBoolean:
            ini.WriteBool(Section(), key, Settings.Flag(key));
            break;
        case qfTime:
            ini.WriteString(Section(), key, TimeOfValue(Settings.DateTime(key)).toString(TimeFormat));
            break;
        case qfDate: {
            const QDate date = DateOfValue(Settings.DateTime(key));
            ini.WriteString(Section(), key, (date.isValid() ? date : QDate(2000, 1, 1)).toString(DateFormat));
            break;
        }
        }
    }
    if (!UpdateSettingsFile(ini)) {
        Prompts::Message(
            PromptIcon::Error, Text(cstQuorvaR::CaptionError), Text(cstQuorvaR::SettingsFileNotWritten).arg(fileName));
        return;
    }
}

bool TFormQuorvaRForm::ImportSettingsFile(const QString& fileName)
{
    const IniFile ini(fileName);
    // Another family's file, or no settings file at all: nothing of it may replace the fields.
    if (!ini.SectionExists(Section())) {
        Prompts::Message(
            PromptIcon::Error, Text(cstQuorvaR::CaptionError), Text(cstQuorvaR::ForeignSettingsFile).arg(fileName));
        return false;
    }
    for (const TQuorvaRFieldKey& field : QuorvaRFieldKeys()) {
        const QString& key = field.Key;
        // The address stays the device's; a password only comes from files that hold one.
        if (key == QLatin1String("Address"))
            continue;
        switch (field.Kind) {
        case qfText: {
            const QString value = ini.ReadString(Section(), key, QString());
            if (!IsPassword(key) || !value.isEmpty())
                Settings.SetText(key, value);
            break;
        }
        case qfInteger:
            Settings.SetInteger(key, ini.ReadInteger(Section(), key, 0));
            break;
        case qfBoolean:
            Settings.SetFlag(key, ini.ReadBool(Section(), key, false));
            break;
        case qfTime: {
            const QTime time = QTime::fromString(ini.ReadString(Section(), key, QString()), Qt::ISODate);
            Settings.SetDateTime(key, time.isValid() ? time.msecsSinceStartOfDay() / 1000 / 86400.0 : 0.0);
            break;
        }
        case qfDate: {
            const QDate date = QDate::fromString(ini.ReadString(Section(), key, QString()), Qt::ISODate);
            Settings.SetDateTime(key,
                date.isValid() && date.year() >= 1 ? static_cast<double>(QDate(1899, 12, 30).daysTo(date))
                                                   : NoDateValue);
            break;
        }
        }
    }
    ApplyDateRule(Settings);
    if (DeviceFrame)
        DeviceFrame->LoadSettingsToPage();
    return true;
}
