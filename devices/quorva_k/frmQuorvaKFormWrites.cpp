// The settings writes of the Quorva K logic form: the checks and questions between converting
// the fields and queuing the requests (glbQuorvaKWrites builds both ends).

#include "frmQuorvaKForm.h"

#include "Prompts.h"
#include "cstQuorvaK.h"
#include "glbQuorvaKAlarms.h"
#include "glbQuorvaKIOModules.h"
#include "glbSettingsField.h"

using namespace cstQuorvaK;

namespace {

// The meter's text does not say which of the two addresses it is about.
void InvalidAddress(const char* field)
{
    Prompts::Message(PromptIcon::Information, QString::fromLatin1(PromptCaption),
        SettingsField::RefusalNaming(QString::fromLatin1(InvalidDeviceAddressText), QString::fromLatin1(field)),
        PromptButtons::Ok);
}

bool AskYes(const char* question)
{
    return Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(ConfirmCaption), QString::fromLatin1(question),
               PromptButtons::YesNo)
        == PromptAnswer::Yes;
}

} // namespace

void TFormQuorvaKForm::QueueRequests(const QStringList& requests)
{
    CommandQueue += requests;
}

void TFormQuorvaKForm::RefuseStep()
{
    if (SendingAll) {
        // The user sees the page of the refused field, then why.
        SendStepRefused = true;
        TFormDeviceLogic::SendAllSettings();
    }
}

TQuorvaKFormatInputs TFormQuorvaKForm::SetpointInputs() const
{
    return QuorvaKSetpointInputs(*this, FirmwareVersion, RunRatios.value_or(MeterRatios));
}

void TFormQuorvaKForm::ShowFieldError(const EQuorvaKFieldError& error)
{
    RefuseStep();
    Prompts::Message(
        PromptIcon::Error, QString::fromLatin1(ErrorCaption), QString::fromStdString(error.what()), PromptButtons::Ok);
}

void TFormQuorvaKForm::WriteGeneralSettings()
{
    const TQuorvaKGeneralSettings& g = GeneralSettings;
    TQuorvaKGeneralWords words;
    try {
        words = ConvertQuorvaKGeneralSettings(
            g, OnNetworkConnection() ? DevicePassword : g.Password, FirmwareVersion, ModelIndex, CurrentInputType);
    } catch (const EQuorvaKFieldError& error) {
        ShowFieldError(error);
        return;
    }

    const bool channels = FirmwareFrom(FirmwareVersion, "3.01");
    if (channels && g.Protocol == 1) {
        // DNP 3 addresses run from 0; changing one may cut off the channel the program talks on.
        if (words.Address < 0 || words.Address > 65534) {
            RefuseStep();
            InvalidAddress("Address");
            return;
        }
        if (!AskYes(Dnp3AddressQuestion)) {
            // Under Send All the PT and CT are not sent either: the set points keep the meter's ratios.
            RunRatios.reset();
            return;
        }
    } else if (words.Address < 1 || words.Address > 247) {
        RefuseStep();
        InvalidAddress("Address");
        return;
    }
    // A second channel the meter reports without an address (0, an empty edit) goes back as it
    // came; a typed address is 1~247.
    if (channels && !g.Address2.trimmed().isEmpty() && (words.Address2 < 1 || words.Address2 > 247)) {
        RefuseStep();
        InvalidAddress("Address (Channel 2)");
        return;
    }
    auto resolution = EnergyResolution;
    if (resolution != g.EnergyReadingType && AskYes(ResetEnergyQuestion))
        resolution = g.EnergyReadingType;
    // Answered No, the meter's own reading type is written back unchanged.
    words.EnergyReadingType = static_cast<std::uint16_t>(resolution);
    TSendAllRun::Queue(*this, QuorvaKGeneralRequests(words, FirmwareVersion, ModelIndex),
        [this, resolution] { EnergyResolution = resolution; });
}

void TFormQuorvaKForm::WriteAlarmSettings()
{
    try {
        TSendAllRun::Queue(*this, QuorvaKAlarmRequests(ConvertQuorvaKAlarmSettings(AlarmSettings, SetpointInputs())));
    } catch (const EQuorvaKFieldError& error) {
        ShowFieldError(error);
    }
}

void TFormQuorvaKForm::WriteWaveformSettings()
{
    try {
        TSendAllRun::Queue(*this,
            QuorvaKWaveformRequests(ConvertQuorvaKWaveformSettings(WaveformSettings, GeneralSettings.VoltageWiring)));
    } catch (const EQuorvaKFieldError& error) {
        ShowFieldError(error);
    }
}

void TFormQuorvaKForm::WriteWirelessTempSettings()
{
    try {
        TSendAllRun::Queue(
            *this, QuorvaKWirelessTempRequests(ConvertQuorvaKWirelessTempSettings(WirelessTempSettings)));
    } catch (const EQuorvaKFieldError& error) {
        ShowFieldError(error);
    }
}

void TFormQuorvaKForm::WriteIOModule1Settings()
{
    WriteIOModuleSettings(0);
}

void TFormQuorvaKForm::WriteIOModule2Settings()
{
    WriteIOModuleSettings(1);
}

void TFormQuorvaKForm::WriteIOModuleSettings(int set)
{
    try {
        TSendAllRun::Queue(*this,
            QuorvaKIOModuleRequests(
                ConvertQuorvaKIOModuleSettings(IOModuleSettings, set, SetpointInputs(), FirmwareVersion), set,
                FirmwareVersion));
    } catch (const EQuorvaKFieldError& error) {
        ShowFieldError(error);
    }
}
