#include "Clock.h"
#include "IniFile.h"
#include "ProgramHome.h"
#include "ProgramStart.h"
#include "Prompts.h"
#include "TestUtil.h"
#include "frmLogo.h"
#include "frmMain.h"
#include "glbMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The main window with its connection and device hooks recorded and answered by the test.
class TestMainWindow : public TFormOrblink {
public:
    using TFormOrblink::TFormOrblink;

    QStringList Calls;
    int DeviceWindows = 0;
    bool HasDevices = false;
    bool Logging = false;

protected:
    int DeviceWindowCount() const override { return DeviceWindows; }
    void RunNewConnection() override { Calls << "New"; }
    void RunEditConnection(int index) override { Calls << QStringLiteral("Edit %1").arg(index); }
    void OperateAddDevice() override { Calls << "AddDevice"; }
    bool AnyConnectionHasDevices() const override { return HasDevices; }
    void OperateStartComm() override { Calls << "StartComm"; }
    bool AnyLoggingConnection() const override { return Logging; }
    void OperateStartMonitor() override { Calls << "StartMonitor"; }
    void OperateStopComm() override { Calls << "StopComm"; }
    void SaveDeviceSettingsFile(int index) override { Calls << QStringLiteral("Pmt %1").arg(index); }
    void CreateConnectionObjects() override { Calls << "CreateConnections"; }
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Home = UseProgramHome(Dir);
        ASSERT_FALSE(Home.isEmpty());
    }
    QString RegistryFolder() const { return Dir.path() + QStringLiteral("/config"); }
    QString IniPath() const { return Home + QStringLiteral("Logrift.ini"); }
    void WriteIni(const QByteArray& text)
    {
        QFile f(IniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QByteArray ReadIni() const
    {
        QFile f(IniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::unique_ptr<TestMainWindow> Create(const QStringList& arguments = {})
    {
        auto window = std::make_unique<TestMainWindow>(TInstanceRegistry(RegistryFolder()), arguments);
        window->FormCreate();
        EXPECT_EQ(window->Calls, QStringList({ "CreateConnections" }));
        window->Calls.clear();
        return window;
    }
    QStringList Instances() const { return TInstanceRegistry(RegistryFolder()).ReadValues(); }

    QTemporaryDir Dir;
    QString Home;
};

// The start as main() runs it: two seconds of splash on the program clock, then the instance check.
TEST_F(StartupTest, StartFromOneFolderAndFromTwoFolders)
{
    const QByteArray savedHome = qgetenv("LOGRIFT_HOME");
    ManualClock clock;
    ClockScope scope(clock);
    const QDateTime begin = clock.Now();

    qputenv("LOGRIFT_HOME", Home.toUtf8());
    std::unique_ptr<TFormOrblink> first = StartProgram({}, RegistryFolder());
    ASSERT_TRUE(first);
    EXPECT_EQ(begin.msecsTo(clock.Now()), 2000); // the splash waited on the clock, not in real time
    EXPECT_EQ(FormLogo, nullptr); // freed before the message loop
    EXPECT_EQ(ExeFolder, Home);
    EXPECT_EQ(Instances().first(), Home);
    EXPECT_EQ(first->windowTitle(), "Logrift 3.6.7");

    EXPECT_FALSE(StartProgram({}, RegistryFolder())); // same folder: ends silently

    const QString other = Dir.path() + QStringLiteral("/other/");
    QDir().mkpath(other);
    qputenv("LOGRIFT_HOME", other.toUtf8());
    std::unique_ptr<TFormOrblink> second = StartProgram({}, RegistryFolder());
    ASSERT_TRUE(second);
    EXPECT_EQ(Instances().mid(0, 2), QStringList({ Home, other }));

    second.reset();
    EXPECT_EQ(Instances().at(1), "");
    first.reset();
    EXPECT_EQ(Instances(), QStringList(8));
    qputenv("LOGRIFT_HOME", savedHome);
}

// A copy killed between writing a temporary file and renaming it over the configuration (or the
// instance list) leaves the temporary file; the next start removes it, and nothing else.
TEST_F(StartupTest, StaleTemporaryFilesOfOurOwnAreRemovedAtStart)
{
    const QByteArray savedHome = qgetenv("LOGRIFT_HOME");
    ManualClock clock;
    ClockScope scope(clock);
    WriteIni("[Comm]\r\nComCount=0\r\n");
    ASSERT_TRUE(QDir().mkpath(RegistryFolder()));
    auto touch = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Comm]\r\nComCount=0\r\n");
    };
    const QStringList stale = { Home + "Logrift.ini.lrtmp-Ab12Cd", Home + "Logrift.ini.lrtmp-zzzzzz",
        RegistryFolder() + "/Instance.ini.lrtmp-Q9w8E7" };
    // A user's copies, whatever their names look like, and names near ours.
    const QStringList kept = { Home + "Logrift.ini.backup", Home + "Logrift.ini.Ab12Cd", Home + "Logrift.ini.bak",
        Home + "Logrift.ini.lrtmp-Ab12C", Home + "Logrift.ini.lrtmp-Ab12Cde", Home + "logrift.ini.lrtmp-Ab12Cd",
        Home + "Other.ini.lrtmp-Ab12Cd", Home + "Logrift.inilrtmp-Ab12Cd", RegistryFolder() + "/Instance.ini.Q9w8E7" };
    for (const QString& path : stale + kept)
        touch(path);

    qputenv("LOGRIFT_HOME", Home.toUtf8());
    std::unique_ptr<TFormOrblink> window = StartProgram({}, RegistryFolder());
    ASSERT_TRUE(window);
    for (const QString& path : stale)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    for (const QString& path : kept)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFile::exists(IniPath()));
    window.reset();
    qputenv("LOGRIFT_HOME", savedHome);
}

