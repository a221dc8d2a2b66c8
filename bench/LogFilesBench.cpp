// Log files: a full set's worth of records (64,800) of all 13 Quorva K groups, written through the device
// log on the manual clock, as text files (the reference) and as one workbook, at a 1 s and a 15 min
// interval. Prints the main thread's time per record over the first and the last thousand records and
// their ratio (a record must not cost more as the files grow; also as the median of five windows at each
// end), its 99th percentile and slowest record, the workbook against the text log, and for the workbook:
// the merges of its journal made, the longest one, the most records not on disk at once, the time the stop
// took, the peak memory of each run (the workbook's with its merges), and taking up a workbook of 10,000
// rows again.
//
// A loaded machine takes the CPU from the main thread in the middle of a record now and then: each record's
// time is split, from the scheduler's own figures, into time on a CPU, time waiting for one (other programs
// had the CPUs) and time blocked (the disk, a lock), and the figures are printed also without the wait for
// a CPU; the slowest records are listed with that split and the workbook writer's steps (building the rows,
// opening a journal, writing it, closing it for a merge), so that what made a record slow shows. The first
// records of a new log are also timed against the last ones of a full log logged in turn with them, so that
// both ends see the same load; and a rollover to a new set at the end is timed.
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

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Value columns of the Quorva K groups.
const int Columns[ItemGroupCount] = { 32, 6, 24, 25, 28, 28, 4, 29, 90, 90, 96, 96, 6 };
constexpr int Window = 1000;

// The calling thread's time on a CPU and waiting for one (the run queue: other programs had the CPUs), from
// the scheduler's own figures; a record's remaining time it was blocked (the disk, a lock).
class TThreadTimes {
public:
    TThreadTimes()
        : Fd(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC))
    {
    }
    ~TThreadTimes()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    bool Read(qint64& cpuNs, qint64& queuedNs) const
    {
        char text[128];
        const ssize_t got = Fd < 0 ? -1 : ::pread(Fd, text, sizeof text - 1, 0);
        if (got <= 0)
            return false;
        text[got] = 0;
        long long cpu = 0, queued = 0;
        if (std::sscanf(text, "%lld %lld", &cpu, &queued) != 2)
            return false;
        cpuNs = cpu;
        queuedNs = queued;
        return true;
    }

private:
    int Fd;
};

// One record as the main thread spent it.
struct TRecordTime {
    int Index = 0;
    qint64 WallNs = 0;
    qint64 CpuNs = 0;
    qint64 QueuedNs = 0; // waiting for a CPU that other programs had
    long MinorFaults = 0; // pages the record touched first (a stall when the system must free memory)
    long MajorFaults = 0; // pages read from the disk
    TWorkbookLogWriter::TRecordTrace Trace;
    qint64 OwnNs() const { return WallNs - QueuedNs; } // on a CPU or blocked
};

// The workbook's steps in the first and the last five thousand records: medians per record, and the share
// of records taken while a merge of the workbook was under way.
struct TSteps {
    double RowUs[2] = {};
    double WriteUs[2] = {};
    double Merging[2] = {};
};

TSteps Steps(const std::vector<TRecordTime>& times)
{
    TSteps steps;
    const size_t span = std::min<size_t>(5 * Window, times.size() / 2);
    for (int end = 0; end < 2 && span > 0; ++end) {
        const size_t from = end ? times.size() - span : 0;
        std::vector<qint64> row, write;
        int merging = 0;
        for (size_t i = from; i < from + span; ++i) {
            row.push_back(times[i].Trace.QueueNs);
            write.push_back(times[i].Trace.WriteNs);
            merging += times[i].Trace.MergeRunning ? 1 : 0;
        }
        std::nth_element(row.begin(), row.begin() + qsizetype(span / 2), row.end());
        std::nth_element(write.begin(), write.begin() + qsizetype(span / 2), write.end());
        steps.RowUs[end] = row[span / 2] / 1000.0;
        steps.WriteUs[end] = write[span / 2] / 1000.0;
        steps.Merging[end] = double(merging) / double(span);
    }
    return steps;
}

