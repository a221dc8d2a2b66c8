// The real program on a desktop with a window manager, driven by keys as a user drives it: Settings >
// Device Manager, a device's row, "Select Window". Only a window manager hands the activation back to
// the main window when the modal dialog closes, and with it the focus it had before.

#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Two remembered devices, "Good" in front. The list shows the front window last, so its first row is
// the window behind: each round brings the other one forward, "Dead" (not active since the start)
// first. The chosen one must be in front, as the main window's title says, and stay there when the
// Device Manager is opened and closed again.
TEST(DeviceManagerDesktop, SelectWindowBringsTheChosenDeviceForward)
{
    const TDesktop desktop;
    ASSERT_TRUE(desktop.Failure.empty()) << desktop.Failure;
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/home/");
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(WriteSharedLineIni(home, 1,
        { "DevTypeIndex=9\r\nDevTypeName=Quorva KD\r\nDevAddr=4\r\nDevMemo=Good\r\nMonEnabled=1\r\n",
            "DevTypeIndex=9\r\nDevTypeName=Quorva KD\r\nDevAddr=3\r\nDevMemo=Dead\r\nMonEnabled=1\r\n" }));
    QProcess program;
    QProcessEnvironment env = desktop.Env;
    env.insert(QStringLiteral("LOGRIFT_HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(LOGRIFT_PROGRAM_DIR "/logrift"));
    ASSERT_TRUE(program.waitForStarted(10000));
    const auto end = qScopeGuard([&] {
        program.kill();
        program.waitForFinished(10000);
    });

    QString title;
    // The main window is active and names the device in front (it passes through its bare name while
    // the front window changes).
    const auto frontIs = [&](const QString& memo, int ms) {
        return QTest::qWaitFor(
            [&] {
                title = desktop.ActiveTitle();
                return title.startsWith(QStringLiteral("Logrift "))
                    && title.contains(QStringLiteral("[%1 (Net,").arg(memo));
            },
            ms);
    };
    ASSERT_TRUE(frontIs(QStringLiteral("Good"), 60000)) << title.toStdString();
    const auto openManager = [&] {
        desktop.Run({ QStringLiteral("key"), QStringLiteral("alt+s"), QStringLiteral("d") });
        return QTest::qWaitFor([&] { return desktop.ActiveTitle() == QStringLiteral("Device Manager"); }, 20000);
    };
    for (const char* memo : { "Dead", "Good", "Dead" }) {
        SCOPED_TRACE(memo);
        ASSERT_TRUE(openManager());
        // The first row, then along the buttons "Reset Counters", "Properties" to "Select Window".
        desktop.Run({ QStringLiteral("key"), QStringLiteral("Home"), QStringLiteral("Tab"), QStringLiteral("Tab"),
            QStringLiteral("Tab"), QStringLiteral("space") });
        ASSERT_TRUE(frontIs(QString::fromLatin1(memo), 20000)) << title.toStdString();
    }
    // Opened and closed again, it leaves the front window where it is.
    ASSERT_TRUE(openManager());
    desktop.Run({ QStringLiteral("key"), QStringLiteral("Escape") });
    EXPECT_TRUE(frontIs(QStringLiteral("Dead"), 20000)) << title.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running) << program.readAll().toStdString();
}

} // namespace
