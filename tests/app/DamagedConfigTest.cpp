#include "Config.h"
#include "IniFile.h"
#include "MainWindowFixture.h"
#include "TestFamilyFixture.h"
#include "TestUtil.h"
#include "frmDevice.h"
#include "frmMain.h"
#include "frmPortManager.h"
#include "glbMain.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// One serial connection and one remembered device of the test family (standing in for Quorva K).
const QByteArray CommSection = "[Comm]\r\nComCount=1\r\n";
const QByteArray PortSection = "[Port_0]\r\nName=Line 1\r\nType=0\r\nPortNum=3\r\n";
const QByteArray MonitoringSection = "[Monitoring]\r\nMonCount=1\r\n";
const QByteArray MeterSection = "[Meter_0]\r\nPortID=Line 1\r\nDevTypeIndex=8\r\nDevTypeName=Quorva K\r\n"
                                "DevAddr=5\r\nDevMemo=Feeder\r\nMonEnabled=1\r\n";

struct DamagedFile {
    const char* Kind;
    QByteArray Bytes;
    int Line; // the line the message names
    bool DeviceRestored; // the device's own section can be read
    const char* Named = ""; // what the message names besides the line
};

QList<DamagedFile> DamagedFiles()
{
    return {
        { "header without ]", "[Comm\r\nComCount=1\r\n" + PortSection + MonitoringSection + MeterSection, 1, true },
        { "binary bytes",
            CommSection + PortSection + QByteArray("\x00\x01\xff\xfe\x1b[2J=\x07\r\n", 12) + MonitoringSection
                + MeterSection,
            7, true },
        { "ComCount too large", "[Comm]\r\nComCount=999\r\n" + PortSection + MonitoringSection + MeterSection, 2,
            true },
        { "ComCount negative", "[Comm]\r\nComCount=-3\r\n" + PortSection + MonitoringSection + MeterSection, 2, true },
        { "MonCount not a number", CommSection + PortSection + "[Monitoring]\r\nMonCount=x1\r\n" + MeterSection, 8,
            true },
        // A header whose only fault is the missing "]" is read as that header: the device stays.
        { "device header without ]",
            CommSection + PortSection + MonitoringSection + MeterSection.mid(0, 8) + MeterSection.mid(9), 9, true,
            "[Meter_0]" },
        { "device value that is not a number",
            CommSection + PortSection + MonitoringSection + MeterSection + "MonIntervalMin=1S\r\n", 16, true,
            "\"MonIntervalMin=1S\" in [Meter_0] is not a whole number; 15 is used" },
        { "file cut off within its last line", CommSection + PortSection + MonitoringSection + MeterSection.chopped(2),
            15, true, "cut off" },
        { "device header with text after ]",
            CommSection + PortSection + MonitoringSection + "[Meter_0] ; feeder" + MeterSection.mid(9), 9, true,
            "text after \"]\", read as [Meter_0]" },
        // Nothing to restore: a start with "/L" must not lead a new user through the dialogs.
        { "device header damaged", CommSection + PortSection + MonitoringSection + "[Meter\x01_0]\r\nPortID=Line 1\r\n",
            9, false },
    };
}

