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
    bool DeviceRestored; // the device's own section is intact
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
        // Nothing to restore: a start with "/L" must not lead a new user through the dialogs.
        { "device header damaged", CommSection + PortSection + MonitoringSection + "[Meter_0\r\nPortID=Line 1\r\n", 9,
            false },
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
        EXPECT_TRUE(message.Text.contains("Logrift.ini.damaged"));
        EXPECT_EQ(ConnectionNames(), QStringList({ "Line 1" }));
        EXPECT_EQ(DeviceMemos(), devices);
        Close();

        // The user's file kept byte for byte; the new one is whole and holds the intact sections.
        EXPECT_EQ(ReadFileBytes(IniPath() + ".damaged"), file.Bytes);
        EXPECT_TRUE(TConfigFile(IniPath()).ReadWhole());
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
