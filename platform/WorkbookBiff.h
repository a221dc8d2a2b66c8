#pragma once

#include "Workbook.h"

#include <QByteArray>

class QIODevice;

// The "Workbook" stream of an Excel 97-2003 file (BIFF8 records) holding these sheets; text cells index
// strings.
QByteArray BuildBiffWorkbookStream(const std::vector<Workbook::Sheet>& sheets, const QStringList& strings);

// Writes a compound file (OLE2, 512-byte sectors) whose only stream is "Workbook". False with a reason when
// the stream is too large or the device refuses a write.
bool WriteCompoundFile(QIODevice& out, const QByteArray& workbookStream, QString* error);
