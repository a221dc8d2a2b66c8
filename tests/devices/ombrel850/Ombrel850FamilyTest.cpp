// The family in the factory and the Device Manager, and the simulated meter's answers to every
// read the family sends.

#include "Ombrel850Family.h"
#include "ConnectionFixture.h"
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
    return dynamic_cast<TFormOmbrel850Form*>(CreateDeviceWindow(device));
}

QList<std::uint16_t> Identification(int model, const QString& firmware)
{
    MeterSim sim;
    TOmbrel850Profile::ForModel(model, firmware).ApplyTo(sim, 1);
    return sim.Words(1, SimBank::Holding, 0xF000, 27);
}

TEST(Ombrel850Family, DeviceTypes17To20CreateTheFormWithItsWindow)
{
    const FamilyRegistration family(dfOmbrel850, RegisterOmbrel850Family);
    {
        Host host;
        host.Line.Running = false;
        for (int type = 17; type <= 20; ++type) {
            TFormOmbrel850Form* form = CreateOfType(host, type, static_cast<std::uint8_t>(type + 10));
            ASSERT_TRUE(form) << type;
            EXPECT_EQ(form->ModelIndex, type - 17);
            EXPECT_EQ(form->DeviceTypeIndex, type);
            EXPECT_TRUE(dynamic_cast<TFormOmbrel850*>(form->DeviceWindow)) << type;
            EXPECT_EQ(form->GeneralSettings.Address, QString::number(type + 10)) << "the General page's address";
        }
        EXPECT_EQ(host.Attached.size(), 4);

        // The Device Manager lists them by their type names.
        const QStringList types = DeviceManagerTypes();
        EXPECT_EQ(types.mid(1), QStringList({ "Ombrel 851", "Ombrel 852", "Ombrel 861" }));
    }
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

// A strict unit refuses any register it was not given: every page, cyclic, record and first read
// of every model and firmware line must still be answered in full.
TEST(Ombrel850ProfileBlocks, ProfileAnswersEveryReadOfTheFamily)
{
    for (int model = 0; model < 4; ++model) {
        MeterSim sim;
        TOmbrel850Profile::ForModel(model).ApplyTo(sim, 7);
        sim.Unit(7)->Strict = true;
        for (const char* fw : { "1.00", "2.05", "2.10", "2.20", "2.60", "A.01" }) {
            for (int page = -1; page <= 21; ++page) {
                const TOmbrel850PollState s { fw, model, true };
                for (QString read : Ombrel850PageReads(page, s) + Ombrel850CyclicSequence(page, s)
                        + Ombrel850RecordLoop(page) + Ombrel850FirstReads(model)
                        + QStringList { Ombrel850IdentificationRead }) {
                    if (read.startsWith("01") || read.startsWith("99"))
                        read.replace(0, 2, "07");
                    const QByteArray request = QByteArray::fromHex(read.remove(',').toLatin1());
                    const std::optional<QByteArray> reply = sim.Serve(request, false, 0);
                    ASSERT_TRUE(reply.has_value()) << read.toStdString();
                    EXPECT_EQ(static_cast<std::uint8_t>(reply->at(1)), static_cast<std::uint8_t>(request.at(1)))
                        << read.toStdString() << " page " << page << " firmware " << fw;
                }
            }
        }
        const std::optional<QByteArray> mac = sim.Serve(QByteArray::fromHex("FE03F0600003"), false, 0);
        ASSERT_TRUE(mac.has_value());
        EXPECT_EQ(mac->toHex(), "fe0306001a2b3c4d5e") << "the MAC answers at 254";
    }
    EXPECT_EQ(TOmbrel850Profile::FromModelText("Ombrel 861:1.10").IdentificationText(), "HS-1HW011.10240117");
    EXPECT_EQ(TOmbrel850Profile::FromModelText("HC1:2.07").IdentificationText().left(4), "HC-1");
    EXPECT_EQ(TOmbrel850Profile::FromModelText("").IdentificationText().mid(8, 4), "2.60");
}

} // namespace
