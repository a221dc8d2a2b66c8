// Workbook logs in memory: a day's logs of 8 devices at a 1 s interval (or as far as a sheet's rows go,
// 65,534 records a set), written through the device logs on the manual clock as the logging run writes
// them, once as CSV files (the reference) and once as workbooks. Prints the resident memory as the rows
// grow (every tenth of the run), its peak and its end for each, and the workbooks' against the CSV run's.
// The workbook figure must stay flat, well under 100 MB, however many rows the sets hold.
//
//   bench_workbook_memory [records per device] [devices]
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
const TBenchGroup Groups[] = { { igRealTime, 32 }, { igDemand, 6 }, { igEnergy, 24 }, { igThd, 29 } };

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

void ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

bool MakeTemplates(const QString& folder)
{
    Workbook book;
    bool first = true;
    for (const TBenchGroup& g : Groups) {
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
        if (first ? !book.RenameSheet(1, ItemGroupName(g.Group)) : !book.AddSheet(ItemGroupName(g.Group)))
            return false;
        if (!book.WriteRow(book.SheetIndex(ItemGroupName(g.Group)), 1, 1, titles))
            return false;
        first = false;
    }
    return book.SaveAs(folder + "/Mon_Bench.xlt");
}

struct TDevice {
    TDeviceLog Log;
    TDeviceLogSettings Settings;
    TLogRecord Record;
};

struct TFigures {
    std::vector<double> Samples; // resident MB at every tenth
    double PeakMb = 0;
    double EndMb = 0;
    double SettledMb = 0; // once the last merges are over
    double Seconds = 0;
    int Sets = 0;
};

bool Run(const QString& folder, const TLogOptions& options, int format, int records, int devices, TFigures& f)
{
    ManualClock clock(QDateTime(QDate(2024, 3, 15), QTime(0, 0, 5)));
    ClockScope clockScope(clock);
    std::vector<std::unique_ptr<TDevice>> logs;
    for (int d = 0; d < devices; ++d) {
        auto device = std::make_unique<TDevice>();
        TDeviceLogSettings& s = device->Settings;
        s.FilePath = folder;
        s.FileName = QStringLiteral("Meter %1 (Quorva K,COM-A,%1)").arg(d + 1);
        s.FileFormat = format;
        s.TemplateName = QStringLiteral("Mon_Bench");
        for (const TBenchGroup& g : Groups) {
            s.Groups[g.Group] = true;
            device->Record.Groups[g.Group].Received = true;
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
    ResetPeak();
    QElapsedTimer timer;
    timer.start();
    for (int n = 0; n < records; ++n) {
        clock.Advance(1000);
        const QDateTime now = clock.Now();
        for (auto& device : logs) {
            TDeviceLog& log = device->Log;
            ++log.RecordIndex;
            if (log.RolloverDue(now)) {
                QString error;
                if (!log.OpenLogFiles(device->Settings, options, false, error)) {
                    std::fprintf(stderr, "%s\n", qPrintable(error));
                    return false;
                }
                ++log.RecordIndex;
                ++f.Sets;
            }
            log.RecordWritten = false;
            device->Record.Time = now;
            for (const TBenchGroup& g : Groups)
                for (int i = 0; i < g.Columns; ++i)
                    device->Record.Groups[g.Group].Values[i] = 230.46 + n * 0.01 + i * 1.5 + g.Group;
            QString error;
            if (log.WriteLogRecord(log.RecordIndex, device->Record, &error) == TRecordOutcome::Failed) {
                std::fprintf(stderr, "not written: %s\n", qPrintable(error));
                return false;
            }
        }
        if ((n + 1) % std::max(records / 10, 1) == 0)
            f.Samples.push_back(StatusMb("VmRSS:"));
    }
    f.Seconds = timer.elapsed() / 1000.0;
    f.EndMb = StatusMb("VmRSS:");
    for (auto& device : logs) {
        QString error;
        device->Log.CloseLogFiles(&error);
    }
    TWorkbookMerger::Instance().WaitIdle();
    f.PeakMb = StatusMb("VmHWM:");
    logs.clear();
    f.SettledMb = StatusMb("VmRSS:");
    return true;
}

void Print(const char* name, const TFigures& f)
{
    std::printf("  %-9s resident MB at each tenth:", name);
    for (double mb : f.Samples)
        std::printf(" %.0f", mb);
    std::printf("\n  %-9s peak %.0f MB, at the end %.0f MB, after the last merges %.0f MB; %d sets, %.0f s\n", name,
        f.PeakMb, f.EndMb, f.SettledMb, f.Sets, f.Seconds);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
    std::printf("%d devices at 1 s, %d records each (%d values a record), written as the logging run writes them\n",
        devices, records, values);
    TFigures csv, book;
    if (!Run(dir.filePath(QStringLiteral("csv")), options, lfCsv, records, devices, csv))
        return 1;
    QDir(dir.filePath(QStringLiteral("csv"))).removeRecursively();
    if (!Run(dir.filePath(QStringLiteral("book")), options, lfWorkbook, records, devices, book))
        return 1;
    Print("CSV", csv);
    Print("workbook", book);
    std::printf(
        "  workbook against CSV: peak %+.0f MB, end %+.0f MB\n", book.PeakMb - csv.PeakMb, book.EndMb - csv.EndMb);
    return 0;
}
