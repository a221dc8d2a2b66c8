#pragma once

#include "QuorvaKFields.h"
#include "frmDeviceLogic.h"
#include "glbQuorvaKDataLog.h"
#include "glbQuorvaKDecode.h"
#include "glbQuorvaKMonitoring.h"
#include "glbQuorvaKReads.h"
#include "glbQuorvaKWaveform.h"
#include "glbQuorvaKWrites.h"

#include <functional>
#include <optional>

// The logic form of one second-generation meter (Quorva K, KD, KT, KV, KZ): what to read for the
// page on show and in which cyclic order, identification and model detection, and the decoding of
// register replies into the family's fields (TQuorvaKFields, which pages and the device window
// read on the form itself).
class TFormQuorvaKForm : public TFormDeviceLogic, public TQuorvaKFields {
    Q_OBJECT

public:
    TFormQuorvaKForm(QObject* parent, int modelIndex, TDeviceWindowClass windowClass);
    ~TFormQuorvaKForm() override;

    void FormCreate() override;

    // Hooks, in slot order.
    bool QueuePageReads() override;
    TFieldBits FieldBitsOf(std::uint16_t reg) const override;
    QStringList IdentificationReads() const override;
    void ResetRequestQueues() override;
    void InputStatusReceived(std::uint16_t startAddr, const QList<bool>& values) override;
    void RegistersReceived(std::uint16_t startAddr, const QList<std::uint16_t>& values) override;
    void WriteAcknowledged(std::uint16_t startAddr, std::uint16_t dataCount) override;
    void CommandGivenUp(const QString& command) override;
    // A given-up request of a running G1 sample read ends the read; false for any other request.
    bool EndGivenUpWaveformRead(const QString& command);
    // Logging reads of one monitoring cycle (frmQuorvaKFormMonitoring.cpp).
    bool StartMonitoringCycle() override;
    int MonitoringCommandCount() override;

    // Settings writes (frmQuorvaKFormWrites.cpp). Each converts and checks its fields, asks its
    // questions, and queues its whole request list or nothing (glbQuorvaKWrites.h).
    void WriteGeneralSettings();
    void WriteAlarmSettings();
    void WriteWaveformSettings();
    void WriteWirelessTempSettings();
    // The I/O module sets: 1 = modules 11, 21, 31 and the relay module, 2 = modules 12, 22, 32.
    void WriteIOModule1Settings();
    void WriteIOModule2Settings();
    void WriteIOModuleSettings(int set);
    // Data logs 1-4 as log 0-3 (frmQuorvaKFormDataLog.cpp): the settings write, and the windows of
    // a record read. RequestDataLogRecords and ContinueDataLogRead answer whether a window was
    // queued.
    void WriteDataLogSettings(int log);
    // The custom read list (block 6B00).
    void WriteCustomReadSettings();
    // The network modules (frmQuorvaKFormNetModule.cpp): settings writes, then the restart question.
    void WriteNetModuleSettings();
    void WriteNetModuleSettings2();
    void WriteBACnetModuleSettings();
    bool RequestDataLogRecords(int log, int advance);
    bool ContinueDataLogRead(int log, int windows);
    // What the record texts depend on now.
    TQuorvaKDataLogFormat DataLogFormat() const;
    // Told when a window of a running data-log read was given up (the read has ended).
    std::function<void()> DataLogReadGivenUp;

    // TOU calendar and ten-year holidays (frmQuorvaKFormTouWrites.cpp). The restore write takes the
    // TOU page's controls as they stand, not the stored fields.
    void WriteTouSettings();
    void WriteTouHolidaySettings();
    void WriteTouRestoreDefaults(const TQuorvaKTouSettings& fromPage);
    // The pulse and analog log column records from the input settings fields (after the input
    // pages' Apply and an import); a name only where ApplyColumnNames would give one.
    void RebuildInputColumns();
    // The device-settings file and Send All (frmQuorvaKFormSettingsFile.cpp). The file is refused,
    // changing nothing, when it holds none of the family's sections; Send All sends only what an
    // import of this model's General section (or no import) left in the fields.
    bool ImportSettingsFile(const QString& fileName) override;
    void ExportSettingsFile(const QString& fileName, bool storeFromPage) override;
    void SendAllSettings() override;
    // Appends a complete request list to the command queue.
    void QueueRequests(const QStringList& requests);
    // Shows why a field cannot be written (caption "Error"); during Send All the page of the step
    // is shown first and the run ends.
    void ShowFieldError(const EQuorvaKFieldError& error);
    // A step refused with a message box of its own (an address, a register or byte count, a
    // holiday span): during Send All its page is shown and the run ends with nothing queued.
    void RefuseStep();
    // The inputs a set point is written with: the ratios the meter holds when it reaches the meter.
    TQuorvaKFormatInputs SetpointInputs() const;

    // The meter answers the Net Module's MAC read at address 254.
    bool AcceptsRegistersFrom254() const override { return true; }

    // What the reads of the page on show depend on.
    TQuorvaKPollState PollState() const;
    TQuorvaKMonitoringInputs MonitoringInputs() const;

    // Told when a window of a running event read was given up (the read has ended).
    std::function<void()> EventReadGivenUp;
    // Told when a request of a running G1 sample read was given up (the read has ended).
    std::function<void()> WaveformReadGivenUp;

    // Set by the phase angle page's first reply and kept, so that the diagram draws at once on a
    // later visit.
    bool PhaseAngleValid = false;
    // Block 4294 as the sequence page received it: V A real and imaginary of the positive, negative
    // and zero sequence (0.1 V), then I A likewise (0.001 A); valid once received.
    std::array<std::int32_t, 12> SequenceComponents {};
    bool SequenceComponentsValid = false;

protected:
    // The cyclic turn.
    QString ClockWriteRequest(const QDateTime& now) const override;
    TCyclicPollKey CyclicPollKey(int page) const override;
    QStringList BuildCyclicSequence(int page) const override;
    QString TakeCyclicStep(const QStringList& sequence, int& step, int page) const override;

private:
    bool SendingAll = false;
    bool SendStepRefused = false;
    // While Send All builds its steps: the ratios the meter holds once the run's General write is in.
    std::optional<TQuorvaKRatios> RunRatios;
    // False after an import whose General section was another model's: nothing of it is sent.
    bool ImportSendable = true;

    void DataLogStatusReceived(std::uint16_t start, const QList<std::uint16_t>& values);
    bool DataLogCommandGivenUp(const QString& command);
    void ApplyReply(const TQuorvaKReply& reply);
    void ApplyIdentification(const TQuorvaKIdentification& id);
    void ApplyColumnNames();
};
