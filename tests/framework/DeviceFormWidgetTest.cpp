// The MDI child that hosts a device: activating it tells the device's connection.

#include "DeviceFormWidget.h"
#include "RefreshingSchedulerHost.h"
#include "TestFamilyFixture.h"
#include "frmPModbus.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(DeviceFormWidget, ActivatingADeviceWindowMakesItTheActiveDevice)
{
    RefreshingSchedulerHost host;
    TFormPModbus conn;
    QMdiArea area;
    std::unique_ptr<TTestFamily> a = MakeDevice(1);
    std::unique_ptr<TTestFamily> b = MakeDevice(2);
    conn.AttachDevice(a.get());
    conn.AttachDevice(b.get());
    // The sub-windows own the forms; the forms host the test's devices.
    QMdiSubWindow* subA = area.addSubWindow(new TDeviceFormWidget(*a));
    QMdiSubWindow* subB = area.addSubWindow(new TDeviceFormWidget(*b));
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    area.setActiveSubWindow(subB);
    EXPECT_EQ(conn.ActiveDevice, b.get());
    host.Active = a.get();
    area.setActiveSubWindow(subA);
    EXPECT_EQ(area.activeSubWindow(), subA);
    EXPECT_EQ(conn.ActiveDevice, a.get());
    conn.DetachAllDevices();
}

} // namespace
