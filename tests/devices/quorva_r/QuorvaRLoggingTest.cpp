// An X-series meter logged by the shared logging run: its cycle's reads against the simulated
// meter, the values its replies give, and the files the run writes from them.

#include "FormatSettings.h"
#include "LoggingRun.h"
#include "MainWindowLink.h"
#include "QuorvaRFormFixture.h"
#include "TestUtil.h"
#include "Workbook.h"
#include "frmMonitorPara.h"
#include "glbQuorvaRReads.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The main window as far as the family asks it: the "OnlyLogTHD" option.
class OptionsLink : public TMainWindowLink {
public:
    // The object registers itself as the main window's link and takes itself out again when
    // destroyed, so no pointer to a dead link is left for the next test.
    OptionsLink() { Install(this); }
    ~OptionsLink() override { Install(nullptr); }
    bool OnlyLogTHD() const override { return OnlyThd; }
    void RefreshDeviceRow(TModbusDevice&) override { }
    QObject* MessageReceiver() override { return nullptr; }
    void ApplyWindowCountLimit(QWidget*) override { }
    int MaxSheetRows() const override { return 65000; }
    int ExcelSheetMaxRow() const override { return 65000; }
    // Public so that a test can switch the option before it starts a run.
    bool OnlyThd = false;
};

// The logging run's host: only the X-series form, which no logic-form list holds.
class Host : public TLoggingHost {
public:
    // The pointers are not owned: the form belongs to the fixture, and Start() fills the list
    // again before each run.
    QList<TLoggedForm*> Forms;
    TLogOptions Options;
    int ErrorSummaries = 0;
    QList<TFormDeviceLogic*> DeviceForms() const override { return {}; }
    QList<TLoggedForm*> LoggedForms() const override { return Forms; }
    bool CheckLoggingCapacity() override { return true; }
    bool StartedWithParameters() const override { return true; }
    TLogOptions LogOptions() const override { return Options; }
    bool AutoTime() const override { return false; }
    bool NoWindowRefresh() const override { return false; }
    void LoggingStateChanged(bool) override { }
    void UpdateErrorSummary() override { ++ErrorSummaries; }
};

