#include "LogFileNames.h"
#include "TestUtil.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(LogFileNamesTest, NamesAndFoldersAreKeptInsideTheChosenFolder)
{
    EXPECT_EQ(BuildDefaultLogFileName("Feeder 2", "Quorva K", "COM-A", 5), "Feeder 2 (Quorva K,COM-A,5)");
    EXPECT_EQ(BuildDefaultLogFileName("Feeder", "Quorva K", "", 5), "Feeder (Quorva K,,5)");

    // What is left of a path that climbs out would be a hidden file: no name, so the default.
    EXPECT_EQ(CleanLogFileName(" ../a\\b:c*? ", "dflt"), "dflt");
    EXPECT_EQ(CleanLogFileName("../../x", "dflt"), "dflt");
    EXPECT_EQ(CleanLogFileName(".hidden", "dflt"), "dflt");
    EXPECT_EQ(CleanedLogFileName(" .x"), "");
    EXPECT_EQ(CleanLogFileName("a..b.", "dflt"), "a..b.");
    EXPECT_EQ(CleanLogFileName("/", "dflt"), "dflt");
    EXPECT_EQ(CleanLogFileName("Feeder (Quorva K,Line 1,5)", "dflt"), "Feeder (Quorva K,Line 1,5)");

    QTemporaryDir dir;
    const QString home = dir.path() + "/";
    ASSERT_TRUE(QDir().mkpath(home + "logs"));
    const QString fallback = home + "MonData";
    struct Case {
        QString Folder;
        QString Expected;
    };
    const Case cases[] = {
        { " " + home + "logs// ", home + "logs" },
        { home + "logs/../logs", home + "logs/../logs" }, // a folder the user chose stays
        { "", fallback },
        { "logs/day", home + "logs/day" }, // relative: from the program folder, not the working folder
        { home + "missing", home + "missing" }, // not there yet: created when logging starts
        { home + "logs/file.txt", home + "logs/file.txt" }, // cannot be made: told when logging starts
    };
    QFile file(home + "logs/file.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const Case& c : cases)
        EXPECT_EQ(CleanLogFolder(c.Folder, home), c.Expected) << c.Folder.toStdString();
}
