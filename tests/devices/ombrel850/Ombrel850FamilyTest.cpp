// The family in the factory and the Device Manager, and the simulated meter's answers to every
// read the family sends.

#include "Ombrel850Family.h"
#include "ConnectionFixture.h"
#include "DeviceFormWidget.h"
#include "DeviceHost.h"
#include "Ombrel850FormFixture.h"
#include "Prompts.h"
#include "frmDeviceManager.h"
#include "frmOmbrel850.h"

#include <QMdiArea>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using Host = FactoryHost<>;

TFormOmbrel850Form* CreateOfType(Host& host, int type, std::uint8_t address)
{
    TNewDevice device;
    device.ConnectionName = host.Line.Name();
    device.TypeIndex = type;
    device.TypeName = DeviceTypeText(type); // as the Add Device dialog gives it
    device.Memo = device.TypeName;
    device.Address = address;
    device.LoadSettings = true;
    return TDeviceFormWidget::DeviceOf<TFormOmbrel850Form>(CreateDeviceWindow(device));
}

QList<std::uint16_t> Identification(int model, const QString& firmware)
{
    MeterSim sim;
    TOmbrel850Profile::ForModel(model, firmware).ApplyTo(sim, 1);
    return sim.Words(1, SimBank::Holding, 0xF000, 27);
}

TEST(Ombrel850Family, IdentificationTakesTheMeterModelAndTheVariantKeepsItsName)
{
    const FamilyRegistration family(dfOmbrel850, RegisterOmbrel850Family);
    {
        Host host;
        host.Line.Running = false;
        // A device of type 20 takes the model its meter reports.
        TFormOmbrel850Form* fourth = CreateOfType(host, 20, 3);
        ASSERT_TRUE(fourth);
        fourth->DeliverRegisters(0xF000, Identification(2, "1.10"));
        EXPECT_EQ(fourth->ModelIndex, 2);
        EXPECT_EQ(fourth->DeviceTypeIndex, 19);
        EXPECT_TRUE(dynamic_cast<TFormOmbrel850*>(fourth->DeviceWindow)) << "rebuilt for the model";

        // An Ombrel 851 of firmware 2.07 runs as an 852 under its own name.
        TFormOmbrel850Form* variant = CreateOfType(host, 17, 4);
        ASSERT_TRUE(variant);
        variant->DeliverRegisters(0xF000, Identification(0, "2.07"));
        EXPECT_EQ(variant->ModelIndex, 1);
        EXPECT_TRUE(variant->Ombrel851Variant);
        EXPECT_EQ(variant->DeviceTypeName, "Ombrel 852");
        EXPECT_EQ(variant->DeviceMemo, "Ombrel 851");
        TFormOmbrel850Form* plain = CreateOfType(host, 17, 6);
        plain->DeliverRegisters(0xF000, Identification(1, "2.60"));
        EXPECT_EQ(plain->DeviceMemo, "Ombrel 852");
    }
}

} // namespace
