#include "frmQuorvaRForm.h"

#include "Clock.h"
#include "MainWindowLink.h"
#include "Prompts.h"
#include "cstMain.h"
#include "cstQuorvaR.h"
#include "glbQuorvaRReads.h"
#include "glbQuorvaRWrites.h"

#include <QCoreApplication>
#include <QEvent>

#include <exception>

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("cstQuorvaR", text);
}

} // namespace

TFormQuorvaRForm::TFormQuorvaRForm(QObject* parent, int modelIndex, TQuorvaRWindowClass windowClass)
    : TDeviceFormBase(parent)
    , WindowClass(std::move(windowClass))
{
    ModelIndex = modelIndex;
    setObjectName(QStringLiteral("FormQuorvaRForm"));
    SetCaption(QString::fromLatin1(cstQuorvaR::SeriesCaption));
}

TFormQuorvaRForm::~TFormQuorvaRForm()
{
    // The device window reads the form's fields while it goes, so it goes first.
    FreeDeviceFrame();
}

void TFormQuorvaRForm::FormCreate()
{
    PtRatio = 1.0;
    CtRatio = 1.0;
    CommandQueue.clear();
    PriorityQueue.clear();
    CreateDeviceFrame();
}

void TFormQuorvaRForm::CreateDeviceFrame()
{
    if (DeviceFrame || !WindowClass || IsMinimised())
        return;
    AttachDeviceWindow(WindowClass(*this), DeviceFrame);
}

void TFormQuorvaRForm::FreeDeviceFrame()
{
    FreeAttachedWindow(DeviceFrame);
}

void TFormQuorvaRForm::RefreshPageEnabling()
{
    if (DeviceFrame)
        DeviceFrame->UpdatePageEnabling();
}

// ---- Requests ----

bool TFormQuorvaRForm::PutAddress(QString& command) const
{
    if (!IsSlaveAddress(DeviceAddress) || command.size() < 2)
        return false;
    ReplaceAddressByte(command, DeviceAddress);
    return true;
}

TRequestKind TFormQuorvaRForm::QueuedKind(const QString& request) const
{
    // "00" stands for the device's own address in every request the form queues; its one broadcast
    // is queued as one (QueueDemandSyncBroadcast).
    return RequestKindOf(request, false);
}

void TFormQuorvaRForm::QueuedRequestTaken()
{
    CyclicStep = 0;
}

void TFormQuorvaRForm::NextCyclicCommand(QString& command)
{
    if (ClockSyncPending) {
        command = QuorvaR::ClockWrite(Clock::Current().Now());
        ClockSyncPending = false;
        return;
    }
    command = QuorvaR::TakeCyclicRead(PageIndex, CyclicStep);
}

bool TFormQuorvaRForm::IsIdentificationRequest(const QString& queued) const
{
    return queued == QLatin1String(QuorvaR::IdentificationRead) || queued == QLatin1String(QuorvaR::GeneralRead);
}

QStringList TFormQuorvaRForm::IdentificationReads() const
{
    return { QString::fromLatin1(QuorvaR::IdentificationRead), QString::fromLatin1(QuorvaR::GeneralRead) };
}

bool TFormQuorvaRForm::QueueIdentifyAndPageReads()
{
    PriorityQueue.append(IdentificationReads());
    const qsizetype before = CommandQueue.size();
    const bool queued = QueuePageReads();
    PageReadsQueued(CommandQueue.mid(before));
    return queued;
}

bool TFormQuorvaRForm::QueuePageReads()
{
    if (!Connection || !Connection->IsRunning())
        return false;
    CommandQueue.append(QuorvaR::PageReads(PageIndex));
    return true;
}

void TFormQuorvaRForm::ResetRequestQueues()
{
    TSendAllRun::QueuesReset(*this);
    CommandQueue.clear();
    PriorityQueue.clear();
    ForgetRepeats();
    ClockSyncPending = false;
    PasswordAccepted = false;
    IdentificationPending = false;
    IdentityRenewal = false;
    TrendPendingReads = 0;
    WavePendingReads = 0;
}

void TFormQuorvaRForm::QueueDemandSyncBroadcast()
{
    CommandQueue.append(QString::fromLatin1(QuorvaR::DemandSyncBroadcast), TRequestKind::Broadcast);
}

// ---- Replies ----

void TFormQuorvaRForm::CoilStatusReceived(std::uint16_t startAddr, const QList<bool>& values)
{
    if (DeviceFrame && !MeterChangedUnderQuestion())
        DeviceFrame->HandleCoilStatus(startAddr, values);
}

void TFormQuorvaRForm::InputStatusReceived(std::uint16_t startAddr, const QList<bool>& values)
{
    if (DeviceFrame && !MeterChangedUnderQuestion())
        DeviceFrame->HandleInputStatus(startAddr, values);
}