// The fields of a CSV line (RFC 4180: quoted fields, doubled inner quotes).
QStringList CsvFields(const QString& line)
{
    // There is one field from the start, so an empty line gives one empty field and a trailing
    // comma gives an empty last one. Traced: "230,1",50 opens the quotes, takes the comma as text,
    // closes them and splits at the second comma, giving 230,1 and 50.
    QStringList fields { QString() };
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // Must be tested before the single quote below: inside quotes a doubled quote is one
        // character of text, and toggling on it would end the field too early.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.last() += '"';
            // Steps over the second quote of the pair, which would otherwise be taken for the
            // closing one.
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.append(QString());
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

// Runs the real logging code against the simulated meter and a clock moved by hand. A test calls
// Start(), then Interval() once per record, stops the run, and only then reads the files with
// Lines(), when the closing EOF line has been written.
class QuorvaRLogging : public QuorvaRFormFixture {
protected:
    // A Quorva-R7 logging `items` (real-time, demand, THD, spectra, energy) every 10 s into `format`.
    void Start(const QuorvaR::TQuorvaRLogItems& items, int format = lfText)
    {
        // Only the first call builds the form. A second Start() in the same test keeps the form
        // with its settings, and the items and format passed to it have no effect; a test that
        // wants others has to reset Form first.
        if (!Form) {
            Create(4);
            Form->LogEnabled = true;
            Form->LogItems = items;
            Form->LogSettings.LogInterval = 10;
            Form->LogSettings.LogIntervalInSeconds = true;
            Form->LogSettings.LogFileFormat = format;
            Form->LogSettings.LogFilePath = Dir.path();
            Form->LogSettings.LogFileName = QStringLiteral("Feeder");
            // The meter has told who it is; the ratios of the general block, as polling starts with it.
            Form->IdentificationKnown = true;
            Form->PriorityQueue << QuorvaR::GeneralRead;
            Drain();
        }
        Main.Forms = { Form.get() };
        // Taken over at each start, so a test that needs another template folder has to set
        // Templates before it calls Start().
        Main.Options.TemplateFolder = Templates;
        Run = std::make_unique<TLoggingRun>(Main);
        // A fatal assertion only leaves this function, not the test that called it.
        ASSERT_TRUE(Run->OperateStartMonitor());
    }

    // One logging interval: the cycle's reads are answered, then its record is written at the next due tick.
    QStringList Interval()
    {
        // The replies must be in before the clock moves on, as the record is written from the
        // values they leave behind. The returned frames are those of this cycle.
        const QStringList sent = Drain();
        // Ten steps of one second match the interval of 10 s set in Start(), so each call reaches
        // one due time.
        for (int s = 0; s < 10; ++s) {
            Time.Advance(1000);
            Run->MonitoringTimerTimer();
        }
        return sent;
    }

    // The date in the name is that of the test clock, and each group has a file of its own. A file
    // that does not exist gives the line <missing>, which the tests use to show that a group was
    // not logged.
    QStringList Lines(const QString& group, const QString& ext = QStringLiteral("txt")) const
    {
        QFile file(Dir.filePath("Feeder.20240309." + group + "." + ext));
        if (!file.open(QIODevice::ReadOnly))
            return { "<missing>" };
        // Drops only lines with no characters at all; a record of empty fields still has its tabs
        // and is kept.
        return QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }

    // All flags start as false and only the listed ones are set, so a test names exactly the
    // groups it logs.
    static QuorvaR::TQuorvaRLogItems Items(std::initializer_list<QuorvaR::TQuorvaRLogItem> on)
    {
        QuorvaR::TQuorvaRLogItems items {};
        for (auto item : on)
            items[static_cast<std::size_t>(item)] = true;
        return items;
    }

    QTemporaryDir Dir;
    QString Templates = ShippedTemplateFolder();
    FormatSettingsOverride Formats { FormatSettings() };
    OptionsLink Link;
    Host Main;
    // Declared last and therefore destroyed first, while the host and the link it works with still
    // exist.
    std::unique_ptr<TLoggingRun> Run;
};

TEST_F(QuorvaRLogging, EnergyOnlyIsOneReadALineOfTenFieldsAndASameDayRestartContinues)
{
    Start(Items({ QuorvaR::qliEnergy }));
    EXPECT_EQ(Form->MonitoringCommandCount(), 1);
    // 0x12 is 18 registers, two for each of the nine energies that follow the time in a line.
    EXPECT_EQ(Interval(), QStringList { "05,03,11,B2,00,12" });
    Interval();
    Run->StopDataLogging();

    const QStringList lines = Lines("Energy");
    ASSERT_EQ(lines.size(), 4) << lines.join(" | ").toStdString(); // header, two records, EOF
    EXPECT_TRUE(lines[0].startsWith("Time\tEp_imp (kWh)"));
    EXPECT_EQ(lines[0].split('\t').size(), 10);
    EXPECT_EQ(lines[1],
        "2024-03-09 13:45:07\t12345.6\t12445.6\t12545.6\t12645.6\t13145.6\t12745.6\t12845.6\t12945.6\t13045.6");
    EXPECT_EQ(lines[3], "EOF");
    EXPECT_EQ(Lines("Real-Time").value(0), "<missing>") << "a group not logged has no file";

    // Logging again the same day goes on below the last record.
    Start(Items({ QuorvaR::qliEnergy }));
    Interval();
    Run->StopDataLogging();
    const QStringList again = Lines("Energy");
    // One record more than before: the new one takes the place of the old EOF line and a single
    // EOF closes the file again. The header is not repeated.
    ASSERT_EQ(again.size(), 5) << again.join(" | ").toStdString();
    EXPECT_EQ(again.mid(0, 3), lines.mid(0, 3));
    EXPECT_EQ(again[4], "EOF");
}

TEST_F(QuorvaRLogging, ThdReadsTheSpectrumBlocksUnlessOnlyThdIsLogged)
{
    struct Case {
        bool OnlyThd;
        QStringList Reads;
    };
    // The three reads lie end to end: 0x4042 + 8 = 0x404A, and 0x404A + 0x66 = 0x40B0. The last
    // two carry the spectra, from which the odd THD is also taken, and are left out when only THD
    // is wanted.
    for (const Case& c : { Case { false, { "05,03,40,42,00,08", "05,03,40,4A,00,66", "05,03,40,B0,00,63" } },
             Case { true, { "05,03,40,42,00,08" } } }) {
        SCOPED_TRACE(c.OnlyThd);
        // Without a form Start() builds a new one, so the second case does not inherit the values
        // read in the first.
        Form.reset();
        // The folder is emptied by deleting it and making it again under the same path; otherwise
        // the second case would continue the first one's file and the count of three lines would
        // not hold.
        Dir.remove();
        ASSERT_TRUE(QDir().mkpath(Dir.path()));
        Link.OnlyThd = c.OnlyThd;
        Start(Items({ QuorvaR::qliThd }));
        EXPECT_EQ(Form->MonitoringCommandCount(), c.Reads.size());
        EXPECT_EQ(Interval(), c.Reads);
        Run->StopDataLogging();
        const QStringList lines = Lines("THD");
        ASSERT_EQ(lines.size(), 3) << lines.join(" | ").toStdString();
        const QStringList fields = lines[1].split('\t');
        ASSERT_EQ(fields.size(), 30);
        EXPECT_EQ(fields[1], "2.1") << "THD V A: 210 hundredths";
        // Odd THD of V A: word 30 of the voltage block (100 + 3 x 30 hundredths), or 0 unread.
        EXPECT_EQ(fields[9], c.OnlyThd ? "0" : "1.9");
        // The spectrum blocks may have been read for the THD group, but that alone must not create
        // files for the spectrum groups.
        EXPECT_EQ(Lines("VHS").value(0), "<missing>");
        EXPECT_EQ(Lines("IHS").value(0), "<missing>");
    }
}

// The demand values come from two blocks, and the group counts only when both have arrived. Three
// cycles are run, complete, broken and complete again, to show that the loss stays with its own
// record.
TEST_F(QuorvaRLogging, ADemandBlockLostGivesAnEmptyRowAndALoss)
{
    Start(Items({ QuorvaR::qliDemand }));
    EXPECT_EQ(Interval(), QStringList({ "05,03,41,24,00,6C", "05,03,41,90,00,56" }));
    // Every send of the second block goes unanswered: the first arrives, the group does not count.
    Sim.AddFault({ .Kind = SimFault::NoReply, .Address = 0x4190, .Times = 4 });
    Interval();
    // Counts the lost read of the record just written, not a sum over the run.
    EXPECT_EQ(Form->LostCountLastRecord, 1);
    Sim.ClearFaults();
    Interval();
    Run->StopDataLogging();

    const QStringList lines = Lines("Demand");
    // Header, three records and EOF: the broken cycle still gets its line, so the times in the
    // file have no gap.
    ASSERT_EQ(lines.size(), 5) << lines.join(" | ").toStdString();
    EXPECT_EQ(lines[0].split('\t').size(), 27);
    const QStringList first = lines[1].split('\t');
    ASSERT_EQ(first.size(), 27);
    EXPECT_FALSE(first[13].isEmpty()) << "the imported active power demand";
    // Everything after the time is compared: 26 empty fields have 25 tabs between them.
    EXPECT_EQ(lines[2].section('\t', 1), QString(25, '\t')) << "a row of empty fields, no values of the cycle before";
    // The meter's values did not change, so the third record equals the first except for its time.
    EXPECT_EQ(lines[3].section('\t', 1), lines[1].section('\t', 1));
}

TEST_F(QuorvaRLogging, CsvUnderACommaDecimalSeparatorKeepsItsColumns)
{
    FormatSettings comma;
    comma.DecimalSeparator = ',';
    // Laid over the fixture's neutral settings and undone at the end of the test. It has to be in
    // place before the run starts, so that all texts are made with the comma.
    FormatSettingsOverride regional(comma);
    Start(Items({ QuorvaR::qliRealTime }), lfCsv);
    EXPECT_EQ(Interval(), QStringList { "05,03,40,00,00,42" });
    Run->StopDataLogging();

    const QStringList lines = Lines("Real-Time", "csv");
    ASSERT_EQ(lines.size(), 3) << lines.join(" | ").toStdString();
    // A plain split is enough for the header, but not for the record: a value such as 230,1 would
    // fall into two fields, which is why CsvFields() is used below.
    EXPECT_EQ(lines[0].split(',').size(), 33);
    const QStringList fields = CsvFields(lines[1]);
    ASSERT_EQ(fields.size(), 33) << lines[1].toStdString();
    EXPECT_EQ(fields[0], "2024-03-09 13:45:07");
    EXPECT_EQ(fields[1], "230,1") << "quoted, as its text holds the separator";
    EXPECT_EQ(fields[29], "50");
}

TEST_F(QuorvaRLogging, AWorkbookHasTheSixGroupSheetsAndTheRecordsAsNumbers)
{
    // The workbook template is made at build time from the text templates.
    Templates = QStringLiteral(QT_TESTCASE_BUILDDIR "/../bin/TMPL");
    // Two groups are enough here, because the sheets come with the template and all six must be
    // there whether logged or not.
    Start(Items({ QuorvaR::qliRealTime, QuorvaR::qliEnergy }), lfWorkbook);
    Interval();
    Run->StopDataLogging();

    Workbook book;
    ASSERT_TRUE(book.Open(Dir.filePath("Feeder.20240309.xls"))) << book.LastError().toStdString();
    QStringList sheets;
    for (int sheet = 1; sheet <= book.SheetCount(); ++sheet)
        sheets << book.SheetName(sheet);
    EXPECT_EQ(sheets, QStringList({ "Real-Time", "Demand", "Energy", "THD", "VHS", "IHS" }));
    WorkbookCell cell;
    // Sheet, row and column count from 1 and row 1 is the header, so this is the first energy of
    // the first record, the same 12345.6 as in the text file.
    ASSERT_TRUE(book.ReadCell(3, 2, 2, &cell));
    // The value must be stored as a number; as text it could not be calculated with in a
    // spreadsheet.
    EXPECT_EQ(cell.Kind, WorkbookCell::Type::Number);
    EXPECT_DOUBLE_EQ(cell.Number, 12345.6);
    ASSERT_TRUE(book.ReadCell(1, 2, 2, &cell));
    EXPECT_DOUBLE_EQ(cell.Number, 230.1);
    ASSERT_TRUE(book.ReadCell(1, 1, 33, &cell));
    EXPECT_EQ(cell.Text, "Current Unbalance (%)") << "the header's last column";
}

// The summary takes its cells from the form's current values, so they are compared with the form's
// own array and not with a file. The demand cell is the only sum here: entries 44 and 45 are
// imported and exported active power.
TEST_F(QuorvaRLogging, TheSummaryTakesImportedPlusExportedDemand)
{
    Start(Items({ QuorvaR::qliDemand, QuorvaR::qliEnergy }));
    Drain(); // the cycle's replies are in, its record not yet written
    const TSummaryCells cells = SummaryDeviceCells(Form.get());
    const QuorvaR::TLogValues& v = Form->LogValues();
    ASSERT_TRUE(cells[spEpImp] && cells[spDmdP]);
    EXPECT_DOUBLE_EQ(*cells[spEpImp], v[267]);
    EXPECT_DOUBLE_EQ(*cells[spEpExp], v[268]);
    EXPECT_DOUBLE_EQ(*cells[spEpTotal], v[272]);
    EXPECT_DOUBLE_EQ(*cells[spDmdP], v[44] + v[45]);
    Run->StopDataLogging();
}

TEST_F(QuorvaRLogging, TheDataLogDialogShowsAndWritesBackTheXSeriesRow)
{
    Create(4);
    // The form is built without a run here, so type and name, which the dialog shows in its row,
    // are set by hand.
    Form->DeviceTypeIndex = 3;
    Form->DeviceTypeName = QStringLiteral("Quorva-R7");
    Form->LogItems = Items({ QuorvaR::qliRealTime, QuorvaR::qliEnergy });
    Form->LogSettings.LogInterval = 5;
    Form->LogSettings.LogFilePath = Dir.path();
    TMonitorParaHost host;
    host.FirstOverloadedConnection = [] { return QString(); };
    TFormMonitorPara dialog(nullptr, { Form.get() }, host);
    dialog.FormShow();
    ASSERT_EQ(dialog.RowCount(), 1);
    QTreeWidgetItem* row = dialog.ListViewMeters->topLevelItem(0);
    EXPECT_EQ(row->text(1), "Quorva-R7");
    EXPECT_EQ(dialog.Row(0).IntervalText, "5");
    dialog.ListViewMeters->setCurrentItem(row);
    // Called directly so that the boxes take over the selected meter's items before they are
    // checked and clicked.
    dialog.ListViewMetersSelectItem();
    // Only the family's five items can be chosen; spectra follow THD.
    const std::array<bool, TFormMonitorPara::ItemCount> offered
        = { true, true, true, false, false, false, false, true, false, false };
    for (int k = 0; k < TFormMonitorPara::ItemCount; ++k)
        EXPECT_EQ(dialog.ItemBoxes[std::size_t(k)]->isEnabled(), offered[std::size_t(k)]) << k;
    // The check mark on the row is what switches logging on for this meter; the boxes only choose
    // what is logged.
    row->setCheckState(0, Qt::Checked);
    // THD has to be clicked first, because the spectrum box is disabled until then and a click on
    // it would be lost. The last click turns real-time off, which was on at the start.
    dialog.ItemBoxes[TFormMonitorPara::itTHD]->click();
    dialog.ItemBoxes[TFormMonitorPara::itHD_U_I]->click();
    dialog.ItemBoxes[TFormMonitorPara::itBase]->click();
    dialog.ButtonOkClick();

    EXPECT_TRUE(Form->LogEnabled);
    // The order is real-time, demand, THD, spectra, energy. Energy was on before and was not
    // touched, so it must survive the write-back.
    EXPECT_EQ(Form->MonItemsText(), "0,0,1,1,1");
    EXPECT_EQ(Form->LogSettings.LogInterval, 5);
    EXPECT_EQ(Form->LogSettings.LogFileName, "Feeder (Quorva-R7,COM1,5)");
    EXPECT_TRUE(Form->Caption().endsWith(" *")) << Form->Caption().toStdString();
}

} // namespace
