#include "QuorvaKFormFixture.h"

#include "WorkbookDump.h"

#include "FormatSettings.h"
#include "LoggingRun.h"
#include "Workbook.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using Items = std::array<bool, 11>;

// A Quorva K on the simulator, logged into a workbook by the logging run on the manual clock, from the
// templates the build made; the main window's part is played by this host.
class WorkbookRoad : public QuorvaKFormFixture {
protected:
    class Host : public TLoggingHost {
    public:
        QList<TFormDeviceLogic*> Forms;
        TLogOptions Options;
        QList<TFormDeviceLogic*> DeviceForms() const override { return Forms; }
        bool CheckLoggingCapacity() override { return true; }
        bool StartedWithParameters() const override { return true; }
        TLogOptions LogOptions() const override { return Options; }
        bool AutoTime() const override { return false; }
        bool NoWindowRefresh() const override { return false; }
        void LoggingStateChanged(bool) override { }
        void UpdateErrorSummary() override { }
    };

    void SetUp() override
    {
        QuorvaKFormFixture::SetUp();
        ASSERT_TRUE(Dir.isValid());
        Create(0);
        // The meter has told who it is.
        Form->IdentificationText = QStringLiteral("KA-1");
        Form->FirmwareVersion = "3.02";
        Form->PrimaryReadings = true;
        Sim.SetFloat(5, 0x4002, 230.456f); // Volts AN
        Sim.SetFloat(5, 0x4012, 1234.5678f); // I A
        Sim.SetFloat(5, 0x4000, 50.01f); // frequency
        Sim.SetFloat(5, 0x4042, 12500.0f); // Watt total demand, sent in W
        Sim.SetLong(5, 0x4048, 123456); // Ep_imp, 0.1 kWh
        Sim.SetLong(5, 0x4349 + 2 * 3, 77); // counter of DI 114
        Sim.SetDiscrete(5, 3, true);
        Items items {};
        for (TLogItem item : { liRealTime, liDemand, liEnergy, liCounter, liPhaseAngle })
            items[item] = true;
        Form->LogItems = items;
        Form->LoggingEnabled = true;
        Form->LogInterval = 10;
        Form->LogIntervalInSeconds = true;
        Form->LogFileFormat = lfWorkbook;
        Form->LogFilePath = Dir.path();
        Form->LogFileName = "Feeder";
        Main.Forms = { Form.get() };
        Main.Options.TemplateFolder = QStringLiteral(QT_TESTCASE_BUILDDIR "/../bin/TMPL");
    }

    // Logging from start to stop: the first cycle is read at once, then every 10 s one more.
    void LogRecords(TLoggingRun& run, int records)
    {
        ASSERT_TRUE(run.OperateStartMonitor());
        for (int n = 0; n < records; ++n) {
            Drain();
            Times.append(Form->NextRecordTime);
            Expected = MonitoringRecord(*Form);
            for (int s = 0; s < 10; ++s) {
                Time.Advance(1000);
                run.MonitoringTimerTimer(); // the tenth tick writes the record
            }
        }
        run.StopDataLogging();
    }

    // The rows a group's sheet must hold: the header from the template, one row per record, "EOF".
    QStringList ExpectedSheet(int group, const QStringList& header) const
    {
        QStringList lines { "== " + ItemGroupName(group) };
        lines += header;
        const TLogGroupValues& values = Expected.Groups[static_cast<std::size_t>(group)];
        int row = 2;
        for (const QDateTime& time : Times) {
            lines << WorkbookCellLine(row, 1, WorkbookCell::FromText(DateTimeToStr(time)));
            const qsizetype width = group == igCounter ? values.CounterFlags.size() : values.Values.size();
            for (qsizetype i = 0; i < width; ++i) {
                WorkbookCell cell = WorkbookCell::FromNumber(values.Values.value(i));
                if (group == igCounter && !values.CounterFlags.value(i))
                    cell = WorkbookCell::FromText(values.States.value(i) ? "ON" : "OFF");
                // A value that is not a number is a blank cell.
                if (cell.Kind == WorkbookCell::Type::Text || std::isfinite(cell.Number))
                    lines << WorkbookCellLine(row, int(i) + 2, cell);
            }
            ++row;
        }
        lines << WorkbookCellLine(row, 1, WorkbookCell::FromText("EOF"));
        return lines;
    }

    QTemporaryDir Dir;
    FormatSettingsOverride Formats { FormatSettings() };
    Host Main;
    QList<QDateTime> Times;
    TLogRecord Expected;
};

TEST_F(WorkbookRoad, AMeterLoggedIntoAWorkbookReadsBackCellForCellAfterARestart)
{
    {
        TLoggingRun run(Main);
        LogRecords(run, 3);
    }
    // The program starts again the same day: the workbook is taken up and the rows follow.
    {
        TLoggingRun run(Main);
        LogRecords(run, 2);
    }
    ASSERT_EQ(Times.size(), 5);
    const QString path = Dir.filePath("Feeder.20240309.xls");
    Workbook book;
    ASSERT_TRUE(book.Open(path)) << book.LastError().toStdString();
    const QStringList ours = WorkbookModelDump(book);
    EXPECT_EQ(FreexlDump(path), ours);
    ASSERT_FALSE(QFile::exists(Dir.filePath("Feeder.20240309.2.xls"))) << "no second set";

    Workbook tmpl;
    ASSERT_TRUE(tmpl.OpenTemplate(Main.Options.TemplateFolder + "/Mon_QuorvaK.xlt"));
    const QStringList templateDump = WorkbookModelDump(tmpl);
    for (int group = 0; group < ItemGroupCount; ++group) {
        SCOPED_TRACE(ItemGroupName(group).toStdString());
        const auto sheetLines = [&](const QStringList& dump) {
            const qsizetype from = dump.indexOf("== " + ItemGroupName(group));
            qsizetype to = from + 1;
            while (to < dump.size() && !dump[to].startsWith("== "))
                ++to;
            return from < 0 ? QStringList { "<no sheet>" } : dump.mid(from, to - from);
        };
        const QStringList header = sheetLines(templateDump).mid(1);
        if (!ItemGroupsFromLogItems(Form->LogItems)[static_cast<std::size_t>(group)]) {
            EXPECT_EQ(sheetLines(ours).mid(1), header) << "a group not logged keeps the template's sheet";
            continue;
        }
        EXPECT_EQ(sheetLines(ours), ExpectedSheet(group, header));
    }
    // Spot checks of what the meter sent, in the first row and in the last (after the restart).
    for (const int row : { 2, 6 }) {
        EXPECT_TRUE(ours.contains(WorkbookCellLine(row, 2, WorkbookCell::FromNumber(230.46)))) << row;
        EXPECT_TRUE(ours.contains(WorkbookCellLine(row, 10, WorkbookCell::FromNumber(1234.6)))) << row;
    }
}

} // namespace
