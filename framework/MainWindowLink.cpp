/*
 * Holds the one program-wide link pointer, null until installed and never deleted here.
 */
#include "MainWindowLink.h"

namespace {
TMainWindowLink* InstalledLink = nullptr;
}

TMainWindowLink* TMainWindowLink::Current()
{
    return InstalledLink;
}

void TMainWindowLink::Install(TMainWindowLink* link)
{
    InstalledLink = link;
}
