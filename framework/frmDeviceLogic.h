#pragma once

#include "CyclicTurn.h"
#include "DeviceConnection.h"
#include "DeviceExchange.h"
#include "DeviceFormBase.h"
#include "DeviceLogging.h"
#include "DeviceWindowLink.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

class TFormDeviceLogic;

// Builds the device window of a logic form: the family's window class.
using TDeviceWindowClass = std::function<std::unique_ptr<TDeviceWindowLink>(TFormDeviceLogic& owner)>;
// Switches a form to the model its meter identified as (the device factory installs it).
using TModelChangeHandler = void (*)(TFormDeviceLogic& form, int detectedModelIndex);

// The logic form of one device (meter): identity, connection, the two request queues, the request
// in flight, status and counters, logging selections and buffers. Each meter family derives from it
// and overrides the hooks below. It is a plain object: in the program a widget hosts it in an MDI child
// of the main window (TDeviceFormWidget), where its device window fills the host.
//
// Life: construct, then FormCreate() once (builds the device window, which may already call back
// into the family's overrides); destroy. A family whose window reaches the family's own fields
// while being destroyed calls FreeDeviceWindow() in its own destructor.
class TFormDeviceLogic : public TDeviceFormBase, public TLoggedForm, protected TCyclicSource {
    Q_OBJECT

public:
    TFormDeviceLogic(QObject* parent, int modelIndex, TDeviceWindowClass windowClass);
    ~TFormDeviceLogic() override;

    virtual void FormCreate();

    // Hooks, in slot order.
    // The cyclic turn (CyclicTurn, over the TCyclicSource hooks the families override). A family
    // whose turn has another shape replaces it.
    void NextCyclicCommand(QString& command) override { CyclicTurn.Next(command); }
    virtual bool QueuePageReads();
    bool QueueIdentifyAndPageReads() override;
    void ResetRequestQueues() override;
    void CoilStatusReceived(std::uint16_t startAddr, const QList<bool>& values) override;
    void InputStatusReceived(std::uint16_t startAddr, const QList<bool>& values) override;
    void RegistersReceived(std::uint16_t startAddr, const QList<std::uint16_t>& values) override;
    void WriteAcknowledged(std::uint16_t startAddr, std::uint16_t dataCount) override;
    // The exchange's end (FinishExchange), then the caption when it is to be rebuilt.
    void ReplyFinished() override;
    // The device-settings file: each family reads and writes its own, then calls the base, which
    // shows what was taken on the page and answers true.
    virtual bool ImportSettingsFile(const QString& fileName);
    virtual void ExportSettingsFile(const QString& fileName, bool storeFromPage);
    virtual void SendAllSettings();
    bool StartMonitoringCycle() override;
    void EndMonitoringCycle() override;
    int MonitoringCommandCount() override;

    // The logged-device view (TLoggedForm).
    TDeviceExchange* LoggedExchange() override { return this; }
    TLoggedIdentity LoggedIdentity() const override;
    bool LoggedAndAttached() const override { return LoggingEnabled && Connection; }
    TLoggingSettings LoggingSettings() const override;
    void SetLoggingSettings(const TLoggingSettings& settings) override;
    void RefreshLoggedCaption(bool afterExchange) override;
    TLoggingCycle LoggingCycle() override;
    TMonitoringValues LoggedValues(int user) const override;
    QDateTime LoggedRecordTime() const override { return NextRecordTime; }
    std::array<bool, 26> LoggedGroupsReceived() const override { return CycleGroupReceived; }
    void ShowFirstReadingPage() override;
    void ClearCommandQueue() override { CommandQueue.clear(); }

    // An exception reply goes on to the device window.
    void ExceptionReceived(std::uint8_t funcCode, int exceptionCode) override;

    // Device window. Nothing is built while the form's sub-window is minimised (a minimised device
    // has no device window) or while the meter is of the wrong type.
    void CreateDeviceWindowFrame();
    // Set while a form that is to start minimised is being created: nothing builds its window.
    bool HoldDeviceWindow = false;
    void FreeDeviceWindow();
    void ForwardPageFrameCreated();
    void ForwardUpdatePageEnabling() override;

    // The page on show (-1 without a device window) and the kind of connection, which the
    // family's reads follow.
    int PageOnShow() const override { return DeviceWindow ? DeviceWindow->CurrentPageIndex() : -1; }
    bool OnNetworkConnection() const { return Connection && Connection->IsNetworkConnection(); }

    // Caption: description, " (", connection name, ",", address, ")" and the markers.
    QString DeviceCaption(const QString& oldCaption) const override;

    bool IsMonitoringCycleOpen() const { return MonitoringCycleOpen; }
    int LoggingIntervalSeconds() const override;
    int LogRowLimit() const override;
    // The meter has answered its identification. One of another type has too: its family opens no
    // cycle for it, and once the right meter is back its cycles start again at the next due record.
    bool IdentityKnown() const override { return !IdentificationText.isEmpty(); }
    bool MeterIdentified() const override { return IdentityKnown() && !WrongDeviceType; }
    bool RenewingIdentity() const override { return IdentityRenewal; }
    // The identification reads are marked "99" in their address field.
    bool IsIdentificationRequest(const QString& queued) const override
    {
        return queued.startsWith(QLatin1String("99"));
    }

