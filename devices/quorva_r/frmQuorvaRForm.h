#pragma once

#include "DeviceConnection.h"
#include "DeviceFormBase.h"
#include "DeviceWindowLink.h"
#include "DeviceTypes.h"
#include "glbQuorvaRDecode.h"
#include "glbQuorvaRLogging.h"
#include "glbQuorvaRLogs.h"

#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class TFormQuorvaRForm;

// What the logic form tells its device window beyond the shared window link. The window names the
// pages and passes on to the page on show, so the form names neither the window nor a page.
class TQuorvaRWindowHooks {
public:
    // The page on show built again (the main window changed the text size).
    virtual void RefreshPage() = 0;
    virtual void SetTreePanelVisible(bool visible) = 0;
    // The Readings tab with the first reading page on show (logging starts there).
    virtual void ShowFirstReadingPage() = 0;
    // A retrieval of `log` ended with its result in the form: false when the page on show is not
    // that log's page, which then leaves the result unclaimed.
    virtual bool LogRetrieved(QuorvaR::TRetrievedLog log) = 0;
    // A retrieval of `log` failed: that log's page, when on show, follows the polling state again.
    virtual void LogRetrievalFailed(QuorvaR::TRetrievedLog log) = 0;

protected:
    ~TQuorvaRWindowHooks() = default;
};

// Builds the device window of an X-series form.
using TQuorvaRWindowClass = std::function<std::unique_ptr<TDeviceWindowLink>(TFormQuorvaRForm& owner)>;

