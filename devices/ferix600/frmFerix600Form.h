#pragma once

#include "frmDeviceLogic.h"
#include "glbFerix600.h"
#include "glbFerix600Decode.h"
#include "glbFerix600Writes.h"

#include <functional>

// The logic form of one Ferix 600 DC meter: model index 0 the 620 group (Ferix 621-623), 1 the 640
// group (Ferix 641-643). It identifies the meter, chooses the reads of the page on show, decodes the
// replies into its fields (TFerix600Fields) and the monitoring values, and keeps the settings file
// section and the write builders of the group.
class TFormFerix600Form : public TFormDeviceLogic, public TFerix600Fields {
    Q_OBJECT

public:
    TFormFerix600Form(QObject* parent, int modelIndex, TDeviceWindowClass windowClass);
    ~TFormFerix600Form() override;

    void FormCreate() override;

    // Hooks, in slot order.
    bool QueuePageReads() override;
    TFieldBits FieldBitsOf(std::uint16_t reg) const override;
    QStringList IdentificationReads() const override;
    void RegistersReceived(std::uint16_t startAddr, const QList<std::uint16_t>& values) override;
    void WriteAcknowledged(std::uint16_t startAddr, std::uint16_t dataCount) override;
    bool ImportSettingsFile(const QString& fileName) override;
    void ExportSettingsFile(const QString& fileName, bool storeFromPage) override;
    void SendAllSettings() override;
    bool StartMonitoringCycle() override;
    int MonitoringCommandCount() override;

    // Write builders: they queue the writes and their read-backs, or nothing. A value outside its
    // field's domain (ESettingsFieldError, naming the field) is thrown to the caller before anything
    // is queued; RunBuilder shows such an error.
    void WriteDcGeneralSettings();
    void WriteDcGeneralSettings640();
    void WriteDataLogSettings();
    // Runs a builder and shows its error; false when it failed.
    static bool RunBuilder(const std::function<void()>& builder);

    // ---- Record-log read: the data-log page starts and stops it, the window hands it the replies ----

    // What one reply of a read tells the page.
    struct TDataLogStep {
        QList<QStringList> Rows; // rows to append: record number, time, channel values
        bool Ended = false; // DataLogReading went false
        QString Message; // shown to the user when not empty
        bool Error = false; // shown as an error (else a prompt)
        int Percent = -1; // -1: unchanged
        QString Remaining; // empty: unchanged
        QString Description; // "(first~last)"; empty: unchanged
        std::int64_t NextStart = -1; // for the start-record edit; -1: unchanged
    };
    // Starts a read of `mode` (0 newest 50, 1 1000, 2 64000 records) from `start` (mode 0 takes the
    // newest records): queues the channel list, the first request and the first window. False, with
    // a message, when the meter's read window cannot be read.
    bool StartDataLogRead(int mode, std::int64_t start, QString& refusal);
    // The 0x0500 reply of a read (already decoded): the grid's captions; ends the read, with a
    // message, when a window cannot hold the meter's records of these channels.
    QStringList DataLogColumnsReceived(QString& refusal);
    // A read window (0x0600, 124 registers) while reading.
    TDataLogStep DataLogWindowReceived(const QList<std::uint16_t>& words);
    // Ends the read and takes its requests out of the command queue; other requests stay.
    void StopDataLogRead();
    // The connection master's pause per request, as the remaining time counts it.
    int DataLogQueryInterval() const;

    int Group() const { return ModelIndex; }
    bool IsRunning() const;

    // The last import was refused: Send All, which follows an import, sends nothing then.
    bool ImportRefused = false;

protected:
    // The cyclic turn: the page's read rules are walked at each step, with no sequence built.
    QString ClockWriteRequest(const QDateTime& now) const override;
    QString TakeCyclicStep(const QStringList& sequence, int& step, int page) const override;

private:
    void ApplyIdentification(const QString& text);
    void ApplyMonitoring(const TFerix600Decoded& decoded);
    void QueueGeneralWrite(const TFerix600Write& write);
    QString PasswordWord() const;
    void QueueDataLogWindow(std::int64_t start);
    void EndDataLogRead(TDataLogStep& step);
};
