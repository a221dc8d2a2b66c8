#include "MainWindowFixture.h"
#include "MeterSim.h"
#include "Ombrel850Family.h"
#include "Ombrel850Profile.h"
#include "ProgramHome.h"
#include "Prompts.h"
#include "QuorvaFamily.h"
#include "TestUtil.h"
#include "frmDevice.h"
#include "frmMain.h"
#include "frmOmbrel850Form.h"
#include "frmQuorvaForm.h"
#include "glbMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A classic Quorva remembered with its device-settings file, closed and started again as a user does.
class SavedSettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Home = UseProgramHome(Dir);
        ASSERT_FALSE(Home.isEmpty());
        Previous = RegisterQuorvaFamily();
        ASSERT_TRUE(
            WriteOneMeterIni(Home, 1, "DevTypeIndex=13\r\nDevTypeName=Quorva\r\nDevAddr=1\r\nDevMemo=Feeder\r\n"));
    }
    void TearDown() override
    {
        Window.reset();
        AppClosing = false;
        RegisterDeviceFamily(dfQuorva, Previous);
    }
    void Start()
    {
        Window
            = std::make_unique<TFormOrblink>(TInstanceRegistry(Dir.path() + QStringLiteral("/config")), QStringList());
        Window->FormCreate();
        Window->show();
    }
    void Close()
    {
        Script.Answer(PromptAnswer::Yes);
        ASSERT_TRUE(Window->close());
        Window.reset();
        AppClosing = false;
    }
    QStringList SavedFiles() const { return QDir(Home + "PMT").entryList({ "*.pmt" }, QDir::Files); }

    QTemporaryDir Dir;
    QString Home;
    ScriptedPrompts Script;
    TDeviceFamilyCreator Previous;
    std::unique_ptr<TFormOrblink> Window;
};

// A saved file the device refuses at start (a value outside its list, written by hand or by another
// version) is the user's: the start says why, and the close leaves it as it was instead of writing
// the device's defaults over it.
TEST_F(SavedSettingsFileTest, AFileRefusedAtStartIsKeptAsItWas)
{
    Start();
    Close();
    ASSERT_EQ(SavedFiles().size(), 1);
    const QString path = Home + "PMT/" + SavedFiles().first();
    QByteArray text = ReadFileBytes(path);
    const qsizetype at = text.indexOf("VoltageWiring=");
    ASSERT_GE(at, 0);
    // Beyond what the wiring's register holds (a value it holds without an item would be taken).
    text.replace(at, text.indexOf('\n', at) - at, "VoltageWiring=70000\r");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(text), text.size());
    }

    Script.ClearAsked();
    Script.Answer(PromptAnswer::Ok);
    Script.Answer(PromptAnswer::Ok);
    Start();
    ASSERT_EQ(Script.Asked().size(), 2);
    EXPECT_TRUE(Script.Asked().first().Text.contains("VoltageWiring=70000"))
        << Script.Asked().first().Text.toStdString();
    // Then which file it was, that none of its values were taken, and that it stays as it is.
    const QString said = Script.Asked().last().Text;
    EXPECT_TRUE(said.contains(path)) << said.toStdString();
    EXPECT_TRUE(said.contains("none of its values were taken")) << said.toStdString();
    EXPECT_TRUE(said.contains("kept as it is")) << said.toStdString();
    Close();
    EXPECT_EQ(ReadFileBytes(path), text);
}

