/*
 * Creates and hosts a form for a meter profile text, gives it address 5 and the connection, and
 * loads the simulated meter; starting is left to the test.
 */
#include "QuorvaKWindowFixture.h"

#include "frmQuorvaKPage.h"

void QuorvaKWindowFixture::CreateWindowed(int modelIndex, const QString& profile, TDeviceWindowClass windowClass)
{
    Meter = TQuorvaKProfile::FromModelText(profile);
    Form = std::make_unique<TFormQuorvaKForm>(nullptr, modelIndex, std::move(windowClass));
    HostForm();
    Form->FormCreate();
    Form->DeviceAddress = 5;
    Form->DeviceMemo = QStringLiteral("Feeder");
    Form->SetConnection(&Connection);
    LoadMeter();
}
