/*
 * Takes the program from launch to its main window, passing state on through the globals FormLogo,
 * ExeFolder and InstancePaths. ExeFolder must be set before the check, which compares it with the
 * list.
 */
#include "ProgramStart.h"

#include "InstanceRegistry.h"
#include "ProgramFiles.h"
#include "ProgramFolder.h"
#include "Prompts.h"
#include "frmLogo.h"
#include "frmMain.h"
#include "glbMain.h"

#include <cstdio>

std::unique_ptr<TFormOrblink> StartProgram(
    const QStringList& arguments, const QString& registryFolder, QString* refusal)
{
    auto logo = std::make_unique<TFormLogo>();
    FormLogo = logo.get();
    logo->show();
    logo->repaint();
    logo->WaitMilliseconds(2000);

    ExeFolder = ProgramFolder();
    const TInstanceRegistry registry(registryFolder);
    std::unique_ptr<TFormOrblink> main;
    // The window query gets the registry's own folder, so both look in the same place. Files are
    // installed only after the check passes.
    if (registry.CheckStart(ExeFolder, InstancePaths, TMainWindowLock::AnyMainWindowOpen(registry.Folder()), refusal)) {
        InstallProgramFiles(ExeFolder);
        main = std::make_unique<TFormOrblink>(registry, arguments);
        main->FormCreate();
    }

    // The global is cleared before the splash is destroyed, so it never dangles.
    FormLogo = nullptr;
    logo.reset();
    return main;
}

int RefuseStart(const QString& refusal, const QStringList& arguments)
{
    const QString text = refusal.isEmpty() ? QStringLiteral("Logrift cannot start.") : refusal;
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    if (arguments.isEmpty())
        Prompts::Message(PromptIcon::Error, QStringLiteral("Error"), text);
    return 1;
}
