#pragma once

#include "Workbook.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// One change to a workbook: cells of one row, or a sheet added as a copy of a template's sheet.
struct TCellOp {
    int Sheet = 0;
    int Row = 0;
    int FirstColumn = 1;
    QList<WorkbookCell> Cells;
    std::shared_ptr<const Workbook> From; // set: add a copy of its sheet `Sheet` named NewSheet at the end
    QString NewSheet;
};

// What the saves of a workbook came to.
struct TWorkbookSaveFigures {
    int Saves = 0;
    double LongestSaveMs = 0;
    int MostRecordsUnsaved = 0;
};

// The saver of one workbook: a thread that holds the workbook, applies the rows handed to it and saves,
// one save at a time. After a save it rests as long as the save took, so that saving a large workbook
// takes at most half of the thread's time and the disk is not kept busy without pause.
class TWorkbookSaver {
public:
    TWorkbookSaver(std::unique_ptr<Workbook> book, bool dirty)
        : Book(std::move(book))
        , Dirty(dirty)
    {
        Book->SetConvertNumericTexts(false);
        Thread = std::thread([this] { Run(); });
    }
    ~TWorkbookSaver()
    {
        QString error;
        Finish(error);
    }
    TWorkbookSaver(const TWorkbookSaver&) = delete;
    TWorkbookSaver& operator=(const TWorkbookSaver&) = delete;

    // One record's changes.
    void Append(std::vector<TCellOp>&& ops)
    {
        std::lock_guard lock(Mutex);
        for (TCellOp& op : ops)
            Pending.push_back(std::move(op));
        ++PendingRecords;
        Figures.MostRecordsUnsaved = std::max(Figures.MostRecordsUnsaved, PendingRecords + InFlightRecords);
    }
    void RequestSave()
    {
        {
            std::lock_guard lock(Mutex);
            Requested = true;
        }
        Wake.notify_all();
    }
    bool Unsaved() const
    {
        std::lock_guard lock(Mutex);
        return !Pending.empty() || Saving || Dirty;
    }
    // The reason of the last save when it failed and its rows are still unsaved.
    QString FailedReason() const
    {
        std::lock_guard lock(Mutex);
        return Dirty && !Saving ? Error : QString();
    }
    // Waits until no save is under way or asked for (for tests and the benchmark).
    void WaitUntilSettled()
    {
        std::unique_lock lock(Mutex);
        Idle.wait(lock, [this] { return !Saving && !(Requested && (!Pending.empty() || Dirty)); });
    }
    // Saves what is left and ends the thread; false with the reason when that save failed.
    bool Finish(QString& error)
    {
        if (Thread.joinable()) {
            {
                std::lock_guard lock(Mutex);
                Stopping = true;
                Requested = true;
            }
            Wake.notify_all();
            Thread.join();
        }
        std::lock_guard lock(Mutex);
        if (!Dirty && Pending.empty())
            return true;
        error = Error.isEmpty() ? QStringLiteral("The workbook was not saved.") : Error;
        return false;
    }
    TWorkbookSaveFigures SaveFigures() const
    {
        std::lock_guard lock(Mutex);
        return Figures;
    }

private:
    void Run()
    {
        std::unique_lock lock(Mutex);
        for (;;) {
            Wake.wait(lock, [this] { return Stopping || (Requested && (!Pending.empty() || Dirty)); });
            if (Pending.empty() && !Dirty) {
                if (Stopping)
                    return;
                Requested = false;
                Idle.notify_all();
                continue;
            }
            std::vector<TCellOp> ops;
            ops.swap(Pending);
            InFlightRecords += PendingRecords;
            PendingRecords = 0;
            Requested = false;
            Saving = true;
            const bool last = Stopping;
            lock.unlock();

            QString failure;
            for (const TCellOp& op : ops) {
                const bool applied = op.From ? Book->CopySheetFrom(*op.From, op.Sheet, op.NewSheet)
                                             : Book->WriteRow(op.Sheet, op.Row, op.FirstColumn, op.Cells);
                if (!applied && failure.isEmpty())
                    failure = Book->LastError();
            }
            QElapsedTimer timer;
            timer.start();
            const bool saved = Book->Save();
            const auto took = std::chrono::milliseconds(timer.elapsed());

            lock.lock();
            Saving = false;
            ++Figures.Saves;
            Figures.LongestSaveMs = std::max(Figures.LongestSaveMs, double(took.count()));
            if (saved) {
                Dirty = false;
                InFlightRecords = 0;
                // A change that could not be made (it lies outside the sheet) is told once.
                Error = failure;
            } else {
                Dirty = true;
                Error = Book->LastError();
            }
            Idle.notify_all();
            if (last || (!saved && Stopping))
                return;
            if (saved)
                Wake.wait_for(lock, took, [this] { return Stopping; });
        }
    }

    std::unique_ptr<Workbook> Book;
    mutable std::mutex Mutex;
    std::condition_variable Wake;
    std::condition_variable Idle;
    std::vector<TCellOp> Pending;
    int PendingRecords = 0;
    int InFlightRecords = 0;
    bool Dirty = false; // the workbook holds changes that are not on disk
    bool Saving = false;
    bool Requested = false;
    bool Stopping = false;
    QString Error;
    TWorkbookSaveFigures Figures;
    std::thread Thread;
};
