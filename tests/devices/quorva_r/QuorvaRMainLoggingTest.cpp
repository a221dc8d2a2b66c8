// "/L" with a remembered Quorva-R: the real main window connects, starts data logging without a
// question and the meter's records reach its CSV files.

#include "MeterSim.h"
#include "Prompts.h"
#include "QuorvaRFamily.h"
#include "QuorvaRProfile.h"
#include "ProgramHome.h"
#include "TestUtil.h"
#include "frmDevice.h"
#include "frmMain.h"
#include "glbMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Registers the Quorva-R family and fills a simulated meter first, then builds the main window
// from an ini file that already names them, so start-up finds what it needs. The window lives in
// its own block and is gone before the CSV fields are compared. The family creator that was
// replaced at the start is handed back at the end.
TEST(QuorvaRMainLogging, StartedWithLLogsTheMeterIntoCsvFiles)
{
    QTemporaryDir dir;
    const QString home = UseProgramHome(dir);
    ASSERT_FALSE(home.isEmpty());
    ASSERT_TRUE(CopyShippedTemplates(home + "TMPL", { "Mon_Quorva-R.*" }));
    ScriptedPrompts script;
    const TDeviceFamilyCreator previous = RegisterQuorvaRFamily();
    MeterSim sim;
    FillQuorvaRProfile(sim, 3, QStringLiteral("R7"));
    ASSERT_TRUE(sim.StartTcp());
    {
        ASSERT_TRUE(WriteOneMeterIni(home, sim.TcpPort(),
            "DevTypeIndex=3\r\nDevTypeName=Quorva-R7\r\nDevAddr=3\r\nDevMemo=Feeder\r\n"
            "MonEnabled=1\r\nMonItems=1,0,0,0,1\r\nMonIntervalMin=2\r\nMonUnitIsSec=1\r\nLogFileFormat=1\r\n"
            "LogFileName=Feeder\r\n"));
    }
    const QDir logs(home + "MonData");
    // Yields the data lines of one group's CSV file, without the "EOF" mark and the first line. No
    // matching file, one that cannot be opened and one with just its first line all give an empty
    // list, so the wait below can simply call it again.
    const auto records = [&](const QString& group) {
        const QStringList names = logs.entryList({ "Feeder.*." + group + ".csv" }, QDir::Files);
        QFile file(logs.filePath(names.value(0)));
        if (names.isEmpty() || !file.open(QIODevice::ReadOnly))
            return QStringList();
        QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
        lines.removeAll("EOF");
        return lines.mid(1);
    };
    {
        auto window = std::make_unique<TFormOrblink>(
            TInstanceRegistry(dir.path() + QStringLiteral("/config")), QStringList { "/L" });
        window->FormCreate();
        window->show();
        window->UpdateActions();
        QTimer* timer = window->TimerShowDialog();
        ASSERT_TRUE(QTest::qWaitFor([&] { return timer->interval() == 2000; }, 5000));
        // The 2 s and 30 s waits are run at once.
        timer->stop();
        // The handler is called by hand with the timer stopped, so that the timer cannot run the
        // same step again while qWaitFor turns the event loop.
        window->TimerShowDialogTimer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->AnyConnectionPolling(); }, 10000));
        timer->stop();
        window->TimerShowDialogTimer();
        ASSERT_TRUE(window->LoggingRunning);
        EXPECT_TRUE(script.Asked().isEmpty());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !records("Energy").isEmpty() && !records("Real-Time").isEmpty(); }, 30000));
        window.reset();
        // This global outlives the window, so it is put back for tests that run later in the same
        // process.
        AppClosing = false;
    }
    RegisterDeviceFamily(dfQuorvaR, previous);
    const QStringList energy = records("Energy").value(0).split(',');
    ASSERT_EQ(energy.size(), 10);
    EXPECT_EQ(energy[1], "12345.6");
    EXPECT_EQ(records("Real-Time").value(0).split(',').size(), 33);
}

} // namespace