void TFormQuorvaRForm::RegistersReceived(std::uint16_t startAddr, const QList<std::uint16_t>& values)
{
    QuorvaR::TDecodeOutcome outcome;
    std::exception_ptr failure;
    try {
        outcome = QuorvaR::DecodeRegisters(*this, startAddr,
            std::span<const std::uint16_t>(values.constData(), static_cast<std::size_t>(values.size())),
            Connection && Connection->IsNetworkConnection());
        // A logging block is taken only by the cycle that read it.
        if (MonitoringCycleOpen)
            LogCycle.Take(Ratios(), startAddr,
                std::span<const std::uint16_t>(values.constData(), static_cast<std::size_t>(values.size())));
    } catch (const ETimeDateEncodeError&) {
        Prompts::Message(PromptIcon::Error, Text(cstQuorvaR::CaptionConversionError), Text(cstQuorvaR::TimeDateEncode));
    } catch (const EConvertError&) {
        // A number that could not be read back: the reply still reaches the window.
    } catch (...) {
        // Counted where the reply entered the form, once the window has had the reply.
        failure = std::current_exception();
    }
    // A meter of another type is asked again until one of the family answers.
    if (startAddr == 0x0400 && WrongDeviceType && LastCommandKind == ckPriority)
        PriorityQueue.append(QString::fromLatin1(QuorvaR::IdentificationRead));
    // Another meter answers at the address: a question open meanwhile was asked for the one before.
    if (outcome.ShowUnknownType || outcome.OtherMeter)
        HoldChangeBehindQuestion();
    if (outcome.ShowUnknownType) {
        // Another model answers at the address: the open cycle's reads are no readings of this one.
        EndCycleReads();
        const QString caption = Caption();
        const int close = caption.indexOf(QLatin1Char(')'));
        Prompts::Message(PromptIcon::Error, close < 0 ? caption : caption.left(close + 1),
            Text(cstQuorvaR::UnknownDeviceType).replace(QLatin1String("%s"), outcome.UnknownCode));
    }
    // A window kept for the meter that was there shows nothing of the one now there.
    if (DeviceFrame && !MeterChangedUnderQuestion())
        DeviceFrame->HandleRegisterReply(startAddr, values);
    // Whatever page is on show: a retrieval goes on in the form and ends on its page when shown.
    TakeLogRetrievalReply(startAddr, values);
    if (failure)
        std::rethrow_exception(failure);
}

void TFormQuorvaRForm::WriteAcknowledged(std::uint16_t startAddr, std::uint16_t dataCount)
{
    Q_UNUSED(dataCount);
    if (startAddr != 0x1000)
        return;
    // The address travels with its own write: a password write queued behind a General write
    // with a new address leaves the device where that write moved it. Only a request not known as
    // one of ours falls back to the pending address.
    const int carried = QuorvaR::AddressCarriedBy(LastCommand);
    const bool ownWrite
        = LastCommand.section(QLatin1Char(','), 1, 3).compare(QLatin1String("10,10,00"), Qt::CaseInsensitive) == 0;
    if (carried >= 0) {
        if (IsSlaveAddress(carried))
            DeviceAddress = static_cast<std::uint8_t>(carried);
    } else if (!ownWrite && IsSlaveAddress(PendingDeviceAddress)) {
        DeviceAddress = PendingDeviceAddress;
    }
    // The meter needs the pause before it answers at its new address.
    Clock::Current().Sleep(2000);
    CaptionDirty = true;
}

void TFormQuorvaRForm::ReplyFinished()
{
    // A write is never repeated; a broadcast awaits no reply: nothing to count, nothing to repeat.
    FinishExchange({ .RepeatWrites = false, .BroadcastEnds = false });
    if (CaptionDirty) {
        SetCaption(DeviceCaption(Caption()));
        CaptionDirty = false;
    }
    CheckLogRetrievalFailure();
}

void TFormQuorvaRForm::RefreshPage()
{
    if (TQuorvaRWindowHooks* window = WindowHooks())
        window->RefreshPage();
}

void TFormQuorvaRForm::SetTreePanelVisible(bool visible)
{
    if (TQuorvaRWindowHooks* window = WindowHooks())
        window->SetTreePanelVisible(visible);
}

// ---- Caption, counters, logging settings ----

QString TFormQuorvaRForm::DeviceCaption(const QString& oldCaption) const
{
    return CaptionText(oldCaption, DeviceMemo, Connection, DeviceAddress, LogEnabled, WrongDeviceType);
}

int TFormQuorvaRForm::LoggingIntervalSeconds() const
{
    const int seconds = LogSettings.LogIntervalInSeconds ? LogSettings.LogInterval : LogSettings.LogInterval * 60;
    return seconds < 1 ? 1 : seconds;
}

QList<int> TFormQuorvaRForm::CommCounters() const
{
    return { CommunicationStatus(), SentCount, ErrorCount, NoResponseCount, LostCount, LostCountLastRecord };
}