TEST_F(StartupTest, SplashShowsItsPicture)
{
    TFormLogo logo;
    const auto* image = logo.findChild<QLabel*>("Image1");
    ASSERT_NE(image, nullptr);
    // Decoded from the JPEG built into the program.
    EXPECT_EQ(image->pixmap().size(), QSize(514, 303));
    EXPECT_EQ(logo.size(), QSize(516, 305));
}

TEST_F(StartupTest, ClosingWithAndWithoutChanges)
{
    // Written as the program writes it, with a comment of the user's.
    auto window = Create();
    {
        ScriptedPrompts prompts;
        prompts.Answer(PromptAnswer::Yes);
        EXPECT_TRUE(window->close());
        EXPECT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked().first().Caption, "Confirm");
        EXPECT_EQ(prompts.Asked().first().Text, "Are you sure you want to quit the application?");
        // A plain question: Yes and No, no icon.
        EXPECT_EQ(prompts.Asked().first().Buttons, PromptButtons::YesNo);
        EXPECT_EQ(prompts.Asked().first().Icon, PromptIcon::None);
    }
    window.reset();
    const QByteArray written = "; mine\r\n" + ReadIni();
    WriteIni(written);

    window = Create();
    window->show();
    {
        ScriptedPrompts prompts;
        prompts.Answer(PromptAnswer::No).Answer(PromptAnswer::Yes);
        EXPECT_FALSE(window->close()); // No: the window stays
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->Calls.isEmpty()); // nothing disconnected
        EXPECT_TRUE(window->close());
        EXPECT_EQ(window->Calls, QStringList({ "StopComm" }));
        EXPECT_TRUE(AppClosing);
    }
    EXPECT_EQ(ReadIni(), written); // nothing changed: the file's bytes stay

    window = Create();
    window->Options.AutoTime = false;
    MaxDeviceWindows = 4;
    window->LoggingRunning = true;
    {
        ScriptedPrompts prompts;
        prompts.Answer(PromptAnswer::Ok);
        EXPECT_FALSE(window->close()); // refused while logging, but saved all the same
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked().first().Caption, "Prompt");
        EXPECT_EQ(prompts.Asked().first().Text, "Please stop data logging before quitting the application.");
    }
    IniFile saved(IniPath());
    EXPECT_FALSE(saved.ReadBool("Monitoring", "AutoTime", true));
    EXPECT_EQ(saved.ReadInteger("Comm", "MaxMDIChildCount", 0), 4);
    EXPECT_TRUE(ReadIni().startsWith("; mine\r\n"));
}

// A folder that cannot be written must never keep the user from quitting.
TEST_F(StartupTest, AConfigurationThatCannotBeWrittenIsReportedAndClosingStaysPossible)
{
    ASSERT_TRUE(QDir().mkpath(IniPath())); // the name is taken by a folder
    auto window = Create();
    ScriptedPrompts prompts;
    prompts.Answer(PromptAnswer::No).Answer(PromptAnswer::Yes);
    EXPECT_FALSE(window->close());
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked().first().Caption, "Error");
    EXPECT_TRUE(prompts.Asked().first().Text.contains("could not be saved"))
        << prompts.Asked().first().Text.toStdString();
    EXPECT_EQ(prompts.Asked().first().Buttons, PromptButtons::YesNo);
    EXPECT_TRUE(window->close()); // Yes: quits without asking again
    EXPECT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(window->Calls, QStringList({ "StopComm" }));
}

