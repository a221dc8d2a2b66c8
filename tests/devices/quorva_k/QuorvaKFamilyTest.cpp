/*
 * Builds a device window through the host's factory for each of five type numbers and checks that
 * the form, its inner window and its address arrive together.
 */
#include "QuorvaKFamily.h"
#include "ConnectionFixture.h"
#include "DeviceHost.h"
#include "QuorvaKFormFixture.h"
#include "frmQuorvaK.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

using Host = FactoryHost<>;

TEST(QuorvaKFamily, DeviceTypes8To12CreateTheFormWithItsWindow)
{
    const FamilyRegistration family(dfQuorvaK, RegisterQuorvaKFamily);
    {
        Host host;
        host.Line.Running = false;
        // Type 8 gives model 0 and type 12 gives model 4. The type also serves as the address, so
        // each form must show a different one.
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
}

} // namespace
