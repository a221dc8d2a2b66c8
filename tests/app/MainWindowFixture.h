#pragma once

// The real main window in a temporary program folder, started and closed as a user does, with every
// question answered from a script.

#include "InstanceRegistry.h"
#include "ProgramHome.h"
#include "Prompts.h"
#include "frmDevice.h"
#include "frmMain.h"
#include "glbMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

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

// The CSV log in `home`'s "MonData" whose name ends in the date, "." and `part` (".20261215.Real-Time.csv",
// part "Real-Time"), line by line; none while there is no such file.
inline QStringList CsvLog(const QString& home, const QString& part)
{
    const QDir folder(home + QStringLiteral("MonData"));
    const QRegularExpression dated(QStringLiteral("\\.\\d{8}\\.") + QRegularExpression::escape(part) + "\\.csv$");
    for (const QString& name : folder.entryList({ QStringLiteral("*.csv") }, QDir::Files)) {
        if (!dated.match(name).hasMatch())
            continue;
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    return {};
}

// The first record of a log's lines: the first line after its header that is not the "EOF" mark.
inline QString FirstCsvRecord(const QStringList& lines)
{
    for (int i = 1; i < lines.size(); ++i)
        if (lines[i] != QLatin1String("EOF"))
            return lines[i];
    return {};
}

// `Base` is ::testing::Test or a ::testing::TestWithParam.
template <class Base> class MainWindowFixtureOf : public Base {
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
        if (RegisteredFamily)
            RegisterDeviceFamily(*RegisteredFamily, Previous);
    }
    // A family registered for the test; the one before is put back at the end.
    void UseFamily(TDeviceFamilyId family, TDeviceFamilyCreator (*registerFamily)())
    {
        Previous = registerFamily();
        RegisteredFamily = family;
    }
    // Created and shown with its start-up timer running, as a user starts it ("/L" goes on with
    // RunUnattendedStart).
    void Launch(const QStringList& arguments = {})
    {
        Window = std::make_unique<TFormOrblink>(TInstanceRegistry(Dir.path() + QStringLiteral("/config")), arguments);
        Window->FormCreate();
        Window->show();
        Window->UpdateActions();
    }
    // Created and shown; the start-up timer is stopped, its ticks are the test's to run.
    void Start(const QStringList& arguments = {})
    {
        Launch(arguments);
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
    QAction* Act(const char* name) const { return Window->Action(QString::fromLatin1(name)); }
    QStringList Csv(const QString& part) const { return CsvLog(Home, part); }

    QTemporaryDir Dir;
    QString Home;
    ScriptedPrompts Script;
    std::unique_ptr<TFormOrblink> Window;
    TDeviceFamilyCreator Previous;
    std::optional<TDeviceFamilyId> RegisteredFamily;
};

using MainWindowFixture = MainWindowFixtureOf<::testing::Test>;