// The real main window, started on each kind of damaged configuration.
class DamagedConfigTest : public MainWindowFixture {
protected:
    QString IniPath() const { return Home + QStringLiteral("Logrift.ini"); }
    void WriteIni(const QByteArray& bytes) const
    {
        QFile f(IniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QStringList ConnectionNames() const
    {
        QStringList names;
        for (const TConnectionSettings& c : Window->PortManager()->ConnectionSettingsList())
            names << c.Name;
        return names;
    }
    QStringList DeviceMemos() const
    {
        QStringList memos;
        for (QWidget* form : MdiChildForms(true))
            memos << TDeviceFormRef::Of(form).Memo();
        return memos;
    }
    QString StatusLine() const
    {
        const auto* panel = Window->statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
        return panel ? panel->text() : QString();
    }
    // The family stands in for Quorva K while the test runs.
    TScopedFamily Family { dfQuorvaK, TestFamilyCreator<TTestFamily>() };
};

TEST_F(DamagedConfigTest, WhatCanBeReadIsUsedTheUserIsToldAndTheFileIsKept)
{
    for (const DamagedFile& file : DamagedFiles()) {
        SCOPED_TRACE(file.Kind);
        const QString lineText = QStringLiteral("line %1:").arg(file.Line);
        const QStringList devices = file.DeviceRestored ? QStringList({ "Feeder" }) : QStringList();
        QDir(Home).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Home));
        WriteIni(file.Bytes);

        // Unattended: the message goes to the status line, nothing waits for a person, not even
        // when no device could be restored.
        Start({ "/L" });
        EXPECT_TRUE(StatusLine().contains(lineText)) << StatusLine().toStdString();
        EXPECT_TRUE(StatusLine().contains(QDir::toNativeSeparators(IniPath())));
        Window->TimerShowDialogTimer();
        EXPECT_TRUE(Script.Asked().isEmpty());
        EXPECT_EQ(ConnectionNames(), QStringList({ "Line 1" }));
        EXPECT_EQ(DeviceMemos(), devices);
        Window.reset();
        EXPECT_EQ(ReadFileBytes(IniPath()), file.Bytes); // nothing saved without a close

        // With a person there: a warning box naming the file and line.
        Script.Answer(PromptAnswer::Ok);
        Start();
        ASSERT_EQ(Script.Asked().size(), 1);
        const AskedQuestion& message = Script.Asked().first();
        EXPECT_EQ(message.Caption, "Warning");
        EXPECT_TRUE(message.Text.contains(QDir::toNativeSeparators(IniPath())));
        EXPECT_TRUE(message.Text.contains(lineText)) << message.Text.toStdString();
        EXPECT_TRUE(message.Text.contains(file.Named)) << message.Text.toStdString();
        EXPECT_TRUE(message.Text.contains("Logrift.ini.damaged"));
        EXPECT_EQ(ConnectionNames(), QStringList({ "Line 1" }));
        EXPECT_EQ(DeviceMemos(), devices);
        Close();

        // The user's file kept byte for byte; the new one is whole and holds the intact sections,
        // the device's among them.
        EXPECT_EQ(ReadFileBytes(IniPath() + ".damaged"), file.Bytes);
        EXPECT_TRUE(TConfigFile(IniPath()).ReadWhole());
        if (file.DeviceRestored) {
            const QStringList saved = IniFile(IniPath()).ReadSectionValues("Meter_0");
            for (const char* key : { "PortID=Line 1", "DevTypeName=Quorva K", "DevAddr=5", "DevMemo=Feeder",
                     "MonEnabled=1", "MonIntervalMin=15" })
                EXPECT_TRUE(saved.contains(key)) << key << " in " << saved.join(", ").toStdString();
        }
        Script.ClearAsked();
        Start();
        EXPECT_TRUE(Script.Asked().isEmpty()); // nothing more to tell
        EXPECT_EQ(ConnectionNames(), QStringList({ "Line 1" }));
        EXPECT_EQ(DeviceMemos(), devices);
        Close();
        Script.ClearAsked();
        EXPECT_FALSE(QFile::exists(IniPath() + ".damaged.2"));
    }
}

// Latin-1 letters, also the last of a line, are kept: a name that loses one renames the connection,
// and with it the device's log files.
TEST_F(DamagedConfigTest, ALatin1FileKeepsEveryLetter)
{
    WriteIni(CommSection + "[Port_0]\r\nName=Caf\xe9\r\nType=0\r\nPortNum=3\r\n" + MonitoringSection
        + "[Meter_0]\r\nPortID=Caf\xe9\r\nDevTypeIndex=8\r\nDevTypeName=Quorva K\r\nDevAddr=5\r\n"
          "DevMemo=Z\xe4hler \xe9\r\nMonEnabled=1\r\n");
    Start();
    EXPECT_TRUE(Script.Asked().isEmpty());
    EXPECT_EQ(ConnectionNames(), QStringList({ QString::fromUtf8("Caf\xc3\xa9") }));
    EXPECT_EQ(DeviceMemos(), QStringList({ QString::fromUtf8("Z\xc3\xa4hler \xc3\xa9") }));
    Close();
    // Written back in UTF-8, every letter there.
    const QByteArray saved = ReadFileBytes(IniPath());
    EXPECT_TRUE(saved.contains("[Port_0]\r\nName=Caf\xc3\xa9\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("PortID=Caf\xc3\xa9\r\n"));
    EXPECT_TRUE(saved.contains("DevMemo=Z\xc3\xa4hler \xc3\xa9\r\n"));
}

// A damaged file kept earlier is the user's as well: a file damaged otherwise goes beside it.
TEST_F(DamagedConfigTest, AnEarlierDamagedFileIsNotWrittenOver)
{
    const QByteArray earlier = "[Comm\r\nComCount=1\r\n" + PortSection;
    const QByteArray later = "[Comm]\r\nComCount=-3\r\n" + PortSection;
    for (const QByteArray& bytes : { earlier, later }) {
        WriteIni(bytes);
        Script.Answer(PromptAnswer::Ok);
        Start();
        Script.ClearAsked();
        Close();
    }
    EXPECT_EQ(ReadFileBytes(IniPath() + ".damaged"), earlier);
    EXPECT_EQ(ReadFileBytes(IniPath() + ".damaged.2"), later);
}

} // namespace
