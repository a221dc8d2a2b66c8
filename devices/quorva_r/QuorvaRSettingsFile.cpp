// The X-series device-settings file: section "Quorva-R", one key per settings field in the
// fields' order, walked by one loop over the field table.

#include "IniFile.h"
#include "SettingsPageHold.h"

#include "Prompts.h"
#include "QuorvaRFields.h"
#include "SettingsPageHold.h"
#include "cstQuorvaR.h"
#include "frmQuorvaR.h"
#include "frmQuorvaRForm.h"
#include "glbMain.h"
#include "glbQuorvaRFormat.h"
#include "glbQuorvaRWrites.h"
#include "glbSettingsFileKeys.h"
#include "glbSettingsFileValues.h"

#include <QCoreApplication>
#include <QFile>

namespace {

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

namespace QuorvaR {

namespace {

// A value a family encoder turns into register units, checked as the builder takes it.
template <class F>
void CheckConvertedFileValue(const TFieldDomain& domain, const QString& key, const QString& value, F convert)
{
    try {
        SettingsField::TakeConverted(domain, value, convert);
    } catch (const ESettingsFieldError& e) {
        RefuseSettingsFileValue(key, value, QString::fromStdString(e.what()));
    }
}

// The fields as the file's rows take them: a text, number, flag, time or date a key, in the
// fields' order. A date no clock holds is written as the meter's "no date".
class TFileValues {
public:
    explicit TFileValues(const TQuorvaRSettings& settings)
        : Values(static_cast<std::size_t>(QuorvaRFieldKeys().size()))
    {
        const QList<TQuorvaRFieldKey>& keys = QuorvaRFieldKeys();
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString& key = keys.at(i).Key;
            TValue& v = Values[static_cast<std::size_t>(i)];
            v.Text = settings.Text(key);
            v.Integer = settings.Integer(key);
            v.Flag = settings.Flag(key);
            v.Time = TimeOfValue(settings.DateTime(key));
            const QDate date = DateOfValue(settings.DateTime(key));
            v.Date = date.isValid() ? date : QDate(2000, 1, 1);
        }
    }

    // The device password stays out of the file (a file that holds one gives it); the address
    // stays the device's.
    TSettingsFileKeys Keys(const QString& section)
    {
        TSettingsFileKeys keys;
        TSettingsFileKeyTable t(keys);
        t.Section(section);
        const QList<TQuorvaRFieldKey>& fields = QuorvaRFieldKeys();
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QString& key = fields.at(i).Key;
            TValue& v = Values[static_cast<std::size_t>(i)];
            t.Page(QuorvaRSettingsNodeText(fields.at(i).Group));
            switch (fields.at(i).Kind) {
            case qfText:
                t.Add(key, &v.Text,
                    IsPassword(key)                       ? TSettingsKeyRule::OnlyIfGiven
                        : key == QLatin1String("Address") ? TSettingsKeyRule::NotRead
                                                          : TSettingsKeyRule::Plain);
                break;
            case qfInteger:
                t.Add(key, &v.Integer);
                break;
            case qfBoolean:
                t.Add(key, &v.Flag);
                break;
            case qfTime:
                t.Add(key, &v.Time);
                break;
            case qfDate:
                t.Add(key, &v.Date);
                break;
            }
        }
        return keys;
    }

    void CopyTo(TQuorvaRSettings& settings) const
    {
        const QList<TQuorvaRFieldKey>& keys = QuorvaRFieldKeys();
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString& key = keys.at(i).Key;
            const TValue& v = Values[static_cast<std::size_t>(i)];
            switch (keys.at(i).Kind) {
            case qfText:
                settings.SetText(key, v.Text);
                break;
            case qfInteger:
                settings.SetInteger(key, v.Integer);
                break;
            case qfBoolean:
                settings.SetFlag(key, v.Flag);
                break;
            case qfTime:
                settings.SetDateTime(key, v.Time.msecsSinceStartOfDay() / 1000 / 86400.0);
                break;
            case qfDate:
                settings.SetDateTime(key,
                    v.Date.isValid() && v.Date.year() >= 1 ? static_cast<double>(QDate(1899, 12, 30).daysTo(v.Date))
                                                           : NoDateValue);
                break;
            }
        }
    }

private:
    struct TValue {
        QString Text;
        int Integer = 0;
        bool Flag = false;
        QTime Time;
        QDate Date;
    };
    std::vector<TValue> Values;
};