// A value the device holds that the file's own import would refuse (typed on a page, never sent)
// costs only its own key at the close: every other key is saved, that one keeps what the file held
// (what the next start reads), and the close says why, naming the key and the value.
TEST_F(SavedSettingsFileTest, TheCloseKeepsADoubtfulKeyAsTheFileHeldItAndSavesTheRest)
{
    Start();
    Close();
    ASSERT_EQ(SavedFiles().size(), 1);
    const QString path = Home + "PMT/" + SavedFiles().first();
    const QByteArray saved = ReadFileBytes(path);
    ASSERT_TRUE(saved.contains("BacklightTime=\r\n")) << saved.toStdString();

    Start();
    auto* form = dynamic_cast<TFormQuorvaForm*>(Window->DeviceForms().value(0));
    ASSERT_NE(form, nullptr);
    form->GeneralSettings.DemandWndInterval = QStringLiteral("1.5");
    form->GeneralSettings.BacklightTime = QStringLiteral("7");
    Script.ClearAsked();
    Script.Answer(PromptAnswer::Ok);
    Close();
    ASSERT_FALSE(Script.Asked().isEmpty());
    const QString said = Script.Asked().first().Text;
    EXPECT_TRUE(said.contains("DemandWndInterval=1.5")) << said.toStdString();
    EXPECT_TRUE(said.contains(path)) << said.toStdString();
    EXPECT_EQ(ReadFileBytes(path), QByteArray(saved).replace("BacklightTime=\r\n", "BacklightTime=7\r\n"));

    // The next start takes the file without a word, with what the user typed.
    Script.ClearAsked();
    Start();
    EXPECT_TRUE(Script.Asked().isEmpty()) << Script.Asked().value(0).Text.toStdString();
    form = dynamic_cast<TFormQuorvaForm*>(Window->DeviceForms().value(0));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GeneralSettings.BacklightTime, "7");
    Close();
}

// An Ombrel 851 whose user 4 channel register holds 25 (the meter's "no entry", which its list has no
// item for): the pulse input names and ratios, kept only in the device-settings file, survive the
// close and the next start, and the channel is saved as the meter holds it.
class SavedOmbrelSettingsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        UseFamily(dfOmbrel850, RegisterOmbrel850Family);
        FillOmbrel850Profile(Sim, 1, QStringLiteral("851"));
        Sim.SetHolding(1, 0x083F + 4 * 3 + 3, std::uint16_t { 25 });
        ASSERT_TRUE(Sim.StartTcp());
        ASSERT_TRUE(WriteOneMeterIni(
            Home, Sim.TcpPort(), "DevTypeIndex=17\r\nDevTypeName=Ombrel 851\r\nDevAddr=1\r\nDevMemo=Main\r\n"));
    }
    TFormOmbrel850Form* Form() const { return dynamic_cast<TFormOmbrel850Form*>(Window->DeviceForms().value(0)); }
    MeterSim Sim;
};

TEST_F(SavedOmbrelSettingsTest, PulseInputNamesSurviveAChannelTheListLacks)
{
    Start();
    ASSERT_NE(Form(), nullptr);
    Script.OnDialog([](QDialog& dialog) { EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000)); });
    Act("OperateStartComm")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form()->UserAndCtSettings.UserCh[3] == 25; }, 20000));
    Window->OperateStopComm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->AnyConnectionRunning(); }, 10000));
    // What the Pulse Input page's Apply stores.
    Form()->PulseInputSettings.DI_Name[0] = QStringLiteral("Water1");
    Form()->PulseInputSettings.DI_Ratio[0] = 2.5;
    Script.ClearAsked();
    Close();
    // Only the quit question: nothing was refused.
    ASSERT_EQ(Script.Asked().size(), 1) << Script.Asked().value(0).Text.toStdString();
    const QStringList files = QDir(Home + "PMT").entryList({ "*.pmt" }, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QByteArray saved = ReadFileBytes(Home + "PMT/" + files.first());
    EXPECT_TRUE(saved.contains("User4Ch=25\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("DI1_Name=Water1\r\n")) << saved.toStdString();

    Script.ClearAsked();
    Start();
    EXPECT_TRUE(Script.Asked().isEmpty()) << Script.Asked().value(0).Text.toStdString();
    ASSERT_NE(Form(), nullptr);
    EXPECT_EQ(Form()->PulseInputSettings.DI_Name[0], "Water1");
    EXPECT_EQ(Form()->PulseInputSettings.DI_Ratio[0], 2.5);
    EXPECT_EQ(Form()->UserAndCtSettings.UserCh[3], 25);
    Close();
}

} // namespace
