// The Quorva K logic form's device-settings file and Send All.

#include "frmQuorvaKForm.h"

#include "IniFile.h"
#include "Prompts.h"
#include "cstQuorvaK.h"
#include "glbMain.h"
#include "glbQuorvaKSettingsFile.h"
#include "glbQuorvaKWrites.h"
#include "glbSettingsField.h"
#include "glbSettingsFileValues.h"

#include <QFile>
#include <QFileInfo>

using namespace cstQuorvaK;

namespace {

void ShowError(const QString& message)
{
    Prompts::Message(PromptIcon::Error, QString::fromLatin1(ErrorCaption), message, PromptButtons::Ok);
}

// The settings pages in the order Send All writes them, with the models and firmware that have them.
struct TSendStep {
    const char* Page;
    bool (*Offered)(int model, const QString& firmware);
    void (*Write)(TFormQuorvaKForm& form);
};

bool Always(int, const QString&)
{
    return true;
}

const TSendStep SendSteps[] = {
    { Node::General, Always, [](TFormQuorvaKForm& f) { f.WriteGeneralSettings(); } },
    { Node::IOModules1, Always, [](TFormQuorvaKForm& f) { f.WriteIOModule1Settings(); } },
    { Node::IOModules2, Always, [](TFormQuorvaKForm& f) { f.WriteIOModule2Settings(); } },
    { Node::Alarm, Always, [](TFormQuorvaKForm& f) { f.WriteAlarmSettings(); } },
    { Node::NetModule, Always, [](TFormQuorvaKForm& f) { f.WriteNetModuleSettings(); } },
    { Node::NetModule2, [](int, const QString& fw) { return FirmwareFrom(fw, "2.01"); },
        [](TFormQuorvaKForm& f) { f.WriteNetModuleSettings2(); } },
    { Node::BacnetModule, [](int, const QString& fw) { return FirmwareFrom(fw, "3.01"); },
        [](TFormQuorvaKForm& f) { f.WriteBACnetModuleSettings(); } },
    { Node::CustomRead, [](int, const QString& fw) { return FirmwareFrom(fw, "3.53"); },
        [](TFormQuorvaKForm& f) { f.WriteCustomReadSettings(); } },
    { Node::DataLog1, [](int m, const QString&) { return m >= 1 && m <= 4; },
        [](TFormQuorvaKForm& f) { f.WriteDataLogSettings(0); } },
    { Node::DataLog2, [](int m, const QString&) { return m >= 1 && m <= 4; },
        [](TFormQuorvaKForm& f) { f.WriteDataLogSettings(1); } },
    { Node::DataLog3, [](int m, const QString&) { return m >= 1 && m <= 4; },
        [](TFormQuorvaKForm& f) { f.WriteDataLogSettings(2); } },
    { Node::DataLog4, [](int m, const QString& fw) { return m >= 1 && m <= 4 && FirmwareFrom(fw, "A.01"); },
        [](TFormQuorvaKForm& f) { f.WriteDataLogSettings(3); } },
    { Node::Tou, [](int m, const QString&) { return m == 2 || m == 4; },
        [](TFormQuorvaKForm& f) { f.WriteTouSettings(); } },
    { Node::TenYearsHoliday, [](int m, const QString&) { return m == 2 || m == 4; },
        [](TFormQuorvaKForm& f) { f.WriteTouHolidaySettings(); } },
    { Node::Waveform, [](int m, const QString&) { return m == 3 || m == 4; },
        [](TFormQuorvaKForm& f) { f.WriteWaveformSettings(); } },
};

} // namespace

bool TFormQuorvaKForm::ImportSettingsFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    IniFile ini;
    if (info.isFile() && info.isReadable())
        ini = IniFile(fileName);
    // A file that cannot be read, or one of another family, changes nothing.
    TQuorvaKImport result = TQuorvaKImport::Refused;
    try {
        result = ReadQuorvaKSettingsFile(ini, *this, ModelIndex, FirmwareVersion);
    } catch (const ESettingsFieldError& e) {
        // Nothing of the file was taken, and nothing of an earlier one is sent in its place.
        ImportSendable = false;
        ShowError(QString::fromStdString(e.what()));
        return false;
    }
    if (result == TQuorvaKImport::Refused) {
        ShowError(QString::fromLatin1(SettingsFileRefusedText).arg(fileName));
        return false;
    }
    ImportSendable = result == TQuorvaKImport::Loaded;
    // Under DNP 3 the first channel's address is not the one the program polls at: it stays.
    if (!(FirmwareFrom(FirmwareVersion, "3.01") && GeneralSettings.Protocol == 1))
        GeneralSettings.Address = PolledAddressText(DeviceAddress);
    RebuildInputColumns();
    return TFormDeviceLogic::ImportSettingsFile(fileName);
}

void TFormQuorvaKForm::ExportSettingsFile(const QString& fileName, bool storeFromPage)
{
    TFormDeviceLogic::ExportSettingsFile(fileName, storeFromPage);
    IniFile ini(fileName);
    WriteQuorvaKSettingsFile(ini, *this, ModelIndex);
    const auto check = [this](const IniFile& written) {
        TQuorvaKFields scratch = *this;
        ReadQuorvaKSettingsFile(written, scratch, ModelIndex, FirmwareVersion);
    };
    QString refusal;
    if (const bool saved = UpdateCheckedSettingsFile(ini, check, refusal); !saved || !refusal.isEmpty()) {
        ShowError(refusal.isEmpty() ? QString::fromLatin1(SettingsFileNotWrittenText).arg(fileName) : refusal);
        return;
    }
}

void TFormQuorvaKForm::SendAllSettings()
{
    if (!ImportSendable) {
        Prompts::Message(
            PromptIcon::Prompt, QString::fromLatin1(PromptCaption), QString::fromLatin1(OtherModelNotSentText));
        return;
    }
    // One gate for every step; the builders only queue.
    if (!CheckDevicePassword())
        return;
    SendingAll = true;
    SendStepRefused = false;
    TSendAllRun run(*this);
    // General goes first: the set points after it are scaled by the PT and CT it sends.
    RunRatios = QuorvaKSentRatios(GeneralSettings, CurrentInputType, FirmwareVersion, ModelIndex);
    for (const TSendStep& step : SendSteps) {
        if (!step.Offered(ModelIndex, FirmwareVersion))
            continue;
        SendStepPath = QString::fromLatin1(Node::PowerMeter) + QStringLiteral(" > ") + QString::fromLatin1(step.Page);
        step.Write(*this);
        // A step refused (a field its builder could not convert, or its own message: an address, a
        // count, a holiday span) ends the run, its page on show, and nothing of the run is queued.
        if (SendStepRefused) {
            run.Refuse();
            break;
        }
    }
    run.Close();
    RunRatios.reset();
    SendingAll = false;
}
