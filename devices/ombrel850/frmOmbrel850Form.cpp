#include "frmOmbrel850Form.h"

#include "Clock.h"
#include "DeviceHost.h"
#include "Prompts.h"
#include "cstOmbrel850.h"
#include "cstOmbrel850DataLog.h"
#include "cstOmbrel850Tou.h"
#include "glbOmbrel850DataLog.h"
#include "glbOmbrel850Tou.h"
#include "glbOmbrel850Writes.h"
#include "glbSettingsField.h"

#include <exception>
#include <functional>

using namespace cstOmbrel850;

namespace {

std::span<const std::uint16_t> WordSpan(const QList<std::uint16_t>& values)
{
    return { values.constData(), static_cast<std::size_t>(values.size()) };
}

} // namespace

TFormOmbrel850Form::TFormOmbrel850Form(QObject* parent, int modelIndex, TDeviceWindowClass windowClass)
    : TFormDeviceLogic(parent, modelIndex, std::move(windowClass))
{
    SetCaption(QString::fromLatin1(SeriesCaption));
}

TFormOmbrel850Form::~TFormOmbrel850Form()
{
    // The device window reads the family's fields while it goes, so it goes first.
    FreeDeviceWindow();
}

void TFormOmbrel850Form::FormCreate()
{
    TFormDeviceLogic::FormCreate();
    SelectedUserIndex = -1;
    MonitoringTemplateName = QString::fromLatin1(cstOmbrel850::MonitoringTemplateName);
    TMonitoringValues& v = MonitoringValues;
    v.RealTime = QList<double>(29, 0.0);
    v.Demand = QList<double>(30, 0.0);
    v.Energy = QList<double>(12, 0.0);
    v.TouEnergy = QList<double>(20, 0.0);
    v.PulseInput = QList<double>(18, 0.0);
    v.DiCounters = QList<double>(18, 0.0);
    v.DiCounterFlags = QList<bool>(18, true);
    v.DiStates = QList<bool>(18, false);
    PulseInputColumns = QList<TPulseInputColumn>(18);
    PulseInputSettings.DI_Ratio.fill(1.0);
    MonitoringPartFlags
        = { QList<bool>(5, false), QList<bool>(14, false), QList<bool>(3, false), QList<bool>(5, false) };
}

TOmbrel850PollState TFormOmbrel850Form::PollState() const
{
    return { FirmwareVersion, ModelIndex, OnNetworkConnection() };
}

// ---- requests ----

QString TFormOmbrel850Form::ClockWriteRequest(const QDateTime& now) const
{
    return Ombrel850ClockWrite(now);
}

bool TFormOmbrel850Form::TakeOwnTurn(int page, QString& command)
{
    if (page != 5 && page != 6)
        return false;
    // The log pages read their records through the command queue, 20 at a time.
    command.clear();
    CommandQueue += Ombrel850RecordLoop(page);
    RecordLoopPage = page;
    ++CyclicStep;
    return true;
}

void TFormOmbrel850Form::NextBackgroundCommand(QString& command)
{
    if (RecordLoopPage >= 0 && PageOnShow() != RecordLoopPage) {
        RecordLoopPage = -1;
        CommandQueue.removeIf(&IsOmbrel850RecordLoopRequest);
    }
    TFormDeviceLogic::NextBackgroundCommand(command);
}

QStringList TFormOmbrel850Form::BuildCyclicSequence(int page) const
{
    return Ombrel850CyclicSequence(page, PollState());
}

QString TFormOmbrel850Form::TakeCyclicStep(const QStringList& sequence, int& step, int page) const
{
    return Ombrel850TakeCyclic(sequence, step, page, PollState());
}