struct TRun {
    double FirstUs = 0; // per record, first thousand
    double LastUs = 0; // per record, last thousand
    double CloseMs = 0;
    double MaxRecordMs = 0;
    qint64 Bytes = 0;
    TWorkbookLogWriter::TSaveFigures Saves;
    std::vector<qint64> RecordNs;
    std::vector<qint64> OwnNs; // without the time spent waiting for a CPU
    std::vector<TRecordTime> Slowest; // the slowest records, slowest first
    TSteps Steps;
    double PeakMb = 0;
    double RolloverMs = 0; // a new set taken while the full one is open, as at the row limit
    double AfterRolloverMs = 0; // the new set's first record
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

// The slowest records and what the main thread did in them.
void PrintSlowest(const char* what, const TRun& run)
{
    std::printf("  slowest %s records (ms: wall = on a CPU + waiting for a CPU + blocked):\n", what);
    for (const TRecordTime& time : run.Slowest) {
        const auto ms = [](qint64 ns) { return ns / 1e6; };
        const TWorkbookLogWriter::TRecordTrace& t = time.Trace;
        std::printf("    #%-6d %6.2f = cpu %6.2f + queued %6.2f + blocked %6.2f", time.Index, ms(time.WallNs),
            ms(time.CpuNs), ms(time.QueuedNs), ms(std::max<qint64>(0, time.WallNs - time.CpuNs - time.QueuedNs)));
        std::printf(", faults %ld/%ld", time.MinorFaults, time.MajorFaults);
        if (t.QueueNs > 0)
            std::printf(" | row %.2f, open %.2f%s, write %.2f, merge ask %.2f%s%s", ms(t.QueueNs), ms(t.OpenNs),
                t.OpenedJournal ? (t.MadeJournal ? " (made here)" : " (made ahead)") : "", ms(t.WriteNs), ms(t.MergeNs),
                t.Sealed ? " (sealed)" : "", t.MergeRunning ? ", merging" : "");
        std::printf("\n");
    }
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

// One device's log as the benchmark drives it: a record at a time on the manual clock, each timed.
class TBenchLog {
public:
    bool Open(const QString& folder, const TLogOptions& options, int format, int interval)
    {
        Settings.FilePath = folder;
        Settings.FileName = "Bench (Quorva K,COM-A,1)";
        Settings.FileFormat = format;
        Settings.TemplateName = "Mon_Bench";
        Settings.Groups.fill(true);
        Settings.IntervalSeconds = interval;
        QString error;
        if (!Log.OpenLogFiles(Settings, options, true, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
        for (int group = 0; group < ItemGroupCount; ++group) {
            Record.Groups[group].Received = true;
            Record.Groups[group].Values.resize(Columns[group]);
            if (group == igCounter) {
                Record.Groups[group].CounterFlags = QList<bool>(Columns[group], true);
                Record.Groups[group].States = QList<bool>(Columns[group], false);
            }
        }
        Writer = dynamic_cast<TWorkbookLogWriter*>(Log.Writer());
        return true;
    }
    // Logs record n (from 0) stamped with the clock's now; false when it was not written.
    bool Write(int n, const QDateTime& now)
    {
        ++Log.RecordIndex;
        Log.RecordWritten = false;
        Record.Time = now;
        for (int group = 0; group < ItemGroupCount; ++group)
            for (int i = 0; i < Columns[group]; ++i)
                Record.Groups[group].Values[i] = 230.46 + n * 0.01 + i * 1.5 + group;
        TRecordTime time;
        time.Index = n + 1;
        qint64 cpuBefore = 0, queuedBefore = 0, cpuAfter = 0, queuedAfter = 0;
        rusage usageBefore {}, usageAfter {};
        getrusage(RUSAGE_THREAD, &usageBefore);
        ThreadTimes.Read(cpuBefore, queuedBefore);
        QElapsedTimer timer;
        timer.start();
        QString error;
        if (Log.WriteLogRecord(Log.RecordIndex, Record, &error) != TRecordOutcome::Written) {
            std::fprintf(stderr, "record %d not written: %s\n", n + 1, qPrintable(error));
            return false;
        }
        const qint64 ns = timer.nsecsElapsed();
        if (ThreadTimes.Read(cpuAfter, queuedAfter)) {
            time.CpuNs = cpuAfter - cpuBefore;
            time.QueuedNs = std::min(ns, queuedAfter - queuedBefore);
        }
        getrusage(RUSAGE_THREAD, &usageAfter);
        time.MinorFaults = usageAfter.ru_minflt - usageBefore.ru_minflt;
        time.MajorFaults = usageAfter.ru_majflt - usageBefore.ru_majflt;
        time.WallNs = ns;
        if (Writer)
            time.Trace = Writer->LastTrace();
        Times.push_back(time);
        return true;
    }

    TDeviceLog Log;
    TDeviceLogSettings Settings;
    TLogRecord Record;
    TWorkbookLogWriter* Writer = nullptr;
    std::vector<TRecordTime> Times;

private:
    const TThreadTimes ThreadTimes;
};

bool Log(const QString& folder, const TLogOptions& options, int format, int interval, int records, TRun& run)
{
    ManualClock clock(QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    ClockScope clockScope(clock);
    TBenchLog bench;
    if (!bench.Open(folder, options, format, interval))
        return false;
    ResetPeak();
    bench.Times.reserve(size_t(records));
    for (int n = 0; n < records; ++n) {
        if (!bench.Write(n, clock.Now()))
            return false;
        clock.Advance(qint64(interval) * 1000);
    }
    std::vector<TRecordTime>& times = bench.Times;
    qint64 firstNs = 0;
    qint64 lastNs = 0;
    for (size_t n = 0; n < times.size(); ++n) {
        const qint64 ns = times[n].WallNs;
        run.RecordNs.push_back(ns);
        run.OwnNs.push_back(times[n].OwnNs());
        run.MaxRecordMs = std::max(run.MaxRecordMs, ns / 1e6);
        if (n < size_t(Window))
            firstNs += ns;
        else if (n >= size_t(records - Window))
            lastNs += ns;
    }
    run.Steps = Steps(times);
    const size_t slowest = std::min<size_t>(5, times.size());
    std::partial_sort(times.begin(), times.begin() + qsizetype(slowest), times.end(),
        [](const TRecordTime& a, const TRecordTime& b) { return a.WallNs > b.WallNs; });
    run.Slowest.assign(times.begin(), times.begin() + qsizetype(slowest));
    if (bench.Writer)
        run.Saves = bench.Writer->SaveFigures();
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!bench.Log.OpenLogFiles(bench.Settings, options, false, error)) {
        std::fprintf(stderr, "rollover: %s\n", qPrintable(error));
        return false;
    }
    run.RolloverMs = timer.nsecsElapsed() / 1e6;
    clock.Advance(qint64(interval) * 1000);
    if (!bench.Write(records, clock.Now()))
        return false;
    run.AfterRolloverMs = bench.Times.back().WallNs / 1e6;
    timer.start();
    if (!bench.Log.CloseLogFiles(&error)) {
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

// The median of the means of five windows of records from `from` on (or of as many as there are).
double MedianOfWindowsUs(const std::vector<TRecordTime>& times, size_t from, bool own)
{
    std::vector<double> means;
    for (size_t at = from; at + Window <= times.size() && means.size() < 5; at += Window) {
        double sum = 0;
        for (size_t i = at; i < at + Window; ++i)
            sum += double(own ? times[i].OwnNs() : times[i].WallNs);
        means.push_back(sum / Window / 1000.0);
    }
    if (means.empty())
        return 0;
    std::sort(means.begin(), means.end());
    return means[means.size() / 2];
}

// The first records of a new log against the last records of a full one, logged in turn, so that both see
// the same load of the machine and the same merges: a record that costs more as its log grows shows here
// whatever else the machine does.
bool SideBySide(const QString& folder, const TLogOptions& options, int format, int interval, int records)
{
    ManualClock clock(QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    ClockScope clockScope(clock);
    const int together = std::min(5 * Window, records / 2);
    TBenchLog full;
    TBenchLog fresh;
    if (!full.Open(folder + "/full", options, format, interval))
        return false;
    for (int n = 0; n < records - together; ++n) {
        if (!full.Write(n, clock.Now()))
            return false;
        clock.Advance(qint64(interval) * 1000);
    }
    if (!fresh.Open(folder + "/fresh", options, format, interval))
        return false;
    const size_t lastFrom = full.Times.size();
    for (int k = 0; k < together; ++k) {
        // Each goes first every other time.
        const bool freshFirst = k % 2 == 0;
        if (!(freshFirst ? fresh : full).Write(freshFirst ? k : records - together + k, clock.Now())
            || !(freshFirst ? full : fresh).Write(freshFirst ? records - together + k : k, clock.Now()))
            return false;
        clock.Advance(qint64(interval) * 1000);
    }
    const double firstWall = MedianOfWindowsUs(fresh.Times, 0, false);
    const double lastWall = MedianOfWindowsUs(full.Times, lastFrom, false);
    const double firstOwn = MedianOfWindowsUs(fresh.Times, 0, true);
    const double lastOwn = MedianOfWindowsUs(full.Times, lastFrom, true);
    std::printf("  side by side (the first %d of a new log and the last %d of a full one, in turn), median of five "
                "windows, last/first: %.2f (%.1f / %.1f us); without waiting for a CPU %.2f (%.1f / %.1f us)\n",
        together, together, lastWall / firstWall, lastWall, firstWall, lastOwn / firstOwn, lastOwn, firstOwn);
    QString error;
    const bool closed = fresh.Log.CloseLogFiles(&error) && full.Log.CloseLogFiles(&error);
    TWorkbookMerger::Instance().WaitIdle();
    QDir(folder).removeRecursively();
    return closed;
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
        const double textOwnP99 = PercentileUs(text.OwnNs, 0.99), bookOwnP99 = PercentileUs(book.OwnNs, 0.99);
        const double textOwnMax = PercentileUs(text.OwnNs, 1.0) / 1000,
                     bookOwnMax = PercentileUs(book.OwnNs, 1.0) / 1000;
        const double textOwnFirst = MedianWindowUs(text.OwnNs, false), textOwnLast = MedianWindowUs(text.OwnNs, true);
        const double bookOwnFirst = MedianWindowUs(book.OwnNs, false), bookOwnLast = MedianWindowUs(book.OwnNs, true);
        std::printf("  without waiting for a CPU (other programs): p99 text %.1f us, workbook %.1f us, ratio %.2f; "
                    "slowest text %.1f ms, workbook %.1f ms;\n    median of five windows, last/first: text %.2f "
                    "(%.1f / %.1f us), workbook %.2f (%.1f / %.1f us)\n",
            textOwnP99, bookOwnP99, bookOwnP99 / textOwnP99, textOwnMax, bookOwnMax, textOwnLast / textOwnFirst,
            textOwnLast, textOwnFirst, bookOwnLast / bookOwnFirst, bookOwnLast, bookOwnFirst);
        std::printf("  workbook steps, median per record, first / last %d: row %.1f / %.1f us, journal write %.1f / "
                    "%.1f us; records taken while merging %.0f%% / %.0f%%\n",
            5 * Window, book.Steps.RowUs[0], book.Steps.RowUs[1], book.Steps.WriteUs[0], book.Steps.WriteUs[1],
            100 * book.Steps.Merging[0], 100 * book.Steps.Merging[1]);
        PrintSlowest("text", text);
        PrintSlowest("workbook", book);
        if (!SideBySide(dir.filePath(QStringLiteral("side%1").arg(interval)), options, lfWorkbook, interval, records))
            return 1;
        std::printf("  workbook: merges %d (off the main thread), longest %.0f ms, most records not on disk at once "
                    "%d, stop took %.0f ms\n",
            book.Saves.Merges, book.Saves.LongestMergeMs, book.Saves.MostRecordsNotOnDisk, book.CloseMs);
        std::printf("  rollover to a new set at the end (main thread): text %.1f ms, workbook %.1f ms; the new set's "
                    "first record: text %.2f ms, workbook %.2f ms\n",
            text.RolloverMs, book.RolloverMs, text.AfterRolloverMs, book.AfterRolloverMs);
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
