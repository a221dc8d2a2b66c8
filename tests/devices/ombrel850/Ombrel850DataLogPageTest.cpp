#include "ListExport.h"
#include "Ombrel850LogSim.h"
#include "Ombrel850WindowFixture.h"
#include "Workbook.h"
#include "frmOmb850_DataLog.h"
#include "glbDataLogRecord.h"
#include "glbDataLogWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeEdit>

namespace {

// An Ombrel 852 on the Data Log page. The simulated meter's log 1 records Volts AN, I A, Watt Total,
// Ep and THD V A (9 registers, 30-byte records, 8 a window) every 15 minutes and holds 1000 records.
class Ombrel850DataLogPage : public Ombrel850Window {
protected:
    TFrameOmb850_DataLog* Open(int modelIndex = 1)
    {
        CreateWindowed(modelIndex);
        Start();
        Select(Win()->TreeViewData, QStringLiteral("Data Log"));
        auto* page = qobject_cast<TFrameOmb850_DataLog*>(Win()->PageFrame);
        if (page) {
            EXPECT_TRUE(ExchangeUntil([&] { return Ready(page); }, 40));
        }
        return page;
    }
    bool Ready(TFrameOmb850_DataLog* page) const
    {
        return page->ButtonReadAll->isEnabled() && !Text("LabelRecordSize1").isEmpty();
    }
    // Window writes sent: first record and count.
    QList<std::pair<int, int>> Windows() const
    {
        QList<std::pair<int, int>> windows;
        for (const QString& r : Sent)
            if (r.startsWith(QLatin1String("05,10,3B,00,00,04,08"))) {
                const QStringList f = r.split(QLatin1Char(','));
                windows.emplaceBack((f[11] + f[12] + f[13] + f[14]).toInt(nullptr, 16), f[9].toInt(nullptr, 16));
            }
        return windows;
    }
    int InfoReads() const { return static_cast<int>(Sent.count(QStringLiteral("05,03,3C,00,00,0C"))); }
    void Click(TFrameOmb850_DataLog* page)
    {
        Asked->Answer(PromptAnswer::Yes);
        Sent.clear();
        page->ButtonReadAll->click();
    }
    bool Read(TFrameOmb850_DataLog* page)
    {
        Click(page);
        return ExchangeUntil([&] { return !page->IsReadingLog(); }, 600);
    }
    static QString Cell(TFrameOmb850_DataLog* page, int row, int column)
    {
        return page->Model->index(row, column).data().toString();
    }
    static QStringList FileLines(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.takeLast(), "");
        return lines;
    }

    QTemporaryDir Dir;
};

