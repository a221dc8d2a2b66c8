#include "FuzzSupport.h"

#include "Prompts.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {
ScriptedPrompts* FuzzPrompts = nullptr;
}

void EnsureFuzzApplication()
{
    // Never destroyed: at exit Qt's own statics may already be gone.
    static QApplication* app = nullptr;
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "logrift-fuzz";
    static char* argv[] = { name, nullptr };
    app = new QApplication(argc, argv);
    // No question may wait for a person: every one is answered "cancelled".
    static ScriptedPrompts prompts;
    prompts.Unexpected = [](const QString&) {};
    FuzzPrompts = &prompts;
    // Millions of runs each log the questions nobody answers: that is the fuzzer's noise, not a finding.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

void ForgetFuzzQuestions()
{
    // The record of questions would otherwise grow with every run.
    if (FuzzPrompts)
        FuzzPrompts->ClearAsked();
}

QString FuzzScratchFolder()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/logrift-fuzz-XXXXXX"));
    return folder.path();
}
