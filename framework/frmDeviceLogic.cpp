#include "frmDeviceLogic.h"

#include "Clock.h"
#include "MainWindowLink.h"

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

} // namespace

TFormDeviceLogic::TFormDeviceLogic(QWidget* parent, int modelIndex, TDeviceWindowClass windowClass)
    : QWidget(parent)
    , TDeviceExchange(static_cast<QWidget&>(*this))
    , ModelIndex(modelIndex)
    , DeviceWindowClass(std::move(windowClass))
    , DetectedModelIndex(modelIndex)
{
    setObjectName(QStringLiteral("FormDeviceLogic"));
    setWindowTitle(QStringLiteral("FormDeviceLogic"));
    resize(764, 459);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    ClientLayout = DeviceFormClient::Build(*this, EditFocus);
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
    ReplaceAddressByte(command, DeviceAddress);
    return true;
}

void TFormDeviceLogic::PriorityHandedOut(const QString& queued)
{
    if (queued.startsWith(QLatin1String("99")))
        IdentificationPending = true;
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
    BeginTurn();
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

void TFormDeviceLogic::ExceptionReceived(std::uint8_t funcCode, int exceptionCode)
{
    if (DeviceWindow)
        DeviceWindow->HandleExceptionReply(funcCode, exceptionCode);
}

// ---- Device window ----

bool TFormDeviceLogic::IsMinimised() const
{
    return DeviceFormClient::IsMinimised(*this);
}

void TFormDeviceLogic::CreateDeviceWindowFrame()
{
    if (DeviceWindow || WrongDeviceType || !DeviceWindowClass || HoldDeviceWindow || IsMinimised())
        return;
    DeviceFormClient::Attach(*this, ClientLayout, EditFocus, DeviceWindowClass(*this), OwnedWindow, DeviceWindow);
}

void TFormDeviceLogic::FreeDeviceWindow()
{
    DeviceFormClient::Free(EditFocus, OwnedWindow, DeviceWindow);
}

QVBoxLayout* DeviceFormClient::Build(QWidget& form, QLineEdit*& editFocus)
{
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    editFocus = new QLineEdit(&form);
    editFocus->setObjectName(QStringLiteral("EditFocus"));
    editFocus->setGeometry(0, 0, 121, 21);
    editFocus->setFrame(false);
    editFocus->setAutoFillBackground(false);
    QPalette palette = editFocus->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    editFocus->setPalette(palette);
    editFocus->installEventFilter(&form);
    return layout;
}

bool DeviceFormClient::IsMinimised(const QWidget& form)
{
    const auto* sub = qobject_cast<const QMdiSubWindow*>(form.parentWidget());
    return sub && sub->isMinimized();
}

void DeviceFormClient::Attach(QWidget& form, QVBoxLayout* layout, QLineEdit* editFocus,
    std::unique_ptr<TDeviceWindowLink> made, std::unique_ptr<TDeviceWindowLink>& owned, TDeviceWindowLink*& window)
{
    if (!made)
        return;
    editFocus->hide();
    owned = std::move(made);
    window = owned.get();
    QWidget* frame = window->Widget();
    if (frame->parentWidget() != &form)
        frame->setParent(&form);
    layout->addWidget(frame);
    frame->show();
}

void DeviceFormClient::Free(QLineEdit* editFocus, std::unique_ptr<TDeviceWindowLink>& owned, TDeviceWindowLink*& window)
{
    std::unique_ptr<TDeviceWindowLink> going = std::move(owned);
    window = nullptr;
    going.reset();
    if (editFocus)
        editFocus->show();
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
