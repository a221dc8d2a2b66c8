#pragma once

#include "LogFiles.h"
#include "WorkbookSaver.h"

#include <QString>

#include <QStringList>

#include <memory>
#include <vector>

// Workbook log files: one workbook per file set, "name.yyyymmdd.xls", with a sheet per logged item group,
// and for multi-user meters a second one, "name.yyyymmdd.Users.xls", with the sheets "user.group". A new
// set starts from the template "TMPL/<template>.xlt" (a sheet per group); a record adds one row per
// group below the last used row, and with "EOF" on keeps the text "EOF" in column A under it.
//
// Every save writes the whole file, whose size grows with every record, so the saving is not done on the
// main thread: each workbook has a saver thread that holds the workbook itself, takes the rows the main
// thread hands it and saves them, one save at a time. A record costs the main thread the same however
// large the workbook has grown; the rows of several records go out in one save while the previous save
// is still running. A save that fails keeps its rows, which go out with the next save.
//
// A file that holds records is never overwritten: a new set on a date that has one is numbered,
// "name.yyyymmdd.2.xls", as the text logs are.
class TWorkbookLogWriter : public TLogWriter {
public:
    TWorkbookLogWriter();
    ~TWorkbookLogWriter() override;

    bool Open(const TDeviceLogSettings& settings, const TLogOptions& options, const QString& dateText,
        bool continueToday, int& rows, QString& error) override;
    void QueueRecord(const TLogRecord& record, int recordIndex) override;
    bool Flush(QString& error) override;
    bool HasUnwritten() const override;
    bool Finish(QString& error) override;
    bool AddGroups(const TItemGroupFlags& groups, QString& error) override;

    // The file names of the set in use (the per-user one empty without users).
    QString WorkbookPath() const;
    QString UsersWorkbookPath() const;

    // Waits until no save is under way or due (tests and the benchmark).
    void WaitUntilSettled();

    // Figures of the saves so far, over both workbooks.
    using TSaveFigures = TWorkbookSaveFigures;
    TSaveFigures SaveFigures() const;

private:
    struct TSheet {
        int User = -1; // -1: one of the device's own groups
        int Group = 0;
        int Index = 0; // in its workbook, from 1
        int UsedRows = 1; // the last used row, as the sheet's used range tells it
        bool EndsWithEof = false;
    };
    // Every sheet of the device's workbook as it was handed to its saver, for groups added later.
    struct TKnownSheet {
        QString Name;
        int UsedRows = 1;
        bool EndsWithEof = false;
    };

    QString BookPath(int sequence, bool users) const;
    QString TemplatePath() const;
    bool SetInUse(int sequence) const;
    bool TakeUp(int sequence, int& rows);
    bool StartNew(int sequence, QString& error);
    bool MakeSheets(Workbook& book, bool users, bool fixEof, QString& error);
    void WriteInputHeaders(Workbook& book, const QString& prefix) const;
    void StartSavers();

    TDeviceLogSettings Settings;
    TLogOptions Options;
    QString DateText;
    int Sequence = 1;
    std::vector<TSheet> Sheets;
    std::vector<TKnownSheet> BookSheets;
    std::unique_ptr<Workbook> Opened[2]; // device and per-user workbook, until their savers take them
    std::unique_ptr<TWorkbookSaver> Savers[2];
};
