#pragma once

// For tests that run the main window: the program's own folder in a test's temporary folder.

#include "InstanceRegistry.h"
#include "glbMain.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Makes "<dir>/home/" and takes it as the program's folder, with no other instance of the program
// running; returns it (ending in "/"), or an empty text when it could not be made.
inline QString UseProgramHome(const QTemporaryDir& dir)
{
    const QString home = dir.path() + QStringLiteral("/home/");
    if (!dir.isValid() || !QDir().mkpath(home))
        return {};
    ExeFolder = home;
    InstancePaths = QStringList(TInstanceRegistry::MaxInstances);
    return home;
}