// The logic form of one X-series meter (Quorva-R4 to R7, model index 1-4). It is no logic form of
// the shared base: it shares the base's request book-keeping (TDeviceExchange) but keeps its own
// background turn and retry rules, and offers the factory, the Device Manager and the main window
// the same contract (TSeparateDeviceForm). Requests are written with "00" as the address byte, which is always
// replaced by the device address, except in the demand synchronisation broadcast. Main thread only.
class TFormQuorvaRForm : public TDeviceFormBase,
                         public TSeparateDeviceForm,
                         public TQuorvaRMeterState,
                         public TLoggedForm {
    Q_OBJECT

public:
    using TWindowClass = TQuorvaRWindowClass;

    TFormQuorvaRForm(QObject* parent, int modelIndex, TQuorvaRWindowClass windowClass);
    ~TFormQuorvaRForm() override;

    void FormCreate();
    void CreateDeviceFrame() override;
    void FreeDeviceFrame() override;
    void RefreshPageEnabling();

    // ---- The connection's view (TModbusDevice, with TDeviceExchange) ----
    // The cyclic turn (TDeviceExchange::NextBackgroundCommand takes the rest): the clock write when
    // one is due, else the page's next read from the family's fixed table.
    void NextCyclicCommand(QString& command) override;
    int PageOnShow() const override { return PageIndex; }
    void ReplyFinished() override;
    std::uint8_t SlaveAddress() const override { return DeviceAddress; }
    QString DeviceCaption(const QString& oldCaption) const override;
    bool CaptionRefreshRequested() const override { return CaptionDirty; }
    void SetConnection(TDeviceConnection* connection) override { Connection = connection; }
    TDeviceConnection* LinkedConnection() const override { return Connection; }
    void ForwardUpdatePageEnabling() override { RefreshPageEnabling(); }
    bool QueueIdentifyAndPageReads() override;
    void ResetRequestQueues() override;
    int MonitoringCommandCount() override;
    int LoggingIntervalSeconds() const override;
    bool IsLogged() const override { return LogEnabled; }

    // ---- The factory's and the Device Manager's view (TSeparateDeviceForm) ----
    TModbusDevice& ModbusDevice() override { return *this; }
    int TypeIndex() const override { return DeviceTypeIndex; }
    QString TypeName() const override { return DeviceTypeName; }
    std::uint8_t Address() const override { return DeviceAddress; }
    void SetAddress(std::uint8_t address) override { DeviceAddress = address; }
    QString Memo() const override { return DeviceMemo; }
    void SetMemo(const QString& memo) override { DeviceMemo = memo; }
    TDeviceConnection* AttachedConnection() const override { return Connection; }
    bool LoggingOn() const override { return LogEnabled; }
    QList<int> CommCounters() const override;
    void ResetCommCounters() override;
    void RequestCaptionRefresh() override { CaptionDirty = true; }
    void SavedSettings(TNewDevice& device) const override;
    void RefreshPage() override;
    void SetTreePanelVisible(bool visible) override;

    // ---- The device-settings file (section "Quorva-R") ----
    // Reads the file into the settings fields (all but Address) and reloads the Settings page on
    // show; a file without the family's section is refused with a message and changes nothing.
    bool ImportSettingsFile(const QString& fileName) override;
    // Writes the settings fields, after the Settings page on show when `storeFromPage`. The device
    // password is never written. A file that cannot be written is reported with a message.
    void ExportSettingsFile(const QString& fileName, bool storeFromPage) override;

    // ---- Write builders of the eight Settings pages ----
    // Each converts every field of its page before it queues the page's writes and read-backs;
    // a field that does not fit its register is reported and nothing is queued (false).
    bool WriteGeneralSettings();
    bool WriteDigitalIOSettings();
    bool WriteDemandSettings();
    bool WriteEnergySettings();
    bool WriteTouSettings();
    bool WriteAlarmSettings();
    bool WriteVoltageEligibilitySettings();
    bool WriteOtherSettings();
    // Every Settings page of the model in tree order, after one password gate, whole or nothing:
    // the page whose fields fail (its address included) is shown and nothing of the run is queued.
    // Refused without a connection. False when something was refused or failed.
    bool SendAllSettingsPages();
    void SendAllSettings() override { SendAllSettingsPages(); }
    // ---- Background data logging (TLoggedForm; frmQuorvaRFormLogging.cpp) ----
    TDeviceExchange* LoggedExchange() override { return this; }
    TLoggedIdentity LoggedIdentity() const override;
    bool LoggedAndAttached() const override { return LogEnabled && Connection; }
    TLoggingSettings LoggingSettings() const override;
    void SetLoggingSettings(const TLoggingSettings& settings) override;
    void RefreshLoggedCaption(bool afterExchange) override;
    TLoggingCycle LoggingCycle() override;
    // Queues the logging reads of the selected groups and opens a cycle; false when none is selected.
    bool StartMonitoringCycle() override;
    // The meter answered its identification and its ratios are known.
    bool IdentityKnown() const override { return IdentificationKnown && RatiosKnown; }
    // ... and it is an X-series model.
    bool MeterIdentified() const override { return IdentityKnown() && !WrongDeviceType; }
    bool RenewingIdentity() const override { return IdentityRenewal; }
    // The identification and the general block, as queued when polling starts.
    bool IsIdentificationRequest(const QString& queued) const override;
    QStringList IdentificationReads() const override;
    // The reads still queued count as lost; the cycle ends.
    void EndMonitoringCycle() override;
    bool MonitoringRoundPending() const { return MonitoringCycleOpen; }
    int LogRowLimit() const override;
    int MaxLogRows() const { return LogRowLimit(); }
    TMonitoringValues LoggedValues(int user) const override;
    QDateTime LoggedRecordTime() const override { return NextRecordTime; }
    std::array<bool, 26> LoggedGroupsReceived() const override;
    void ShowFirstReadingPage() override;
    void ClearCommandQueue() override { CommandQueue.clear(); }
    // The 276 values of the current cycle and whether each of the six groups arrived.
    const QuorvaR::TLogValues& LogValues() const { return LogCycle.Values; }
    bool CycleGroupReceived(int group) const { return LogCycle.GroupReceived(group); }

    // ---- Trending and waveform log retrieval (frmQuorvaRFormLogs.cpp) ----
    // Starts reading the trending ring: its pointer first, then the time and the blocks it plans.
    void StartTrendRetrieval();
    // Starts reading the samples of waveform record `record` (0-4); false outside.
    bool StartWaveRetrieval(int record);
    // After every exchange: a retrieval whose reads are gone before it ended fails with a message.
    void CheckLogRetrievalFailure();

    // ---- The family's own operations ----
    void CoilStatusReceived(std::uint16_t startAddr, const QList<bool>& values) override;
    void InputStatusReceived(std::uint16_t startAddr, const QList<bool>& values) override;
    void RegistersReceived(std::uint16_t startAddr, const QList<std::uint16_t>& values) override;
    void WriteAcknowledged(std::uint16_t startAddr, std::uint16_t dataCount) override;
    bool QueuePageReads();
    // The device password gate, before every write.
    bool CheckDevicePassword();
    // Queues the demand synchronisation broadcast.
    void QueueDemandSyncBroadcast();
    // Its requests carry "00" for its own address: none is a broadcast but the one queued as one.
    TRequestKind QueuedKind(const QString& request) const override;
    // "MonItems" of the five logging selections, and back.
    QString MonItemsText() const;
    void ApplyMonItems(const QString& text);

    // ---- Fields ----
    int PageIndex = 0;
    bool SelectingSettingsPage = false;
    std::uint8_t PendingDeviceAddress = 0;
    std::array<int, 12> SequenceWords {};
    bool SequenceValid = false;
    std::array<int, 9> AngleWords {};
    bool AngleValid = false;
    bool RecordWritten = false;
    TDeviceWindowLink* DeviceFrame = nullptr;
    int DeviceTypeIndex = 0;
    QString DeviceTypeName;
    std::uint8_t DeviceAddress = 1;
    QString DeviceMemo;
    TDeviceConnection* Connection = nullptr;
    bool LogEnabled = false;
    std::array<bool, 5> LogItems {}; // real-time, demand, THD, harmonic spectra, energy
    // Logging settings as the device factory gave them or the data log settings dialog set them.
    TNewDevice LogSettings;
    QString DefaultLogFileName;
    // Logging clock, cycle and files (driven by the main window's logging run).
    bool SummaryMember = false;
    std::int64_t ElapsedSeconds = -1;
    std::int32_t TickBase = 0;
    bool RecordDue = false;
    QDateTime FileStartTime;
    QString FileDateText;
    QDateTime NextRecordTime;
    QuorvaR::TLoggingCycleValues LogCycle;
    // Trending and waveform log retrieval; a pending count above 0 means a retrieval runs (the
    // trending log counts its pointer read until the pointer has planned the blocks).
    int TrendPointer = 0;
    QDateTime TrendNewestTime;
    QString TrendText;
    int TrendPendingReads = 0;
    int WaveRecordIndex = 0;
    QString WaveText;
    int WavePendingReads = 0;

protected:
    // Focusing the form or restoring it builds its device window.
    void BuildDeviceWindow() override { CreateDeviceFrame(); }
    // The device window's own hooks, when the window has them.
    TQuorvaRWindowHooks* WindowHooks() const { return dynamic_cast<TQuorvaRWindowHooks*>(DeviceFrame); }

private:
    // The request with the device address in place of its first field; false without a valid address.
    bool PutAddress(QString& command) const override;
    // Any queued command restarts the page's rotation from its first read.
    void QueuedRequestTaken() override;
    // A trending or waveform reply of a retrieval; what is not one changes nothing.
    void TakeLogRetrievalReply(std::uint16_t start, const QList<std::uint16_t>& words);
    void FinishTrendRetrieval();
    void FinishWaveRetrieval();
    // Queues what `build` makes of the settings fields, or reports why it could not; `queued` runs
    // once the requests are in the queue.
    bool QueueSettingsWrites(const std::function<QStringList()>& build, const std::function<void()>& queued = {});
    TFieldBits FieldBitsOf(std::uint16_t reg) const override;
    // A page refused: under Send All the run is refused and the failing page shown.
    void ShowFailingPage();
    // While all pages are sent: the Settings node shown before a field error is reported.
    QString FailingPage;

    TQuorvaRWindowClass WindowClass;
};
