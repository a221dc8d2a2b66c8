#include "ProgramStart.h"

#include "InstanceRegistry.h"
#include "ProgramFiles.h"
#include "ProgramFolder.h"
#include "frmLogo.h"
#include "frmMain.h"
#include "glbMain.h"

std::unique_ptr<TFormOrblink> StartProgram(const QStringList& arguments, const QString& registryFolder)
{
    auto logo = std::make_unique<TFormLogo>();
    FormLogo = logo.get();
    logo->show();
    logo->repaint();
    logo->WaitMilliseconds(2000);

    ExeFolder = ProgramFolder();
    const TInstanceRegistry registry(registryFolder);
    std::unique_ptr<TFormOrblink> main;
    if (registry.CheckStart(ExeFolder, InstancePaths, TMainWindowLock::AnyMainWindowOpen(registry.Folder()))) {
        InstallProgramFiles(ExeFolder);
        main = std::make_unique<TFormOrblink>(registry, arguments);
        main->FormCreate();
    }

    FormLogo = nullptr;
    logo.reset();
    return main;
}
