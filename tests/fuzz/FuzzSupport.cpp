#include "FuzzSupport.h"

#include "Prompts.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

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
}

QString FuzzScratchFolder()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/logrift-fuzz-XXXXXX"));
    return folder.path();
}