TEST_F(Ombrel850DataLogPage, NewestFiftyOfThirtyRecordsWithProgressAndSave)
{
    TFrameOmb850_DataLog* page = Open();
    ASSERT_TRUE(page);
    EXPECT_EQ(Text("LabelMaxRecords1"), "21840"); // 10 sectors of 2184 records of 30 bytes
    EXPECT_EQ(Text("LabelUsedRecord1"), "1000");
    EXPECT_EQ(Text("LabelRecordSize1"), "30");
    EXPECT_EQ(Text("LabelFirstRecord1"), "2024-01-17 08:00:00");
    EXPECT_EQ(Text("LabelWindowStatus1"), "Normal");
    Ombrel850LogSim::SetDataLogRecords(Sim, 5, 0, 30);
    ASSERT_TRUE(ExchangeUntil([&] { return Text("LabelUsedRecord1") == "30"; }));

    // Records 0-29, eight a window; each window is followed by the log's info block.
    ASSERT_TRUE(Read(page));
    EXPECT_EQ(Windows(), (QList<std::pair<int, int>> { { 0, 8 }, { 8, 8 }, { 16, 8 }, { 24, 6 } }));
    EXPECT_EQ(InfoReads(), 4);
    EXPECT_EQ(Sent.value(0), "05,10,3B,00,00,04,08,00,00,08,00,00,00,00,00");
    EXPECT_EQ(page->Model->rowCount(), 30);
    EXPECT_EQ(page->Model->columnCount(), 7);
    EXPECT_EQ(page->Model->headerData(2, Qt::Horizontal).toString(), "R1> Volts AN (Incoming)");
    EXPECT_EQ(page->Model->headerData(6, Qt::Horizontal).toString(), "H1> THD V A (Incoming)");
    EXPECT_EQ(Cell(page, 29, 0), "29");
    EXPECT_EQ(Cell(page, 29, 1), "2024-01-17 15:15:00");
    EXPECT_EQ(Cell(page, 29, 2), "229.0 V");
    EXPECT_EQ(Cell(page, 29, 3), "229.000 A");
    EXPECT_EQ(Cell(page, 29, 4), "229.000 kW");
    EXPECT_EQ(Cell(page, 29, 5), "2900.6 kWh"); // 1000 x 29 + 6 tenths
    EXPECT_EQ(Cell(page, 29, 6), "0.37 %"); // record 29 + word 8
    EXPECT_EQ(page->LabelDescription->text(), "Data Log 1  (0~29)");
    EXPECT_EQ(page->ProgressRead->value(), 100);
    EXPECT_FALSE(page->ProgressRead->isVisibleTo(page));
    EXPECT_FALSE(page->ButtonStopReading->isEnabled());
    EXPECT_TRUE(page->ComboDataLog->isEnabled());

    // Saved as text (by extension), CSV (by filter) and workbook, the units stripped.
    const QString txt = Dir.filePath(QStringLiteral("log.TXT"));
    Asked->AnswerFile(txt, 3);
    page->ButtonSave->click();
    EXPECT_EQ(Asked->Asked().last().Default, "Data Log 1  (0~29)");
    const QStringList lines = FileLines(txt);
    ASSERT_EQ(lines.size(), 31);
    EXPECT_EQ(lines[0],
        "No.\tTime\tR1> Volts AN (Incoming)\tR1> I A (Incoming)\tR1> Watt Total (Incoming)\tE1> Ep (Incoming)\t"
        "H1> THD V A (Incoming)");
    EXPECT_EQ(lines[30], "29\t2024-01-17 15:15:00\t229.0\t229.000\t229.000\t2900.6\t0.37");
    const QString csv = Dir.filePath(QStringLiteral("log"));
    Asked->AnswerFile(csv, 2);
    page->ButtonSave->click();
    const QStringList csvLines = FileLines(csv + QStringLiteral(".csv"));
    ASSERT_EQ(csvLines.size(), 31);
    EXPECT_EQ(csvLines[30], QString(lines[30]).replace(QLatin1Char('\t'), QLatin1Char(',')));
    const QString xls = Dir.filePath(QStringLiteral("log.xls"));
    Asked->AnswerFile(xls, 1);
    page->ButtonSave->click();
    Workbook book;
    ASSERT_TRUE(book.Open(xls)) << book.LastError().toStdString();
    WorkbookCell cell;
    ASSERT_TRUE(book.ReadCell(1, 1, 7, &cell));
    EXPECT_EQ(cell.ToText(), "H1> THD V A (Incoming)");
    ASSERT_TRUE(book.ReadCell(1, 31, 6, &cell));
    EXPECT_EQ(cell.ToText(), "2900.6");
    ASSERT_TRUE(book.ReadCell(1, 31, 2, &cell));
    EXPECT_EQ(cell.ToText(), "2024-01-17 15:15:00");
}

