#pragma once

// The real main window in a temporary program folder, started and closed as a user does, with every
// question answered from a script.

#include "InstanceRegistry.h"
#include "ProgramHome.h"
#include "Prompts.h"
#include "frmMain.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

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
