/*
 * Tests the log pages of the Quorva-P window: maxima and minima, SOE, alarms and power quality
 * events. OpenPage brings up a page for a model and firmware, Feed hands in register blocks, and
 * Cell and Colour read the resulting list rows; one test lets the page poll the simulated meter
 * instead. The clear and reset buttons are followed from the prompts through to the queued write
 * request. The last test saves a list and reads the files back.
 */
#include "QuorvaPPageFixture.h"
#include "ShellOpen.h"
#include "Workbook.h"
#include "frmQP_Logs.h"
#include "glbQuorvaPFormat.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class QuorvaPLogPage : public QuorvaPPageFixture {
protected:
    QTreeWidget* List(const char* name) const { return Child<QTreeWidget>(name); }
    // A missing row gives "<no row>", so it cannot be mistaken for a row with an empty cell.
    QString Cell(const char* list, int row, int column) const
    {
        QTreeWidgetItem* item = List(list)->topLevelItem(row);
        return item ? item->text(column) : QStringLiteral("<no row>");
    }
    // Needs an existing row, as it has no fallback like Cell.
    QColor Colour(const char* list, int row, int column) const
    {
        return List(list)->topLevelItem(row)->foreground(column).color();
    }
    // Splits at CR LF, so a file with bare LF line ends would come back as one line and fail the
    // line counts. Empty lines are dropped, among them the piece after the last line end.
    QStringList Lines(const QString& path) const
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }
};

const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);
const QColor Green(0, 255, 0);

TEST_F(QuorvaPLogPage, MaxAndMinRowsByFirmware)
{
    OpenPage(2, "2.10", "Max and Min", false);
    QTreeWidget* list = List("ListViewMaxMin");
    ASSERT_EQ(list->topLevelItemCount(), 15);
    EXPECT_EQ(Cell("ListViewMaxMin", 8, 0), "I C");
    EXPECT_EQ(Cell("ListViewMaxMin", 9, 0), "Watt Total (Demand)");
    EXPECT_EQ(Cell("ListViewMaxMin", 14, 0), "I C (Demand)");
    EXPECT_EQ(Cell("ListViewMaxMin", 14, 3), "  --") << "a demand has no minimum";
    EXPECT_EQ(list->headerItem()->text(2), "Time Stamp");
    // The colour is already set before any value has arrived.
    EXPECT_EQ(Colour("ListViewMaxMin", 3, 1), Blue);

    // The older block: the apparent-power demand comes last but goes to its own row.
    QList<std::uint16_t> words(25, 0);
    words[0] = 2201;
    words[9] = 1500; // active power demand
    words[14] = 1234; // apparent power demand
    words[16] = 2100;
    Feed(0x0460, words);
    // Expected texts come from the same formatting functions with the form's own inputs. The
    // checks therefore pin which register lands in which cell, not how a number is written.
    EXPECT_EQ(Cell("ListViewMaxMin", 0, 1), FormatVoltage(Form->FormatInputs(), 2201));
    // This block has no times, so both time stamp columns keep their dashes.
    EXPECT_EQ(Cell("ListViewMaxMin", 0, 2), "  --");
    EXPECT_EQ(Cell("ListViewMaxMin", 0, 3), FormatVoltage(Form->FormatInputs(), 2100));
    EXPECT_EQ(Cell("ListViewMaxMin", 0, 4), "  --");
    EXPECT_EQ(Cell("ListViewMaxMin", 9, 1), FormatActivePower(Form->FormatInputs(), 1500));
    EXPECT_EQ(Cell("ListViewMaxMin", 11, 0), "VA Total (Demand)");
    // Word 14 goes to row 11, whereas word 9 goes to row 9: the demand rows do not simply follow
    // the register order.
    EXPECT_EQ(Cell("ListViewMaxMin", 11, 1), FormatApparentPower(Form->FormatInputs(), 1234));
    EXPECT_EQ(Colour("ListViewMaxMin", 11, 1), Blue);

    // Reset: the password gate passes on a serial line, then the question.
    Asked->Answer(PromptAnswer::No);
    Child<QPushButton>("ButtonClearMaxandMin")->click();
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked()[0].Caption, "Confirm");
    EXPECT_EQ(Asked->Asked()[0].Text, "Are you sure you want to reset maximum and minimum and peak demand registers?");
    EXPECT_EQ(Asked->Asked()[0].Icon, PromptIcon::None);
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonClearMaxandMin")->click();
    // The reset writes 10 to 0x010D; from firmware 3.01 on, the next test expects it at 0x1024.
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,01,0D,00,01,02,00,0A" });
}

