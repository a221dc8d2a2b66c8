#pragma once

#include <QString>

// The folder the program keeps its own files in ("Logrift.ini", "TMPL/", "PMT/", "MonData/"):
// the executable's folder, or LOGRIFT_HOME when set. Always ends with "/".
QString ProgramFolder();
