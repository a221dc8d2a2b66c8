#pragma once

// What a family's cycle values become in the log files, written as the logging run writes them with
// the shipped templates.

#include "DeviceLog.h"
#include "LoggingRun.h"
#include "TestUtil.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

// Every shipped template of `templateName` ("Mon_QuorvaK"), in both forms, titles each value of its group
// in `record` after the time column.
inline void ExpectTemplatesTitleEveryColumn(
    const QString& templateName, const TLogRecord& record, const std::vector<int>& groups)
{
    for (int group : groups) {
        const QString name = ItemGroupName(group);
        SCOPED_TRACE(name.toStdString());
        for (const char* ext : { ".csvt", ".txtt" }) {
            QFile file(ShippedTemplateFolder() + "/" + templateName + "." + name + ext);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QString header = QString::fromUtf8(file.readLine()).trimmed();
            const QChar separator = QLatin1String(ext) == ".csvt" ? QLatin1Char(',') : QLatin1Char('\t');
            EXPECT_EQ(header.split(separator).size(), record.Groups[static_cast<std::size_t>(group)].Values.size() + 1)
                << ext;
        }
    }
}

// The form's cycle values as one record of a CSV log named `fileName` in `folder`, logging the groups of
// its logged items; the files are closed again.
template <class LogItemsT>
::testing::AssertionResult LogOneCsvRecord(const TLoggedForm& form, const LogItemsT& items, const QString& templateName,
    const QString& folder, const QString& fileName)
{
    TDeviceLogSettings settings;
    settings.FilePath = folder;
    settings.FileName = fileName;
    settings.FileFormat = lfCsv;
    settings.TemplateName = templateName;
    settings.Groups = ItemGroupsFromLogItems(items);
    settings.IntervalSeconds = 60;
    TLogOptions options;
    options.TemplateFolder = ShippedTemplateFolder();
    TDeviceLog log;
    QString error;
    if (!log.OpenLogFiles(settings, options, true, error))
        return ::testing::AssertionFailure() << "not opened: " << error.toStdString();
    log.RecordIndex += 1;
    if (log.WriteLogRecord(log.RecordIndex, MonitoringRecord(form)) != TRecordOutcome::Written)
        return ::testing::AssertionFailure() << "the record was not written";
    if (!log.CloseLogFiles())
        return ::testing::AssertionFailure() << "not closed";
    return ::testing::AssertionSuccess();
}

// The lines of a CSV log file, without their line ends.
inline QStringList CsvLogRows(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
}
