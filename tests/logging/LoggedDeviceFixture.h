#pragma once

#include "Clock.h"
#include "DeviceLog.h"
#include "FormatSettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A logged device on the manual clock and the neutral number format ("2024-03-15 10:15:00", "."): real-time
// values and demand logged every minute into MonData/ of a temporary folder, from "Mon_Test" templates that
// a test puts into its TMPL/.
class LoggedDeviceFixture : public ::testing::Test {
protected:
    inline static const QString Name = QStringLiteral("Feeder 2 (Quorva K,COM-A,5)");

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        QDir(Dir.path()).mkpath("TMPL");
        Options.TemplateFolder = Dir.filePath("TMPL");
        Settings.FilePath = Dir.filePath("MonData");
        Settings.FileName = Name;
        Settings.TemplateName = "Mon_Test";
        Settings.Groups[igRealTime] = true;
        Settings.Groups[igDemand] = true;
        Settings.IntervalSeconds = 60;
    }

    bool Open(TDeviceLog& log, bool continueToday = true)
    {
        QString error;
        const bool ok = log.OpenLogFiles(Settings, Options, continueToday, error);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }

    // What the logging run does when the next record falls due: next row, rollover, new cycle.
    void NextRecord(TDeviceLog& log)
    {
        ++log.RecordIndex;
        if (log.RolloverDue(Clock.Now())) {
            Open(log, false);
            ++log.RecordIndex;
        }
        log.RecordWritten = false;
    }

    TLogRecord Record(QList<double> realTime, QList<double> demand = { 1, 2 }, bool demandArrived = true)
    {
        TLogRecord record;
        record.Time = Clock.Now();
        record.Groups[igRealTime] = { true, realTime, {}, {} };
        record.Groups[igDemand] = { demandArrived, demand, {}, {} };
        return record;
    }

    // Next row, and the record written into it.
    TRecordOutcome Log(TDeviceLog& log, const TLogRecord& record)
    {
        NextRecord(log);
        return log.WriteLogRecord(log.RecordIndex, record);
    }

    QTemporaryDir Dir;
    ManualClock Clock { QDateTime(QDate(2024, 3, 15), QTime(10, 15)) };
    ClockScope Scope { Clock };
    FormatSettingsOverride Formats { FormatSettings() };
    TDeviceLogSettings Settings;
    TLogOptions Options;
};
