// Log files: a full set's worth of records (64,800) of all 13 Quorva K groups, written through the device
// log on the manual clock, as text files (the reference) and as one workbook, at a 1 s and a 15 min
// interval. Prints the main thread's time per record over the first and the last records (each the
// median of five windows of a thousand) and their ratio (a record must not cost more as the files
// grow), the workbook against the text log, and for the workbook: the saves made, the longest save, the
// most records unsaved at once, the time the last save took at stop, taking up a workbook of 10,000
// rows again, and the peak memory.
//
//   bench_logfiles [records]
#include "Clock.h"
#include "DeviceLog.h"
#include "FormatSettings.h"
#include "Workbook.h"
#include "WorkbookLogWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace {

// Value columns of the Quorva K groups.
const int Columns[ItemGroupCount] = { 32, 6, 24, 25, 28, 28, 4, 29, 90, 90, 96, 96, 6 };
constexpr int Window = 1000;
// First and last are each the median of this many windows of Window records: one window alone swings
// with whatever else the machine does meanwhile (a save on its thread, another program).
constexpr int Windows = 5;

double MedianWindowUs(const std::vector<qint64>& windowNs)
{
    if (windowNs.empty())
        return 0;
    std::vector<qint64> sorted = windowNs;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2] / 1000.0 / Window;
}

struct TRun {
    double FirstUs = 0; // per record, median of the first windows
    double LastUs = 0; // per record, median of the last windows
    double CloseMs = 0;
    double MaxRecordMs = 0;
    qint64 Bytes = 0;
    TWorkbookLogWriter::TSaveFigures Saves;
};

double PeakMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

bool MakeTemplates(const QString& folder)
{
    Workbook book;
    for (int group = 0; group < ItemGroupCount; ++group) {
        QByteArray text = "Time";
        QList<WorkbookCell> titles { WorkbookCell::FromText("Time") };
        for (int i = 1; i <= Columns[group]; ++i) {
            text += "\tValue " + QByteArray::number(i);
            titles.append(WorkbookCell::FromText("Value " + QString::number(i)));
        }
        for (const char* ext : { ".txtt", ".csvt" }) {
            QFile file(folder + "/Mon_Bench." + ItemGroupName(group) + ext);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(text + "\r\n");
        }
        if (group == 0 ? !book.RenameSheet(1, ItemGroupName(group)) : !book.AddSheet(ItemGroupName(group)))
            return false;
        if (!book.WriteRow(group + 1, 1, 1, titles))
            return false;
    }
    return book.SaveAs(folder + "/Mon_Bench.xlt");
}

