// Workbook logs in memory: a day's logs of 8 devices at a 1 s interval (or as far as a sheet's rows go,
// 65,534 records a set), written through the device logs and the summary log (every device summed) on the
// manual clock as the logging run writes them, once as CSV files (the reference) and once as workbooks.
// Prints the resident memory as the rows grow (at the start and every tenth of the run), its peak and its
// end for each, the workbooks' against the CSV run's, and ours (the workbook run's peak) against the goal
// of 100 MB: the workbook figure must stay flat, under the goal, however many rows the logs hold.
//
//   bench_workbook_memory [records per device] [devices]
#include "Clock.h"
#include "DeviceLog.h"
#include "FormatSettings.h"
#include "SummaryLog.h"
#include "Workbook.h"
#include "WorkbookJournal.h"
#include "WorkbookLogWriter.h"
#include "frmDeviceLogic.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A power meter's usual groups: real-time, demand, energy and THD (Quorva K widths).
struct TBenchGroup {
    int Group;
    int Columns;
};
// The widths add up to 32 + 6 + 24 + 29 = 91 values a record. Templates, record buffers and the
// fill loop all take their sizes from this table, so a group changed here changes in all of them.
const TBenchGroup Groups[] = { { igRealTime, 32 }, { igDemand, 6 }, { igEnergy, 24 }, { igThd, 29 } };

// Finds the line of /proc/self/status that starts with `key` (colon included) and turns its kB
// figure into MB: "VmRSS:  204800 kB" gives 200. An unreadable file or an absent key gives 0,
// which then looks like a very small figure.
double StatusMb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(key))
                return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Writing 5 to clear_refs sets the kernel's peak (VmHWM) back to the present resident size.
// Without it the second run would report at least the peak of the first, as both share this
// process. If the file cannot be opened, the old peak stays.
void ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

constexpr double GoalMb = 100;

// A summed meter as the summary log sees it: energy and demand of every cycle arrived.
class TBenchMeter final : public TModbusDevice, public TLoggedForm {
public:
    TBenchMeter(const QString& folder, const QString& name, int format)
        : Open(*this)
        , Clock(*this)
    {
        Settings.Enabled = true;
        // Only these two items are chosen, matching the groups LoggedGroupsReceived reports as
        // arrived.
        Settings.Items[liEnergy] = Settings.Items[liDemand] = true;
        Settings.Interval = 1;
        Settings.IntervalInSeconds = true;
        Settings.FileFormat = format;
        Settings.FilePath = folder;
        Settings.FileName = name;
        Settings.TemplateName = QStringLiteral("Mon_QuorvaK");
        // SetCycle writes by index, up to Energy[5] and Demand[0], so the lists must have their
        // full length before the first cycle.
        Values.Energy = QList<double>(6, 0.0);
        Values.Demand = QList<double>(3, 0.0);
    }
    // Sets one cycle's readings: an energy of 1000 gives 1000, 100 and 1100, so that the last is
    // the sum of the first two. The other places keep their 0.
    void SetCycle(double energy, double demand)
    {
        Values.Energy[0] = energy;
        Values.Energy[1] = energy / 10;
        Values.Energy[5] = energy * 1.1;
        Values.Demand[0] = demand;
    }

    // TLoggedForm
    TLoggedIdentity LoggedIdentity() const override { return {}; }
    bool LoggedAndAttached() const override { return true; }
    TLoggingSettings LoggingSettings() const override { return Settings; }
    // Ignored: the settings stay as the constructor made them for the whole run.
    void SetLoggingSettings(const TLoggingSettings&) override { }
    void RefreshLoggedCaption(bool) override { }
    TLoggingCycle LoggingCycle() override
    {
        // The values must stand in the order TLoggingCycle expects. One counter, Lost, fills three
        // of its places.
        return { Elapsed, TickBase, RecordDue, RecordIndex, RecordWritten, FileStart, DateText, Open, NextRecord, Lost,
            Lost, Lost, InSummary, Clock };
    }
    bool StartMonitoringCycle() override { return true; }
    void EndMonitoringCycle() override { }
    int MonitoringCommandCount() override { return 0; }
    int LoggingIntervalSeconds() const override { return 1; }
    int LogRowLimit() const override { return Workbook::MaxRows; }
    bool IdentityKnown() const override { return true; }
    bool RenewingIdentity() const override { return false; }
    // The same readings whichever argument is passed, returned as a copy.
    TMonitoringValues LoggedValues(int) const override { return Values; }
    QDateTime LoggedRecordTime() const override { return NextRecord; }
    std::array<bool, 26> LoggedGroupsReceived() const override
    {
        std::array<bool, 26> received {};
        received[igEnergy] = received[igDemand] = true;
        return received;
    }
    void ShowFirstReadingPage() override { }
    void ClearCommandQueue() override { }

