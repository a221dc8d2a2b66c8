/*
 * Helpers for tests that need files on disk or a real X display. Bytes are turned into hex text
 * and back, shipped templates are copied, and settings files are put together as text in memory
 * and written in one go. For window tests, RunOnDesktop builds a TDesktop, which starts Xvfb,
 * learns its display number, and only then starts openbox on it. It then runs the current test
 * again as a child process in that environment. Failures come back as false, an empty result or
 * the Failure text, and RunOnDesktop turns them into test failures.
 */
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <ctime>
#include <iostream>

QString HexBytes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QByteArray BytesFromHex(const QString& text)
{
    QString clean = text;
    clean.remove(' ').remove(',');
    return QByteArray::fromHex(clean.toLatin1());
}

double ProcessCpuSeconds()
{
    timespec t {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

QString ShippedTemplateFolder()
{
    // The source folder comes from the build, not from __FILE__: a compiler cache may make that relative.
    return QDir::cleanPath(QStringLiteral(LOGRIFT_TEST_SOURCE_DIR) + QStringLiteral("/resources/TMPL"));
}

bool CopyShippedTemplates(const QString& folder, const QStringList& patterns)
{
    const QDir shipped(ShippedTemplateFolder());
    const QStringList names = shipped.entryList(patterns, QDir::Files);
    // The match is checked first, so patterns that fit nothing leave no new folder behind.
    if (names.isEmpty() || !QDir().mkpath(folder))
        return false;
    // QFile::copy does not overwrite: a template already in the folder ends the copying with
    // false, and those copied before it stay.
    for (const QString& name : names)
        if (!QFile::copy(shipped.filePath(name), QDir(folder).filePath(name)))
            return false;
    return true;
}

bool WriteOneMeterIni(const QString& home, int port, const QByteArray& meterKeys)
{
    // The empty third member is the serial path, which selects the network branch in
    // WriteMetersIni.
    return WriteMetersIni(home, port, { { "Net", meterKeys, {} } });
}

bool WriteMetersIni(const QString& home, int port, const QList<TIniMeter>& meters)
{
    // The name is appended as it is, so without the closing "/" the file would land beside the
    // folder under a joined name.
    QFile f(home + QStringLiteral("Logrift.ini"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray count = QByteArray::number(meters.size());
    QByteArray comm = "[Comm]\r\nComCount=" + count + "\r\n";
    QByteArray monitoring = "[Monitoring]\r\nMonCount=" + count + "\r\n";
    QByteArray serialPorts;
    for (int k = 0; k < meters.size(); ++k) {
        const QByteArray n = QByteArray::number(k);
        comm += "[Port_" + n + "]\r\nName=" + meters[k].Connection;
        if (meters[k].SerialPath.isEmpty()) {
            comm += "\r\nType=1\r\nHost=127.0.0.1\r\nPort=" + QByteArray::number(port) + "\r\nQueryInterval=20\r\n";
        } else {
            // The same number ties the two sections together: the meter at index 1 gets
            // PortNum=101 here and its path under COM101 in [SerialPorts].
            const QByteArray number = QByteArray::number(100 + k);
            comm += "\r\nType=0\r\nPortNum=" + number + "\r\nParity=None 1\r\nQueryInterval=20\r\n";
            serialPorts += "COM" + number + "=" + meters[k].SerialPath + "\r\n";
        }
        // The keys must end with their own line break, or the next section's header would run on
        // in the last key's line.
        monitoring += "[Meter_" + n + "]\r\nPortID=" + meters[k].Connection + "\r\n" + meters[k].Keys;
    }
    QByteArray text = comm + monitoring;
    if (!serialPorts.isEmpty())
        text += "[SerialPorts]\r\n" + serialPorts;
    // Writes are buffered, so a full disk may show only at the flush; both results count.
    return f.write(text) == text.size() && f.flush();
}

bool WriteSharedLineIni(const QString& home, int port, const QList<QByteArray>& meterKeys)
{
    QFile f(home + QStringLiteral("Logrift.ini"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text = "[Comm]\r\nComCount=1\r\n[Port_0]\r\nName=Net\r\nType=1\r\nHost=127.0.0.1\r\nPort="
        + QByteArray::number(port) + "\r\n[Monitoring]\r\nMonCount=" + QByteArray::number(meterKeys.size()) + "\r\n";
    for (int k = 0; k < meterKeys.size(); ++k)
        text += "[Meter_" + QByteArray::number(k) + "]\r\nPortID=Net\r\n" + meterKeys[k];
    return f.write(text) == text.size() && f.flush();
}

QByteArray ReadFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool OnDesktop()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

namespace {

// Ends a helper process that would otherwise outlive the test.
void Stop(QProcess& process)
{
    // A process that never started also ends here, so a half-built TDesktop can be destroyed.
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

TDesktop::TDesktop()
{
    if (!Dir.isValid()) {
        Failure = "no temporary folder";
        return;
    }
    // Xvfb picks a free display itself and writes its number on the descriptor named.
    Server.start(QStringLiteral("Xvfb"),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    if (!Server.waitForStarted(10000)) {
        Failure = "Xvfb (scripts/setup.sh installs it): " + Server.errorString().toStdString();
        return;
    }
    QByteArray number;
    // A display number that never comes is told below.
    [[maybe_unused]] const bool said = QTest::qWaitFor(
        [&] {
            // The output may come in pieces: "1" and then "02\n" make display 102, and only the
            // line break shows that the number is complete.
            number += Server.readAllStandardOutput();
            return number.contains('\n') || Server.state() == QProcess::NotRunning;
        },
        20000);
    number = number.trimmed();
    if (number.isEmpty()) {
        Failure = "Xvfb gave no display: " + Server.readAllStandardError().toStdString();
        return;
    }
    Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(number));
    Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Dir.path());
    Env.insert(QStringLiteral("XDG_CACHE_HOME"), Dir.path());
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The window manager tells that it manages the display by running its start-up command.
    const QString ready = Dir.filePath(QStringLiteral("wm-ready"));
    Manager.setProcessEnvironment(Env);
    Manager.start(QStringLiteral("openbox"),
        { QStringLiteral("--sm-disable"), QStringLiteral("--startup"), QStringLiteral("touch ") + ready });
    if (!Manager.waitForStarted(10000)) {
        Failure = "openbox (scripts/setup.sh installs it): " + Manager.errorString().toStdString();
        return;
    }
    // The wait also ends when openbox exits, so the marker file is looked for once more to tell a
    // start from an early end.
    if (!QTest::qWaitFor([&] { return QFile::exists(ready) || Manager.state() == QProcess::NotRunning; }, 20000)
        || !QFile::exists(ready))
        Failure = "openbox did not start: " + Manager.readAllStandardError().toStdString();
}

TDesktop::~TDesktop()
{
    // The window manager is a client of the display, so it goes before the server.
    Stop(Manager);
    Stop(Server);
}

QByteArray TDesktop::Run(const QStringList& xdotool) const
{
    QProcess tool;
    tool.setProcessEnvironment(Env);
    tool.start(QStringLiteral("xdotool"), xdotool);
    // This is false for a missing xdotool as well as for a timeout; callers get an empty result
    // either way.
    if (!tool.waitForFinished(10000)) {
        Stop(tool);
        return {};
    }
    return tool.readAllStandardOutput().trimmed();
}

QString TDesktop::ActiveTitle() const
{
    // xdotool chains the two commands: the first picks the window whose name the second prints.
    return QString::fromUtf8(Run({ QStringLiteral("getactivewindow"), QStringLiteral("getwindowname") }));
}

void RunOnDesktop()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_TRUE(test);
    const TDesktop desktop;
    ASSERT_TRUE(desktop.Failure.empty()) << desktop.Failure;
    QProcess child;
    // The xcb platform in this environment makes OnDesktop true in the child, so the test runs its
    // body there instead of starting yet another child.
    child.setProcessEnvironment(desktop.Env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
    child.start(QCoreApplication::applicationFilePath(), { filter });
    ASSERT_TRUE(child.waitForStarted(10000)) << child.errorString().toStdString();
    const bool finished = child.waitForFinished(240000);
    const QByteArray output = child.readAll();
    // Printed before the checks below, since a failed ASSERT leaves the function and the child's
    // own messages would be lost.
    std::cout << output.toStdString() << std::flush;
    if (!finished)
        Stop(child);
    ASSERT_TRUE(finished) << "the test on the desktop did not finish";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    // It ran, rather than finding nothing by that name.
    if (child.exitCode() == 0) {
        // GoogleTest also exits with 0 when the filter matches nothing or the test is skipped, but
        // then it reports 0 tests passed.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << "the test did not run on the desktop";
    }
}