// Lists holding registers the model does not name (an 851 names only its power items; 1234 is no
// item at all): each value stands under its own item in the grid and in the saved file, one row
// per record, the record stepped by the size the meter gives.
TEST_F(Ombrel850DataLogPage, UnnamedRegistersKeepEveryValueUnderItsOwnItem)
{
    const struct {
        int Model;
        const char* Letters;
        char Digit;
        const char* Firmware;
        QVector<std::uint16_t> Listed;
        QStringList Titles;
        int RecordSize;
    } cases[] = {
        { 0, "HC", '1', "2.01", { 0x2002, 0x2003, 0x2012, 0x2013, 0x201A, 0x201B, 0x2506, 0x2507, 0x3201 },
            { "No.", "Time", "2002", "2012", "R1> Watt Total (Incoming)", "E1> Ep (Incoming)", "3201" }, 30 },
        { 1, "HC", '2', "2.60", { 0x2002, 0x2003, 0x1234, 0x201A, 0x201B, 0x2506, 0x2507, 0x3201 },
            { "No.", "Time", "R1> Volts AN (Incoming)", "1234", "R1> Watt Total (Incoming)", "E1> Ep (Incoming)",
                "H1> THD V A (Incoming)" },
            28 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Model);
        CreateWindowed(c.Model, QString::fromLatin1(c.Letters), QLatin1Char(c.Digit), QString::fromLatin1(c.Firmware));
        Start();
        Ombrel850LogSim::SetDataLog(Sim, 5, 0, c.Listed, 10, 15);
        Ombrel850LogSim::SetDataLogRecords(Sim, 5, 0, 21);
        Select(Win()->TreeViewData, QStringLiteral("Data Log"));
        auto* page = qobject_cast<TFrameOmb850_DataLog*>(Win()->PageFrame);
        ASSERT_TRUE(page);
        ASSERT_TRUE(ExchangeUntil([&] { return Ready(page) && Text("LabelUsedRecord1") == "21"; }, 60));
        EXPECT_EQ(Text("LabelRecordSize1"), QString::number(c.RecordSize));
        ASSERT_TRUE(Read(page));

        QStringList shown;
        for (int column = 0; column < page->Model->columnCount(); ++column)
            shown += page->Model->headerData(column, Qt::Horizontal).toString();
        EXPECT_EQ(shown, c.Titles);
        ASSERT_EQ(page->Model->rowCount(), 21);

        // Each value as the meter's record holds it at its register's place in the list.
        Ombrel850::TOmbrel850LogValueFormat format;
        format.ModelIndex = Form->ModelIndex;
        format.PowerDecimals = Form->PowerDecimals > 0 ? Form->PowerDecimals : 3;
        format.DiIsState = Form->DiIsState;
        format.DiCounterUnit = Form->DiCounterUnit;
        const QDateTime first(QDate(2024, 1, 17), QTime(8, 0));
        for (int row = 0; row < 21; ++row) {
            const QVector<std::uint16_t> record
                = Ombrel850LogSim::DataLogRecord(Sim, 5, 0, static_cast<std::uint32_t>(row));
            ASSERT_EQ(record.size() * 2, c.RecordSize);
            EXPECT_EQ(Cell(page, row, 0), QString::number(row));
            EXPECT_EQ(Cell(page, row, 1), first.addSecs(row * 15 * 60).toString("yyyy-MM-dd HH:mm:ss"));
            int column = 2;
            for (int k = 0; k < c.Listed.size(); ++column) {
                const std::uint16_t reg = c.Listed[k];
                // An unnamed register's column is titled by its address and holds no value.
                const bool named = c.Titles[column] != DataLogRegisterTitle(reg);
                const int words = k + 1 < c.Listed.size() && c.Listed[k + 1] == reg + 1 ? 2 : 1;
                const QString expected = named
                    ? Ombrel850::FormatLogItemValue(reg,
                        std::span<const std::uint16_t>(record.constData() + 5 + k, static_cast<std::size_t>(words)),
                        format)
                    : QString();
                EXPECT_EQ(Cell(page, row, column), expected) << "row " << row << " " << c.Titles[column].toStdString();
                k += words;
            }
        }

        // The saved file: the same rows, one per record.
        const QString txt = Dir.filePath(QStringLiteral("model%1.txt").arg(c.Model));
        Asked->AnswerFile(txt, 3);
        page->ButtonSave->click();
        const QStringList lines = FileLines(txt);
        ASSERT_EQ(lines.size(), 22);
        EXPECT_EQ(lines[0], c.Titles.join('\t'));
        for (int row = 0; row < 21; ++row) {
            QStringList fields;
            for (int column = 0; column < c.Titles.size(); ++column)
                fields += column < 2 ? Cell(page, row, column) : StripUnitText(Cell(page, row, column));
            EXPECT_EQ(lines[row + 1], fields.join('\t'));
        }
        Form.reset();
    }
}

