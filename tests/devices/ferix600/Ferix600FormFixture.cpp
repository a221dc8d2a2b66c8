/*
 * Builds the form with its real device window, attaches the connection before FormCreate, and
 * loads the meter last, replacing the unit at address 5 and keeping its log.
 */
#include "Ferix600FormFixture.h"

#include "frmDeviceUI.h"
#include "frmFerix600.h"

void Ferix600FormFixture::CreateWithWindow(int modelIndex)
{
    Form = std::make_unique<TFormFerix600Form>(nullptr, modelIndex, DeviceWindowClassOf<TFormFerix600>());
    HostForm();
    Form->DeviceAddress = 5;
    Form->DeviceMemo = QStringLiteral("Feeder");
    Form->SetConnection(&Connection);
    Form->FormCreate();
    Form->SetCaption(Form->DeviceCaption(Form->Caption()));
    LoadMeter();
}

void Ferix600FormFixture::LoadMeter()
{
    Sim.RemoveUnit(5);
    Log = Meter.ApplyTo(Sim, 5);
}
