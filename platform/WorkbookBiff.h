#pragma once

#include "Workbook.h"

#include <QByteArray>
#include <QFile>
#include <QHash>

#include <functional>
#include <vector>

class QIODevice;

// Little-endian numbers, as the file formats hold them.
void PutLe16(QByteArray& b, quint32 v);
void PutLe32(QByteArray& b, quint32 v);
quint16 GetLe16(const char* p);
quint32 GetLe32(const char* p);

// The "Workbook" stream of an Excel 97-2003 file (BIFF8 records) holding these sheets; text cells index
// strings.
QByteArray BuildBiffWorkbookStream(const std::vector<Workbook::Sheet>& sheets, const QStringList& strings);

// Writes a compound file (OLE2, 512-byte sectors) whose only stream is "Workbook". False with a reason when
// the stream is too large or the device refuses a write.
bool WriteCompoundFile(QIODevice& out, const QByteArray& workbookStream, QString* error);

// The pieces of that compound file around a stream of streamSize bytes that fills the sectors from the
// first on: the 512-byte header, and what follows the stream (padding, directory, allocation tables).
QByteArray CompoundHeader(qint64 streamSize);
QByteArray CompoundTail(qint64 streamSize);

// Writes a workbook file sheet by sheet and row by row without holding its cells, so that a workbook of
// any size takes the same memory to write: Begin with every sheet's name, then for each sheet in order
// BeginSheet, its rows in ascending order, EndSheet; then Finish. The file is the one Workbook::SaveAs
// writes, except that texts are stored in the cells (the shared string table holds only the texts given to
// Begin, which cells longer than a cell record's text use).
class BiffFileWriter {
public:
    explicit BiffFileWriter(QFileDevice& out);
    bool Begin(const QStringList& sheetNames, const QStringList& sharedTexts);
    bool BeginSheet();
    // cells[i] is column i + 1; blanks are left out.
    bool WriteRow(int row, const std::vector<WorkbookCell>& cells);
    bool EndSheet();
    // Writes what is left and the compound file around the stream; false with the reason.
    bool Finish(QString* error);

private:
    bool Put(const char* data, qsizetype size);
    bool Spill();

    QFileDevice& Out;
    QByteArray Buffer;
    qint64 StreamSize = 0; // bytes of the stream produced so far
    qint64 Synced = 0; // bytes of the file handed to the disk
    QHash<QString, quint32> Shared;
    std::vector<qint64> SheetOffsetAt;
    std::vector<std::pair<qint64, QByteArray>> Patches; // stream offset, bytes
    int SheetsDone = 0;
    qint64 DimensionsAt = -1;
    int RowsSeen = 0;
    int LastColumn = 0;
    int LastRow = 0;
    QString Error;
};

// Reads a workbook file sheet by sheet and row by row: it holds the file's allocation table, its shared
// texts and one row, never the cells, so a file of any size is read in the same memory. Worksheets only,
// in file order; a stream in the mini stream (a small file) is not read here: Workbook::Open reads those.
class BiffFileReader {
public:
    bool Open(const QString& fileName, QString* error);
    const QStringList& SheetNames() const { return Names; }
    const QStringList& SharedTexts() const { return Strings; }
    // Calls row(number, cells) for every row that holds a value, in ascending order (cells[i] is column
    // i + 1, no trailing blank). False with *error set when the sheet is damaged; false with *error empty
    // when row answered false.
    bool ReadSheet(
        int sheet, const std::function<bool(int row, std::vector<WorkbookCell>& cells)>& row, QString* error);

private:
    bool Fill();
    bool Read(char* to, qint64 size);
    bool Seek(qint64 position);
    bool NextRecord(quint16& type, QByteArray& body);
    bool ReadGlobals(QString* error);

    QFile File;
    int Shift = 9;
    std::vector<quint32> Chain; // the sectors of the stream in order
    qint64 Size = 0;
    qint64 Position = 0;
    QByteArray Buffer;
    qint64 BufferStart = 0; // stream offset of Buffer[0]
    QStringList Names;
    std::vector<quint32> Offsets;
    QStringList Strings;
};

// The number an RK value (a BIFF cell's packed integer or shortened double, maybe divided by 100) stands for.
double BiffRkNumber(quint32 rk);