TDeviceExchange::TFieldBits TFormOmbrel850Form::FieldBitsOf(std::uint16_t reg) const
{
    for (int log = 1; log <= 3; ++log) {
        if (reg != Ombrel850::DataLogListRegister(log))
            continue;
        // The page listed the items by the count the meter's header held when they were read. The
        // header goes out first: the image holds its written count by now, and a count other than
        // the listed one is a list the user changed, written as the builder made it.
        const auto header = MeterImage().constFind(Ombrel850::DataLogHeaderRegister(log));
        const int listed = static_cast<int>(DataLogListedRegisters[static_cast<std::size_t>(log - 1)].size());
        if (header == MeterImage().cend() || *header >> 8 != listed)
            return {};
        return Ombrel850::DataLogListShown(ModelIndex, listed);
    }
    return FieldBitsIn(Ombrel850SettingsFieldBits(ModelIndex), reg);
}

bool TFormOmbrel850Form::QueuePageReads()
{
    if (!TFormDeviceLogic::QueuePageReads())
        return false;
    CommandQueue += Ombrel850PageReads(PageOnShow(), PollState());
    return true;
}

bool TFormOmbrel850Form::IsIdentificationRequest(const QString& queued) const
{
    return TFormDeviceLogic::IsIdentificationRequest(queued) || queued == Ombrel850Read(0x083F, 0x4A);
}

QStringList TFormOmbrel850Form::IdentificationReads() const
{
    return { QString::fromLatin1(Ombrel850IdentificationRead) };
}

void TFormOmbrel850Form::ResetRequestQueues()
{
    // A data-log read in progress ends.
    DataLogStopRequested.fill(true);
    TFormDeviceLogic::ResetRequestQueues();
}

// ---- replies ----

void TFormOmbrel850Form::InputStatusReceived(std::uint16_t startAddr, const QList<bool>& values)
{
    if (MonitoringCycleOpen && LogItems[liCounter]) {
        const int inputs = ModelIndex <= 1 ? 8 : 18;
        for (int k = 0; k < inputs && k < values.size() && k < MonitoringValues.DiStates.size(); ++k)
            MonitoringValues.DiStates[k] = values.at(k);
        DiMonitoringParts[0] = true;
        if (DiMonitoringParts[0] && DiMonitoringParts[1])
            CycleGroupReceived[lgCounter] = true;
    }
    TFormDeviceLogic::InputStatusReceived(startAddr, values);
}

void TFormOmbrel850Form::RegistersReceived(std::uint16_t startAddr, const QList<std::uint16_t>& values)
{
    DecodeThenShowRegisters(startAddr, values, [&] {
        TOmbrel850Reply reply { *this, WordSpan(values), ModelIndex, OnNetworkConnection(), ReplyCycleOf(*this) };
        const TReplyDispatchResult result
            = DispatchReply(Ombrel850ReplyTable(), reply, startAddr, static_cast<int>(values.size()));
        if (reply.DevicePassword)
            DevicePassword = *reply.DevicePassword;
        if (reply.Identification)
            ApplyIdentification(*reply.Identification);
        if (reply.UserList)
            ApplyUserList(*reply.UserList);
        if (result.Failure)
            std::rethrow_exception(result.Failure);
    });
}

void TFormOmbrel850Form::ApplyIdentification(const TOmbrel850Identification& id)
{
    // The first identification always counts as a change: the window is rebuilt once the model
    // and firmware are known.
    if (id.Text.left(4) != IdentificationText.left(4) || id.Text.mid(8, 4) != IdentificationText.mid(8, 4))
        ModelChangePending = true;
    // Another meter: its users are read again before it is logged.
    if (id.Text != IdentificationText)
        UsersKnown = false;
    IdentificationText = id.Text;
    FirmwareVersion = id.Firmware;
    Ombrel851Variant = id.Variant;
    DetectedModelIndex = id.DetectedModel;

    if (!NoteDeviceType(id.DetectedModel != -1, Ombrel850UnknownDeviceText(id.Text))) {
        // Asked again until a meter of the family answers.
        PriorityQueue += QString::fromLatin1(Ombrel850IdentificationRead);
        return;
    }
    PriorityQueue += Ombrel850FirstReads(id.DetectedModel);
}

