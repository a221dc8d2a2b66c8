#include "frmQuorvaKForm.h"

#include "MainWindowLink.h"

// The Quorva K logic form's part in data logging: which reads one monitoring cycle queues. The
// replies are decoded by the monitoring rows of the reply dispatcher (glbQuorvaKMonitoring).

TQuorvaKMonitoringInputs TFormQuorvaKForm::MonitoringInputs() const
{
    TQuorvaKMonitoringInputs in;
    in.LogItems = LogItems;
    in.Firmware = FirmwareVersion;
    in.ModelIndex = ModelIndex;
    in.DetectedModelIndex = DetectedModelIndex;
    const TMainWindowLink* main = TMainWindowLink::Current();
    in.OnlyLogThd = main && main->OnlyLogTHD();
    return in;
}

bool TFormQuorvaKForm::StartMonitoringCycle()
{
    LogItems[liHarmonics32] = LogItems[liHarmonics] && QuorvaKSecondSpectrumBlock(FirmwareVersion, DetectedModelIndex);
    if (WrongDeviceType)
        return false;
    const QStringList reads = QuorvaKMonitoringReads(MonitoringInputs());
    if (reads.isEmpty())
        return false;
    PriorityQueue += reads;
    MonitoringValues.Thd.fill(0.0);
    MonitoringPartFlags = {};
    return TFormDeviceLogic::StartMonitoringCycle();
}

int TFormQuorvaKForm::MonitoringCommandCount()
{
    LogItems[liHarmonics32] = LogItems[liHarmonics] && QuorvaKSecondSpectrumBlock(FirmwareVersion, DetectedModelIndex);
    return static_cast<int>(QuorvaKMonitoringReads(MonitoringInputs()).size());
}
