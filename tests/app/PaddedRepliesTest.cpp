#include "MainWindowFixture.h"
#include "MeterSim.h"
#include "QuorvaKFamily.h"
#include "QuorvaKProfile.h"
#include "TcpReplyRelay.h"
#include "TestUtil.h"
#include "frmDevice.h"
#include "frmMain.h"
#include "glbMain.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The program started with "/L" on a Quorva K behind a gateway that adds bytes after its replies, in the
// same segment: two stray bytes after every reply, or every fifth reply sent twice. The meter is
// identified and logged as behind a plain peer: the same rows, no error, no link reset.
class PaddedRepliesTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(CopyShippedTemplates(Home + "TMPL"));
        UseFamily(dfQuorvaK, RegisterQuorvaKFamily);
        FillQuorvaKProfile(Sim, 1, QStringLiteral("K"));
        ASSERT_TRUE(Sim.StartTcp());
    }

    MeterSim Sim;
};

TEST_F(PaddedRepliesTest, AMeterBehindAPaddingGatewayIsLoggedAsBehindAPlainOne)
{
    const struct Case {
        const char* Name;
        TcpReplyRelay::Rewrite Reply;
    } cases[] = {
        { "plain", nullptr },
        { "two stray bytes after every reply", TcpReplyRelay::PadTwoBytes },
        { "every fifth reply doubled", TcpReplyRelay::DoubledWhere([](int i) { return i % 5 == 4; }) },
    };
    QStringList plainValues;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TcpReplyRelay relay(Sim.TcpPort());
        ASSERT_TRUE(relay.Listening());
        relay.Reply = c.Reply;
        ASSERT_TRUE(QDir(Home + "MonData").removeRecursively());
        ASSERT_TRUE(WriteOneMeterIni(Home, relay.Port(),
            "DevTypeIndex=8\r\nDevTypeName=Quorva K\r\nDevAddr=1\r\nDevMemo=Feeder\r\n"
            "MonEnabled=1\r\nMonItems=1\r\nMonIntervalMin=2\r\nMonUnitIsSec=1\r\nLogFileFormat=1\r\n"));
        const int connectionsBefore = Sim.TcpConnectionsAccepted();
        Launch({ "/L" });
        ASSERT_NO_FATAL_FAILURE(RunUnattendedStart(*Window));
        ASSERT_TRUE(Window->LoggingRunning);
        // Four records after the first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Csv("Real-Time").size() >= 6; }, 60000))
            << Csv("Real-Time").size() << " lines";
        const TDeviceFormRef form = TDeviceFormRef::Of(MdiChildForms(true).value(0));
        ASSERT_TRUE(form.IsDevice());
        const TCommFigures figures = form.Figures();
        EXPECT_EQ(figures.Status, 1) << "Normal";
        EXPECT_EQ(figures.Errors, 0);
        EXPECT_EQ(figures.NoResponse, 0);
        EXPECT_EQ(Sim.TcpConnectionsAccepted() - connectionsBefore, 1) << "the link was never reset";
        EXPECT_GT(relay.Replies(), 10);
        // Every record holds the meter's values (the time column aside), as behind the plain peer.
        QStringList values;
        const QStringList lines = Csv("Real-Time");
        for (int i = 1; i < lines.size() && values.size() < 4; ++i)
            if (lines[i] != QLatin1String("EOF"))
                values += lines[i].section(QLatin1Char(','), 1);
        ASSERT_EQ(values.size(), 4);
        if (plainValues.isEmpty()) {
            plainValues = values;
            for (const QString& v : values)
                EXPECT_FALSE(QString(v).remove(QLatin1Char(',')).isEmpty()) << "a row without values";
        }
        EXPECT_EQ(values, plainValues);
        Window.reset();
        AppClosing = false;
    }
}

} // namespace
