#include "frmQuorvaForm.h"

#include "IniFile.h"
#include "Prompts.h"
#include "cstQuorva.h"
#include "glbQuorvaWrites.h"
#include "glbSettingsFileValues.h"

#include <QFile>
#include <QScopeGuard>

// The classic logic form's settings going out and in: the write builders, Send All and the
// device-settings file section "Quorva".

using namespace Quorva;

namespace {

void Refuse(const QString& message)
{
    Prompts::Message(PromptIcon::Error, QString::fromLatin1(cstQuorva::ErrorCaption), message);
}

} // namespace

void TFormQuorvaForm::RefusePage(const TWriteBuild& build)
{
    // Under Send All a page refused is the whole run refused; its page is shown before the why.
    if (TSendAllRun::RefuseOpen(*this))
        TFormDeviceLogic::SendAllSettings();
    if (build.InvalidAddress)
        Prompts::Message(PromptIcon::Information, QString::fromLatin1(cstQuorva::PromptCaption),
            SettingsField::RefusalNaming(build.Error, QStringLiteral("Address")));
    else
        Refuse(build.Error);
}

bool TFormQuorvaForm::WriteGeneralSettings()
{
    const TWriteBuild build = BuildGeneralWrites(
        GeneralSettings, OnNetworkConnection() ? DevicePassword : GeneralSettings.Password, ModelIndex);
    if (!build.Error.isEmpty()) {
        RefusePage(build);
        return false;
    }
    TSendAllRun::Queue(*this, build.Requests,
        [this, address = build.Address] { PendingDeviceAddress = static_cast<std::uint8_t>(address); });
    return true;
}

bool TFormQuorvaForm::WriteAlarmSettings()
{
    // Scaled by the ratios the meter holds when the set points reach it.
    const TWriteBuild build = BuildAlarmWrites(AlarmSettings, RunRatios.value_or(MeterRatios));
    if (!build.Error.isEmpty()) {
        RefusePage(build);
        return false;
    }
    TSendAllRun::Queue(*this, build.Requests);
    return true;
}

void TFormQuorvaForm::SendAllSettings()
{
    // After a refused import the settings are not what the user chose to send.
    if (ImportRefused)
        return;
    // One gate for everything that follows.
    if (!CheckDevicePassword())
        return;
    TSendAllRun run(*this);
    // The General write comes first: the set points after it are scaled by the PT and CT it sends.
    RunRatios = SentRatios(GeneralSettings, CtSecondary);
    const auto reset = qScopeGuard([this] { RunRatios.reset(); });
    // A refused page (its field, or its address) is shown and nothing of the run is queued.
    SendStepPath = QString::fromLatin1(cstQuorva::Node::General);
    if (WriteGeneralSettings() && ModelIndex == 1) {
        SendStepPath = QString::fromLatin1(cstQuorva::Node::Alarm);
        WriteAlarmSettings();
    }
    run.Close();
}

bool TFormQuorvaForm::ImportSettingsFile(const QString& fileName)
{
    const IniFile ini(fileName);
    try {
        ImportRefused = !ReadSettingsSection(ini, GeneralSettings, AlarmSettings);
    } catch (const ESettingsFieldError& e) {
        ImportRefused = true;
        Refuse(QString::fromStdString(e.what()));
        return false;
    }
    if (ImportRefused) {
        Refuse(QString::fromLatin1(cstQuorva::ForeignSettingsFile).arg(fileName));
        return false;
    }
    GeneralSettings.Address = PolledAddressText(DeviceAddress);
    return TFormDeviceLogic::ImportSettingsFile(fileName);
}

void TFormQuorvaForm::ExportSettingsFile(const QString& fileName, bool storeFromPage)
{
    TFormDeviceLogic::ExportSettingsFile(fileName, storeFromPage);
    IniFile ini(fileName);
    WriteSettingsSection(ini, GeneralSettings, AlarmSettings);
    const auto check = [this](const IniFile& written) {
        TQuorvaGeneralSettings general = GeneralSettings;
        TQuorvaAlarmSettings alarm = AlarmSettings;
        ReadSettingsSection(written, general, alarm);
    };
    QString refusal;
    if (const bool saved = UpdateCheckedSettingsFile(ini, check, refusal); !saved || !refusal.isEmpty()) {
        Refuse(refusal.isEmpty() ? QString::fromLatin1(cstQuorva::SettingsFileNotWritten).arg(fileName) : refusal);
        return;
    }
}