TEST_F(Ombrel850DataLogPage, ThousandFromAStartRecordAcrossASectorWithStop)
{
    TFrameOmb850_DataLog* page = Open();
    ASSERT_TRUE(page);
    // Six registers: 24-byte records, ten a window, 2730 a sector.
    Ombrel850LogSim::SetDataLog(Sim, 5, 0, { 0x2000, 0x2001, 0x2002, 0x2003, 0x201A, 0x201B }, 50, 15);
    Ombrel850LogSim::SetDataLogRecords(Sim, 5, 0, 5000);
    Form->QueueRequests(Queued(QStringLiteral("1300/02 1302/75")));
    ASSERT_TRUE(ExchangeUntil([&] { return Text("LabelRecordSize1") == "24" && Ready(page); }, 60));

    page->ComboDataCount->setCurrentIndex(1);
    EXPECT_FALSE(page->EditStartRecord->isReadOnly());
    page->EditStartRecord->setText(QStringLiteral("2726"));
    Click(page);
    // One row per record of the read, not per record of the log.
    EXPECT_EQ(page->Model->rowCount(), 1000);
    ASSERT_TRUE(ExchangeUntil([&] { return Windows().size() == 3; }, 40));
    EXPECT_EQ(Windows(), (QList<std::pair<int, int>> { { 2725, 5 }, { 2730, 10 }, { 2740, 10 } }));
    EXPECT_EQ(Cell(page, 0, 0), "2725");
    EXPECT_EQ(Cell(page, 5, 0), "2730");
    EXPECT_EQ(page->ProgressRead->value(), 2); // 15 of 1000
    // 985 records left at 10 a window, 750 ms a window on a serial line.
    EXPECT_EQ(page->LabelRemainingTime->text(), "Remaining 00:01:14");

    // The page cannot be left while reading.
    Asked->Answer(PromptAnswer::Ok);
    Select(Win()->TreeViewData, QStringLiteral("Energy"));
    EXPECT_EQ(page, Win()->PageFrame);
    EXPECT_EQ(Asked->Asked().last().Text,
        "The data log is being read. Please stop reading first if you want to go to other page!");
    EXPECT_EQ(Win()->TreeViewData->currentItem()->text(0), "Data Log");

    // Stop answered No changes nothing; Yes ends the read after what was queued.
    Asked->Answer(PromptAnswer::No);
    page->ButtonStopReading->click();
    EXPECT_TRUE(page->IsReadingLog());
    ASSERT_TRUE(ExchangeUntil([&] { return Windows().size() == 4; }, 40));
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonStopReading->click();
    EXPECT_FALSE(page->IsReadingLog());
    EXPECT_FALSE(page->ProgressRead->isVisibleTo(page));
    for (int k = 0; k < 12; ++k)
        Exchange();
    EXPECT_EQ(Windows().size(), 4);
    EXPECT_EQ(Cell(page, 34, 0), "2759");
    EXPECT_EQ(Cell(page, 35, 0), "");
    Select(Win()->TreeViewData, QStringLiteral("Energy"));
    EXPECT_NE(page, Win()->PageFrame);
}

