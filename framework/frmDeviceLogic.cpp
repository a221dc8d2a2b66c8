#include "frmDeviceLogic.h"

#include "Clock.h"
#include "MainWindowLink.h"

#include <QHash>

#include <algorithm>
#include <exception>

namespace {

TModelChangeHandler ModelChangeHandler = nullptr;

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// The first two characters as a hexadecimal byte; 0 when they are not two hexadecimal digits.
int LeadingByte(const QString& command)
{
    if (command.size() < 2)
        return 0;
    const int high = HexDigit(command.at(0));
    const int low = HexDigit(command.at(1));
    return high < 0 || low < 0 ? 0 : high * 16 + low;
}

} // namespace

TFormDeviceLogic::TFormDeviceLogic(QObject* parent, int modelIndex, TDeviceWindowClass windowClass)
    : TDeviceFormBase(parent)
    , ModelIndex(modelIndex)
    , DeviceWindowClass(std::move(windowClass))
    , DetectedModelIndex(modelIndex)
{
    setObjectName(QStringLiteral("FormDeviceLogic"));
    SetCaption(QStringLiteral("FormDeviceLogic"));
}

TFormDeviceLogic::~TFormDeviceLogic()
{
    FreeDeviceWindow();
}

void TFormDeviceLogic::FormCreate()
{
    CommandQueue.clear();
    PriorityQueue.clear();
    LogGroupList.clear();
    CreateDeviceWindowFrame();
}

// ---- Request selection ----

bool TFormDeviceLogic::PutAddress(QString& command) const
{
    if (!IsSlaveAddress(LeadingByte(command)))
        return true; // "fe", "00" and anything else that is not a slave address pass unchanged
    if (!IsSlaveAddress(DeviceAddress))
        return false; // never turn a template into a broadcast or a foreign address
    ReplaceAddressByte(command, DeviceAddress);
    return true;
}

void TFormDeviceLogic::DropMonitoringReads()
{
    EndCycleReads();
}

// ---- Hooks ----

TCyclicPollKey TFormDeviceLogic::CyclicPollKey(int page) const
{
    return { page, FirmwareVersion, ModelIndex, OnNetworkConnection() };
}

bool TFormDeviceLogic::QueuePageReads()
{
    return Connection && Connection->IsRunning();
}

bool TFormDeviceLogic::QueueIdentifyAndPageReads()
{
    PriorityQueue += IdentificationReads();
    const qsizetype before = CommandQueue.size();
    const bool queued = QueuePageReads();
    PageReadsQueued(CommandQueue.mid(before));
    return queued;
}

void TFormDeviceLogic::ResetRequestQueues()
{
    TSendAllRun::QueuesReset(*this);
    CommandQueue.clear();
    PriorityQueue.clear();
    ForgetRepeats();
    ClockSyncPending = false;
    PasswordAccepted = false;
    IdentificationPending = false;
    IdentityRenewal = false;
}

void TFormDeviceLogic::CoilStatusReceived(std::uint16_t startAddr, const QList<bool>& values)
{
    if (DeviceWindow && !MeterChangedUnderQuestion())
        DeviceWindow->HandleCoilStatus(startAddr, values);
}

void TFormDeviceLogic::InputStatusReceived(std::uint16_t startAddr, const QList<bool>& values)
{
    if (DeviceWindow && !MeterChangedUnderQuestion())
        DeviceWindow->HandleInputStatus(startAddr, values);
}

void TFormDeviceLogic::RegistersReceived(std::uint16_t startAddr, const QList<std::uint16_t>& values)
{
    // A window kept for the meter that was there shows nothing of the one now there.
    if (DeviceWindow && !MeterChangedUnderQuestion())
        DeviceWindow->HandleRegisterReply(startAddr, values);
    if ((DetectedModelIndex != ModelIndex || ModelChangePending) && ModelChangeHandler) {
        // The reads of an open cycle were chosen by the map being left.
        EndCycleReads();
        ModelChangeHandler(*this, DetectedModelIndex);
    }
}

void TFormDeviceLogic::WriteAcknowledged(std::uint16_t startAddr, std::uint16_t dataCount)
{
    if (DeviceWindow && !MeterChangedUnderQuestion())
        DeviceWindow->HandleWriteReply(startAddr, dataCount);
}