TEST_F(QuorvaPLogPage, MaxAndMinFromFirmware301)
{
    OpenPage(2, "3.01", "Max and Min", false);
    QTreeWidget* list = List("ListViewMaxMin");
    ASSERT_EQ(list->topLevelItemCount(), 31);
    EXPECT_EQ(Cell("ListViewMaxMin", 30, 0), "I N (Demand)");
    EXPECT_EQ(Cell("ListViewMaxMin", 24, 4), "  --");

    // 31 rows of four registers: three with the packed time, one with the value. The value of row
    // r is at 4 * r + 3, so row 14 reads word 59 and row 30 the last word, 123.
    QList<std::uint16_t> maxima(124, 0);
    maxima[0] = 0x1803; // 2024-03
    maxima[1] = 0x090D; // day 9, 13 h
    maxima[2] = 0x2D07; // 45 min 7 s
    maxima[3] = 2300;
    maxima[4 * 14 + 3] = 5000; // frequency
    maxima[4 * 30 + 3] = 77; // neutral current demand
    Feed(0x3000, maxima);
    EXPECT_EQ(Cell("ListViewMaxMin", 0, 1), FormatVoltage(Form->FormatInputs(), 2300));
    EXPECT_EQ(Cell("ListViewMaxMin", 0, 2), "2024-03-09 13:45:07");
    EXPECT_EQ(Cell("ListViewMaxMin", 14, 1), FormatFrequency(Form->FormatInputs(), 5000));
    EXPECT_EQ(Cell("ListViewMaxMin", 30, 1), FormatNeutralCurrent(Form->FormatInputs(), 77));
    // The minima start right behind the maxima, 0x3000 + 124 = 0x307C. 96 registers make 24 rows,
    // 0 to 23, so row 24 and the demands after it get none.
    QList<std::uint16_t> minima(96, 0);
    minima[4 * 23 + 3] = 150;
    Feed(0x307C, minima);
    EXPECT_EQ(Cell("ListViewMaxMin", 23, 3), FormatPercentHundredths(Form->FormatInputs(), 150));
    EXPECT_EQ(Cell("ListViewMaxMin", 24, 3), "  --") << "the demand rows have no minimum";

    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonClearMaxandMin")->click();
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,10,24,00,01,02,00,0A" });

    // A letter sorts above "3.01".
    OpenPage(1, "A.01", "Max and Min", false);
    // The firmware is compared as text, so "A.01" gets the 31 rows of the newer layout.
    EXPECT_EQ(List("ListViewMaxMin")->topLevelItemCount(), 31);
}

