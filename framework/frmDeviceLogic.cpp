#include "frmDeviceLogic.h"
#include "frmDevice.h"

#include "Clock.h"
#include "MainWindowLink.h"
#include "Messages.h"

#include <QEvent>
#include <QFont>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace {

TModelChangeHandler ModelChangeHandler = nullptr;

// A request is sent at most this many more times after its first failure.
constexpr int MaxRetries = 3;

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

bool IsSlaveAddress(int address)
{
    return address >= 1 && address <= 247;
}

QString FunctionField(const QString& command)
{
    return command.section(QLatin1Char(','), 1, 1).trimmed();
}

// Address 0 with a standard function code: no reply is awaited.
bool IsBroadcast(const QString& command)
{
    bool ok = false;
    const int function = FunctionField(command).toInt(&ok, 16);
    return command.startsWith(QLatin1String("00")) && ok && function < 0x80;
}

} // namespace

TFormDeviceLogic::TFormDeviceLogic(QWidget* parent, int modelIndex, TDeviceWindowClass windowClass)
    : QWidget(parent)
    , ModelIndex(modelIndex)
    , DeviceWindowClass(std::move(windowClass))
    , DetectedModelIndex(modelIndex)
{
    setObjectName(QStringLiteral("FormDeviceLogic"));
    setWindowTitle(QStringLiteral("FormDeviceLogic"));
    resize(764, 459);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    ClientLayout = new QVBoxLayout(this);
    ClientLayout->setContentsMargins(0, 0, 0, 0);
    ClientLayout->setSpacing(0);

    // While the device window is freed this is the form's only focusable control, so focusing the
    // form again builds the window again.
    EditFocus = new QLineEdit(this);
    EditFocus->setObjectName(QStringLiteral("EditFocus"));
    EditFocus->setGeometry(0, 0, 121, 21);
    EditFocus->setFrame(false);
    EditFocus->setAutoFillBackground(false);
    QPalette palette = EditFocus->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    EditFocus->setPalette(palette);
    EditFocus->installEventFilter(this);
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

void TFormDeviceLogic::FormDeactivate()
{
    if (TMainWindowLink* main = TMainWindowLink::Current())
        main->ApplyWindowCountLimit(this);
}

void TFormDeviceLogic::EditFocusEnter()
{
    CreateDeviceWindowFrame();
}

// ---- Request selection ----

bool TFormDeviceLogic::PutAddress(QString& command) const
{
    if (!IsSlaveAddress(LeadingByte(command)))
        return true; // "fe", "00" and anything else that is not a slave address pass unchanged
    if (!IsSlaveAddress(DeviceAddress))
        return false; // never turn a template into a broadcast or a foreign address
    command.replace(0, 2, QStringLiteral("%1").arg(DeviceAddress, 2, 16, QLatin1Char('0')).toUpper());
    return true;
}

void TFormDeviceLogic::HandOut(const QString& command)
{
    LastCommand = command;
    LastCommandIsBroadcast = IsBroadcast(command);
    RequestInFlight = true;
    ++SentCount;
    if (TMainWindowLink* main = TMainWindowLink::Current())
        main->RefreshDeviceRow(this);
}

// A request that would need the device's address while it has none that may go into a request:
// it is given up like a request that was never answered.
void TFormDeviceLogic::DropUnaddressable(bool fromPriority)
{
    ++LostCount;
    if (fromPriority)
        ++LostCommands;
    CommStatus = csFailure;
    if (TMainWindowLink* main = TMainWindowLink::Current())
        main->RefreshDeviceRow(this);
}

bool TFormDeviceLogic::NextPriorityCommand(QString& command)
{
    LastCommandKind = ckCyclic;
    ReplyError = false;
    RequestInFlight = false;
    ReplyDelivered = false;
    while (!PriorityQueue.isEmpty()) {
        QString next = PriorityQueue.takeFirst();
        if (next.isEmpty())
            continue;
        const bool identification = next.startsWith(QLatin1String("99"));
        if (!PutAddress(next)) {
            DropUnaddressable(true);
            continue;
        }
        if (identification)
            IdentificationPending = true;
        command = next;
        LastCommandKind = ckPriority;
        HandOut(next);
        return true;
    }
    CloseFinishedCycle();
    return false;
}

void TFormDeviceLogic::SkipPriorityTurn()
{
    PriorityQueue.removeAll(QString());
    if (PriorityQueue.isEmpty())
        CloseFinishedCycle();
}

void TFormDeviceLogic::CloseFinishedCycle()
{
    if (!MonitoringCycleOpen)
        return;
    LostCountLastRecord = LostCommands;
    MonitoringCycleOpen = false;
    // Posted, so that the record is written after the exchange being handled now.
    if (TMainWindowLink* main = TMainWindowLink::Current())
        Messages::Post(main->MessageReceiver(), WM_RECORD_READY, static_cast<std::uintptr_t>(RecordIndex),
            reinterpret_cast<std::intptr_t>(static_cast<QWidget*>(this)));
}

int TFormDeviceLogic::DropCycleReads()
{
    QStringList kept;
    int dropped = 0;
    for (int i = 0; i < PriorityQueue.size(); ++i) {
        const QString& request = PriorityQueue.at(i);
        // The identification as queued, or handed out and put back at the head for its next attempt.
        const bool identification = request.startsWith(QLatin1String("99"))
            || (IdentificationPending && i == 0 && LastCommandKind == ckPriority && request == LastCommand);
        if (identification)
            kept.append(request);
        else
            ++dropped;
    }
    PriorityQueue = kept;
    return dropped;
}

void TFormDeviceLogic::DropMonitoringReads()
{
    if (!MonitoringCycleOpen)
        return;
    const int dropped = DropCycleReads();
    LostCommands += dropped;
    LostCount += dropped;
    CloseFinishedCycle();
    if (dropped > 0) {
        if (TMainWindowLink* main = TMainWindowLink::Current())
            main->RefreshDeviceRow(this);
    }
}

void TFormDeviceLogic::NextBackgroundCommand(QString& command)
{
    LastCommandKind = ckCyclic;
    ReplyError = false;
    RequestInFlight = false;
    ReplyDelivered = false;
    command.clear();
    while (!CommandQueue.isEmpty()) {
        QString next = CommandQueue.takeFirst();
        if (next.isEmpty())
            continue;
        if (!PutAddress(next)) {
            DropUnaddressable(false);
            continue;
        }
        command = next;
        LastCommandKind = ckCommandQueue;
        HandOut(next);
        return;
    }
    const int page = DeviceWindow ? DeviceWindow->CurrentPageIndex() : -1;
    if (page != CyclicPageIndex) {
        CyclicPageIndex = page;
        CyclicStep = 0;
    }
    QString next;
    NextCyclicCommand(next);
    // A turn that hands out nothing is not a request: nothing is counted and the status stays.
    LastCommand.clear();
    if (next.isEmpty())
        return;
    if (!PutAddress(next)) {
        DropUnaddressable(false);
        return;
    }
    command = next;
    HandOut(next);
}

// ---- Hooks ----

void TFormDeviceLogic::NextCyclicCommand(QString& command)
{
    command.clear();
}

bool TFormDeviceLogic::QueuePageReads()
{
    return Connection && Connection->IsRunning();
}

bool TFormDeviceLogic::QueueIdentifyAndPageReads()
{
    return QueuePageReads();
}

void TFormDeviceLogic::ResetRequestQueues()
{
    CommandQueue.clear();
    PriorityQueue.clear();
    ClockSyncPending = false;
    PasswordAccepted = false;
    IdentificationPending = false;
}

void TFormDeviceLogic::CoilStatusReceived(std::uint16_t startAddr, const QList<bool>& values)
{
    if (DeviceWindow)
        DeviceWindow->HandleCoilStatus(startAddr, values);
}

void TFormDeviceLogic::InputStatusReceived(std::uint16_t startAddr, const QList<bool>& values)
{
    if (DeviceWindow)
        DeviceWindow->HandleInputStatus(startAddr, values);
}

void TFormDeviceLogic::RegistersReceived(std::uint16_t startAddr, const QList<std::uint16_t>& values)
{
    if (DeviceWindow)
        DeviceWindow->HandleRegisterReply(startAddr, values);
    if ((DetectedModelIndex != ModelIndex || ModelChangePending) && ModelChangeHandler)
        ModelChangeHandler(*this, DetectedModelIndex);
}

void TFormDeviceLogic::WriteAcknowledged(std::uint16_t startAddr, std::uint16_t dataCount)
{
    if (DeviceWindow)
        DeviceWindow->HandleWriteReply(startAddr, dataCount);
}

void TFormDeviceLogic::ReplyFinished()
{
    if (RequestInFlight) {
        RequestInFlight = false;
        // Neither a reply for us nor a reported failure: whatever came was not the answer.
        if (!ReplyError && !ReplyDelivered && !LastCommandIsBroadcast)
            CountResponseError(false);
        if (!ReplyError) {
            CommStatus = csNormal;
            RetryCount = 0;
            IdentificationPending = false;
        } else if (FunctionField(LastCommand) == QLatin1String("05")) {
            // A coil command is never repeated: switching a relay twice is not harmless.
            CommStatus = csFailure;
            ++LostCount;
            RetryCount = 0;
        } else {
            RetryOrGiveUp();
        }
    }
    if (CaptionRefreshPending) {
        SetCaption(DeviceCaption(Caption()));
        CaptionRefreshPending = false;
    }
}

void TFormDeviceLogic::RetryOrGiveUp()
{
    const bool priority = LastCommandKind == ckPriority;
    QStringList& queue = priority ? PriorityQueue : CommandQueue;
    if (++RetryCount <= MaxRetries) {
        queue.prepend(LastCommand);
        if (Connection)
            Connection->ResetNetworkLink();
        return;
    }
    CommStatus = csFailure;
    RetryCount = 0;
    if (priority && IdentificationPending) {
        // Nothing works before the meter has identified itself: keep asking.
        PriorityQueue.prepend(LastCommand);
        return;
    }
    if (priority)
        ++LostCommands;
    ++LostCount;
    CommandGivenUp(LastCommand);
}

bool TFormDeviceLogic::ImportSettingsFile(const QString& fileName)
{
    Q_UNUSED(fileName);
    if (DeviceWindow)
        DeviceWindow->LoadSettingsToPage();
    return HasSettingsFile();
}

void TFormDeviceLogic::ExportSettingsFile(const QString& fileName, bool storeFromPage)
{
    Q_UNUSED(fileName);
    if (storeFromPage && DeviceWindow)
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

template <typename TWork> void TFormDeviceLogic::GuardedReply(TWork work)
{
    // A reply is handled from the connection's event: nothing its decoding or display raises may
    // reach the event loop. It counts as an error of the device; polling goes on.
    try {
        work();
    } catch (...) {
        CountReplyFailure();
    }
}

void TFormDeviceLogic::CountReplyFailure()
{
    ++ErrorCount;
    if (TMainWindowLink* main = TMainWindowLink::Current())
        main->RefreshDeviceRow(this);
}

void TFormDeviceLogic::DeliverCoilStatus(std::uint16_t startAddr, const QList<bool>& values)
{
    ReplyDelivered = true;
    GuardedReply([&] { CoilStatusReceived(startAddr, values); });
}

void TFormDeviceLogic::DeliverInputStatus(std::uint16_t startAddr, const QList<bool>& values)
{
    ReplyDelivered = true;
    GuardedReply([&] { InputStatusReceived(startAddr, values); });
}

void TFormDeviceLogic::DeliverRegisters(std::uint16_t startAddr, const QList<std::uint16_t>& values)
{
    ReplyDelivered = true;
    GuardedReply([&] { RegistersReceived(startAddr, values); });
}

void TFormDeviceLogic::DeliverWriteAck(std::uint16_t startAddr, std::uint16_t dataCount)
{
    ReplyDelivered = true;
    GuardedReply([&] { WriteAcknowledged(startAddr, dataCount); });
}

void TFormDeviceLogic::DeliverException(std::uint8_t funcCode, int exceptionCode)
{
    ReplyDelivered = true;
    GuardedReply([&] { ForwardExceptionReply(funcCode, exceptionCode); });
}

void TFormDeviceLogic::DeliverOtherReply(std::uint8_t funcCode)
{
    // A reply without a hook of its own (a coil or single-register write echo) answers the request
    // when it carries the request's function code.
    bool ok = false;
    if (FunctionField(LastCommand).toInt(&ok, 16) == funcCode && ok)
        ReplyDelivered = true;
}

void TFormDeviceLogic::DeliverDroppedReply()
{
    ReplyDelivered = true;
}

void TFormDeviceLogic::ForwardExceptionReply(std::uint8_t funcCode, int exceptionCode)
{
    if (DeviceWindow)
        DeviceWindow->HandleExceptionReply(funcCode, exceptionCode);
}

void TFormDeviceLogic::CountResponseError(bool noReply)
{
    ReplyError = true;
    if (noReply)
        ++NoResponseCount;
    ++ErrorCount;
}

void TFormDeviceLogic::PollingEnded()
{
    CommStatus = csUnknown;
    LostCountLastRecord = 0;
}

// ---- Device window ----

bool TFormDeviceLogic::IsMinimised() const
{
    const auto* sub = qobject_cast<const QMdiSubWindow*>(parentWidget());
    return sub ? sub->isMinimized() : IsParkedDevice(this);
}

void TFormDeviceLogic::CreateDeviceWindowFrame()
{
    if (DeviceWindow || WrongDeviceType || !DeviceWindowClass || HoldDeviceWindow || IsMinimised())
        return;
    std::unique_ptr<TDeviceWindowLink> window = DeviceWindowClass(*this);
    if (!window)
        return;
    EditFocus->hide();
    OwnedWindow = std::move(window);
    DeviceWindow = OwnedWindow.get();
    QWidget* frame = DeviceWindow->Widget();
    if (frame->parentWidget() != this)
        frame->setParent(this);
    ClientLayout->addWidget(frame);
    frame->show();
}

void TFormDeviceLogic::FreeDeviceWindow()
{
    std::unique_ptr<TDeviceWindowLink> window = std::move(OwnedWindow);
    DeviceWindow = nullptr;
    window.reset();
    if (EditFocus)
        EditFocus->show();
}

void TFormDeviceLogic::ForwardPageFrameCreated()
{
    if (DeviceWindow)
        DeviceWindow->PageFrameCreated();
}

void TFormDeviceLogic::ForwardUpdatePageEnabling()
{
    if (DeviceWindow)
        DeviceWindow->UpdatePageEnabling();
}

// ---- Caption and logging figures ----

QString TFormDeviceLogic::DeviceCaption(const QString& oldCaption) const
{
    QString t = oldCaption;
    for (QChar mark : { QLatin1Char(')'), QLatin1Char('*'), QLatin1Char('?') })
        t.remove(0, t.indexOf(mark) + 1); // nothing when the mark is missing (index -1)
    QString markers;
    if (LoggingEnabled)
        markers += QLatin1Char('*');
    if (WrongDeviceType)
        markers += QLatin1Char('?');
    if (!markers.isEmpty())
        t.prepend(QLatin1Char(' ') + markers);
    t.prepend(QString::number(DeviceAddress) + QLatin1Char(')'));
    if (Connection)
        t.prepend(Connection->Name() + QLatin1Char(','));
    return DeviceMemo + QStringLiteral(" (") + t;
}

QString TFormDeviceLogic::Caption() const
{
    return windowTitle();
}

void TFormDeviceLogic::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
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
    // A workbook sheet holds no more rows, whatever the interval.
    if (LoggingIntervalSeconds() != 1 || LogFileFormat == 2)
        return maxSheetRows;
    return maxSheetRows + (main ? main->ExcelSheetMaxRow() : 64800);
}

void TFormDeviceLogic::SetModelChangeHandler(TModelChangeHandler handler)
{
    ModelChangeHandler = handler;
}

// ---- Events ----

bool DeviceSubWindow::PutAsideOnClose(QObject* watched, QEvent* event, const QPointer<QMdiSubWindow>& sub)
{
    // A device form lives until the user deletes it ("Delete Current Device" asks first). Deleting and
    // shutting down free the sub-window without a close request. The pointer is looked at only for a
    // close request: while a sub-window is being destroyed it is no sub-window any more.
    if (event->type() != QEvent::Close || !sub || watched != sub)
        return false;
    event->ignore();
    sub->showMinimized();
    if (TMainWindowLink* main = TMainWindowLink::Current())
        main->ApplyWindowCountLimit(nullptr);
    return true;
}

void DeviceSubWindow::Watch(QWidget& form, QPointer<QMdiSubWindow>& watchedSub, std::function<void()> deactivated,
    std::function<void()> restored)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(form.parentWidget());
    if (!sub || sub == watchedSub)
        return;
    if (watchedSub) {
        QObject::disconnect(watchedSub, nullptr, &form, nullptr);
        watchedSub->removeEventFilter(&form);
    }
    watchedSub = sub;
    sub->installEventFilter(&form);
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, &form,
        [deactivated = std::move(deactivated), restored = std::move(restored)](
            Qt::WindowStates before, Qt::WindowStates now) {
            if ((before & Qt::WindowActive) && !(now & Qt::WindowActive))
                deactivated();
            // Back from minimised: the device window is built again.
            if ((before & Qt::WindowMinimized) && !(now & Qt::WindowMinimized))
                restored();
        });
}

bool TFormDeviceLogic::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditFocus && event->type() == QEvent::FocusIn)
        EditFocusEnter();
    if (DeviceSubWindow::PutAsideOnClose(watched, event, WatchedSubWindow))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool TFormDeviceLogic::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        WatchSubWindow();
    return QWidget::event(event);
}

void TFormDeviceLogic::WatchSubWindow()
{
    DeviceSubWindow::Watch(
        *this, WatchedSubWindow, [this] { FormDeactivate(); }, [this] { CreateDeviceWindowFrame(); });
}
