/*
 * Runs InstallProgramFiles against temporary home folders and checks both the list of relative
 * paths it returns and the bytes on disk. The expected templates come from the source tree and the
 * expected guide from the program's build folder. Repeated calls on one folder show what a later
 * install replaces, restores or leaves alone.
 */
#include "ProgramFiles.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A failed ASSERT here returns only from this helper, so the calling test runs on. The file is
// closed when `f` goes out of scope, so the bytes can be read back right after the call.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(ProgramFiles, TemplatesGoIntoAnEmptyFolderButNeverOverAUsersOwn)
{
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/");
    const QDir shipped(QStringLiteral(LOGRIFT_SOURCE_DIR "/resources/TMPL"));
    const QStringList templates = shipped.entryList(QDir::Files, QDir::Name);
    // Without a minimum, a wrong source path would give an empty list and the loop below would
    // check nothing.
    ASSERT_GE(templates.size(), 20);

    // An empty folder gets every template, byte for byte, and the guide; the copies are the user's to edit.
    const QStringList written = InstallProgramFiles(home);
    for (const QString& name : templates) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(written.contains(QStringLiteral("TMPL/") + name));
        EXPECT_EQ(ReadFileBytes(home + "TMPL/" + name), ReadFileBytes(shipped.filePath(name)));
        EXPECT_TRUE(QFileInfo(home + "TMPL/" + name).isWritable());
    }
    EXPECT_TRUE(written.contains(QStringLiteral("Logrift.pdf")));
    EXPECT_TRUE(ReadFileBytes(home + "Logrift.pdf").startsWith("%PDF"));
    // The same guide that the build put next to the program.
    EXPECT_EQ(ReadFileBytes(home + "Logrift.pdf"), ReadFileBytes(QStringLiteral(LOGRIFT_PROGRAM_DIR "/Logrift.pdf")));
    EXPECT_TRUE(InstallProgramFiles(home).isEmpty()); // nothing twice

    // An edited template stays; a deleted one comes back; an old guide is replaced.
    const QString edited = home + QStringLiteral("TMPL/Mon_QuorvaK.Real-Time.txtt");
    Write(edited, "my own header\r\n");
    ASSERT_TRUE(QFile::remove(home + QStringLiteral("TMPL/Mon_QuorvaK.THD.csvt")));
    Write(home + "Logrift.pdf", "%PDF old");
    // The exact list also shows that the edited template is not reported as written.
    EXPECT_EQ(InstallProgramFiles(home), (QStringList { "Logrift.pdf", "TMPL/Mon_QuorvaK.THD.csvt" }));
    EXPECT_EQ(ReadFileBytes(edited), "my own header\r\n");
    EXPECT_EQ(ReadFileBytes(home + "TMPL/Mon_QuorvaK.THD.csvt"), ReadFileBytes(shipped.filePath("Mon_QuorvaK.THD.csvt")));
    EXPECT_EQ(ReadFileBytes(home + "Logrift.pdf"), ReadFileBytes(QStringLiteral(LOGRIFT_PROGRAM_DIR "/Logrift.pdf")));
    EXPECT_TRUE(QDir(home + "TMPL").entryList({ "*.part" }, QDir::Files).isEmpty());
}

TEST(ProgramFiles, AFolderThatCannotBeWrittenIsLeftAsItIs)
{
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/");
    // A plain file named TMPL keeps a folder of that name from being made, while the guide beside
    // it can still be written.
    Write(home + "TMPL", "a file where the folder should be");
    const QStringList written = InstallProgramFiles(home);
    EXPECT_EQ(written, QStringList { "Logrift.pdf" });
    EXPECT_EQ(ReadFileBytes(home + "TMPL"), "a file where the folder should be");
}

} // namespace