TEST_F(Ombrel850DataLogPage, StartTimeStatusAndRefusals)
{
    TFrameOmb850_DataLog* page = Open();
    ASSERT_TRUE(page);
    Form->DataLogSettings[0].Interval = QStringLiteral("15");
    // 90 minutes after the first record at 15 minutes a record: start record 7.
    page->ComboDataCount->setCurrentIndex(3);
    EXPECT_TRUE(page->DatePickerStartTime->isVisibleTo(page));
    EXPECT_FALSE(page->EditStartRecord->isVisibleTo(page));
    page->DatePickerStartTime->setDate(QDate(2024, 1, 17));
    page->TimePickerStartTime->setTime(QTime(9, 30));
    Click(page);
    EXPECT_EQ(page->ComboDataCount->currentIndex(), 1);
    EXPECT_EQ(page->EditStartRecord->text(), "7");
    ASSERT_TRUE(ExchangeUntil([&] { return !Windows().isEmpty(); }));
    EXPECT_EQ(Windows().first(), std::make_pair(6, 8));

    // The memory starts erasing: the chain ends, Read comes back, Stop stays until pressed.
    Ombrel850LogSim::SetDataLogStatus(Sim, 5, 170);
    const int infos = InfoReads();
    ASSERT_TRUE(ExchangeUntil([&] { return Text("LabelWindowStatus1") == "Memory is being erased"; }));
    EXPECT_EQ(InfoReads(), infos);
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    for (int k = 0; k < 10; ++k)
        Exchange();
    EXPECT_EQ(Windows().size(), 1);
    EXPECT_TRUE(page->ButtonReadAll->isEnabled());
    EXPECT_TRUE(page->ButtonStopReading->isEnabled());
    // Read is refused while the memory is erased.
    Asked->Answer(PromptAnswer::Ok);
    page->ButtonReadAll->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Memory is being erased, please wait and try later.");
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonStopReading->click();
    Ombrel850LogSim::SetDataLogStatus(Sim, 5, 0);
    ASSERT_TRUE(ExchangeUntil([&] { return Text("LabelWindowStatus1") == "Normal"; }));

    // Back to a start record: the time gives record 7 again; a time before the first record gives 1.
    page->ComboDataCount->setCurrentIndex(4);
    page->DatePickerStartTime->setDate(QDate(2023, 1, 1));
    page->ComboDataCount->setCurrentIndex(2);
    EXPECT_EQ(page->EditStartRecord->text(), "1");
    page->EditStartRecord->setText(QStringLiteral("1001"));
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    Sent.clear();
    page->ButtonReadAll->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Start Record Num must be a number from 1 to 1000.");
    EXPECT_FALSE(page->IsReadingLog());

    // A record size of 0 in the info block: no read, no division.
    page->ComboDataCount->setCurrentIndex(0);
    Feed(0x3C00, { 0, 100, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0 });
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    page->ButtonReadAll->click();
    EXPECT_EQ(Asked->Asked().last().Text,
        "The record size of Data Log 1 is not known yet. Please wait until the log's information is shown.");
    EXPECT_FALSE(page->IsReadingLog());
    EXPECT_TRUE(Form->CommandQueue.isEmpty());

    // A ready memory enables Read even before the data-log settings were read.
    Form->DataLogSettingsComplete = false;
    page->ButtonReadAll->setEnabled(false);
    Feed(0x3B00, { 0, 0, 0, 0 });
    EXPECT_FALSE(page->ButtonReadAll->isEnabled());
    Feed(0x3B00, { 0, 187, 0, 0 });
    EXPECT_TRUE(page->ButtonReadAll->isEnabled());
    EXPECT_EQ(Text("LabelWindowStatus3"), "Memory is ready");

    // An empty log resets the page without a question.
    Feed(0x3C00, { 0, 100, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0 });
    Asked->Answer(PromptAnswer::Yes);
    const int asked = static_cast<int>(Asked->Asked().size());
    page->ButtonReadAll->click();
    EXPECT_EQ(Asked->Asked().size(), asked + 1);
    EXPECT_FALSE(page->IsReadingLog());
    EXPECT_EQ(page->Model->rowCount(), 0);
}

TEST_F(Ombrel850DataLogPage, AWindowFillsOnlyWhatItHoldsAndOnlyRowsOfTheRead)
{
    TFrameOmb850_DataLog* page = Open();
    ASSERT_TRUE(page);
    Ombrel850LogSim::SetDataLogRecords(Sim, 5, 0, 30);
    ASSERT_TRUE(ExchangeUntil([&] { return Text("LabelUsedRecord1") == "30"; }));
    Click(page);
    ASSERT_EQ(page->Model->rowCount(), 30);
    Form->CommandQueue.clear();
    // A reply that claims 20 records of 15 words from record 25: 120 registers hold 8 of them, and
    // only records 25-29 are rows of the read.
    QVector<std::uint16_t> reply(124, 0);
    reply[0] = 0;
    reply[1] = 20 << 8;
    reply[3] = 25;
    for (int k = 0; k < 8; ++k) {
        reply[4 + 15 * k + 1] = static_cast<std::uint16_t>(25 + k);
        reply[4 + 15 * k + 2] = 0x1801;
    }
    Feed(0x3B00, reply);
    EXPECT_EQ(Cell(page, 29, 0), "29");
    EXPECT_EQ(Cell(page, 24, 0), "");
    // A window of another log is not this grid's.
    reply[0] = 1 << 8;
    reply[3] = 0;
    Feed(0x3B00, reply);
    EXPECT_EQ(Cell(page, 0, 0), "");
    // The meter's record size is the record's stride, whatever the list names; an item beyond
    // the record has no value.
    const std::vector<std::uint16_t> listed { 0x201A, 0x201B, 0x2506, 0x2507 };
    EXPECT_EQ(Ombrel850DataLogLayout(listed, 1, 40).RecordWords, 20);
    const TDataLogRecordLayout shortRecord = Ombrel850DataLogLayout(listed, 1, 16);
    const std::vector<std::uint16_t> record(8, 1);
    EXPECT_EQ(shortRecord.ValueWords(record.data(), 0).size(), 2u);
    EXPECT_TRUE(shortRecord.ValueWords(record.data(), 1).empty());
}

} // namespace

