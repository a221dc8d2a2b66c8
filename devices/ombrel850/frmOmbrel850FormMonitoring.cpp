#include "frmOmbrel850Form.h"

#include "glbOmbrel850Monitoring.h"

// The logic form's part in data logging: which reads one monitoring cycle queues. The replies are
// decoded by the monitoring rows of the reply table (glbOmbrel850Monitoring).

bool TFormOmbrel850Form::StartMonitoringCycle()
{
    if (WrongDeviceType)
        return false;
    const QStringList reads = Ombrel850::MonitoringReads(LogItems, ModelIndex, !LogGroupList.isEmpty());
    if (reads.isEmpty())
        return false;
    PriorityQueue += reads;
    MonitoringPartFlags
        = { QList<bool>(5, false), QList<bool>(14, false), QList<bool>(3, false), QList<bool>(5, false) };
    DiMonitoringParts = {};
    return TFormDeviceLogic::StartMonitoringCycle();
}

int TFormOmbrel850Form::MonitoringCommandCount()
{
    return static_cast<int>(Ombrel850::MonitoringReads(LogItems, ModelIndex, !LogGroupList.isEmpty()).size());
}
