// Writes a full set's worth of records (64,800) into one group file and prints the time per record
// over the first and the last thousand, and their ratio: a record must not cost more as the file
// grows.
#include "Clock.h"
#include "DeviceLog.h"
#include "FormatSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    ManualClock clock(QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    ClockScope clockScope(clock);
    FormatSettingsOverride formats { FormatSettings() };

    QDir(dir.path()).mkpath("TMPL");
    QFile tmpl(dir.filePath("TMPL/Mon_Bench.Real-Time.txtt"));
    if (!tmpl.open(QIODevice::WriteOnly))
        return 1;
    QByteArray header = "Time";
    for (int i = 1; i <= 32; ++i)
        header += "\tValue " + QByteArray::number(i);
    tmpl.write(header + "\r\n");
    tmpl.close();

    TDeviceLogSettings settings;
    settings.FilePath = dir.filePath("MonData");
    settings.FileName = "Bench (Quorva K,COM-A,1)";
    settings.TemplateName = "Mon_Bench";
    settings.Groups[igRealTime] = true;
    settings.IntervalSeconds = 60;
    TLogOptions options;
    options.TemplateFolder = dir.filePath("TMPL");

    TDeviceLog log;
    QString error;
    if (!log.OpenLogFiles(settings, options, true, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    constexpr int Records = 64800;
    constexpr int Window = 1000;
    TLogRecord record;
    record.Groups[igRealTime].Received = true;
    record.Groups[igRealTime].Values.resize(32);
    QElapsedTimer timer;
    qint64 firstNs = 0;
    qint64 lastNs = 0;
    for (int n = 0; n < Records; ++n) {
        ++log.RecordIndex;
        log.RecordWritten = false;
        record.Time = clock.Now();
        for (int i = 0; i < 32; ++i)
            record.Groups[igRealTime].Values[i] = 230.46 + n * 0.01 + i;
        timer.start();
        if (log.WriteLogRecord(log.RecordIndex, record, &error) != TRecordOutcome::Written) {
            std::fprintf(stderr, "record %d not written: %s\n", n + 1, qPrintable(error));
            return 1;
        }
        const qint64 ns = timer.nsecsElapsed();
        if (n < Window)
            firstNs += ns;
        else if (n >= Records - Window)
            lastNs += ns;
        clock.Advance(60000);
    }
    const double first = firstNs / 1000.0 / Window;
    const double last = lastNs / 1000.0 / Window;
    const QFileInfo file(settings.FilePath + "/" + settings.FileName + ".20240315.Real-Time.txt");
    std::printf("log file records: %d, file size %.1f MB\n", Records, file.size() / 1e6);
    std::printf("first %d records: %.1f us per record\n", Window, first);
    std::printf("last  %d records: %.1f us per record\n", Window, last);
    std::printf("ratio last/first: %.2f\n", last / first);
    return 0;
}
