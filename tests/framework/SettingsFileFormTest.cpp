#include "IniFile.h"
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

} // namespace