    // The rest of the connection's view of the device.
    std::uint8_t SlaveAddress() const override { return DeviceAddress; }
    TDeviceConnection* LinkedConnection() const override { return Connection; }
    bool CaptionRefreshRequested() const override { return CaptionRefreshPending; }
    void SetConnection(TDeviceConnection* connection) override
    {
        Connection = connection;
        ++DeviceEvents;
        NoteBackgroundWork();
    }
    // No window, nothing queued, no clock set or caption pending, and the last cyclic ask found
    // nothing with nothing happened since: NextBackgroundCommand returns at once.
    bool BackgroundIdle() const override
    {
        return !DeviceWindow && CommandQueue.isEmpty() && CyclicPageIndex < 0 && CyclicIdleMark == DeviceEvents
            && !ClockSyncPending && !CaptionRefreshPending;
    }
    bool IsLogged() const override { return LoggingEnabled; }
    // Every priority request but the identification the device still waits for is a read of the
    // cycle: those are dropped and counted lost (in the record and in the lost data count), and the
    // cycle ends.
    void DropMonitoringReads() override;

    static void SetModelChangeHandler(TModelChangeHandler handler);

    // Device password gate and the foreign-meter notice (frmDeviceLogicServices.cpp).
    // True when a write may go to the meter; on a network connection it asks for the meter's password.
    bool CheckDevicePassword();
    // Keeps WrongDeviceType from an identification: the first answer of a meter of another family
    // re-captions the window and, with the window open, tells the user `unknownMessage` once; a meter
    // of the family ends it. Answers `known`.
    bool NoteDeviceType(bool known, const QString& unknownMessage);

    // Fields.
    std::int32_t LogTickBase = 0;
    bool WrongDeviceType = false;
    QString SendStepPath;
    int ModelIndex = 0;
    int DeviceTypeIndex = 0;
    QString DeviceTypeName;
    std::uint8_t DeviceAddress = 1;
    QString DeviceMemo;
    TDeviceWindowClass DeviceWindowClass;
    QString IdentificationText;
    QString FirmwareVersion;
    int DetectedModelIndex = 0;
    bool ModelChangePending = false;
    // A meter's identification has set the device's model (ModelChangeHandler) since the form was made.
    bool ModelTaken = false;
    // The meter last identified is of no model the family knows (its window is gone): it answering
    // so again changes nothing.
    bool UnknownModelTaken = false;
    TBackgroundWorkFlag CaptionRefreshPending { *this };
    TDeviceConnection* Connection = nullptr;
    TDeviceWindowLink* DeviceWindow = nullptr;
    QString DevicePassword;
    QList<TPulseInputColumn> PulseInputColumns;
    QList<TAnalogInputColumn> AnalogInputColumns;
    QStringList LogGroupList;
    bool LoggingEnabled = false;
    std::array<bool, LogItemCount> LogItems {};
    std::array<bool, LogGroupCount> GroupFileFlags {};
    TMonitoringValues MonitoringValues;
    QList<TMonitoringValues> MonitoringGroupValues; // one per entry of LogGroupList
    std::array<bool, 26> CycleGroupReceived {};
    int LogInterval = 15;
    bool LogIntervalInSeconds = false;
    bool LogDurationLimited = false;
    int LogDuration = 1;
    int LogFileFormat = 0;
    QString LogFileName;
    QString LogFilePath;
    int LogColumnName = 1;
    QString DefaultLogFileName;
    QString MonitoringTemplateName;
    bool InSummaryLog = false;
    std::int64_t LogElapsedSeconds = -1;
    bool RecordDue = false;
    bool RecordWritten = false;
    QDateTime LogFileStartTime;
    QString LogFileDateText;
    QDateTime NextRecordTime;
    std::array<QStringList, 13> GroupLineBuffers;
    std::array<QList<QStringList>, 13> GroupFileBuffers;

protected:
    // Decodes a register reply through `decode`, then hands the reply on to the window even when
    // decoding failed (the window shows every reply); the failure then goes on to the reply guard.
    template <typename TDecode>
    void DecodeThenShowRegisters(std::uint16_t startAddr, const QList<std::uint16_t>& values, TDecode decode)
    {
        std::exception_ptr failure;
        try {
            decode();
        } catch (...) {
            failure = std::current_exception();
        }
        TFormDeviceLogic::RegistersReceived(startAddr, values);
        if (failure)
            std::rethrow_exception(failure);
    }
    // Focusing the form or restoring it builds its device window.
    void BuildDeviceWindow() override { CreateDeviceWindowFrame(); }

    // ---- The cyclic turn, as NextCyclicCommand takes it (TCyclicSource) ----
    // The page, the firmware, the model and the kind of connection.
    TCyclicPollKey CyclicPollKey(int page) const override;

    // A failed request is sent again: the network link is reset first.
    void RequestRepeated() override;

private:
    // The chosen command with the device's address put in; false when it needs an address and the
    // device has none that may be put into a request.
    bool PutAddress(QString& command) const override;

    TCyclicTurn CyclicTurn { *this, *this };
};
