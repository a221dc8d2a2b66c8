// The user guide and the README keep up with the program: every device type that Add Device offers
// and every profile the simulator serves is named, so that neither can fall behind unnoticed.
#include "SimProfiles.h"
#include "frmDevice.h"

#include "cstMain.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString SourceText(const char* path)
{
    QFile file(QStringLiteral(LOGRIFT_SOURCE_DIR "/") + QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A whole name, as a list or table names it: "Quorva" in "Quorva K" does not count for the type "Quorva".
bool NamesWord(const QString& text, const QString& word)
{
    return text.contains(QRegularExpression(
        QStringLiteral("(^|[\\s|,(*\"])%1 *($|[,|)*\".:;\\n])").arg(QRegularExpression::escape(word)),
        QRegularExpression::MultilineOption));
}

TEST(UserGuide, NamesEveryDeviceTypeAndEverySimulatorProfile)
{
    const QString guide = SourceText("docs/guide/Logrift.md");
    const QString readme = SourceText("README.md");
    ASSERT_FALSE(guide.isEmpty());
    ASSERT_FALSE(readme.isEmpty());
    for (int type = 0; type < cstMain::DeviceTypeCount; ++type) {
        const QString name = DeviceTypeText(type);
        EXPECT_TRUE(NamesWord(guide, name)) << "the guide does not name the device type " << name.toStdString();
    }
    QProcess help;
    help.start(QStringLiteral(LOGRIFT_METERSIM), { QStringLiteral("--help") });
    ASSERT_TRUE(help.waitForFinished(30000));
    const QString helpText = QString::fromUtf8(help.readAllStandardOutput());
    for (const QString& profile : SimProfileNames()) {
        const QString quoted = QLatin1Char('`') + profile;
        EXPECT_TRUE(guide.contains(quoted)) << "the guide does not name the profile " << profile.toStdString();
        EXPECT_TRUE(readme.contains(quoted)) << "the README does not name the profile " << profile.toStdString();
        EXPECT_TRUE(NamesWord(helpText, profile)) << "metersim --help does not name " << profile.toStdString();
    }
}

// What a newcomer meets when something goes wrong is explained where the guide says what to do then:
// a meter of another type, one that does not identify itself, a second copy in one folder, a second
// simulator on one port.
TEST(UserGuide, TellsWhatEachTroubleMessageMeansAndWhatToDo)
{
    const QString guide = SourceText("docs/guide/Logrift.md");
    const qsizetype start = guide.indexOf(QStringLiteral("## 9. When something does not work"));
    ASSERT_GE(start, 0);
    const QString trouble = guide.mid(start);
    for (const QString& message :
        { QStringLiteral("Unknown device type '"), QString::fromLatin1(cstMain::SStatusNotIdentified),
            QStringLiteral("Logrift is already running from the folder"),
            QStringLiteral("metersim: cannot listen on") })
        EXPECT_TRUE(trouble.contains(message)) << "section 9 does not explain " << message.toStdString();
}

} // namespace
