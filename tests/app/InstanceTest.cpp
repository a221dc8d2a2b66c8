#include "IniFile.h"
#include "InstanceRegistry.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

// One running copy as the registry sees it: its list entry, its main-window lock and its registry,
// which holds the lock of its place.
struct RunningCopy {
    QStringList Paths;
    std::unique_ptr<TMainWindowLock> Lock;
    std::unique_ptr<TInstanceRegistry> Registry;
};

class InstanceTest : public ::testing::Test {
protected:
    QString Folder() const { return Dir.path() + QStringLiteral("/Strandmere/Logrift"); }

    // The start check and, when it passes, the main window's claim and lock.
    std::unique_ptr<RunningCopy> Start(const QString& exeFolder)
    {
        auto copy = std::make_unique<RunningCopy>();
        copy->Registry = std::make_unique<TInstanceRegistry>(Folder());
        if (!copy->Registry->CheckStart(exeFolder, copy->Paths, TMainWindowLock::AnyMainWindowOpen(Folder()), &Refusal))
            return nullptr;
        copy->Lock = std::make_unique<TMainWindowLock>(Folder());
        EXPECT_TRUE(copy->Lock->Acquire());
        copy->Registry->Claim(exeFolder, copy->Paths);
        return copy;
    }
    void Stop(std::unique_ptr<RunningCopy>& copy, const QString& exeFolder)
    {
        TInstanceRegistry(Folder()).Release(exeFolder, copy->Paths);
        copy.reset();
    }
    QStringList Values() const { return TInstanceRegistry(Folder()).ReadValues(); }

    QTemporaryDir Dir;
    QString Refusal; // why the last start was refused
};

TEST_F(InstanceTest, CopiesFromOneFolderAndFromSeveralFolders)
{
    EXPECT_FALSE(TMainWindowLock::AnyMainWindowOpen(Folder()));
    auto first = Start("/opt/a/");
    ASSERT_TRUE(first);
    EXPECT_TRUE(QFile::exists(Folder() + "/Instance.ini")); // created on the first start
    EXPECT_EQ(Values().first(), "/opt/a/");
    EXPECT_TRUE(TMainWindowLock::AnyMainWindowOpen(Folder()));

    EXPECT_FALSE(Start("/opt/a/")); // the same folder again: refused, the first copy untouched
    EXPECT_EQ(Refusal,
        "Logrift is already running from the folder /opt/a/. Use that window (it may be minimised), or close it "
        "first; to run two copies at once, start the second from a folder of its own.");
    EXPECT_EQ(Values().first(), "/opt/a/");
    auto upper = Start("/opt/A/"); // another spelling counts as another folder
    ASSERT_TRUE(upper);
    EXPECT_EQ(Values().at(1), "/opt/A/");

    std::vector<std::unique_ptr<RunningCopy>> more;
    for (int i = 2; i < 8; ++i) {
        more.push_back(Start(QStringLiteral("/opt/%1/").arg(i)));
        ASSERT_TRUE(more.back());
    }
    EXPECT_FALSE(Start("/opt/ninth/")); // all eight places taken
    EXPECT_TRUE(Refusal.contains("8 copies are running already")) << Refusal.toStdString();

    Stop(upper, "/opt/A/");
    EXPECT_EQ(Values().at(1), "");
    auto ninth = Start("/opt/ninth/");
    ASSERT_TRUE(ninth);
    EXPECT_EQ(Values().at(1), "/opt/ninth/"); // the first free place

    Stop(ninth, "/opt/ninth/");
    for (int i = 2; i < 8; ++i)
        Stop(more[i - 2], QStringLiteral("/opt/%1/").arg(i));
    Stop(first, "/opt/a/");
    EXPECT_EQ(Values(), QStringList(8));
    EXPECT_FALSE(TMainWindowLock::AnyMainWindowOpen(Folder()));
}