TEST_F(QuorvaPLogPage, SoeBlocksFillTheirOwnRows)
{
    OpenPage(2, "3.01", "SOE Log", false);
    ASSERT_EQ(List("ListViewSOE")->topLevelItemCount(), 20);
    EXPECT_EQ(Cell("ListViewSOE", 19, 0), "20");
    // Ten records of five registers: three for the time, one for the milliseconds, one for the
    // states. The block is one register longer than that.
    QList<std::uint16_t> first(51, 0);
    for (int k = 0; k < 10; ++k) {
        first[5 * k + 3] = static_cast<std::uint16_t>(100 + k);
        // Bits 0 and 2 are set, so the first state column shows ON and the second OFF.
        first[5 * k + 4] = 0x0005;
    }
    // The surplus register must not start an eleventh record, which the empty cell in row 10
    // confirms below.
    first[50] = 999;
    Feed(0x3200, first);
    EXPECT_EQ(Cell("ListViewSOE", 9, 2), "109");
    EXPECT_EQ(Cell("ListViewSOE", 0, 3), "ON");
    EXPECT_EQ(Cell("ListViewSOE", 0, 4), "OFF");
    EXPECT_EQ(Cell("ListViewSOE", 10, 2), "") << "nothing shifts";
    EXPECT_EQ(Colour("ListViewSOE", 0, 3), Red);
    EXPECT_EQ(Colour("ListViewSOE", 0, 4), Green);
    EXPECT_EQ(Colour("ListViewSOE", 0, 2), Blue);
    // Starts at 0x3232 = 0x3200 + 50 and fills rows 10 to 19: word 5 * 9 + 3 belongs to row 19.
    // Rows of the first block keep their values.
    QList<std::uint16_t> second(50, 0);
    second[5 * 9 + 3] = 42;
    Feed(0x3232, second);
    EXPECT_EQ(Cell("ListViewSOE", 19, 2), "42");
    EXPECT_EQ(Cell("ListViewSOE", 9, 2), "109");
    // The length has to match as well as the address. These zeros would otherwise replace the 42.
    Feed(0x3232, QList<std::uint16_t>(51, 0));
    EXPECT_EQ(Cell("ListViewSOE", 19, 2), "42") << "51 registers are not the second block";
    Feed(0x32C5, { 17 });
    EXPECT_EQ(Text("LabelSOEPointer"), "17");
    EXPECT_FALSE(Shown()->findChild<QPushButton*>("ButtonClearLog"));
}

// The pages' own reads against the simulated meter.
TEST_F(QuorvaPLogPage, PolledRecordsOfTheMeter)
{
    OpenPage(2, "3.01", "SOE Log", false);
    // Pointer and records are waited for separately. Both texts are empty at first, so a non-empty
    // one means that the reply has reached the page.
    ASSERT_TRUE(ExchangeUntil([this] { return !Text("LabelSOEPointer").isEmpty(); }, 40));
    ASSERT_TRUE(ExchangeUntil([this] { return !Cell("ListViewSOE", 0, 1).isEmpty(); }, 40));
    EXPECT_EQ(Cell("ListViewSOE", 0, 1), "2024-03-09 13:45:07");
    EXPECT_EQ(Cell("ListViewSOE", 0, 2), "120");
    EXPECT_EQ(Cell("ListViewSOE", 0, 5), "ON");

    OpenPage(1, "3.01", "PQ Event Log", false);
    ASSERT_TRUE(ExchangeUntil([this] { return !Cell("ListViewPQEvent", 0, 3).isEmpty(); }, 40));
    EXPECT_EQ(Cell("ListViewPQEvent", 0, 3), "Voltage Sag (A/C); Phase Seq. Error (V)");
    EXPECT_EQ(Text("LabelPQEventPointer"), "1");
}

