// Two families' own devices (a Quorva K and a Quorva-P5) on the runtime library alone, without a
// widget or a device window of the program: one real connection over loopback TCP to the simulated
// meters, as the program polls them. Each identifies its meter, reads the page on show, takes the
// replies into its fields, and sends a read that went unanswered again.
#include "DeviceWindowLink.h"
#include "MeterSim.h"
#include "QuorvaKProfile.h"
#include "QuorvaPProfile.h"
#include "RefreshingSchedulerHost.h"
#include "frmPModbus.h"
#include "frmQuorvaKForm.h"
#include "frmQuorvaP5Form.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The page on show, as far as a device asks its window: its index and the replies handed on to it.
class TPageOnShow : public TDeviceWindowLink {
public:
    explicit TPageOnShow(int page)
        : Page(page)
    {
    }
    QWidget* Widget() override { return nullptr; }
    int CurrentPageIndex() const override { return Page; }
    void PageFrameCreated() override { }
    void UpdatePageEnabling() override { }
    void HandleExceptionReply(std::uint8_t, int) override { }
    void HandleCoilStatus(std::uint16_t, const QList<bool>&) override { }
    void HandleInputStatus(std::uint16_t, const QList<bool>&) override { }
    void HandleRegisterReply(std::uint16_t start, const QList<std::uint16_t>&) override { Shown.append(start); }
    void HandleWriteReply(std::uint16_t, std::uint16_t) override { }
    void LoadSettingsToPage() override { }
    void StoreSettingsFromPage() override { }
    void ShowSettingsPage(const QString&) override { }

    int Page;
    QList<std::uint16_t> Shown;
};

template <class Device> struct TPaged {
    TPaged(int model, int page)
        : Form(nullptr, model, [this, page](TFormDeviceLogic&) {
            auto window = std::make_unique<TPageOnShow>(page);
            Window = window.get();
            return window;
        })
    {
    }
    TPageOnShow* Window = nullptr;
    Device Form;
};

bool WaitFor(const std::function<bool()>& condition, int ms = 15000)
{
    return QTest::qWaitFor(condition, ms);
}

TEST(FamilyDevice, TwoFamiliesIdentifyReadTheirPageAndRepeatAnUnansweredRead)
{
    RefreshingSchedulerHost host;
    MeterSim sim;
    TQuorvaKProfile::ForModel(0, QStringLiteral("3.00")).ApplyTo(sim, 5);
    sim.SetAlias(254, 5); // the Quorva K takes replies from 254 too
    TQuorvaPProfile::ForModel(2, QStringLiteral("3.01")).ApplyTo(sim, 6);
    // The Quorva-P's identification goes unanswered twice.
    SimFault silent;
    silent.Kind = SimFault::NoReply;
    silent.Unit = 6;
    silent.Function = 3;
    silent.Address = 0xF000;
    silent.Times = 2;
    sim.AddFault(silent);
    ASSERT_TRUE(sim.StartTcp());

    TFormPModbus conn;
    conn.ConnectionName = QStringLiteral("Loop");
    conn.IsNetwork = true;
    conn.ModbusTcp->SetPort(sim.TcpPort());
    conn.ModbusTcp->QueryInterval = 20;
    conn.ModbusTcp->QueryTimeout = 250;
    conn.ModbusTcp->SetConnectTimeout(2000);
    TPaged<TFormQuorvaKForm> k(0, 8); // the Phase Angles page
    TPaged<TFormQuorvaP5Form> p(2, 0);
    k.Form.FormCreate();
    k.Form.DeviceAddress = 5;
    p.Form.FormCreate();
    p.Form.DeviceAddress = 6;
    ASSERT_TRUE(k.Window && p.Window) << "each device built its window";
    conn.AttachDevice(&k.Form);
    conn.AttachDevice(&p.Form);

    ASSERT_TRUE(conn.ModbusTcp->Open());
    ASSERT_TRUE(conn.StartPolling());
    EXPECT_TRUE(WaitFor([&] {
        return k.Form.MeterIdentified() && p.Form.MeterIdentified() && k.Window->Shown.size() >= 3
            && p.Window->Shown.size() >= 3;
    })) << sim.RequestLog().join(' ').toStdString();
    EXPECT_EQ(k.Form.FirmwareVersion, "3.00");
    EXPECT_EQ(p.Form.FirmwareVersion, "3.01");
    EXPECT_FALSE(k.Form.WrongDeviceType);
    EXPECT_FALSE(p.Form.WrongDeviceType);
    EXPECT_EQ(k.Form.NoResponseCount, 0);
    EXPECT_EQ(p.Form.NoResponseCount, 2) << "the identification was asked again after each silence";
    EXPECT_EQ(p.Form.CommunicationStatus(), csNormal);
    // Each device's requests went to its own meter only.
    for (const QString& request : sim.RequestLog())
        EXPECT_TRUE(request.startsWith(QLatin1String("05,")) || request.startsWith(QLatin1String("06,"))
            || request.startsWith(QLatin1String("FE,")))
            << request.toStdString();

    conn.StopPolling();
    WaitFor([&] { return !conn.Running; });
    conn.ModbusTcp->Close();
    conn.DetachAllDevices();
}

} // namespace
