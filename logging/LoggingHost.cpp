#include "LoggingHost.h"

#include "frmMonitorPara.h"
#include "frmPModbus.h"

bool TLoggingHost::CheckLoggingCapacity()
{
    return CheckAllLoggingCapacity();
}

void TLoggingHost::RefreshLoggingTimes()
{
    if (FormMonitorPara)
        FormMonitorPara->RefreshLoggingTimes();
}
