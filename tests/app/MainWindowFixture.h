#pragma once

// The real main window in a temporary program folder, started and closed as a user does, with every
// question answered from a script.

#include "InstanceRegistry.h"
#include "ProgramHome.h"
#include "Prompts.h"
#include "frmMain.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The road of a start with "/L", for a main window made with that argument and shown: the start-up
// timer's waits are run at once. Once the timer is at its 2 s wait the connect step runs; once a
// connection polls, `whilePolling` (when given) runs, then the logging step that would follow 30 s
// later. Wrap the call in ASSERT_NO_FATAL_FAILURE.
inline void RunUnattendedStart(TFormOrblink& window, const std::function<void()>& whilePolling = {})
{
    QTimer* timer = window.TimerShowDialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer->interval() == 2000; }, 5000));
    timer->stop();
    window.TimerShowDialogTimer();
    ASSERT_EQ(timer->interval(), 30000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.AnyConnectionPolling(); }, 10000));
    if (whilePolling)
        whilePolling();
    timer->stop();
    window.TimerShowDialogTimer();
}

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Home = UseProgramHome(Dir);
        ASSERT_FALSE(Home.isEmpty());
    }
    void TearDown() override
    {
        Window.reset();
        AppClosing = false;
    }
    // Created and shown; the start-up timer is stopped, its ticks are the test's to run.
    void Start(const QStringList& arguments = {})
    {
        Window = std::make_unique<TFormOrblink>(TInstanceRegistry(Dir.path() + QStringLiteral("/config")), arguments);
        Window->FormCreate();
        Window->show();
        Window->TimerShowDialog()->stop();
    }
    // A close request answered Yes ("Are you sure you want to quit the application?").
    void Close()
    {
        Script.Answer(PromptAnswer::Yes);
        ASSERT_TRUE(Window->close());
        Window.reset();
        AppClosing = false;
    }

    QTemporaryDir Dir;
    QString Home;
    ScriptedPrompts Script;
    std::unique_ptr<TFormOrblink> Window;
};
