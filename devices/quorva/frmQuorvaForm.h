#pragma once

#include "QuorvaFields.h"
#include "frmDeviceLogic.h"
#include "glbQuorvaDecode.h"

#include <optional>

namespace Quorva {
struct TWriteBuild;
}

// The logic form of one classic power meter (Quorva and Quorva-S, -G variants included):
// identification and model detection, the reads of the page on show and their cyclic order, the
// decoding of register replies into the family's fields (TQuorvaFields, read by the pages and the
// device window on the form itself) and the reads and values of a logging cycle.
class TFormQuorvaForm : public TFormDeviceLogic, public TQuorvaFields {
    Q_OBJECT

public:
    TFormQuorvaForm(QObject* parent, int modelIndex, TDeviceWindowClass windowClass);
    ~TFormQuorvaForm() override;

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

    // Write builders (frmQuorvaFormSettings.cpp): append the writes and their read-backs to CommandQueue.
    // False, with a message and nothing queued, when a field is refused.
    bool WriteGeneralSettings();
    bool WriteAlarmSettings();

    Quorva::TRatios Ratios() const { return { PtRatio, CtRatio }; }

protected:
    // The cyclic turn.
    QString ClockWriteRequest(const QDateTime& now) const override;
    QStringList BuildCyclicSequence(int page) const override;
    QString TakeCyclicStep(const QStringList& sequence, int& step, int page) const override;

private:
    // The last import was refused: Send All then sends nothing, as the pages hold no file's settings.
    bool ImportRefused = false;
    // While Send All builds its pages: the ratios the meter holds once the run's General write is in.
    std::optional<Quorva::TRatios> RunRatios;

    // A refused page: its message (the address named), and under Send All the run refused.
    void RefusePage(const Quorva::TWriteBuild& build);

    void Decode(std::uint16_t startAddr, const QList<std::uint16_t>& values);
    void ApplyIdentification(const Quorva::TIdentification& id);
    bool OnlyLogThd() const;
};