// Every value of the section against its field's domain, before any field changes.
void CheckSettingsFile(const IniFile& ini, const QString& section)
{
    QList<TKeyedDomain> general = GeneralDomains();
    // The address stays the device's: the file's is not taken, so not checked.
    general.removeIf([](const TKeyedDomain& d) { return d.Key == QLatin1String("Address"); });
    for (const QList<TKeyedDomain>* table :
        std::initializer_list<const QList<TKeyedDomain>*> { &general, &DigitalIODomains(), &DemandDomains(),
            &EnergyDomains(), &TouDomains(), &AlarmDomains(), &VoltageEligibilityDomains(), &OtherDomains() })
        CheckSettingsFileSection(ini, section, *table);
    const auto value = [&ini, &section](const QString& key) { return ini.ReadString(section, key, QString()); };
    // Set-points in primary units: the register they fill depends on the meter's ratios, which the
    // builder checks when it sends; here they must be numbers.
    const auto checkNumber = [&value](const QString& key) {
        const QString v = value(key);
        double number = 0;
        if (!v.trimmed().isEmpty() && !TryParseFloatWithUnit(v, number))
            RefuseSettingsFileValue(key, v, QStringLiteral("not a valid number"));
    };
    for (int r = 1; r <= 16; ++r) {
        const QString targetKey = QStringLiteral("AlarmRule%1TargetValue").arg(r);
        checkNumber(targetKey);
        // After the number at most its parameter's own unit.
        const QString target = value(targetKey);
        const int item = ini.ReadInteger(section, QStringLiteral("AlarmRule%1Items").arg(r), -1);
        if (!target.trimmed().isEmpty() && item >= 0 && item < AlarmParameterCount) {
            try {
                CheckAlarmSetpointUnit(item, target);
            } catch (const EConvertError& e) {
                RefuseSettingsFileValue(targetKey, target, QString::fromStdString(e.what()));
            }
        }
        const QString delayKey = QStringLiteral("AlarmRule%1Delay").arg(r);
        const QString delay = value(delayKey);
        if (!delay.trimmed().isEmpty())
            try {
                SettingsField::TakeParsed(AlarmDelayDomain(r), delay, [&delay] { return ParseIntWithUnit(delay); });
            } catch (const ESettingsFieldError& e) {
                RefuseSettingsFileValue(delayKey, delay, QString::fromStdString(e.what()));
            }
    }
    for (const char* key : { "UaEligibleUpperLimit", "UaEligibleLowerLimit", "UbEligibleUpperLimit",
             "UbEligibleLowerLimit", "UcEligibleUpperLimit", "UcEligibleLowerLimit" })
        checkNumber(QLatin1String(key));
    // Flags, times, dates and list positions must read as what they are: none is read as its default.
    TFileValues scratch { TQuorvaRSettings() };
    CheckSettingsFileKeys(ini, scratch.Keys(section));
}

} // namespace

void WriteSettingsSection(IniFile& ini, const QString& section, const TQuorvaRSettings& settings)
{
    TFileValues values(settings);
    WriteSettingsFileKeys(ini, values.Keys(section));
}

void ReadSettingsSection(const IniFile& ini, const QString& section, TQuorvaRSettings& settings)
{
    CheckSettingsFile(ini, section);
    TFileValues values(settings);
    ReadSettingsFileKeys(ini, values.Keys(section));
    values.CopyTo(settings);
    ApplyDateRule(settings);
}

} // namespace QuorvaR

void TFormQuorvaRForm::ExportSettingsFile(const QString& fileName, bool storeFromPage)
{
    if (storeFromPage && DeviceFrame && !SettingsPageHold::PageHeld(*this))
        DeviceFrame->StoreSettingsFromPage();
    ApplyDateRule(Settings);
    IniFile ini(fileName);
    QuorvaR::WriteSettingsSection(ini, Section(), Settings);
    QString refusal;
    if (const bool saved = UpdateCheckedSettingsFile(
            ini, [](const IniFile& written) { QuorvaR::CheckSettingsFile(written, Section()); }, refusal);
        !saved || !refusal.isEmpty()) {
        Prompts::Message(PromptIcon::Error, Text(cstQuorvaR::CaptionError),
            refusal.isEmpty() ? Text(cstQuorvaR::SettingsFileNotWritten).arg(fileName) : refusal);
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
    try {
        QuorvaR::ReadSettingsSection(ini, Section(), Settings);
    } catch (const ESettingsFieldError& e) {
        // A value the meter cannot take: nothing of the file is taken.
        Prompts::Message(PromptIcon::Error, Text(cstQuorvaR::CaptionError), QString::fromStdString(e.what()));
        return false;
    }
    Settings.SetText(QStringLiteral("Address"), PolledAddressText(DeviceAddress));
    if (DeviceFrame)
        DeviceFrame->LoadSettingsToPage();
    return true;
}
