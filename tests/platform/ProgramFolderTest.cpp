/*
 * Checks that the program folder is the executable's own unless LOGRIFT_HOME names another, and
 * that it ends in one slash whether or not the variable does.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ProgramFolder, ExecutableFolderOrHomeVariable)
{
    const QByteArray saved = qgetenv("LOGRIFT_HOME");
    qunsetenv("LOGRIFT_HOME");
    EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath() + "/");

    QTemporaryDir dir;
    qputenv("LOGRIFT_HOME", dir.path().toUtf8());
    EXPECT_EQ(ProgramFolder(), dir.path() + "/");
    qputenv("LOGRIFT_HOME", (dir.path() + "/").toUtf8());
    EXPECT_EQ(ProgramFolder(), dir.path() + "/");

    // A null value means the variable was not set, which differs from set but empty.
    if (saved.isNull())
        qunsetenv("LOGRIFT_HOME");
    else
        qputenv("LOGRIFT_HOME", saved);
}
