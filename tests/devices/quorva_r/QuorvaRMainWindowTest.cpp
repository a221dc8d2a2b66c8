// A remembered Quorva-R in the real main window: restored from its "Meter_" section, polled over
// Modbus TCP from the simulator, shown in its window, and written back with its logging selection.

#include "DeviceFormWidget.h"
#include "IniFile.h"
#include "MeterSim.h"
#include "ProgramHome.h"
#include "Prompts.h"
#include "QuorvaRFamily.h"
#include "QuorvaRFormFixture.h"
#include "QuorvaRProfile.h"
#include "TestUtil.h"
#include "frmDevice.h"
#include "frmMain.h"
#include "frmQuorvaRForm.h"
#include "glbMain.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Follows one meter through a whole session: the ini file is written, the window restores the
// meter from it, polling fills the form and its page, and closing writes the section back. The
// file is read again after the window has been destroyed.
TEST(QuorvaRMainWindow, ARememberedMeterIsRestoredPolledAndWrittenBack)
{
    QTemporaryDir dir;
    const QString home = UseProgramHome(dir);
    ASSERT_FALSE(home.isEmpty());
    ScriptedPrompts script;
    const TDeviceFamilyCreator previous = RegisterQuorvaRFamily();
    MeterSim sim;
    FillQuorvaRProfile(sim, 3, QStringLiteral("R7"));
    ASSERT_TRUE(sim.StartTcp());
    {
        // The values are compared again after closing. The fallbacks given to the reads there (-1,
        // 0, false, empty) differ from them, so a key that was not written back fails its check.
        ASSERT_TRUE(WriteOneMeterIni(home, sim.TcpPort(),
            "DevTypeIndex=3\r\nDevTypeName=Quorva-R7\r\nDevAddr=3\r\nDevMemo=Feeder\r\n"
            "MonEnabled=0\r\nMonItems=1,0,1,0,1\r\nMonIntervalMin=7\r\nMonUnitIsSec=1\r\nLogFileFormat=2\r\n"));
    }
    {
        auto window
            = std::make_unique<TFormOrblink>(TInstanceRegistry(dir.path() + QStringLiteral("/config")), QStringList());
        window->FormCreate();
        window->show();
        window->UpdateActions();
        window->TimerShowDialog()->stop();
        auto* form = TDeviceFormWidget::DeviceOf<TFormQuorvaRForm>(MdiChildForms(true).value(0));
        ASSERT_TRUE(form);
        EXPECT_EQ(form->Caption(), "Feeder (Net,3)");
        EXPECT_EQ(form->MonItemsText(), "1,0,1,0,1");

        // The connection test closes itself once the line answers.
        script.OnDialog(
            [](QDialog& dialog) { EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000)); });
        window->Action(QStringLiteral("OperateStartComm"))->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->DevicePassword == "1234"; }, 10000));
        // The page and its label are looked up on each turn, because neither need exist yet when
        // the wait begins. A null page or label just counts as "not yet".
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QLabel* va = PageOnShow(*form) ? PageOnShow(*form)->findChild<QLabel*>("LabelVa_float") : nullptr;
                return va && va->text() == "230.10 V";
            },
            10000));
        EXPECT_EQ(form->CommStatus, 1);

        // The answer is queued before close(), since the question comes up inside that call.
        script.Answer(PromptAnswer::Yes); // quit
        EXPECT_TRUE(window->close());
    }
    AppClosing = false;
    RegisterDeviceFamily(dfQuorvaR, previous);
    IniFile saved(home + QStringLiteral("Logrift.ini"));
    EXPECT_EQ(saved.ReadInteger("Meter_0", "DevTypeIndex", -1), 3);
    EXPECT_EQ(saved.ReadString("Meter_0", "DevMemo", ""), "Feeder");
    EXPECT_EQ(saved.ReadString("Meter_0", "MonItems", ""), "1,0,1,0,1");
    EXPECT_EQ(saved.ReadInteger("Meter_0", "MonIntervalMin", 0), 7);
    EXPECT_EQ(saved.ReadInteger("Meter_0", "LogFileFormat", 0), 2);
    EXPECT_TRUE(saved.ReadBool("Meter_0", "MonUnitIsSec", false));
    // The X-series writes "MonItems" right after "MonEnabled".
    const QStringList keys = saved.ReadSection("Meter_0");
    // With "MonItems" absent indexOf gives -1, which can never equal the other index plus one, so
    // this also fails when both keys are gone.
    EXPECT_EQ(keys.indexOf("MonItems"), keys.indexOf("MonEnabled") + 1);
}

} // namespace