    // TModbusDevice: never attached to a connection.
    bool NextPriorityCommand(QString&) override { return false; }
    void NextBackgroundCommand(QString&) override { }
    void SkipPriorityTurn() override { }
    void DeliverCoilStatus(std::uint16_t, const QList<bool>&) override { }
    void DeliverInputStatus(std::uint16_t, const QList<bool>&) override { }
    void DeliverRegisters(std::uint16_t, const QList<std::uint16_t>&) override { }
    void DeliverWriteAck(std::uint16_t, std::uint16_t) override { }
    bool DeliverException(std::uint8_t, int) override { return false; }
    void DeliverOtherReply(std::uint8_t) override { }
    void DeliverDroppedReply() override { }
    void CountResponseError(bool) override { }
    void ReplyFinished() override { }
    std::uint8_t SlaveAddress() const override { return 1; }
    QString DeviceCaption(const QString& old) const override { return old; }
    bool CaptionRefreshRequested() const override { return false; }
    QString Caption() const override { return {}; }
    void SetCaption(const QString&) override { }
    int CommunicationStatus() const override { return 1; }
    int LostInLastRecord() const override { return 0; }
    void PollingEnded() override { }
    void SetConnection(TDeviceConnection*) override { }
    void ForwardUpdatePageEnabling() override { }
    bool QueueIdentifyAndPageReads() override { return false; }
    void ResetRequestQueues() override { }
    bool IsLogged() const override { return true; }

    // Set by Run to the cycle's time before the summary row is written; LoggedRecordTime hands it
    // out.
    QDateTime NextRecord;

private:
    TLoggingSettings Settings;
    TMonitoringValues Values;
    std::int64_t Elapsed = 0;
    std::int32_t TickBase = 0;
    bool RecordDue = false;
    int RecordIndex = 0;
    bool RecordWritten = false;
    QDateTime FileStart;
    QString DateText;
    TCycleOpenFlag Open;
    int Lost = 0;
    bool InSummary = false;
    TBackgroundWorkFlag Clock;
};

// Writes the templates both runs use: Mon_Device for the summary log, Mon_Bench for the device
// logs. The folder must exist, as opening a file does not create it. The first failure ends it
// with false, leaving the files written so far.
bool MakeTemplates(const QString& folder)
{
    // The summary log's: a header line per part, and a workbook of four sheets.
    for (const char* part : { "EP_IMP", "EP_EXP", "EP_TOTAL", "DMD_P" }) {
        QFile file(folder + "/Mon_Device." + part + ".csvt");
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("Time\r\n");
    }
    Workbook summary;
    if (!summary.WriteText(1, 1, 1, QStringLiteral("Time")) || !summary.SaveAs(folder + "/Mon_Device.xlt"))
        return false;

    Workbook book;
    bool first = true;
    for (const TBenchGroup& g : Groups) {
        // The heading text and the workbook's title cells are built side by side, so both formats
        // get the same columns: the time and then g.Columns values, seven cells for the demand
        // group.
        QByteArray text = "Time";
        QList<WorkbookCell> titles { WorkbookCell::FromText(QStringLiteral("Time")) };
        for (int i = 1; i <= g.Columns; ++i) {
            text += "\tValue " + QByteArray::number(i);
            titles.append(WorkbookCell::FromText(QStringLiteral("Value ") + QString::number(i)));
        }
        for (const char* ext : { ".txtt", ".csvt" }) {
            QFile file(folder + "/Mon_Bench." + ItemGroupName(g.Group) + ext);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(text + "\r\n");
        }
        // The first group takes over sheet 1 under its own name and the others are added, so the
        // four groups take one renaming and three additions. The row below looks its sheet up by
        // name and so needs this done first.
        if (first ? !book.RenameSheet(1, ItemGroupName(g.Group)) : !book.AddSheet(ItemGroupName(g.Group)))
            return false;
        if (!book.WriteRow(book.SheetIndex(ItemGroupName(g.Group)), 1, 1, titles))
            return false;
        first = false;
    }
    return book.SaveAs(folder + "/Mon_Bench.xlt");
}

// One simulated device. Its record is filled anew each cycle rather than created again, so the
// bench's own buffers do not grow with the rows.
struct TDevice {
    TDeviceLog Log;
    TDeviceLogSettings Settings;
    TLogRecord Record;
};

// What one Run measured. Sets and SummaryLogs count every opening, the first ones and those after
// a rollover.
struct TFigures {
    std::vector<double> Samples; // resident MB at the start and at every tenth
    double PeakMb = 0;
    double EndMb = 0;
    double SettledMb = 0; // once the last merges are over
    // Wall-clock time of the record loop alone, without closing and merging.
    double Seconds = 0;
    int Sets = 0;
    int SummaryLogs = 0;
};

