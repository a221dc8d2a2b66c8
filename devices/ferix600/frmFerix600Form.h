#pragma once

#include "frmDeviceLogic.h"
#include "glbFerix600.h"

#include <functional>

// The logic form of one Ferix 600 DC meter: model index 0 the 620 group (Ferix 621-623), 1 the 640
// group (Ferix 641-643). It identifies the meter, chooses the reads of the page on show, decodes the
// replies into its fields (TFerix600Fields) and the monitoring values, and keeps the settings file
// section and the write builders of the group.
class TFormFerix600Form : public TFormDeviceLogic, public TFerix600Fields {
    Q_OBJECT

public:
    TFormFerix600Form(QWidget* parent, int modelIndex, TDeviceWindowClass windowClass);
    ~TFormFerix600Form() override;

    void FormCreate() override;

    // Hooks, in slot order.
    void NextCyclicCommand(QString& command) override;
    bool QueuePageReads() override;
    bool QueueIdentifyAndPageReads() override;
    void CoilStatusReceived(std::uint16_t startAddr, const QList<bool>& values) override;
    void InputStatusReceived(std::uint16_t startAddr, const QList<bool>& values) override;
    void RegistersReceived(std::uint16_t startAddr, const QList<std::uint16_t>& values) override;
    void WriteAcknowledged(std::uint16_t startAddr, std::uint16_t dataCount) override;
    bool ImportSettingsFile(const QString& fileName) override;
    void ExportSettingsFile(const QString& fileName, bool storeFromPage) override;
    void SendAllSettings() override;
    bool StartMonitoringCycle() override;
    int MonitoringCommandCount() override;

    // Write builders: they queue the writes and their read-backs, or nothing. A text that is not a
    // number (EConvertError) or a value the meter cannot hold (EFerix600Refused) is thrown to the
    // caller before anything is queued; RunBuilder shows such an error.
    void WriteDcGeneralSettings();
    void WriteDcGeneralSettings640();
    void WriteDataLogSettings();
    // Runs a builder and shows its error; false when it failed.
    static bool RunBuilder(const std::function<void()>& builder);

    int Group() const { return ModelIndex; }
    int PageOnShow() const;
    bool OnNetworkConnection() const;
    bool IsRunning() const;

    // The last import was refused: Send All, which follows an import, sends nothing then.
    bool ImportRefused = false;

private:
    void ApplyIdentification(const QString& text);
    void ApplyMonitoring(const TFerix600Decoded& decoded);
    void QueueGeneralWrite(const TFerix600Write& write);
    QString PasswordWord() const;
    void CountReplyFailure();
    template <typename TWork> void Guarded(TWork work);
};
