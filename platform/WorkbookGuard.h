#pragma once

#include <QString>

// Empty when libfreexl can read the workbook file safely as far as known, else the reason it cannot.
QString WorkbookFileProblem(const QString& fileName);
