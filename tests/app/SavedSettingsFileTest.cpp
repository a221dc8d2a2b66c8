#include "ProgramHome.h"
#include "Prompts.h"
#include "QuorvaFamily.h"
#include "TestUtil.h"
#include "frmDevice.h"
#include "frmMain.h"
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
    text.replace(at, text.indexOf('\n', at) - at, "VoltageWiring=7\r");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(text), text.size());
    }

    Script.ClearAsked();
    Script.Answer(PromptAnswer::Ok);
    Start();
    ASSERT_FALSE(Script.Asked().isEmpty());
    EXPECT_TRUE(Script.Asked().first().Text.contains("VoltageWiring=7")) << Script.Asked().first().Text.toStdString();
    Close();
    EXPECT_EQ(ReadFileBytes(path), text);
}

// A value the device holds that the file's own import would refuse (typed on a page, never sent)
// is not saved at the close: the file keeps what the next start reads, and the close says why,
// naming the key and the value.
TEST_F(SavedSettingsFileTest, TheCloseSavesNothingTheNextStartWouldRefuse)
{
    Start();
    Close();
    ASSERT_EQ(SavedFiles().size(), 1);
    const QString path = Home + "PMT/" + SavedFiles().first();
    const QByteArray saved = ReadFileBytes(path);

    Start();
    auto* form = dynamic_cast<TFormQuorvaForm*>(Window->DeviceForms().value(0));
    ASSERT_NE(form, nullptr);
    form->GeneralSettings.DemandWndInterval = QStringLiteral("1.5");
    Script.ClearAsked();
    Script.Answer(PromptAnswer::Ok);
    Close();
    ASSERT_FALSE(Script.Asked().isEmpty());
    const QString said = Script.Asked().first().Text;
    EXPECT_TRUE(said.contains("DemandWndInterval=1.5")) << said.toStdString();
    EXPECT_TRUE(said.contains(path)) << said.toStdString();
    EXPECT_EQ(ReadFileBytes(path), saved);

    // The next start takes the file without a word.
    Script.ClearAsked();
    Start();
    EXPECT_TRUE(Script.Asked().isEmpty()) << Script.Asked().value(0).Text.toStdString();
    Close();
}

} // namespace
