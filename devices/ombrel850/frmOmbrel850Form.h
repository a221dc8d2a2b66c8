#pragma once

#include "Ombrel850Fields.h"
#include "frmDeviceLogic.h"
#include "glbOmbrel850Decode.h"
#include "glbOmbrel850Reads.h"

// The logic form of one Ombrel 850 energy meter (Ombrel 851, 852, 861; model index 0-3, device
// types 17-20): what to read for the page on show and in which cyclic order, identification and
// model detection, the decoding of register replies into the family's fields (TOmbrel850Fields,
// which pages and the device window read on the form itself) and the settings writes.
class TFormOmbrel850Form : public TFormDeviceLogic, public TOmbrel850Fields {
    Q_OBJECT

public:
    TFormOmbrel850Form(QObject* parent, int modelIndex, TDeviceWindowClass windowClass);
    ~TFormOmbrel850Form() override;

    void FormCreate() override;

    // A log page's record loop stops when the page is left: what it queued goes before the turn.
    void NextBackgroundCommand(QString& command) override;
    TFieldBits FieldBitsOf(std::uint16_t reg) const override;
    // Hooks, in slot order.
    bool QueuePageReads() override;
    QStringList IdentificationReads() const override;
    void ResetRequestQueues() override;
    void InputStatusReceived(std::uint16_t startAddr, const QList<bool>& values) override;
    void RegistersReceived(std::uint16_t startAddr, const QList<std::uint16_t>& values) override;
    void WriteAcknowledged(std::uint16_t startAddr, std::uint16_t dataCount) override;
    // Data logging: the reads of the chosen groups (and of every user) on the priority queue.
    bool StartMonitoringCycle() override;
    int MonitoringCommandCount() override;

    // The meter answers the Net Module's MAC read at address 254.
    bool AcceptsRegistersFrom254() const override { return true; }

    // Logging waits for the meter's users as well as its model: the files begun at identification
    // hold one set per user. The users read after the identification is asked until answered.
    bool IdentityKnown() const override { return TFormDeviceLogic::IdentityKnown() && UsersKnown; }
    bool IsIdentificationRequest(const QString& queued) const override;

    // What the reads of the page on show depend on.
    TOmbrel850PollState PollState() const;

    // The identification reply (block F000): model, firmware and variant, then the first reads or
    // the identification again.
    void ApplyIdentification(const TOmbrel850Identification& id);
    // A new user list from block 083F; the per-user logging rows follow it while logging is stopped,
    // and, while it runs, only the first list after the meter identified itself.
    void ApplyUserList(const QStringList& list);

    // Block 083F has been decoded since the meter identified itself.
    bool UsersKnown = false;

    // Write builders: the settings fields as stored by the page, written and read back. An invalid
    // address is told to the user and nothing is queued; a field that cannot be written throws
    // (EConvertError) before anything is queued.
    void WriteGeneralSettings();
    // A page refused with a message box of its own: under Send All its page is shown and the run
    // queues nothing.
    void RefuseStep();
    void WriteUserAndCtSettings();
    void WriteAlarmSettings();
    // The DI, relay and event blocks with their read-backs; a field that cannot be written throws
    // (EConvertError) before anything is queued.
    void WriteDigitalIOSettings();
    // The network module writes; both ask whether to restart the module (page 15 on models 0-1 only).
    void WriteNetModuleSettings();
    void WriteNetModuleSettings2();
    // The device-settings file. An import of a file without the family's section is refused with a
    // message and changes nothing; the exported file is readable by its owner only.
    bool ImportSettingsFile(const QString& fileName) override;
    void ExportSettingsFile(const QString& fileName, bool storeFromPage) override;

    // Log 1-3's settings and item list. A list that does not hold the settings' number of item
    // registers is told in a "Prompt" box and nothing is queued. The meter erases all three logs
    // when it takes a header, so their used records and window positions are forgotten.
    void WriteDataLogSettings(int log);
    // The record read of log 0-2: the next window's write and read on the command queue. Nothing
    // while the log is stopped, once the read has passed its last record, or without a record
    // size. True when a window was queued.
    bool RequestDataLogRecords(int log, int continuation);
    // After a window's info block: the next window unless the log was stopped.
    bool ContinueDataLogRead(int log, int windowsRead);
    // The TOU calendar: twelve writes and the page's eight reads. A field that cannot be written
    // throws (EConvertError) before anything is queued.
    void WriteTouSettings();
    // The ten-year holidays and the holiday-code table: the preparation write at 2222 (the meter
    // then needs 2000 ms), the header, ten year blocks, two table writes by function 0x6A and the
    // page's thirteen reads. Years spanning more than ten are told in a box and nothing is queued;
    // a field that cannot be written throws before anything is queued.
    void WriteTouHolidaySettings();
    // Every settings page's writer in the Settings tree's order, after one password gate. The
    // data-log steps make the meter erase its logs, so they are asked about once. A writer that
    // throws shows its page and its message and ends the run.
    void SendAllSettings() override;
    // Requests join the command queue in one piece.
    void QueueRequests(const QStringList& requests) { CommandQueue += requests; }

protected:
    // The cyclic turn; the log pages read their records through the command queue instead.
    QString ClockWriteRequest(const QDateTime& now) const override;
    bool TakeOwnTurn(int page, QString& command) override;
    QStringList BuildCyclicSequence(int page) const override;
    QString TakeCyclicStep(const QStringList& sequence, int& step, int page) const override;

private:
    void AskNetModuleRestart();

    // The log page whose record loop is queued (-1: none).
    int RecordLoopPage = -1;
};
