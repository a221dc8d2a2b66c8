#include "Prompts.h"
#include "QuorvaFamily.h"
#include "ProgramHome.h"
#include "TestUtil.h"
#include "frmDevice.h"
#include "frmMain.h"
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
        ASSERT_TRUE(WriteOneMeterIni(Home, 1, "DevTypeIndex=13\r\nDevTypeName=Quorva\r\nDevAddr=1\r\nDevMemo=Feeder\r\n"));
    }
    void TearDown() override
    {
        Window.reset();
        AppClosing = false;
        RegisterDeviceFamily(dfQuorva, Previous);
    }
    void Start()
    {
        Window = std::make_unique<TFormOrblink>(TInstanceRegistry(Dir.path() + QStringLiteral("/config")), QStringList());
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

} // namespace
