// The settings writes of the Quorva K logic form: the checks and questions between converting
// the fields and queuing the requests (glbQuorvaKWrites builds both ends).

#include "frmQuorvaKForm.h"

#include "Prompts.h"
#include "cstQuorvaK.h"
#include "glbQuorvaKAlarms.h"
#include "glbQuorvaKIOModules.h"

using namespace cstQuorvaK;

namespace {

void InvalidAddress()
{
    Prompts::Message(PromptIcon::Information, QString::fromLatin1(PromptCaption),
        QString::fromLatin1(InvalidDeviceAddressText), PromptButtons::Ok);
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

void TFormQuorvaKForm::ShowFieldError(const EQuorvaKFieldError& error)
{
    if (SendingAll) {
        // The user sees the page of the refused field, then why.
        SendStepRefused = true;
        TFormDeviceLogic::SendAllSettings();
    }
    Prompts::Message(
        PromptIcon::Error, QString::fromLatin1(ErrorCaption), QString::fromStdString(error.what()), PromptButtons::Ok);
}

void TFormQuorvaKForm::WriteGeneralSettings()
{
    const TQuorvaKGeneralSettings& g = GeneralSettings;
    TQuorvaKGeneralWords words;
    try {
        words = ConvertQuorvaKGeneralSettings(
            g, OnNetworkConnection() ? DevicePassword : g.Password, FirmwareVersion, ModelIndex);
    } catch (const EQuorvaKFieldError& error) {
        ShowFieldError(error);
        return;
    }

    const bool channels = FirmwareFrom(FirmwareVersion, "3.01");
    if (channels && g.Protocol == 1) {
        // DNP 3 addresses run from 0; changing one may cut off the channel the program talks on.
        if (words.Address < 0 || words.Address > 65534) {
            InvalidAddress();
            return;
        }
        if (!AskYes(Dnp3AddressQuestion))
            return;
    } else if (words.Address < 1 || words.Address > 247) {
        InvalidAddress();
        return;
    }
    // A second channel the meter reports without an address (0) goes back as it came.
    if (channels && (words.Address2 < 0 || words.Address2 > 247)) {
        InvalidAddress();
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
        TSendAllRun::Queue(*this,
            QuorvaKAlarmRequests(
                ConvertQuorvaKAlarmSettings(AlarmSettings, QuorvaKFormatInputs(*this, FirmwareVersion))));
    } catch (const EQuorvaKFieldError& error) {
        ShowFieldError(error);
    }
}

void TFormQuorvaKForm::WriteWaveformSettings()
{
    try {
        TSendAllRun::Queue(*this, QuorvaKWaveformRequests(ConvertQuorvaKWaveformSettings(WaveformSettings)));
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
            QuorvaKIOModuleRequests(ConvertQuorvaKIOModuleSettings(IOModuleSettings, set,
                                        QuorvaKFormatInputs(*this, FirmwareVersion), FirmwareVersion),
                set, FirmwareVersion));
    } catch (const EQuorvaKFieldError& error) {
        ShowFieldError(error);
    }
}
