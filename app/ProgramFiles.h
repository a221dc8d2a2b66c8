#pragma once

#include <QString>
#include <QStringList>

// The files the program ships with itself and keeps in its folder: the log templates of "TMPL/" and
// the help file "Logrift.pdf". A program folder named by LOGRIFT_HOME starts empty, so at every start
// what is missing there is put in place from the copies built into the program. A template that
// exists is never replaced (users edit their templates); a help file that differs from this
// program's is.
// Returns the files written (relative to the folder, e.g. "TMPL/Mon_QuorvaK.THD.txtt"); a file
// that cannot be written is skipped (logging reports it when it needs the template).
QStringList InstallProgramFiles(const QString& programFolder);