bool Log(const QString& folder, const TLogOptions& options, int format, int interval, int records, TRun& run)
{
    ManualClock clock(QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    ClockScope clockScope(clock);
    TDeviceLogSettings settings;
    settings.FilePath = folder;
    settings.FileName = "Bench (Quorva K,COM-A,1)";
    settings.FileFormat = format;
    settings.TemplateName = "Mon_Bench";
    settings.Groups.fill(true);
    settings.IntervalSeconds = interval;

    TDeviceLog log;
    QString error;
    if (!log.OpenLogFiles(settings, options, true, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    TLogRecord record;
    for (int group = 0; group < ItemGroupCount; ++group) {
        record.Groups[group].Received = true;
        record.Groups[group].Values.resize(Columns[group]);
        if (group == igCounter) {
            record.Groups[group].CounterFlags = QList<bool>(Columns[group], true);
            record.Groups[group].States = QList<bool>(Columns[group], false);
        }
    }
    QElapsedTimer timer;
    std::vector<qint64> firstNs(Windows, 0);
    std::vector<qint64> lastNs(Windows, 0);
    const int lastFrom = records - Windows * Window;
    for (int n = 0; n < records; ++n) {
        ++log.RecordIndex;
        log.RecordWritten = false;
        record.Time = clock.Now();
        for (int group = 0; group < ItemGroupCount; ++group)
            for (int i = 0; i < Columns[group]; ++i)
                record.Groups[group].Values[i] = 230.46 + n * 0.01 + i * 1.5 + group;
        timer.start();
        if (log.WriteLogRecord(log.RecordIndex, record, &error) != TRecordOutcome::Written) {
            std::fprintf(stderr, "record %d not written: %s\n", n + 1, qPrintable(error));
            return false;
        }
        const qint64 ns = timer.nsecsElapsed();
        run.MaxRecordMs = std::max(run.MaxRecordMs, ns / 1e6);
        if (n < Windows * Window)
            firstNs[n / Window] += ns;
        else if (n >= lastFrom)
            lastNs[(n - lastFrom) / Window] += ns;
        clock.Advance(qint64(interval) * 1000);
    }
    if (auto* writer = dynamic_cast<TWorkbookLogWriter*>(log.Writer())) {
        timer.start();
        writer->WaitUntilSettled();
        run.Saves = writer->SaveFigures();
    }
    timer.start();
    if (!log.CloseLogFiles(&error)) {
        std::fprintf(stderr, "closing: %s\n", qPrintable(error));
        return false;
    }
    run.CloseMs = timer.nsecsElapsed() / 1e6;
    run.FirstUs = MedianWindowUs(firstNs);
    run.LastUs = MedianWindowUs(lastNs);
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
        run.Bytes += file.size();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::max(2 * Windows * Window, atoi(argv[1])) : 64800;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    FormatSettingsOverride formats { FormatSettings() };
    QDir(dir.path()).mkpath("TMPL");
    if (!MakeTemplates(dir.filePath("TMPL")))
        return 1;
    TLogOptions options;
    options.TemplateFolder = dir.filePath("TMPL");

    std::printf("%d records of all 13 Quorva K groups (%d values each), main thread time per record\n", records, [] {
        int n = 0;
        for (int c : Columns)
            n += c;
        return n;
    }());
    for (const int interval : { 1, 900 }) {
        TRun text;
        TRun book;
        const QString textFolder = dir.filePath(QStringLiteral("text%1").arg(interval));
        const QString bookFolder = dir.filePath(QStringLiteral("book%1").arg(interval));
        if (!Log(textFolder, options, lfText, interval, records, text)
            || !Log(bookFolder, options, lfWorkbook, interval, records, book))
            return 1;
        std::printf("\ninterval %s\n", interval == 1 ? "1 s" : "15 min");
        std::printf("  (first and last: median of %d windows of %d records each)\n", Windows, Window);
        std::printf("  text log (reference): first %.1f us, last %.1f us, ratio last/first %.2f; %.0f MB\n",
            text.FirstUs, text.LastUs, text.LastUs / text.FirstUs, text.Bytes / 1e6);
        std::printf("  workbook (ours):      first %.1f us, last %.1f us, ratio last/first %.2f; %.0f MB\n",
            book.FirstUs, book.LastUs, book.LastUs / book.FirstUs, book.Bytes / 1e6);
        std::printf("  workbook / text: first %.2f, last %.2f; slowest record %.1f ms\n", book.FirstUs / text.FirstUs,
            book.LastUs / text.LastUs, book.MaxRecordMs);
        std::printf("  saves %d (off the main thread), longest %.0f ms, most records unsaved at once %d, "
                    "stop waited %.0f ms for the last save\n",
            book.Saves.Saves, book.Saves.LongestSaveMs, book.Saves.MostRecordsUnsaved, book.CloseMs);
        // The run goes faster than the clock it stamps; in real time a save follows a rest as long as the
        // last one, so a crash loses at most the records of two saves' time, and the current one.
        std::printf("  in real time: a crash loses at most %.0f records (two saves of %.1f s at this size)\n",
            std::ceil(2 * book.Saves.LongestSaveMs / 1000.0 / interval) + 1, book.Saves.LongestSaveMs / 1000.0);
        QDir(textFolder).removeRecursively();
        QDir(bookFolder).removeRecursively();
    }

    // Taking up the day's workbook again at 10,000 rows.
    {
        TRun run;
        const QString folder = dir.filePath("takeup");
        if (!Log(folder, options, lfWorkbook, 900, 10000, run))
            return 1;
        ManualClock clock(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
        ClockScope clockScope(clock);
        TDeviceLogSettings settings;
        settings.FilePath = folder;
        settings.FileName = "Bench (Quorva K,COM-A,1)";
        settings.FileFormat = lfWorkbook;
        settings.TemplateName = "Mon_Bench";
        settings.Groups.fill(true);
        settings.IntervalSeconds = 900;
        TDeviceLog log;
        QString error;
        QElapsedTimer timer;
        timer.start();
        const bool opened = log.OpenLogFiles(settings, options, true, error);
        const double ms = timer.nsecsElapsed() / 1e6;
        std::printf("\ntake-up of a 10,000-row workbook (%.0f MB): %.0f ms, %s, row %d\n", run.Bytes / 1e6, ms,
            opened ? "taken up" : qPrintable(error), log.RecordIndex);
        log.CloseLogFiles();
    }
    std::printf("peak memory %.0f MB\n", PeakMb());
    return 0;
}
