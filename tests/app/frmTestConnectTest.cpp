// The connection test window of the connect action, over real masters.

#include "frmTestConnect.h"
#include "ConnectionHostFixture.h"
#include "MeterSim.h"
#include "Prompts.h"
#include "TestUtil.h"
#include "frmCommPara.h"
#include "frmPortManager.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// What the message on a host that cannot be reached says to check.
const char* const HostAdvice
    = ". Please check the host address and the port, and that the meter or gateway is switched on and connected.";

TConnectionSettings Serial(const QString& name, int port)
{
    TConnectionSettings s;
    s.Name = name;
    s.PortNum = port;
    return s;
}

TConnectionSettings Network(const QString& name, int port)
{
    TConnectionSettings s;
    s.Name = name;
    s.Network = true;
    s.Port = port;
    s.Parity.clear();
    return s;
}

TEST(ConnectionTestWindow, TestsEachUntestedConnectionOncePerTickAndCloses)
{
    MeterSim sim;
    ASSERT_TRUE(sim.StartRtu());
    ASSERT_TRUE(sim.StartTcp());
    int refused = 0;
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        refused = server.serverPort();
    }
    TestConnectionHost host;
    TFormCommPara para(false, { { 3, sim.RtuPath() } });
    TFormPortManager manager(host, para);
    manager.LoadConnections({ Serial("Serial", 3), Network("Tcp", sim.TcpPort()), Network("Refused", refused) });
    for (int i = 0; i < manager.EntryCount(); ++i)
        manager.CreateConnection(i);

    ScriptedPrompts prompts;
    QStringList seen;
    prompts.OnDialog([&](QDialog& dialog) {
        auto& form = static_cast<TFormTestConnnetion&>(dialog);
        seen << form.LabelTested->text();
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (seen.last() != form.LabelTested->text())
                    seen << form.LabelTested->text();
                return !dialog.isVisible();
            },
            20000));
        // Three ticks, 50 ms apart (coarse timers may fire a little early).
        EXPECT_GE(clock.elapsed(), 120);
    });
    prompts.Answer(PromptAnswer::Ok); // the refused host's error

    TFormTestConnnetion form(manager);
    EXPECT_EQ(form.Total, 3);
    EXPECT_EQ(form.Tested, 0);
    EXPECT_EQ(Prompts::ShowModal(form), QDialog::Accepted);
    EXPECT_EQ(seen.first(), "0/3");
    EXPECT_EQ(seen.last(), "3/3");
    EXPECT_EQ(form.LabelProgress->text(), "All the connnections have been tested.");
    EXPECT_EQ(form.ProgressBar->value(), 3);
    EXPECT_EQ(manager.EntryStatus(0), "Available");
    EXPECT_EQ(manager.EntryStatus(1), "Available");
    EXPECT_EQ(manager.EntryStatus(2), "Not Available");
    EXPECT_EQ(prompts.Asked().last().Text,
        QString("Cannot connect the host '127.0.0.1' at %1%2").arg(refused).arg(HostAdvice));

    // A connection found available in this run is left alone; one that was not is tested again (its
    // meter or gateway may be on by now).
    host.Find("Serial")->Serial.Close();
    TFormTestConnnetion again(manager);
    EXPECT_EQ(again.Tested, 2);
    prompts.OnDialog([](QDialog& dialog) { EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 20000)); });
    prompts.Answer(PromptAnswer::Ok); // refused again
    EXPECT_EQ(Prompts::ShowModal(again), QDialog::Accepted);
    EXPECT_FALSE(host.Find("Serial")->Serial.PortOpen);
    EXPECT_EQ(manager.EntryStatus(2), "Not Available");
    EXPECT_EQ(prompts.Asked().last().Text,
        QString("Cannot connect the host '127.0.0.1' at %1%2").arg(refused).arg(HostAdvice));
}

} // namespace