void TFormDeviceLogic::ReplyFinished()
{
    FinishExchange();
    if (CaptionRefreshPending) {
        SetCaption(DeviceCaption(Caption()));
        CaptionRefreshPending = false;
    }
}

void TFormDeviceLogic::RequestRepeated()
{
    if (Connection)
        Connection->ResetNetworkLink();
}

bool TFormDeviceLogic::ImportSettingsFile(const QString& fileName)
{
    Q_UNUSED(fileName);
    if (DeviceWindow)
        DeviceWindow->LoadSettingsToPage();
    return true;
}

void TFormDeviceLogic::ExportSettingsFile(const QString& fileName, bool storeFromPage)
{
    Q_UNUSED(fileName);
    // A held page shows none of the fields: storing it would empty them.
    if (storeFromPage && DeviceWindow && !PageHeld())
        DeviceWindow->StoreSettingsFromPage();
}

void TFormDeviceLogic::SendAllSettings()
{
    if (!SendStepPath.isEmpty() && DeviceWindow)
        DeviceWindow->ShowSettingsPage(SendStepPath);
}

bool TFormDeviceLogic::StartMonitoringCycle()
{
    CycleGroupReceived.fill(false);
    LostCommands = 0;
    MonitoringCycleOpen = true;
    RecordWritten = false;
    const QDateTime now = Clock::Current().Now();
    const QTime t = now.time();
    NextRecordTime = QDateTime(now.date(), QTime(t.hour(), t.minute(), LogIntervalInSeconds ? t.second() : 0));
    return true;
}

void TFormDeviceLogic::EndMonitoringCycle()
{
    // The cycle's reads go; an identification read waiting among them stays, or a device that has
    // to identify itself again (another model, the wrong type, a meter silent since the start) would
    // never do so while logging.
    LostCommands += DropCycleReads();
    LostCountLastRecord = LostCommands;
    MonitoringCycleOpen = false;
}

int TFormDeviceLogic::MonitoringCommandCount()
{
    return 0;
}

// ---- Replies ----

void TFormDeviceLogic::ExceptionReceived(std::uint8_t funcCode, int exceptionCode)
{
    if (DeviceWindow && !MeterChangedUnderQuestion())
        DeviceWindow->HandleExceptionReply(funcCode, exceptionCode);
}

// ---- Device window ----

void TFormDeviceLogic::CreateDeviceWindowFrame()
{
    if (DeviceWindow || WrongDeviceType || !DeviceWindowClass || HoldDeviceWindow || IsMinimised())
        return;
    AttachDeviceWindow(DeviceWindowClass(*this), DeviceWindow);
}

void TFormDeviceLogic::FreeDeviceWindow()
{
    FreeAttachedWindow(DeviceWindow);
}

void TFormDeviceLogic::ForwardPageFrameCreated()
{
    if (DeviceWindow)
        DeviceWindow->PageFrameCreated();
}

void TFormDeviceLogic::ForwardUpdatePageEnabling()
{
    if (DeviceWindow) {
        DeviceWindow->ApplyCommandEnabling();
        DeviceWindow->UpdatePageEnabling();
    }
}

// ---- Caption and logging figures ----

QString TFormDeviceLogic::DeviceCaption(const QString& oldCaption) const
{
    return CaptionText(oldCaption, DeviceMemo, Connection, DeviceAddress, LoggingEnabled, WrongDeviceType);
}

int TFormDeviceLogic::LoggingIntervalSeconds() const
{
    const int seconds = LogIntervalInSeconds ? LogInterval : LogInterval * 60;
    return seconds < 1 ? 1 : seconds;
}

int TFormDeviceLogic::LogRowLimit() const
{
    TMainWindowLink* main = TMainWindowLink::Current();
    const int maxSheetRows = main ? main->MaxSheetRows() : 65536;
    if (LoggingIntervalSeconds() != 1)
        return maxSheetRows;
    const int doubled = maxSheetRows + (main ? main->ExcelSheetMaxRow() : 64800);
    // A workbook sheet holds no more than 65,536 rows.
    return LogFileFormat == 2 ? std::min(doubled, 65536) : doubled;
}

void TFormDeviceLogic::SetModelChangeHandler(TModelChangeHandler handler)
{
    ModelChangeHandler = handler;
}
