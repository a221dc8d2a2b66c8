#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class TFormOrblink;

// The program's start: the splash for two seconds, the program folder, the instance check and the
// main window. Null when this copy must end (its folder already runs, all eight places are taken,
// or the instance list cannot be opened); refusal then says why, for RefuseStart.
// registryFolder: where the instance list lives (empty: the user's configuration folder).
std::unique_ptr<TFormOrblink> StartProgram(
    const QStringList& arguments, const QString& registryFolder = QString(), QString* refusal = nullptr);

// A start that may not go on tells why: on stderr always, and in a message box unless the program was
// started with parameters (nobody may be there to close it). Returns the program's exit code.
int RefuseStart(const QString& refusal, const QStringList& arguments);
