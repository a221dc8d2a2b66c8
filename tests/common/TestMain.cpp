#include "PromptDialogs.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Discovery runs the executable without the offscreen setting, so the application is
// created here rather than in main(), and the platform defaults to offscreen.
class QtEnvironment : public ::testing::Environment {
public:
    QtEnvironment(int argc, char** argv)
        : Argc(argc)
        , Argv(argv)
    {
    }
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<QApplication>(Argc, Argv);
        InstallPromptDialogs();
        // A question that a test did not script an answer for is a test failure.
        ScriptedPrompts::SetDefaultUnexpected([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    }
    void TearDown() override { App.reset(); }

private:
    int Argc;
    char** Argv;
    std::unique_ptr<QApplication> App;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new QtEnvironment(argc, argv));
    return RUN_ALL_TESTS();
}
