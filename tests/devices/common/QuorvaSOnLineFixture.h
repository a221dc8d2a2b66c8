#pragma once

// A classic meter's device on a real connection ("Line") polling a simulated Quorva-S at address 5
// (PT 10000:100, CT 1000 A): what differs between the tests that use it is the form's model, the
// device type the device list gives it and the meter's password.

#include "ConnectionFixture.h"
#include "QuorvaFamily.h"
#include "QuorvaProfile.h"
#include "frmQuorva.h"
#include "frmQuorvaForm.h"

#include <cstdint>

struct TQuorvaSDevice {
    int Model = 1;
    int TypeIndex = 14;
    const char* TypeName = "Quorva-S";
    std::uint16_t Password = 0;
};

template <class Base = ::testing::Test>
class QuorvaSOnLineFixture : public ConnectedFormFixture<TFormQuorvaForm, TFormQuorva, Base> {
protected:
    explicit QuorvaSOnLineFixture(const TQuorvaSDevice& device)
        : ConnectedFormFixture<TFormQuorvaForm, TFormQuorva, Base>(dfQuorva, RegisterQuorvaFamily, device.Model, "Line")
        , Device(device)
    {
    }
    void LoadMeter() override
    {
        TQuorvaProfile meter = TQuorvaProfile::FromModelText(QStringLiteral("Quorva-S:1A"));
        meter.Pt1 = 10000;
        meter.Pt2 = 100;
        meter.Ct1 = 1000;
        meter.Address = 5;
        meter.Password = Device.Password;
        meter.ApplyTo(this->Sim, 5);
    }
    void PrepareForm() override
    {
        this->Form->DeviceTypeIndex = Device.TypeIndex;
        this->Form->DeviceTypeName = QString::fromLatin1(Device.TypeName);
    }

private:
    TQuorvaSDevice Device;
};
