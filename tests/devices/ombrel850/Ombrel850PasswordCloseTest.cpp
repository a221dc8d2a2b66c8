// The program saves each device's settings file when it closes: a module password that file would
// refuse on the next start (outside what the meter takes) is not written, the close says so, and the
// next start reads the file as it was.
#include "Ombrel850Family.h"
#include "Prompts.h"
#include "ProgramHome.h"
#include "TestUtil.h"
#include "frmMain.h"
#include "frmOmbrel850Form.h"
#include "glbMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

class Ombrel850PasswordClose : public ::testing::Test {
protected:
    void SetUp() override
    {
        Home = UseProgramHome(Dir);
        ASSERT_FALSE(Home.isEmpty());
        RegisterOmbrel850Family();
        ASSERT_TRUE(WriteOneMeterIni(Home, 1, "DevTypeIndex=17\r\nDevTypeName=Ombrel 851\r\nDevAddr=2\r\nDevMemo=Mains\r\n"));
    }
    void TearDown() override
    {
        Window.reset();
        AppClosing = false;
    }
    TFormOmbrel850Form* Start()
    {
        Window = std::make_unique<TFormOrblink>(TInstanceRegistry(Dir.path() + QStringLiteral("/config")), QStringList());
        Window->FormCreate();
        Window->show();
        return dynamic_cast<TFormOmbrel850Form*>(Window->DeviceForms().value(0));
    }
    void Close()
    {
        ASSERT_TRUE(Window->close());
        Window.reset();
        AppClosing = false;
    }
    QString SavedFile() const
    {
        const QStringList files = QDir(Home + "PMT").entryList({ "*.pmt" }, QDir::Files);
        return files.size() == 1 ? Home + "PMT/" + files.first() : QString();
    }

    QTemporaryDir Dir;
    QString Home;
    ScriptedPrompts Script;
    std::unique_ptr<TFormOrblink> Window;
};

TEST_F(Ombrel850PasswordClose, APasswordTheNextStartWouldRefuseIsNotSavedAtClose)
{
    TFormOmbrel850Form* form = Start();
    ASSERT_TRUE(form);
    form->NetModule2Settings.MNet_Password = QStringLiteral("keep");
    Script.Answer(PromptAnswer::Yes);
    Close();
    const QString path = SavedFile();
    ASSERT_FALSE(path.isEmpty());
    const QByteArray saved = ReadFileBytes(path);

    form = Start();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->NetModule2Settings.MNet_Password, "keep");
    form->NetModule2Settings.MNet_Password = QString::fromUtf8("p\xc3\xa4ss");
    Script.ClearAsked();
    // The configuration, device files included, is saved before the question whether to quit.
    Script.Answer(PromptAnswer::Ok).Answer(PromptAnswer::Yes);
    Close();
    ASSERT_EQ(Script.Asked().size(), 2);
    EXPECT_TRUE(Script.Asked()[0].Text.startsWith("Nothing was saved to '" + path + "': Password:"))
        << Script.Asked()[0].Text.toStdString();
    EXPECT_EQ(ReadFileBytes(path), saved);

    Script.ClearAsked();
    form = Start();
    ASSERT_TRUE(form);
    EXPECT_TRUE(Script.Asked().isEmpty()) << "the file is read as it was";
    EXPECT_EQ(form->NetModule2Settings.MNet_Password, "keep");
    Script.Answer(PromptAnswer::Yes);
    Close();
}

} // namespace