void TFormQuorvaRForm::ResetCommCounters()
{
    SentCount = 0;
    ErrorCount = 0;
    NoResponseCount = 0;
    LostCount = 0;
    LostCountLastRecord = 0;
}

QString TFormQuorvaRForm::MonItemsText() const
{
    QStringList fields;
    for (bool item : LogItems)
        fields.append(item ? QStringLiteral("1") : QStringLiteral("0"));
    return fields.join(QLatin1Char(','));
}

void TFormQuorvaRForm::ApplyMonItems(const QString& text)
{
    if (text.isEmpty())
        return;
    const QList<bool> items = ParseMonItemsText(text);
    for (std::size_t k = 0; k < LogItems.size(); ++k)
        LogItems[k] = static_cast<qsizetype>(k) < items.size() && items.at(static_cast<qsizetype>(k));
}

void TFormQuorvaRForm::SavedSettings(TNewDevice& device) const
{
    const TNewDevice& s = LogSettings;
    device.MonItems = MonItemsText();
    device.LogInterval = s.LogInterval;
    device.LogIntervalInSeconds = s.LogIntervalInSeconds;
    device.LogDurationLimited = s.LogDurationLimited;
    device.LogDuration = s.LogDuration;
    device.LogFileFormat = s.LogFileFormat;
    device.LogColumnName = s.LogColumnName;
    device.LogFileName = s.LogFileName;
    device.LogFilePath = s.LogFilePath;
}

// ---- Password gate ----

bool TFormQuorvaRForm::CheckDevicePassword()
{
    return PassPasswordGate(Connection && Connection->IsNetworkConnection(), DevicePassword, PasswordAccepted,
        Text(cstQuorvaR::CaptionConfirm), Text(cstQuorvaR::PasswordWrong));
}

// ---- Write builders ----

TDeviceExchange::TFieldBits TFormQuorvaRForm::FieldBitsOf(std::uint16_t reg) const
{
    return FieldBitsIn(QuorvaR::SettingsFieldBits(), reg);
}

bool TFormQuorvaRForm::QueueSettingsWrites(
    const std::function<QStringList()>& build, const std::function<void()>& queued)
{
    QStringList requests;
    try {
        requests = build();
    } catch (const QuorvaR::EInvalidDeviceAddress&) {
        ShowFailingPage();
        // The meter's own text does not say which field it is about.
        Prompts::Message(PromptIcon::Information, QCoreApplication::translate("cstMain", cstMain::SCaptionPrompt),
            SettingsField::RefusalNaming(Text(cstQuorvaR::InvalidDeviceAddress), QStringLiteral("Address")));
        return false;
    } catch (const EConvertError& e) {
        ShowFailingPage();
        Prompts::Message(PromptIcon::Error, Text(cstQuorvaR::CaptionError), QString::fromStdString(e.what()));
        return false;
    }
    TSendAllRun::Queue(*this, requests, queued);
    return true;
}

void TFormQuorvaRForm::ShowFailingPage()
{
    // Under Send All a refused page is the whole run refused; the page is on show when its error is read.
    TSendAllRun::RefuseOpen(*this);
    if (!FailingPage.isEmpty() && DeviceFrame)
        DeviceFrame->ShowSettingsPage(FailingPage);
}

bool TFormQuorvaRForm::WriteGeneralSettings()
{
    // The address the meter moves to is taken once its write is in the queue (Send All may hold it).
    const auto address = std::make_shared<std::uint8_t>(0);
    const bool network = Connection && Connection->IsNetworkConnection();
    return QueueSettingsWrites(
        [this, network, address] { return QuorvaR::GeneralSettingsRequests(*this, network, *address); },
        [this, address] { PendingDeviceAddress = *address; });
}

bool TFormQuorvaRForm::WriteDigitalIOSettings()
{
    return QueueSettingsWrites([this] { return QuorvaR::DigitalIOSettingsRequests(*this); });
}

bool TFormQuorvaRForm::WriteDemandSettings()
{
    return QueueSettingsWrites([this] { return QuorvaR::DemandSettingsRequests(*this); });
}

bool TFormQuorvaRForm::WriteEnergySettings()
{
    return QueueSettingsWrites([this] { return QuorvaR::EnergySettingsRequests(*this); });
}

bool TFormQuorvaRForm::WriteTouSettings()
{
    return QueueSettingsWrites([this] { return QuorvaR::TouSettingsRequests(*this); });
}

bool TFormQuorvaRForm::WriteAlarmSettings()
{
    return QueueSettingsWrites([this] { return QuorvaR::AlarmSettingsRequests(*this); });
}

bool TFormQuorvaRForm::WriteVoltageEligibilitySettings()
{
    return QueueSettingsWrites([this] { return QuorvaR::VoltageEligibilitySettingsRequests(*this); });
}

bool TFormQuorvaRForm::WriteOtherSettings()
{
    return QueueSettingsWrites([this] { return QuorvaR::OtherSettingsRequests(*this); });
}