TEST_F(StartupTest, RememberedDevicesAreReadAndWrittenBack)
{
    WriteIni("[Comm]\r\nComCount=1\r\nPasswordAlways=0\r\n[Port_0]\r\nName=Line 1\r\nType=0\r\n"
             "[Monitoring]\r\nMonCount=4\r\nExcelSheetMaxRow=100\r\nMonDataStartRow=5\r\n"
             "[Meter_0]\r\nPortID=Line 1\r\nDevAddr=5\r\nDevMemo=A\r\n"
             "[Meter_1]\r\nPortID=Line 1\r\nDevAddr=0\r\nDevMemo=Broadcast\r\n"
             "[Meter_2]\r\nPortID=Line 1\r\nDevAddr=9\r\nDevMemo=C\r\n"
             "[Meter_3]\r\nPortID=Gone\r\nDevAddr=7\r\nDevMemo=D\r\n");
    auto window = Create();
    ScriptedPrompts prompts;
    prompts.Answer(PromptAnswer::Ok); // the broadcast device is named at start
    window->show();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked().first().Caption, "Warning");
    EXPECT_TRUE(prompts.Asked().first().Text.endsWith("Meter_1"));
    EXPECT_EQ(window->MaxSheetRows(), 106);
    ASSERT_EQ(TMainWindowLink::Current(), window.get()); // what devices ask of the main window
    EXPECT_FALSE(TMainWindowLink::Current()->PasswordAlways());
    EXPECT_EQ(TMainWindowLink::Current()->ExcelSheetMaxRow(), 100);
    prompts.Answer(PromptAnswer::Yes);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(window->Calls, QStringList({ "Pmt 0", "Pmt 2", "StopComm" }));
    IniFile saved(IniPath());
    EXPECT_EQ(saved.ReadInteger("Monitoring", "MonCount", 0), 3);
    EXPECT_EQ(saved.ReadString("Meter_0", "DevMemo", ""), "A");
    // The broadcast device is not restored, but its section stays in its place as it was.
    EXPECT_EQ(saved.ReadSectionValues("Meter_1"), QStringList({ "PortID=Line 1", "DevAddr=0", "DevMemo=Broadcast" }));
    EXPECT_EQ(saved.ReadString("Meter_2", "DevMemo", ""), "C");
    EXPECT_EQ(saved.ReadString("Meter_3", "DevMemo", ""), "D"); // no such connection: not restored
    EXPECT_EQ(saved.ReadString("Port_0", "Name", ""), "Line 1");
}

TEST_F(StartupTest, StartUpTimerLeadsANewUserThrough)
{
    auto window = Create();
    window->show();
    QTimer* timer = window->TimerShowDialog();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !timer->isActive(); }, 5000));
    EXPECT_EQ(window->Calls, QStringList({ "New" })); // no connection was made in the (empty) dialog

    WriteIni("[Comm]\r\nComCount=2\r\n[Port_0]\r\nName=A\r\n[Port_1]\r\nName=B\r\n");
    window = Create();
    window->HasDevices = true;
    window->show();
    window->TimerShowDialogTimer();
    EXPECT_EQ(window->Calls, QStringList({ "AddDevice", "StartComm" }));
}

// "/L" (any case) with restored devices: connect 2 s after the first tick, log 30 s after that.
TEST_F(StartupTest, ParameterLConnectsAndStartsLogging)
{
    for (const bool withL : { true, false }) {
        auto window = Create(withL ? QStringList({ "/l" }) : QStringList({ "/x" }));
        window->DeviceWindows = 1;
        window->HasDevices = true;
        window->Logging = true;
        window->show();
        QTimer* timer = window->TimerShowDialog();
        window->TimerShowDialogTimer();
        if (!withL) {
            EXPECT_FALSE(timer->isActive());
            EXPECT_TRUE(window->Calls.isEmpty());
            continue;
        }
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), 2000);
        window->TimerShowDialogTimer();
        EXPECT_EQ(window->Calls, QStringList({ "StartComm" }));
        EXPECT_EQ(timer->interval(), 30000);
        EXPECT_TRUE(timer->isActive());
        window->TimerShowDialogTimer();
        EXPECT_EQ(window->Calls, QStringList({ "StartComm", "StartMonitor" }));
        EXPECT_FALSE(timer->isActive());
    }
}

} // namespace

namespace {

// The real program, started twice from one folder and once from another: the lock and the list
// work between processes, and a refused copy started unattended ends by itself after its splash,
// with a failing exit code (attended, it shows why in a box first).
TEST(ProgramProcessTest, ASecondCopyFromTheSameFolderEnds)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/logrift");
    if (!QFile::exists(program))
        GTEST_SKIP() << "the program is not built";
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/home/");
    const QString other = dir.path() + QStringLiteral("/other/");
    QDir().mkpath(home);
    QDir().mkpath(other);
    const TInstanceRegistry registry(dir.path() + QStringLiteral("/config/Strandmere/Logrift"));

    auto start = [&](QProcess& process, const QString& folder, const QStringList& arguments = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LOGRIFT_HOME", folder);
        env.insert("XDG_CONFIG_HOME", dir.path() + QStringLiteral("/config"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    };
    QProcess first;
    start(first, home);
    ASSERT_TRUE(QTest::qWaitFor([&] { return registry.ReadValues().first() == home; }, 60000));

    QProcess same;
    start(same, home, { "/L" });
    ASSERT_TRUE(same.waitForFinished(60000));
    EXPECT_EQ(same.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(same.exitCode(), 1);
    EXPECT_EQ(registry.ReadValues().mid(0, 2), QStringList({ home, "" }));

    QProcess second;
    start(second, other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return registry.ReadValues().at(1) == other; }, 60000));
    EXPECT_EQ(first.state(), QProcess::Running);

    for (QProcess* p : { &first, &second }) {
        p->kill();
        p->waitForFinished(10000);
    }
}

} // namespace
