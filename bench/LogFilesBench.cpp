// Log files: a full set's worth of records (64,800) of all 13 Quorva K groups, written through the device
// log on the manual clock, as text files (the reference) and as one workbook, at a 1 s and a 15 min
// interval. Prints the main thread's time per record over the first and the last thousand records and
// their ratio (a record must not cost more as the files grow; also as the median of five windows at each
// end), its 99th percentile and slowest record, the workbook against the text log, and for the workbook:
// the merges of its journal made, the longest one, the most records not on disk at once, the time the stop
// took, the peak memory of each run (the workbook's with its merges), and taking up a workbook of 10,000
// rows again.
//
//   bench_logfiles [records]
#include "Clock.h"
#include "DeviceLog.h"
#include "FormatSettings.h"
#include "Workbook.h"
#include "WorkbookJournal.h"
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

struct TRun {
    double FirstUs = 0; // per record, first thousand
    double LastUs = 0; // per record, last thousand
    double CloseMs = 0;
    double MaxRecordMs = 0;
    qint64 Bytes = 0;
    TWorkbookLogWriter::TSaveFigures Saves;
    std::vector<qint64> RecordNs;
    double PeakMb = 0;
};

// The peak resident memory since ResetPeak (Linux), or of the whole process.
void ResetPeak()
{
    QFile refs("/proc/self/clear_refs");
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

double PeakSinceResetMb()
{
    QFile status("/proc/self/status");
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Per record over a window of the records: the median of five windows' means at the start or the end.
double MedianWindowUs(const std::vector<qint64>& ns, bool atEnd)
{
    const size_t windows = std::min<size_t>(5, ns.size() / (2 * Window));
    std::vector<double> means;
    for (size_t w = 0; w < std::max<size_t>(windows, 1); ++w) {
        const size_t from = atEnd ? ns.size() - (w + 1) * Window : w * Window;
        double sum = 0;
        for (size_t i = from; i < from + Window && i < ns.size(); ++i)
            sum += double(ns[i]);
        means.push_back(sum / Window / 1000.0);
    }
    std::sort(means.begin(), means.end());
    return means[means.size() / 2];
}

double PercentileUs(std::vector<qint64> ns, double share)
{
    if (ns.empty())
        return 0;
    const size_t at = std::min(ns.size() - 1, size_t(share * double(ns.size())));
    std::nth_element(ns.begin(), ns.begin() + qsizetype(at), ns.end());
    return ns[at] / 1000.0;
}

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
    ResetPeak();
    run.RecordNs.reserve(size_t(records));
    QElapsedTimer timer;
    qint64 firstNs = 0;
    qint64 lastNs = 0;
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
        run.RecordNs.push_back(ns);
        run.MaxRecordMs = std::max(run.MaxRecordMs, ns / 1e6);
        if (n < Window)
            firstNs += ns;
        else if (n >= records - Window)
            lastNs += ns;
        clock.Advance(qint64(interval) * 1000);
    }
    auto* writer = dynamic_cast<TWorkbookLogWriter*>(log.Writer());
    if (writer)
        run.Saves = writer->SaveFigures();
    timer.start();
    if (!log.CloseLogFiles(&error)) {
        std::fprintf(stderr, "closing: %s\n", qPrintable(error));
        return false;
    }
    run.CloseMs = timer.nsecsElapsed() / 1e6;
    // The merges going on after the stop belong to the run's memory.
    TWorkbookMerger::Instance().WaitIdle();
    run.PeakMb = PeakSinceResetMb();
    run.FirstUs = firstNs / 1000.0 / Window;
    run.LastUs = lastNs / 1000.0 / std::max(1, std::min(Window, records - Window));
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
        run.Bytes += file.size();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::max(2 * Window, atoi(argv[1])) : 64800;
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
        std::printf("  text log (reference): first %d %.1f us, last %d %.1f us, ratio last/first %.2f; %.0f MB\n",
            Window, text.FirstUs, Window, text.LastUs, text.LastUs / text.FirstUs, text.Bytes / 1e6);
        std::printf("  workbook (ours):      first %d %.1f us, last %d %.1f us, ratio last/first %.2f; %.0f MB\n",
            Window, book.FirstUs, Window, book.LastUs, book.LastUs / book.FirstUs, book.Bytes / 1e6);
        std::printf("  workbook / text: first %.2f, last %.2f; slowest record %.1f ms\n", book.FirstUs / text.FirstUs,
            book.LastUs / text.LastUs, book.MaxRecordMs);
        const double textP99 = PercentileUs(text.RecordNs, 0.99), bookP99 = PercentileUs(book.RecordNs, 0.99);
        std::printf("  per record p99: text %.1f us, workbook %.1f us, ratio %.2f; slowest: text %.1f ms, "
                    "workbook %.1f ms\n",
            textP99, bookP99, bookP99 / textP99, text.MaxRecordMs, book.MaxRecordMs);
        const double textFirst = MedianWindowUs(text.RecordNs, false), textLast = MedianWindowUs(text.RecordNs, true);
        const double bookFirst = MedianWindowUs(book.RecordNs, false), bookLast = MedianWindowUs(book.RecordNs, true);
        std::printf(
            "  median of five windows, last/first: text %.2f (%.1f / %.1f us), workbook %.2f (%.1f / %.1f us)\n",
            textLast / textFirst, textLast, textFirst, bookLast / bookFirst, bookLast, bookFirst);
        std::printf("  workbook: merges %d (off the main thread), longest %.0f ms, most records not on disk at once "
                    "%d, stop took %.0f ms\n",
            book.Saves.Merges, book.Saves.LongestMergeMs, book.Saves.MostRecordsNotOnDisk, book.CloseMs);
        std::printf("  peak memory: text run %.0f MB, workbook run %.0f MB (with its merges), workbook adds %.0f MB\n",
            text.PeakMb, book.PeakMb, book.PeakMb - text.PeakMb);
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
