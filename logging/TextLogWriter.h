#pragma once

#include "LogFiles.h"

#include <QByteArray>

// One text or CSV log file: where it goes, the lines a new file starts with, and the rows not yet saved.
struct TLogTextFile {
    QString Path;
    QStringList Header; // the lines a new file starts with
    bool OnDisk = false; // created, or taken up
    bool FirstLineDue = false; // taken up, and its first line is to be replaced by Header's
    QByteArray Pending; // rows not yet saved, each ending in CRLF
};

// Saves a file's pending rows: a new file gets its header first; an existing one has a last "EOF" line
// cut off and the rows appended (and its first line replaced once when due), so the cost does not grow
// with the file; with appendEof the file ends in "EOF". False with the file named in the reason.
bool FlushLogTextFile(TLogTextFile& file, const QString& folder, bool appendEof, QString& error);

// The line count of an existing file without its last "EOF" line, and its first line. False when the
// file is missing, empty or unreadable (unreadable: *unreadable is set).
bool CountLogTextFile(const QString& path, int& lines, QString& firstLine, bool* unreadable = nullptr);

// Text (tab-separated) and CSV log files: one file per logged item group, and per user and group
// for multi-user meters. Lines end in CRLF; a record adds one row per group and, when the options
// ask for it, keeps a last line "EOF" that the next record replaces.
//
// A record costs the same however long the file is: the new rows are appended in place, and a
// trailing "EOF" line is cut off first, instead of the file being rewritten whole.
//
// A file that holds records is never overwritten. Taking up the day's set continues the files that
// exist and starts only the missing ones; a new set on a date that already has one is numbered:
// name.yyyymmdd.2.group.txt, .3., and so on (the first set carries no number).
class TTextLogWriter : public TLogWriter {
public:
    bool Open(const TDeviceLogSettings& settings, const TLogOptions& options, const QString& dateText,
        bool continueToday, int& rows, QString& error) override;
    void QueueRecord(const TLogRecord& record, int recordIndex) override;
    bool Flush(QString& error) override;
    bool HasUnwritten() const override;
    bool AddGroups(const TItemGroupFlags& groups, QString& error) override;

private:
    struct TLogFile : TLogTextFile {
        int User = -1; // -1: one of the device's own groups
        int Group = 0;
    };

    enum TTakeUp { tuDone, tuUnreadable, tuFailed };

    QString SetPrefix(int sequence) const;
    QString FilePath(int sequence, int user, int group) const;
    bool SetInUse(int sequence) const;
    void ListFiles(int sequence);
    bool LoadHeader(TLogFile& file, QString& error) const;
    QString GroupTemplatePath(int group) const;
    // The set's templates have no file for the group.
    bool TemplateLacks(int group) const;
    QString InputHeaderLine(int group) const;
    TTakeUp TakeUp(int& rows, QString& error);
    TTakeUp TakeUpFile(TLogFile& file, int& rows, QString& error) const;
    QByteArray Lines(const QStringList& lines) const;

    TDeviceLogSettings Settings;
    TLogOptions Options;
    QString DateText;
    QChar Separator = '\t';
    QString Ext;
    QList<TLogFile> Files;
    int Sequence = 1; // of the set in use
};