namespace {

// A grid of 19 record rows of which the first 12 hold records: load type, energy and a DI value.
TEST(Ombrel850DataLogExport, UnitsStrippedRowsUpToTheFirstEmptyOneWorkbookWhole)
{
    const std::vector<std::uint16_t> listed { 0x2022, 0x2023, 0x2500, 0x2501, 0x3A10, 0x3A11 };
    const TDataLogRecordLayout columns = Ombrel850DataLogLayout(listed, 1, 0);
    ASSERT_EQ(columns.RecordWords, 12);
    Ombrel850::TOmbrel850LogValueFormat format;
    format.DiCounterUnit[0] = QStringLiteral("m3");
    TOmbrel850DataLogRecords records;
    records.Reset(columns, 19, format);
    const auto negative = static_cast<std::uint32_t>(-125);
    for (int window = 0; window < 2; ++window) {
        QVector<std::uint16_t> reply(124, 0);
        for (int k = 0; k < 6; ++k) {
            std::uint16_t* r = reply.data() + 4 + 12 * k;
            r[1] = static_cast<std::uint16_t>(6 * window + k);
            r[2] = 0x1801;
            r[3] = 0x1108;
            r[5] = 0x3F80; // 1.0: "R"
            r[7] = static_cast<std::uint16_t>(negative >> 16);
            r[8] = static_cast<std::uint16_t>(negative);
            r[9] = 0x4060; // 3.5
        }
        const auto [first, last] = records.StoreWindow(reply, 6, 6 * window, 0);
        EXPECT_EQ(first, 6 * window);
        EXPECT_EQ(last, 6 * window + 5);
    }
    EXPECT_EQ(records.Cell(11, 2), "R");
    EXPECT_EQ(records.Cell(11, 3), "-12.5 kWh");
    EXPECT_EQ(records.Cell(11, 4), "3.50 m3");

    const QList<QStringList> text = records.ExportRows(true);
    ASSERT_EQ(text.size(), 13);
    EXPECT_EQ(text[12], (QStringList { "11", "2024-01-17 08:00:00", "R", "-12.5", "3.50 m3" }));
    const QList<QStringList> book = records.ExportRows(false);
    EXPECT_EQ(book.size(), 20);
    EXPECT_TRUE(book.last().isEmpty());

    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("log.csv"));
    ASSERT_TRUE(ListExport::ExportGrid(ListExport::ExportKind::Csv, text, csv));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().endsWith("11,2024-01-17 08:00:00,R,-12.5,3.50 m3\r\n"));
    const QString xls = dir.filePath(QStringLiteral("log.xls"));
    ASSERT_TRUE(ListExport::ExportGrid(ListExport::ExportKind::Excel, book, xls));
    Workbook read;
    ASSERT_TRUE(read.Open(xls)) << read.LastError().toStdString();
    WorkbookCell cell;
    ASSERT_TRUE(read.ReadCell(1, 13, 4, &cell));
    EXPECT_EQ(cell.ToText(), "-12.5");
    ASSERT_TRUE(read.ReadCell(1, 1, 5, &cell));
    EXPECT_EQ(cell.ToText(), "DI> DI1 Value");
    EXPECT_FALSE(read.ReadCell(1, 14, 1, &cell) && !cell.IsBlank());
}

} // namespace
