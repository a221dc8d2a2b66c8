// The Quorva-P logic form's settings going out and in: the write builders with their checks and
// questions, Send All, and the device-settings file.

#include "frmQuorvaP5Form.h"

#include "IniFile.h"
#include "Prompts.h"
#include "cstQuorvaP.h"
#include "glbQuorvaPSettingsFile.h"
#include "glbSettingsField.h"
#include "glbSettingsFileValues.h"

#include <QFile>

#include <functional>

using namespace QuorvaP;

namespace {

bool AskYes(const char* question)
{
    return Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(cstQuorvaP::ConfirmCaption),
               QString::fromLatin1(question), PromptButtons::YesNo)
        == PromptAnswer::Yes;
}

void ShowError(const QString& message)
{
    Prompts::Message(PromptIcon::Error, QString::fromLatin1(cstQuorvaP::ErrorCaption), message, PromptButtons::Ok);
}

} // namespace

TWriteState TFormQuorvaP5Form::WriteState() const
{
    TWriteState s;
    s.Firmware = FirmwareVersion;
    s.ModelIndex = ModelIndex;
    s.CurrentInputType = CurrentInputType;
    // On a network connection the General page never changes the password.
    s.Password = OnNetworkConnection() ? DevicePassword : GeneralSettings.Password;
    s.EnergyWord = EnergyResolution;
    s.Format = FormatInputs();
    // A set point is scaled by the ratios the meter holds when it reaches the meter.
    const TQuorvaPRatios ratios = RunRatios.value_or(MeterRatios);
    s.Format.PtRatio = ratios.Pt;
    s.Format.CtRatio = ratios.Ct;
    s.Format.NeutralCtRatio = ratios.NeutralCt;
    return s;
}

void TFormQuorvaP5Form::RefuseGroup()
{
    if (!SendingAll)
        return;
    TSendAllRun::RefuseOpen(*this);
    TFormDeviceLogic::SendAllSettings();
}

void TFormQuorvaP5Form::ShowFieldError(const EConvertError& error)
{
    // While all settings are sent the user sees the page of the refused field first.
    if (SendingAll)
        TFormDeviceLogic::SendAllSettings();
    ShowError(QString::fromStdString(error.what()));
}

TFormQuorvaP5Form::TWriteResult TFormQuorvaP5Form::BuildGeneral(bool qp6)
{
    const int address = DeviceAddressOf(GeneralSettings.Address);
    if (address < 0) {
        RefuseGroup();
        // The meter's text does not say which field it is about.
        Prompts::Message(PromptIcon::Information, QString::fromLatin1(cstQuorvaP::PromptCaption),
            SettingsField::RefusalNaming(
                QString::fromLatin1(cstQuorvaP::InvalidDeviceAddress), QStringLiteral("Address")),
            PromptButtons::Ok);
        return TWriteResult::InvalidAddress;
    }
    TWriteState state = WriteState();
    QStringList requests;
    // The reading type the meter takes once the write is queued.
    auto resolution = EnergyResolution;
    try {
        requests = qp6 ? QP6GeneralRequests(*this, state) : GeneralRequests(*this, state);
        if (!qp6 && FirmwareFrom(FirmwareVersion, "3.01") && EnergyResolution != GeneralSettings3.EnergyReadingType
            && AskYes(cstQuorvaP::ResetEnergyQuestion)) {
            // The new reading type resets the meter's energies; on No the old one is written back.
            state.EnergyWord = GeneralSettings3.EnergyReadingType;
            requests = GeneralRequests(*this, state);
            resolution = GeneralSettings3.EnergyReadingType;
        }
    } catch (const EConvertError& error) {
        ShowFieldError(error);
        return TWriteResult::Refused;
    }
    TSendAllRun::Queue(*this, requests, [this, address, resolution] {
        PendingDeviceAddress = static_cast<std::uint8_t>(address);
        EnergyResolution = resolution;
    });
    return TWriteResult::Queued;
}

TFormQuorvaP5Form::TWriteResult TFormQuorvaP5Form::BuildDigitalIO()
{
    try {
        TSendAllRun::Queue(*this, DigitalIORequests(*this, WriteState()));
    } catch (const EConvertError& error) {
        ShowFieldError(error);
        return TWriteResult::Refused;
    }
    return TWriteResult::Queued;
}

TFormQuorvaP5Form::TWriteResult TFormQuorvaP5Form::BuildNetModule(bool second)
{
    try {
        TSendAllRun::Queue(*this,
            second ? NetModule2Requests(NetModule2Settings, FirmwareVersion)
                   : NetModuleRequests(NetModuleSettings, FirmwareVersion));
    } catch (const EConvertError& error) {
        ShowFieldError(error);
        return TWriteResult::Refused;
    }
    // The settings are written either way; the module takes them when it restarts.
    if (AskYes(cstQuorvaP::RestartModuleQuestion))
        TSendAllRun::Queue(*this, NetModuleRestartRequests(FirmwareVersion, false));
    return TWriteResult::Queued;
}

