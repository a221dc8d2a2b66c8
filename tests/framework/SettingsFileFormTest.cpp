#include "IniFile.h"
#include "glbSettingsField.h"
#include "glbSettingsFileValues.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A device-settings file ends every section with one empty line, however often it is written back,
// and a file read with empty lines keeps its values.
TEST(SettingsFileForm, OneEmptyLineAfterEverySection)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Feeder.pmt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Kept]\r\n\r\n\r\nA=1\r\n\r\n[Quorva]\r\nPT1=400\r\n");
    }
    IniFile ini(path);
    ini.WriteString(QStringLiteral("Quorva"), QStringLiteral("PT2"), QStringLiteral("100"));
    ini.WriteString(QStringLiteral("New"), QStringLiteral("B"), QStringLiteral("2"));
    ASSERT_TRUE(UpdateSettingsFile(ini));
    const QByteArray form = "[Kept]\r\nA=1\r\n\r\n[Quorva]\r\nPT1=400\r\nPT2=100\r\n\r\n[New]\r\nB=2\r\n\r\n";
    EXPECT_EQ(Bytes(path), form);

    IniFile again(path);
    EXPECT_EQ(again.ReadString(QStringLiteral("Quorva"), QStringLiteral("PT2"), QString()), "100");
    again.WriteString(QStringLiteral("Kept"), QStringLiteral("C"), QStringLiteral("3"));
    ASSERT_TRUE(UpdateSettingsFile(again));
    EXPECT_EQ(Bytes(path), QByteArray(form).replace("A=1\r\n", "A=1\r\nC=3\r\n"));
}

// A key the check refuses never costs the rest of the file: every other key is written, the doubtful
// one keeps what the file on disk held (or stays out when it held none), and the message names each.
// A refusal that names no key of the file leaves the file as it was.
TEST(SettingsFileForm, ADoubtfulKeyIsKeptAsTheFileHeldIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Main (Net1,7).pmt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Ombrel850]\r\nUser4Ch=3\r\nPulseName1=\r\n\r\n");
    }
    const QString section = QStringLiteral("Ombrel850");
    const TFieldDomain channel = FieldDomain::Whole(QStringLiteral("User #4 Channel"), 0, 24);
    const TFieldDomain interval = FieldDomain::Whole(QStringLiteral("Interval"), 1, 30);
    const auto check = [&](const IniFile& written) {
        CheckSettingsFileSection(written, section,
            { { QStringLiteral("User4Ch"), channel }, { QStringLiteral("DemandWndInterval"), interval } });
    };
    IniFile ini(path);
    ini.WriteString(section, QStringLiteral("User4Ch"), QStringLiteral("25"));
    ini.WriteString(section, QStringLiteral("PulseName1"), QStringLiteral("Water1"));
    ini.WriteString(section, QStringLiteral("PulseRatio1"), QStringLiteral("2.5"));
    ini.WriteString(section, QStringLiteral("DemandWndInterval"), QStringLiteral("1.5"));
    QString refusal;
    ASSERT_TRUE(UpdateCheckedSettingsFile(ini, check, refusal));
    EXPECT_EQ(Bytes(path), "[Ombrel850]\r\nUser4Ch=3\r\nPulseName1=Water1\r\nPulseRatio1=2.5\r\n\r\n");
    EXPECT_TRUE(refusal.contains(path)) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("User4Ch=25"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("DemandWndInterval=1.5"))) << refusal.toStdString();
    // The key the file held is said to be kept; the one it did not hold, to be left out, never kept.
    const qsizetype keptAt = refusal.indexOf(QStringLiteral("kept as the file held them"));
    const qsizetype leftAt = refusal.indexOf(QStringLiteral("left out of the file"));
    ASSERT_GE(keptAt, 0) << refusal.toStdString();
    ASSERT_GT(leftAt, keptAt) << refusal.toStdString();
    EXPECT_GT(refusal.indexOf(QStringLiteral("User4Ch=25")), keptAt);
    EXPECT_LT(refusal.indexOf(QStringLiteral("User4Ch=25")), leftAt);
    EXPECT_GT(refusal.indexOf(QStringLiteral("DemandWndInterval=1.5")), leftAt);
    // What an import does with a key the file lacks: it leaves the setting as it is.
    EXPECT_TRUE(refusal.contains(QStringLiteral("an import leaves those settings as they are")))
        << refusal.toStdString();
    EXPECT_FALSE(refusal.contains(QStringLiteral("default"))) << refusal.toStdString();

    // Nothing doubtful: nothing to say.
    IniFile again(path);
    again.WriteString(section, QStringLiteral("PulseName1"), QStringLiteral("Water2"));
    ASSERT_TRUE(UpdateCheckedSettingsFile(again, check, refusal));
    EXPECT_EQ(refusal, QString());
    EXPECT_EQ(Bytes(path), "[Ombrel850]\r\nUser4Ch=3\r\nPulseName1=Water2\r\nPulseRatio1=2.5\r\n\r\n");

    const QByteArray kept = Bytes(path);
    IniFile other(path);
    other.WriteString(section, QStringLiteral("PulseName1"), QStringLiteral("Water3"));
    const auto whole = [](const IniFile&) { throw ESettingsFieldError(QStringLiteral("Rule"), QStringLiteral("no")); };
    EXPECT_FALSE(UpdateCheckedSettingsFile(other, whole, refusal));
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Nothing was saved"))) << refusal.toStdString();
    EXPECT_EQ(Bytes(path), kept);
}

} // namespace