void TFormOmbrel850Form::ApplyUserList(const QStringList& list)
{
    UserList = list;
    // The logging rows keep their users while logging runs; they follow at the next block after it.
    // A meter identified since logging started had no users in its files yet: they begin with them.
    const bool firstSinceIdentified = !UsersKnown;
    UsersKnown = true;
    if (TDeviceHost* host = TDeviceHost::Current(); host && host->LoggingRunning() && !firstSinceIdentified)
        return;
    if (LogGroupList == UserList)
        return;
    LogGroupList = UserList;
    TMonitoringValues row;
    row.RealTime = QList<double>(29, 0.0);
    row.Demand = QList<double>(30, 0.0);
    row.Energy = QList<double>(12, 0.0);
    row.TouEnergy = QList<double>(20, 0.0);
    MonitoringGroupValues = QList<TMonitoringValues>(LogGroupList.size(), row);
}

void TFormOmbrel850Form::WriteAcknowledged(std::uint16_t startAddr, std::uint16_t dataCount)
{
    if (startAddr == 0x0800) {
        // Only an address a General write queued moves the device.
        if (IsSlaveAddress(PendingDeviceAddress))
            DeviceAddress = PendingDeviceAddress;
        // The meter needs the time to apply its new communication settings.
        Clock::Current().Sleep(2000);
        CaptionRefreshPending = true;
    } else if (startAddr == 2222) {
        // The meter prepares its holiday memory.
        Clock::Current().Sleep(2000);
    }
    TFormDeviceLogic::WriteAcknowledged(startAddr, dataCount);
}

// ---- writes ----

void TFormOmbrel850Form::WriteGeneralSettings()
{
    const QString password = OnNetworkConnection() ? DevicePassword : GeneralSettings.Password;
    const TOmbrel850GeneralWrite write
        = BuildOmbrel850GeneralWrite(GeneralSettings, GeneralSettingsSeals, password, ModelIndex, FirmwareVersion);
    if (write.InvalidAddress) {
        RefuseStep();
        // The meter's text does not say which of the addresses it is about.
        Prompts::Message(PromptIcon::Information, QString::fromLatin1(PromptCaption),
            SettingsField::RefusalNaming(QString::fromLatin1(InvalidAddressText), write.AddressRefusal));
        return;
    }
    TSendAllRun::Queue(*this, write.Requests, [this, address = write.NewAddress] { PendingDeviceAddress = address; });
}

void TFormOmbrel850Form::WriteUserAndCtSettings()
{
    TSendAllRun::Queue(*this, BuildOmbrel850UserAndCtWrite(UserAndCtSettings, ModelIndex, FirmwareVersion));
}

void TFormOmbrel850Form::WriteAlarmSettings()
{
    TSendAllRun::Queue(*this, BuildOmbrel850AlarmWrite(AlarmSettings, ModelIndex, AlarmItemIndex));
}

void TFormOmbrel850Form::WriteNetModuleSettings()
{
    TSendAllRun::Queue(*this, BuildOmbrel850NetModuleWrite(NetModuleSettings));
    AskNetModuleRestart();
}

void TFormOmbrel850Form::WriteNetModuleSettings2()
{
    TSendAllRun::Queue(*this, BuildOmbrel850NetModule2Write(NetModule2Settings, ModelIndex, FirmwareVersion));
    if (ModelIndex <= 1)
        AskNetModuleRestart();
}

void TFormOmbrel850Form::AskNetModuleRestart()
{
    if (Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(ConfirmCaption),
            QString::fromLatin1(RestartNetModuleQuestion), PromptButtons::YesNo)
        == PromptAnswer::Yes)
        TSendAllRun::Queue(*this, { QStringLiteral("01,10,00,FF,00,01,02,00,01") });
}