TEST_F(QuorvaPLogPage, AlarmRecordsColoursAndClear)
{
    OpenPage(2, "3.01", "Alarm Log", false);
    ASSERT_EQ(List("ListViewAlarm")->topLevelItemCount(), 16);
    // Sixteen records of seven registers: three for the time, then milliseconds, status with
    // limit, channel and value.
    QList<std::uint16_t> words(112, 0);
    words[3] = 250;
    // The low byte is the status, 0 for In and 1 for Out. The high byte counts the limit from
    // zero, so 2 is shown as limit 3.
    words[4] = 0x0200;
    words[5] = 2; // Volts AN
    words[6] = 2300;
    words[7 + 4] = 0x0001;
    words[7 + 5] = 51;
    words[14 + 5] = 52;
    Feed(0x3300, words);
    EXPECT_EQ(Cell("ListViewAlarm", 0, 2), "250");
    EXPECT_EQ(Cell("ListViewAlarm", 0, 3), "Volts AN");
    EXPECT_EQ(Cell("ListViewAlarm", 0, 4), FormatAlarmValue(Form->FormatInputs(), 2, 2300));
    EXPECT_EQ(Cell("ListViewAlarm", 0, 5), "In");
    EXPECT_EQ(Cell("ListViewAlarm", 0, 6), "3");
    EXPECT_EQ(Cell("ListViewAlarm", 1, 3), "Reverse Phase Sequence");
    EXPECT_EQ(Cell("ListViewAlarm", 1, 5), "Out");
    // 51 is the last channel with a name; 52 leaves the cell empty instead of failing.
    EXPECT_EQ(Cell("ListViewAlarm", 2, 3), "") << "no channel above 51";
    EXPECT_EQ(Colour("ListViewAlarm", 1, 5), Red);
    EXPECT_EQ(Colour("ListViewAlarm", 0, 5), Green);
    EXPECT_EQ(Colour("ListViewAlarm", 1, 3), Blue);
    Feed(0x22C3, { 5 });
    EXPECT_EQ(Text("LabelAlarmPointer"), "5");

    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonClearLog")->click();
    Child<QPushButton>("ButtonClearLog")->click();
    EXPECT_EQ(Asked->Asked()[0].Text, "Are you sure you want to clear all of the alarm record?");
    EXPECT_EQ(Asked->Asked()[0].Icon, PromptIcon::None);
    // Each confirmed click queues its own request; equal ones are not merged.
    EXPECT_EQ(Form->CommandQueue, QStringList(2, "01,10,19,11,00,01,02,00,0A"));
    // On sending, the leading 01 has become the device address 05.
    EXPECT_EQ(Drain(), QStringList(2, "05,10,19,11,00,01,02,00,0A"));

    // Clearing needs the meter and is disabled without a connection, while saving works on the
    // rows already in the list and stays available.
    Connection.Running = false;
    Win()->UpdatePageEnabling();
    EXPECT_FALSE(Child<QPushButton>("ButtonClearLog")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("ButtonSave")->isEnabled());
}

TEST_F(QuorvaPLogPage, PQEventReasonsAndClear)
{
    struct Case {
        std::uint16_t Flags;
        const char* Reason;
    };
    // Bits 0-2 are sags, 3-5 over-currents, and bit 6 a voltage fail, by phase; bits 9 and 10 are
    // the phase sequence of V and I. So 0x0205 has bits 0, 2 and 9: sag on A and C, sequence error
    // of V. Phases of one kind share a bracket, and bits 11 to 15 (0xF800) give no text.
    for (const Case& c :
        { Case { 0x0205, "Voltage Sag (A/C); Phase Seq. Error (V)" }, Case { 0, "" }, Case { 0xF800, "" },
            Case { 0x0038, "Over-Current (A/B/C)" }, Case { 0x0640, "Voltage Fail (A); Phase Seq. Error (V/I)" } })
        EXPECT_EQ(QuorvaP::PQEventReasonText(c.Flags), c.Reason) << c.Flags;

    OpenPage(2, "3.01", "PQ Event Log", false);
    QList<std::uint16_t> words(80, 0);
    // Sixteen records of five registers, so this is the last one, with its milliseconds in word 78
    // and its flags in word 79.
    words[5 * 15 + 3] = 7;
    words[5 * 15 + 4] = 0x0205;
    Feed(0x3400, words);
    EXPECT_EQ(Cell("ListViewPQEvent", 15, 3), "Voltage Sag (A/C); Phase Seq. Error (V)");
    EXPECT_EQ(Cell("ListViewPQEvent", 15, 2), "7");
    EXPECT_EQ(Colour("ListViewPQEvent", 15, 3), Blue);
    Feed(0x22C4, { 9 });
    EXPECT_EQ(Text("LabelPQEventPointer"), "9");

    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonClearLog")->click();
    EXPECT_EQ(Asked->Asked()[0].Text, "Are you sure you want to clear all of the power quality event record?");
    EXPECT_EQ(Asked->Asked()[0].Icon, PromptIcon::None);
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,10,86,00,01,02,00,0A" });
}

