#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class TFormOrblink;

// The program's start: the splash for two seconds, the program folder, the instance check and the
// main window. Null when this copy must end (its folder already runs, all eight places are taken,
// or the instance list cannot be opened); nothing is shown then.
// registryFolder: where the instance list lives (empty: the user's configuration folder).
std::unique_ptr<TFormOrblink> StartProgram(const QStringList& arguments, const QString& registryFolder = QString());
