#include "IniFile.h"
#include "InstanceRegistry.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// One running copy as the registry sees it: its list entry and its main-window lock.
struct RunningCopy {
    QStringList Paths;
    std::unique_ptr<TMainWindowLock> Lock;
};

class InstanceTest : public ::testing::Test {
protected:
    QString Folder() const { return Dir.path() + QStringLiteral("/Strandmere/Logrift"); }

    // The start check and, when it passes, the main window's claim and lock.
    std::unique_ptr<RunningCopy> Start(const QString& exeFolder)
    {
        TInstanceRegistry registry(Folder());
        auto copy = std::make_unique<RunningCopy>();
        if (!registry.CheckStart(exeFolder, copy->Paths, TMainWindowLock::AnyMainWindowOpen(Folder())))
            return nullptr;
        copy->Lock = std::make_unique<TMainWindowLock>(Folder());
        EXPECT_TRUE(copy->Lock->Acquire());
        registry.Claim(exeFolder, copy->Paths);
        return copy;
    }
    void Stop(std::unique_ptr<RunningCopy>& copy, const QString& exeFolder)
    {
        TInstanceRegistry(Folder()).Release(exeFolder, copy->Paths);
        copy.reset();
    }
    QStringList Values() const { return TInstanceRegistry(Folder()).ReadValues(); }

    QTemporaryDir Dir;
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

TEST_F(InstanceTest, ValuesLeftByAKilledCopyAreClearedOnlyWhenNoCopyRuns)
{
    // A copy from /opt/killed/ ended without giving its value back.
    IniFile stale(Folder() + "/Instance.ini");
    stale.WriteString("Instance", "3", "/opt/killed/");
    ASSERT_TRUE(QDir().mkpath(Folder()) && stale.UpdateFile());

    auto running = Start("/opt/a/"); // no main window open: every value is cleared first
    ASSERT_TRUE(running);
    EXPECT_EQ(Values(), QStringList({ "/opt/a/", "", "", "", "", "", "", "" }));

    // While a copy runs, a stale value stays and refuses its folder.
    IniFile list(Folder() + "/Instance.ini");
    list.WriteString("Instance", "5", "/opt/killed/");
    ASSERT_TRUE(list.UpdateFile());
    EXPECT_FALSE(Start("/opt/killed/"));
    EXPECT_EQ(Values().at(4), "/opt/killed/");
    Stop(running, "/opt/a/");
    EXPECT_TRUE(Start("/opt/killed/")); // no copy runs any more
}

TEST_F(InstanceTest, AListThatCannotBeOpenedEndsTheStart)
{
    // The folder's place is taken by a file.
    QFile blocker(Dir.path() + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TInstanceRegistry registry(Dir.path() + "/blocked/Logrift");
    QStringList paths;
    EXPECT_FALSE(registry.CheckStart("/opt/a/", paths, false));
    EXPECT_EQ(paths.size(), 8);
    registry.Claim("/opt/a/", paths); // skipped without a word
    EXPECT_EQ(paths, QStringList(8));
}

} // namespace