bool TFormQuorvaP5Form::WriteGeneralSettings()
{
    return BuildGeneral(false) == TWriteResult::Queued;
}

bool TFormQuorvaP5Form::WriteQP6GeneralSettings()
{
    return BuildGeneral(true) == TWriteResult::Queued;
}

bool TFormQuorvaP5Form::WriteGeneralPage()
{
    const bool qp6 = ModelIndex == 3 && !FirmwareFrom(FirmwareVersion, "2.01");
    return BuildGeneral(qp6) == TWriteResult::Queued;
}

bool TFormQuorvaP5Form::WriteDigitalIOSettings()
{
    return BuildDigitalIO() == TWriteResult::Queued;
}

bool TFormQuorvaP5Form::WriteNetModuleSettings()
{
    return BuildNetModule(false) == TWriteResult::Queued;
}

bool TFormQuorvaP5Form::WriteNetModuleSettings2()
{
    return BuildNetModule(true) == TWriteResult::Queued;
}

void TFormQuorvaP5Form::SendAllSettings()
{
    // One gate for everything that follows; the builders never ask.
    if (!CheckDevicePassword())
        return;
    const bool gen2 = FirmwareFrom(FirmwareVersion, "2.01");
    const bool gen3 = FirmwareFrom(FirmwareVersion, "3.01");
    using TBuild = std::function<TWriteResult()>;
    const TBuild general = [this] { return BuildGeneral(ModelIndex == 3 && !FirmwareFrom(FirmwareVersion, "2.01")); };
    const TBuild digitalIO = [this] { return BuildDigitalIO(); };
    const TBuild net = [this] { return BuildNetModule(false); };
    const TBuild net2 = [this] { return BuildNetModule(true); };
    const TBuild tou = [this] { return BuildTou(); };
    const TBuild touHoliday = [this] { return BuildTouHoliday(); };
    QList<std::pair<const char*, TBuild>> groups { { "General", general } };
    const bool network = ModelIndex == 0 ? gen3 : (ModelIndex == 1 || ModelIndex == 2) && gen2;
    if (ModelIndex == 1 || ModelIndex == 2 || (ModelIndex == 0 && gen3))
        groups.append({ "Digital I/O", digitalIO });
    if (ModelIndex == 2)
        groups += { { "TOU", tou }, { "TOU Holiday", touHoliday } };
    if (network)
        groups += { { "Net Module", net }, { "Net Module 2", net2 } };

    SendingAll = true;
    TSendAllRun run(*this);
    // General goes first: the set points after it are scaled by the PT and CT it sends.
    RunRatios = SentRatios(*this, FirmwareVersion, ModelIndex, MeterRatios);
    for (const auto& [caption, build] : groups) {
        SendStepPath = QString::fromLatin1(caption);
        // Any refusal (a field, the address, a holiday range) ends the run with nothing queued,
        // its page shown.
        if (build() != TWriteResult::Queued) {
            run.Refuse();
            break;
        }
    }
    run.Close();
    RunRatios.reset();
    SendingAll = false;
}

bool TFormQuorvaP5Form::ImportSettingsFile(const QString& fileName)
{
    const TSettingsFileForm form = SettingsFileForm(FirmwareVersion, ModelIndex);
    const IniFile ini(fileName);
    try {
        // Every value is checked before any field changes: a refused file leaves the settings as they were.
        CheckSettingsFile(ini, FirmwareVersion, ModelIndex, CurrentInputType);
    } catch (const ESettingsFieldError& e) {
        ShowError(QString::fromStdString(e.what()));
        return false;
    }
    if (!ReadSettingsFile(ini, *this, form)) {
        ShowError(QString::fromLatin1(cstQuorvaP::ForeignSettingsFile).arg(fileName, SettingsFileSection(form)));
        return false;
    }
    if (form != TSettingsFileForm::Old)
        ApplyPulseInputColumns();
    GeneralSettings.Address = PolledAddressText(DeviceAddress);
    return TFormDeviceLogic::ImportSettingsFile(fileName);
}

void TFormQuorvaP5Form::ExportSettingsFile(const QString& fileName, bool storeFromPage)
{
    TFormDeviceLogic::ExportSettingsFile(fileName, storeFromPage);
    IniFile ini(fileName);
    WriteSettingsFile(ini, *this, SettingsFileForm(FirmwareVersion, ModelIndex));
    QString refusal;
    const auto check
        = [this](const IniFile& written) { CheckSettingsFile(written, FirmwareVersion, ModelIndex, CurrentInputType); };
    if (const bool saved = UpdateCheckedSettingsFile(ini, check, refusal); !saved || !refusal.isEmpty()) {
        ShowError(refusal.isEmpty() ? QString::fromLatin1(cstQuorvaP::SettingsFileNotWritten).arg(fileName) : refusal);
        return;
    }
}