void TFormOmbrel850Form::WriteDataLogSettings(int log)
{
    if (log < 1 || log > 3)
        return;
    TOmbrel850DataLogSettings& s = DataLogSettings[static_cast<std::size_t>(log - 1)];
    // Throws before anything is queued when a field cannot be written.
    const Ombrel850::TOmbrel850DataLogWrite write
        = Ombrel850::BuildOmbrel850DataLogWrite(s, Ombrel850::TextToItemList(s.DataLogSet), log, ModelIndex);
    if (write.RegistersWrong) {
        RefuseStep();
        Prompts::Message(PromptIcon::Prompt, QString::fromLatin1(cstOmbrel850::PromptCaption),
            QString::fromLatin1(cstOmbrel850::RegistersWrongText), PromptButtons::Ok);
        return;
    }
    s.StartTime = write.StartTime;
    TSendAllRun::Queue(*this, write.Requests, [this] {
        DataLogUsedRecords.fill(0);
        DataLogLastWindowStart.fill(-1);
    });
}

void TFormOmbrel850Form::WriteTouSettings()
{
    TSendAllRun::Queue(*this, Ombrel850::BuildOmbrel850TouWrite(TouSettings, TouDstSettings));
}

void TFormOmbrel850Form::WriteTouHolidaySettings()
{
    const Ombrel850::TOmbrel850HolidayWrite write
        = Ombrel850::BuildOmbrel850HolidayWrite(TouHolidaySettings, HolidayCodes);
    if (write.RangeRefused) {
        RefuseStep();
        Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(ConfirmCaption),
            QString::fromLatin1(HolidayRangeText), PromptButtons::Ok);
        return;
    }
    TSendAllRun::Queue(*this, write.Requests);
}

void TFormOmbrel850Form::RefuseStep()
{
    // A page refused under Send All is the whole run refused; its page is on show when the why is read.
    if (TSendAllRun::RefuseOpen(*this))
        TFormDeviceLogic::SendAllSettings();
}

void TFormOmbrel850Form::SendAllSettings()
{
    // One gate for every page; the writers never ask.
    if (!CheckDevicePassword())
        return;
    // The meter erases its three data logs when it takes their settings: asked once, and on No
    // the logs keep their records and their old settings.
    const bool sendDataLogs = Prompts::Message(PromptIcon::Warning, QString::fromLatin1(ConfirmCaption),
                                  QString::fromLatin1(DataLogEraseNotice), PromptButtons::YesNo, PromptAnswer::No)
        == PromptAnswer::Yes;
    using TStep = std::pair<int, std::function<void()>>;
    const QList<TStep> steps = {
        { 0, [this] { WriteGeneralSettings(); } },
        { 1, [this] { WriteUserAndCtSettings(); } },
        { 2, [this] { WriteDigitalIOSettings(); } },
        { 3, [this] { WriteAlarmSettings(); } },
        { 4, [this] { WriteNetModuleSettings(); } },
        { 5, [this] { WriteNetModuleSettings2(); } },
        { 6, [this] { WriteDataLogSettings(1); } },
        { 7, [this] { WriteDataLogSettings(2); } },
        { 8, [this] { WriteDataLogSettings(3); } },
        { 9, [this] { WriteTouSettings(); } },
        { 10, [this] { WriteTouHolidaySettings(); } },
    };
    TSendAllRun run(*this);
    for (const auto& [page, writer] : steps) {
        if (page >= 6 && page <= 8 && !sendDataLogs)
            continue;
        SendStepPath
            = QString::fromLatin1(PowerMeterNode) + QStringLiteral(" > ") + QString::fromLatin1(SettingsPages[page]);
        try {
            writer();
            // A page refused with its own message (an address, a register count, a holiday range).
            if (run.IsRefused())
                return;
        } catch (const std::exception& e) {
            // The page whose values failed is shown, then why; nothing of the run is sent.
            run.Refuse();
            TFormDeviceLogic::SendAllSettings();
            Prompts::Message(
                PromptIcon::Error, QString::fromLatin1(ErrorCaption), QString::fromUtf8(e.what()), PromptButtons::Ok);
            return;
        }
    }
    run.Close();
}
