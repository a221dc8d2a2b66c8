#pragma once

#include "QuorvaPFields.h"
#include "frmDeviceLogic.h"
#include "glbQuorvaPDecode.h"
#include "glbQuorvaPFormat.h"
#include "glbQuorvaPReads.h"
#include "glbQuorvaPWrites.h"

#include <optional>

// The logic form of one Quorva-P meter (Quorva-P3, P4, P5, P6): what to read for the page on show
// and in which cyclic order, identification and model detection, and the decoding of register
// replies of both register maps into the family's fields (TQuorvaPFields, which pages and the
// device window read on the form itself).
class TFormQuorvaP5Form : public TFormDeviceLogic, public TQuorvaPFields {
    Q_OBJECT

public:
    TFormQuorvaP5Form(QObject* parent, int modelIndex, TDeviceWindowClass windowClass);
    ~TFormQuorvaP5Form() override;

    void FormCreate() override;

    // Hooks, in slot order.
    bool QueuePageReads() override;
    TFieldBits FieldBitsOf(std::uint16_t reg) const override;
    QStringList IdentificationReads() const override;
    void InputStatusReceived(std::uint16_t startAddr, const QList<bool>& values) override;
    void RegistersReceived(std::uint16_t startAddr, const QList<std::uint16_t>& values) override;
    void WriteAcknowledged(std::uint16_t startAddr, std::uint16_t dataCount) override;
    bool ImportSettingsFile(const QString& fileName) override;
    void ExportSettingsFile(const QString& fileName, bool storeFromPage) override;
    void SendAllSettings() override;
    bool StartMonitoringCycle() override;
    int MonitoringCommandCount() override;

    // Write builders of the settings pages (frmQuorvaP5FormSettings.cpp). Each converts and checks
    // every field first and queues its writes and read-backs in one piece, or shows why not and
    // queues nothing. False when nothing was queued.
    bool WriteGeneralSettings();
    bool WriteQP6GeneralSettings();
    bool WriteDigitalIOSettings();
    bool WriteNetModuleSettings();
    bool WriteNetModuleSettings2();
    // The General builder of the model and firmware.
    bool WriteGeneralPage();
    // The TOU pages of the Quorva-P5 (frmQuorvaP5FormTou.cpp). The holiday write first checks the
    // year range ("The scope of Holiday-setting is more than 10!"). "Restore to Defaults" writes
    // the general block made of the page's controls and reads back every TOU block but DST.
    bool WriteTouSettings();
    bool WriteTouHolidaySettings();
    bool WriteTouRestoreDefaults(const TQuorvaPTouSettings& general);

    // The meter answers the Net Module's MAC read at address 254.
    bool AcceptsRegistersFrom254() const override { return true; }

    // What the reads of the page on show depend on.
    TQuorvaPPollState PollState() const;
    TQuorvaPFormatInputs FormatInputs() const;

    // The identification reply (block F000): model and firmware, first reads or the read again.
    void ApplyIdentification(const TQuorvaPIdentification& id);
    // The pulse-input log columns from the pulse-input block, once the whole block has been stored
    // (settings file import, Pulse Input page): a State input's column has no name.
    void ApplyPulseInputColumns();
    // Monitoring buffers and template of the register map the firmware uses.
    void SizeMonitoringArrays(bool secondMap);
    // A monitoring value may be stored: a cycle is open and the item is logged.
    bool MonitoringGate(TLogItem item) const { return MonitoringCycleOpen && LogItems[item]; }

protected:
    // The cyclic turn.
    QString ClockWriteRequest(const QDateTime& now) const override;
    QStringList BuildCyclicSequence(int page) const override;
    QString TakeCyclicStep(const QStringList& sequence, int& step, int page) const override;

private:
    // The second spectrum block item follows the firmware and the identified model, never the dialog.
    void DeriveSecondSpectrumItem();

    // InvalidAddress and HolidayRange leave the other groups of Send All to follow.
    enum class TWriteResult { Queued, InvalidAddress, HolidayRange, Refused };
    TWriteResult BuildGeneral(bool qp6);
    TWriteResult BuildDigitalIO();
    TWriteResult BuildNetModule(bool second);
    TWriteResult BuildTou();
    TWriteResult BuildTouHoliday();
    // Shows a refused field; while all settings are sent, the page of the group first.
    void ShowFieldError(const EConvertError& error);
    QuorvaP::TWriteState WriteState() const;
    // A group refused with a message box of its own (an address, a holiday range): while all
    // settings are sent, the page of the group is shown and the run ends with nothing queued.
    void RefuseGroup();

    bool SendingAll = false;
    // While Send All builds its groups: the ratios the meter holds once the run's General write is in.
    std::optional<TQuorvaPRatios> RunRatios;
};
