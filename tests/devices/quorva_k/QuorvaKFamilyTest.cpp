#include "QuorvaKFamily.h"
#include "ConnectionRegistry.h"
#include "DeviceHost.h"
#include "QuorvaKFormFixture.h"
#include "frmQuorvaK.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

// The main window's device area and the connection list, as far as the factory uses them.
class Host : public TDeviceHost, public TConnectionRegistry {
public:
    Host()
    {
        TDeviceHost::Install(this);
        TConnectionRegistry::Install(this);
    }
    ~Host() override
    {
        Area.closeAllSubWindows();
        TDeviceHost::Install(nullptr);
        TConnectionRegistry::Install(nullptr);
    }

    QMdiArea* DeviceArea() override { return &Area; }
    bool LoggingRunning() const override { return false; }
    void UpdateErrorSummary() override { }
    TDeviceTotals DeviceTotals() const override { return {}; }

    QStringList ConnectionNames() const override { return { Line.Name() }; }
    TDeviceConnection* FindConnection(const QString& name) const override
    {
        return name == Line.Name() ? const_cast<TestConnection*>(&Line) : nullptr;
    }
    void AttachDevice(TDeviceConnection& connection, TModbusDevice& device) override
    {
        Attached.append(&device);
        device.SetConnection(&connection);
    }
    void DetachDevice(TDeviceConnection&, TModbusDevice& device) override
    {
        Attached.removeAll(&device);
        device.SetConnection(nullptr);
    }
    QList<TModbusDevice*> Devices(const TDeviceConnection&) const override { return Attached; }

    QMdiArea Area;
    TestConnection Line;
    QList<TModbusDevice*> Attached;
};

TEST(QuorvaKFamily, DeviceTypes8To12CreateTheFormWithItsWindow)
{
    const TDeviceFamilyCreator before = RegisterQuorvaKFamily();
    {
        Host host;
        host.Line.Running = false;
        for (int type = 8; type <= 12; ++type) {
            TNewDevice device;
            device.ConnectionName = host.Line.Name();
            device.TypeIndex = type;
            device.Address = static_cast<std::uint8_t>(type);
            device.LoadSettings = true;
            auto* form = dynamic_cast<TFormQuorvaKForm*>(CreateDeviceWindow(device));
            ASSERT_TRUE(form) << type;
            EXPECT_EQ(form->ModelIndex, type - 8);
            EXPECT_TRUE(dynamic_cast<TFormQuorvaK*>(form->DeviceWindow)) << type;
            EXPECT_EQ(form->GeneralSettings.Address, QString::number(type)) << "the General page's address";
        }
        EXPECT_EQ(host.Attached.size(), 5);
    }
    RegisterDeviceFamily(dfQuorvaK, before);
    TFormDeviceLogic::SetModelChangeHandler(nullptr);
}

} // namespace
