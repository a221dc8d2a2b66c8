/*
 * Keeps one unowned host pointer for Current, null until Install sets it.
 */
#include "SchedulerHost.h"

namespace {
TSchedulerHost* Installed = nullptr;
}

TSchedulerHost* TSchedulerHost::Current()
{
    return Installed;
}

void TSchedulerHost::Install(TSchedulerHost* host)
{
    Installed = host;
}