// On a network connection the password comes before the question.
TEST_F(QuorvaPLogPage, ANetworkClearAsksForThePasswordFirst)
{
    // The last argument makes this a network connection, where the password gate does ask.
    OpenPage(2, "3.01", "PQ Event Log", false, true);
    ASSERT_EQ(Form->DevicePassword, "0012");
    // Registered before the click, because the password dialog opens and has to be answered while
    // the click is still being handled.
    Asked->OnDialog([](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("EditPasswordInput");
        ASSERT_TRUE(edit);
        edit->setText("0012");
        dialog.accept();
    });
    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonClearLog")->click();
    ASSERT_EQ(Asked->Asked().size(), 2);
    // The order matters here: the password dialog comes first, then the confirmation, and one
    // request is queued after both.
    EXPECT_EQ(Asked->Asked()[0].Kind, AskKind::Dialog);
    EXPECT_EQ(Asked->Asked()[1].Caption, "Confirm");
    EXPECT_EQ(Form->CommandQueue.size(), 1);
}

TEST_F(QuorvaPLogPage, SaveByExtensionOrFilter)
{
    OpenPage(2, "3.01", "Alarm Log", false);
    QList<std::uint16_t> words(112, 0);
    words[5] = 2;
    words[4] = 1;
    Feed(0x3300, words);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // A known extension wins over the chosen filter, in capitals too: filter 2 would give commas,
    // but .TXT gives tabs.
    Asked->AnswerFile(dir.filePath("alarms.TXT"), 2);
    Child<QPushButton>("ButtonSave")->click();
    QStringList lines = Lines(dir.filePath("alarms.TXT"));
    // The heading and all sixteen rows are written, including those whose registers were zero.
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines[0], "No.\tTime Stamp\tms\tAlarm Channel\tValue\tStatus\tLimit ID");
    // Time registers that are all zero are written as 0001-01-01 00:00:00.
    EXPECT_TRUE(lines[1].startsWith("1\t0001-01-01 00:00:00\t0\tVolts AN\t")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith("\tOut\t1"));

    // "dat" is no known extension, so filter 2 decides and ".csv" is added to the full name
    // instead of replacing its ending.
    Asked->AnswerFile(dir.filePath("alarms.dat"), 2);
    Child<QPushButton>("ButtonSave")->click();
    lines = Lines(dir.filePath("alarms.dat.csv"));
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines[0], "No.,Time Stamp,ms,Alarm Channel,Value,Status,Limit ID");

    RecordedShellOpen opened;
    // Without any extension, filter 3 makes it an .xls workbook.
    Asked->AnswerFile(dir.filePath("alarms"), 3);
    Child<QPushButton>("ButtonSave")->click();
    Workbook book;
    ASSERT_TRUE(book.Open(dir.filePath("alarms.xls"))) << book.LastError().toStdString();
    EXPECT_EQ(book.UsedRowCount(1), 17);
    WorkbookCell cell;
    // Sheet, row and column count from 1: row 2 is the first record below the heading, column 4
    // the alarm channel.
    ASSERT_TRUE(book.ReadCell(1, 2, 4, &cell));
    EXPECT_EQ(cell.ToText(), "Volts AN");

    // A file that cannot be written is reported.
    Asked->AnswerFile(dir.filePath("missing/alarms.csv"), 2);
    // The folder "missing" does not exist, so the file cannot be created; this answers the error
    // prompt that follows.
    Asked->Answer(PromptAnswer::Ok);
    Child<QPushButton>("ButtonSave")->click();
    EXPECT_EQ(Asked->Asked().last().Caption, "Error");
}

} // namespace
