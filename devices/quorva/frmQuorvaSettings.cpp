/*
 * Sends the form's settings to the meter and moves them to and from a settings file. Each write
 * builder checks its fields first and queues requests only when there is no error. Send All takes
 * General first and then, on model index 1, Alarm, inside one run that ends refused or closed. A
 * refused import blocks Send All until a later import is accepted.
 */
#include "frmQuorvaForm.h"

#include "IniFile.h"
#include "Prompts.h"
#include "cstQuorva.h"
#include "glbQuorvaWrites.h"
#include "glbSettingsFileValues.h"

#include <QFile>

// The classic logic form's settings going out and in: the write builders, Send All and the
// device-settings file section "Quorva".

using namespace Quorva;

namespace {

void Refuse(const QString& message)
{
    Prompts::Message(PromptIcon::Error, QString::fromLatin1(cstQuorva::ErrorCaption), message);
}

} // namespace

bool TFormQuorvaForm::WriteGeneralSettings()
{
    // On a network connection the decoder leaves the Password field empty, so the password kept
    // from the meter's reply is used instead.
    const TWriteBuild build = BuildGeneralWrites(
        GeneralSettings, OnNetworkConnection() ? DevicePassword : GeneralSettings.Password, ModelIndex);
    // Tested before the general error case, because it gets an information prompt instead of an
    // error.
    if (build.InvalidAddress) {
        Prompts::Message(PromptIcon::Information, QString::fromLatin1(cstQuorva::PromptCaption), build.Error);
        return false;
    }
    if (!build.Error.isEmpty()) {
        Refuse(build.Error);
        return false;
    }
    // The callback holds its own copy of the address, since the build result ends with this
    // method. WriteAcknowledged later reads the pending address.
    TSendAllRun::Queue(*this, build.Requests,
        [this, address = build.Address] { PendingDeviceAddress = static_cast<std::uint8_t>(address); });
    return true;
}

bool TFormQuorvaForm::WriteAlarmSettings()
{
    // The same pair of ratios that DecodeAlarmBlock uses to turn target words into text.
    const TWriteBuild build = BuildAlarmWrites(AlarmSettings, Ratios());
    if (!build.Error.isEmpty()) {
        Refuse(build.Error);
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
    // Opened only after both checks above, so an early return leaves no run behind.
    TSendAllRun run(*this);
    SendStepPath = QString::fromLatin1(cstQuorva::Node::General);
    const TWriteBuild general = BuildGeneralWrites(
        GeneralSettings, OnNetworkConnection() ? DevicePassword : GeneralSettings.Password, ModelIndex);
    if (!general.Error.isEmpty() && !general.InvalidAddress) {
        // The page of the refused field is shown; nothing of the run is queued.
        run.Refuse();
        TFormDeviceLogic::SendAllSettings();
        Refuse(general.Error);
        return;
    }
    // An invalid address alone is told, and the Alarm page still follows.
    WriteGeneralSettings();
    // The other model has no Alarm page in its tree either.
    if (ModelIndex == 1) {
        SendStepPath = QString::fromLatin1(cstQuorva::Node::Alarm);
        const TWriteBuild alarm = BuildAlarmWrites(AlarmSettings, Ratios());
        if (!alarm.Error.isEmpty()) {
            // General writes may already have been handed over here, so the whole run is refused
            // before the page and the message come up.
            run.Refuse();
            TFormDeviceLogic::SendAllSettings();
            Refuse(alarm.Error);
            return;
        }
        TSendAllRun::Queue(*this, alarm.Requests);
    }
    run.Close();
}

bool TFormQuorvaForm::ImportSettingsFile(const QString& fileName)
{
    const IniFile ini(fileName);
    try {
        ImportRefused = !ReadSettingsSection(ini, GeneralSettings, AlarmSettings);
    } catch (const ESettingsFieldError& e) {
        // When the read throws, the assignment above never happens, so the flag has to be set
        // here.
        ImportRefused = true;
        Refuse(QString::fromStdString(e.what()));
        return false;
    }
    if (ImportRefused) {
        Refuse(QString::fromLatin1(cstQuorva::ForeignSettingsFile).arg(fileName));
        return false;
    }
    return TFormDeviceLogic::ImportSettingsFile(fileName);
}

void TFormQuorvaForm::ExportSettingsFile(const QString& fileName, bool storeFromPage)
{
    TFormDeviceLogic::ExportSettingsFile(fileName, storeFromPage);
    IniFile ini(fileName);
    WriteSettingsSection(ini, GeneralSettings, AlarmSettings);
    // Reads the written section back into copies, so the form's own settings stay untouched; a
    // field that cannot be read shows up as an exception.
    const auto check = [this](const IniFile& written) {
        TQuorvaGeneralSettings general = GeneralSettings;
        TQuorvaAlarmSettings alarm = AlarmSettings;
        ReadSettingsSection(written, general, alarm);
    };
    QString refusal;
    if (!UpdateCheckedSettingsFile(ini, check, refusal)) {
        Refuse(refusal.isEmpty() ? QString::fromLatin1(cstQuorva::SettingsFileNotWritten).arg(fileName) : refusal);
        return;
    }
}
