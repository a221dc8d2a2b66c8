// A remembered Quorva K in the real main window: its pulse and analog input names come back from its
// device-settings file in "PMT/" at start, and go back into it, readable by its owner only, at close.

#include "ProgramHome.h"
#include "IniFile.h"
#include "Prompts.h"
#include "QuorvaKFamily.h"
#include "frmDevice.h"
#include "frmMain.h"
#include "frmQuorvaKForm.h"
#include "glbMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(QuorvaKMainWindow, InputNamesSurviveARestartInTheSettingsFile)
{
    QTemporaryDir dir;
    const QString home = UseProgramHome(dir);
    ASSERT_FALSE(home.isEmpty());
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("PMT")));
    ScriptedPrompts script;
    const TDeviceFamilyCreator previous = RegisterQuorvaKFamily();
    {
        QFile f(home + QStringLiteral("Logrift.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Comm]\r\nComCount=1\r\n[Port_0]\r\nName=Net\r\nType=1\r\nHost=127.0.0.1\r\nPort=1\r\n"
                "[Monitoring]\r\nMonCount=1\r\n"
                "[Meter_0]\r\nPortID=Net\r\nDevTypeIndex=9\r\nDevTypeName=Quorva KD\r\nDevAddr=3\r\nDevMemo=Feeder\r\n"
                "MonEnabled=1\r\n");
    }
    const QString pmt = home + QStringLiteral("PMT/Feeder (Net,3).pmt");
    {
        QFile f(pmt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[QuorvaK_PulseInput]\r\nDI111_Name=Gas\r\nDI111_Ratio=0.5\r\n"
                "[QuorvaK_AnalogInput]\r\nAI311_Name=Tank\r\n");
    }
    {
        auto window
            = std::make_unique<TFormOrblink>(TInstanceRegistry(dir.path() + QStringLiteral("/config")), QStringList());
        window->FormCreate();
        window->show();
        window->TimerShowDialog()->stop();
        auto* form = dynamic_cast<TFormQuorvaKForm*>(MdiChildForms(true).value(0));
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->Caption().startsWith("Feeder (Net,3)")) << form->Caption().toStdString();
        EXPECT_EQ(form->PulseInputSettings[0].Name, "Gas");
        EXPECT_DOUBLE_EQ(form->PulseInputSettings[0].Ratio, 0.5);
        EXPECT_EQ(form->PulseInputColumns[0].Ratio, "0.5");
        EXPECT_EQ(form->AnalogInputSettings[0].Name, "Tank");
        form->PulseInputSettings[6].Name = "Water";
        script.Answer(PromptAnswer::Yes); // quit
        EXPECT_TRUE(window->close());
    }
    AppClosing = false;
    RegisterDeviceFamily(dfQuorvaK, previous);
    const IniFile saved(pmt);
    EXPECT_EQ(saved.ReadString("QuorvaK_PulseInput", "DI111_Name", ""), "Gas");
    EXPECT_EQ(saved.ReadString("QuorvaK_PulseInput", "DI211_Name", ""), "Water");
    EXPECT_EQ(saved.ReadString("QuorvaK_AnalogInput", "AI311_Name", ""), "Tank");
    EXPECT_TRUE(saved.SectionExists("QuorvaKD"));
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(pmt).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

} // namespace