TEST_F(InstanceTest, PlacesOfCopiesThatNoLongerRunAreFreedAtTheNextStart)
{
    // A copy from /opt/killed/ ended without giving its value back.
    IniFile stale(Folder() + "/Instance.ini");
    stale.WriteString("Instance", "3", "/opt/killed/");
    ASSERT_TRUE(QDir().mkpath(Folder()) && stale.UpdateFile());

    auto running = Start("/opt/a/"); // no main window open: every value is cleared first
    ASSERT_TRUE(running);
    EXPECT_EQ(Values(), QStringList({ "/opt/a/", "", "", "", "", "", "", "" }));

    // While a copy runs, a value whose copy is gone is freed too, and its folder starts again.
    auto other = Start("/opt/b/");
    ASSERT_TRUE(other);
    other->Registry.reset(); // killed: the system drops the lock of its place
    other->Lock.reset();
    auto again = Start("/opt/b/");
    ASSERT_TRUE(again) << Refusal.toStdString();
    EXPECT_EQ(Values().mid(0, 2), QStringList({ "/opt/a/", "/opt/b/" }));

    // Eight places held by copies of which all but one are gone: a ninth folder starts.
    std::vector<std::unique_ptr<RunningCopy>> more;
    for (int i = 2; i < 8; ++i) {
        more.push_back(Start(QStringLiteral("/opt/%1/").arg(i)));
        ASSERT_TRUE(more.back());
    }
    EXPECT_FALSE(Start("/opt/ninth/"));
    more.back()->Registry.reset();
    EXPECT_TRUE(Start("/opt/ninth/"));
    EXPECT_EQ(Values().at(7), "/opt/ninth/");
}

TEST_F(InstanceTest, AListThatCannotBeOpenedEndsTheStart)
{
    // The folder's place is taken by a file.
    QFile blocker(Dir.path() + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TInstanceRegistry registry(Dir.path() + "/blocked/Logrift");
    QStringList paths;
    QString refusal;
    EXPECT_FALSE(registry.CheckStart("/opt/a/", paths, false, &refusal));
    EXPECT_TRUE(refusal.contains("cannot be opened")) << refusal.toStdString();
    EXPECT_EQ(paths.size(), 8);
    registry.Claim("/opt/a/", paths); // skipped without a word
    EXPECT_EQ(paths, QStringList(8));
}

} // namespace

namespace {

// The real program, started in a folder of its own with its instance list under a temporary
// configuration folder, on the offscreen platform.
class InstanceProcessTest : public ::testing::Test {
protected:
    QString Home(const QString& name) const { return Dir.path() + "/" + name + "/"; }
    QStringList Values() const { return TInstanceRegistry(Dir.path() + "/config/Strandmere/Logrift").ReadValues(); }

    std::unique_ptr<QProcess> Launch(const QString& name, const QStringList& arguments = {})
    {
        QDir().mkpath(Home(name));
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LOGRIFT_HOME", Home(name));
        env.insert("XDG_CONFIG_HOME", Dir.path() + "/config");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(LOGRIFT_PROGRAM_DIR "/logrift"), arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }
    // A running copy holds the lock of its place.
    bool PlaceHeld(qsizetype index) const
    {
        const QByteArray path = QFile::encodeName(
            Dir.path() + QStringLiteral("/config/Strandmere/Logrift/Instance.%1.lock").arg(index + 1));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return held;
    }
    // Started, and its place taken in the list (a value left by a killed copy does not count).
    std::unique_ptr<QProcess> Run(const QString& name)
    {
        auto process = Launch(name);
        const bool listed = QTest::qWaitFor(
            [&] {
                const qsizetype place = Values().indexOf(Home(name));
                return (place >= 0 && PlaceHeld(place)) || process->state() == QProcess::NotRunning;
            },
            60000);
        EXPECT_TRUE(listed && process->state() == QProcess::Running)
            << name.toStdString() << " ended: " << process->readAllStandardError().toStdString();
        return process;
    }
    static void Kill(QProcess& process)
    {
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished(10000);
    }

    QTemporaryDir Dir;
};

} // namespace

TEST_F(InstanceProcessTest, ACopyKilledWhileAnotherRunsGivesItsPlaceBackAndARefusedStartSaysWhy)
{
    auto a = Run("a");
    auto b = Run("b");
    ASSERT_EQ(a->state(), QProcess::Running);
    Kill(*a); // its value stays in the list, but nothing holds its place any more
    EXPECT_TRUE(Values().contains(Home("a")));

    auto again = Run("a");
    EXPECT_EQ(again->state(), QProcess::Running);

    // The same folder once more, unattended: refused with a reason and a failing exit code, at once.
    auto refused = Launch("a", { "/L" });
    ASSERT_TRUE(refused->waitForFinished(60000));
    EXPECT_NE(refused->exitCode(), 0);
    EXPECT_TRUE(refused->readAllStandardError().contains("Logrift is already running from the folder"));

    for (QProcess* process : { again.get(), b.get() })
        Kill(*process);
}