// Opens every device log and the summary log in `folder`, writes `records` cycles, closes the logs
// and waits for the merges, filling `f` on the way. It returns false at the first failure, with
// `f` filled only as far as it got. Each format needs a folder of its own, since the file names
// are the same in both runs.
bool Run(const QString& folder, const TLogOptions& options, int format, int records, int devices, TFigures& f)
{
    // Starts five seconds past midnight, so the default 65,534 cycles of one second end at
    // 18:12:19 on the same day. The clock and its scope are declared before the logs and so
    // outlive them.
    ManualClock clock(QDateTime(QDate(2024, 3, 15), QTime(0, 0, 5)));
    ClockScope clockScope(clock);
    std::vector<std::unique_ptr<TDevice>> logs;
    for (int d = 0; d < devices; ++d) {
        auto device = std::make_unique<TDevice>();
        TDeviceLogSettings& s = device->Settings;
        s.FilePath = folder;
        // Both places marked %1 get the number, so the first device is "Meter 1 (Quorva
        // K,COM-A,1)". The number keeps the names apart in the shared folder.
        s.FileName = QStringLiteral("Meter %1 (Quorva K,COM-A,%1)").arg(d + 1);
        s.FileFormat = format;
        s.TemplateName = QStringLiteral("Mon_Bench");
        for (const TBenchGroup& g : Groups) {
            s.Groups[g.Group] = true;
            device->Record.Groups[g.Group].Received = true;
            // Sized once here; the record loop assigns by index and relies on it.
            device->Record.Groups[g.Group].Values.resize(g.Columns);
        }
        s.IntervalSeconds = 1;
        QString error;
        if (!device->Log.OpenLogFiles(s, options, true, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
        ++f.Sets;
        logs.push_back(std::move(device));
    }
    // Every device summed, as the logging run does it: a row once every member wrote its record, and a
    // new log when the first member's set rolls over.
    std::vector<std::unique_ptr<TBenchMeter>> meters;
    // Plain pointers to the meters, which the vector above owns. The meters are declared before
    // the summary log, so they outlive it.
    QList<TLoggedForm*> forms;
    for (int d = 0; d < devices; ++d) {
        meters.push_back(std::make_unique<TBenchMeter>(folder, logs[size_t(d)]->Settings.FileName, format));
        forms.append(meters.back().get());
    }
    TSummaryLog summary;
    summary.Choose(forms, true);
    // Taken after the device logs were opened, so the summary log carries the date text of the
    // first device's set.
    summary.DateText = logs.front()->Log.LogDateText;
    {
        QString error;
        // A summary with fewer members than devices would do less work than the bench claims to
        // measure, so the run stops.
        if (summary.MemberCount() != devices || !summary.Open(options, true, error)) {
            std::fprintf(stderr, "summary log: %s\n", qPrintable(error));
            return false;
        }
        ++f.SummaryLogs;
    }
    // Comes after all logs are open, so the peak covers writing, closing and merging but not the
    // setup. It starts from what is resident now, including anything an earlier run left in the
    // process.
    ResetPeak();
    f.Samples.push_back(StatusMb("VmRSS:"));
    QElapsedTimer timer;
    timer.start();
    for (int n = 0; n < records; ++n) {
        // The time moves on before the write, so the first record is stamped 00:00:06.
        clock.Advance(1000);
        const QDateTime now = clock.Now();
        for (auto& device : logs) {
            TDeviceLog& log = device->Log;
            // Counted up before the rollover check, and again after a reopening, from the value
            // OpenLogFiles left.
            ++log.RecordIndex;
            if (log.RolloverDue(now)) {
                QString error;
                if (!log.OpenLogFiles(device->Settings, options, false, error)) {
                    std::fprintf(stderr, "%s\n", qPrintable(error));
                    return false;
                }
                ++log.RecordIndex;
                ++f.Sets;
                // Only the first device's rollover renews the summary log. When eight devices roll
                // over in one cycle, that makes eight new sets but one new summary log, opened
                // before this cycle's summary row is written.
                if (&device == &logs.front()) {
                    summary.DateText = log.LogDateText;
                    if (!summary.Open(options, false, error)) {
                        std::fprintf(stderr, "summary log: %s\n", qPrintable(error));
                        return false;
                    }
                    ++f.SummaryLogs;
                }
            }
            log.RecordWritten = false;
            device->Record.Time = now;
            for (const TBenchGroup& g : Groups)
                for (int i = 0; i < g.Columns; ++i)
                    device->Record.Groups[g.Group].Values[i] = 230.46 + n * 0.01 + i * 1.5 + g.Group;
            QString error;
            // Only Failed ends the run; any other outcome counts as going on.
            if (log.WriteLogRecord(log.RecordIndex, device->Record, &error) == TRecordOutcome::Failed) {
                std::fprintf(stderr, "not written: %s\n", qPrintable(error));
                return false;
            }
        }
        // Time and readings have to be in place before WriteRow below, which reports on this
        // cycle. The energy climbs by 0.25 a cycle, while the demand runs from 50 to 109 and
        // starts over.
        for (auto& meter : meters) {
            meter->NextRecord = now;
            meter->SetCycle(1000 + n * 0.25, 50 + (n % 60));
        }
        // The summary's row is its members' (they go in step).
        summary.RowIndex = logs.front()->Log.RecordIndex;
        summary.RowTime = now;
        summary.RowWritten = false;
        QString error;
        if (summary.WriteRow(summary.RowIndex, &error) == TRecordOutcome::Failed) {
            std::fprintf(stderr, "summary row not written: %s\n", qPrintable(error));
            return false;
        }
        // With 65,534 records the step is 6,553, which gives ten samples and leaves the last four
        // records unsampled. The lower bound of 1 keeps the remainder from dividing by zero below
        // ten records.
        if ((n + 1) % std::max(records / 10, 1) == 0)
            f.Samples.push_back(StatusMb("VmRSS:"));
    }
    f.Seconds = timer.elapsed() / 1000.0;
    // Read while the logs are still open, so it shows what logging itself holds.
    f.EndMb = StatusMb("VmRSS:");
    for (auto& device : logs) {
        QString error;
        device->Log.CloseLogFiles(&error);
    }
    summary.Close();
    // The peak is read only after this wait, so that memory used by the merges counts towards it.
    TWorkbookMerger::Instance().WaitIdle();
    f.PeakMb = StatusMb("VmHWM:");
    // The device logs are released before the settled figure is read; the summary log and the
    // meters still exist then.
    logs.clear();
    f.SettledMb = StatusMb("VmRSS:");
    return true;
}

void Print(const char* name, const TFigures& f)
{
    std::printf("  %-9s resident MB at the start and each tenth:", name);
    for (double mb : f.Samples)
        std::printf(" %.0f", mb);
    std::printf("\n  %-9s peak %.0f MB, at the end %.0f MB, after the last merges %.0f MB; %d device sets, %d summary "
                "logs, %.0f s\n",
        name, f.PeakMb, f.EndMb, f.SettledMb, f.Sets, f.SummaryLogs, f.Seconds);
}

} // namespace

// Runs the CSV reference and then the workbooks in one process and compares them. The exit code is
// 0 when the workbook peak is under the goal, 2 when it is not, and 1 when a run or its
// preparation failed.
int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform plugin when it is created. A
    // platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to the minimum, here 100 records and
    // below one device.
    const int records = argc > 1 ? std::max(100, atoi(argv[1])) : 65534;
    const int devices = argc > 2 ? std::max(1, atoi(argv[2])) : 8;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    FormatSettingsOverride formats { FormatSettings() };
    QDir(dir.path()).mkpath(QStringLiteral("TMPL"));
    if (!MakeTemplates(dir.filePath(QStringLiteral("TMPL"))))
        return 1;
    TLogOptions options;
    options.TemplateFolder = dir.filePath(QStringLiteral("TMPL"));
    int values = 0;
    for (const TBenchGroup& g : Groups)
        values += g.Columns;
    std::printf("%d devices at 1 s, %d records each (%d values a record), every device summed, written as the "
                "logging run writes them\n",
        devices, records, values);
    TFigures csv, book;
    if (!Run(dir.filePath(QStringLiteral("csv")), options, lfCsv, records, devices, csv))
        return 1;
    // The reference files are deleted before the second run, so the two sets of logs do not take
    // up disk space together.
    QDir(dir.filePath(QStringLiteral("csv"))).removeRecursively();
    if (!Run(dir.filePath(QStringLiteral("book")), options, lfWorkbook, records, devices, book))
        return 1;
    Print("CSV", csv);
    Print("workbook", book);
    std::printf(
        "  workbook against CSV: peak %+.0f MB, end %+.0f MB\n", book.PeakMb - csv.PeakMb, book.EndMb - csv.EndMb);
    // Measured from the first tenth, not from the start, so that one-time allocations of the first
    // records do not count as growth: samples of 60, 70 and finally 74 MB give 4.
    const double growth = book.Samples.size() > 1 ? book.Samples.back() - book.Samples[1] : 0;
    std::printf("  ours (workbook peak): %.0f MB, goal: under %.0f MB, ratio ours/goal %.2f; growth from the first "
                "tenth to the last %+.0f MB\n",
        book.PeakMb, GoalMb, book.PeakMb / GoalMb, growth);
    return book.PeakMb < GoalMb ? 0 : 2;
}
