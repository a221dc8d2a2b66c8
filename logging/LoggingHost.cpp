#include "LoggingHost.h"

#include "frmPModbus.h"

bool TLoggingHost::CheckLoggingCapacity()
{
    return CheckAllLoggingCapacity();
}
