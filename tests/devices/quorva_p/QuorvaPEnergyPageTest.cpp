/*
 * Drives the energy pages of the Quorva-P device window against a simulated meter and checks both
 * directions: register replies become label texts, and clicks become queued write frames. Each
 * test opens a page, scripts the coming dialogs in the order the page will ask them, clicks, and
 * compares the command queue before Drain lets the meter take it. Feed hands a page a register
 * block directly, while Exchange and ExchangeUntil run its own cyclic reads. The last tests save
 * the page tables and read the files back line by line or cell by cell.
 */
#include "QuorvaPPageFixture.h"
#include "ShellOpen.h"
#include "Workbook.h"
#include "frmQP5_RTEnergy.h"
#include "frmQP5_SumTimeEnergy.h"
#include "frmQP5_UltimoTimeEnergy.h"
#include "frmQP9_SumTimeEnergy.h"
#include "frmQP9_TouDemand.h"
#include "frmQP9_UltimoTimeEnergy.h"
#include "frmQP_EnergyTHD.h"

#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A Quorva-P device window on one of its energy pages, on a simulated meter.
class QuorvaPEnergyPage : public QuorvaPPageFixture {
protected:
    // The false passed on picks the readings page; the Digital I/O tests leave that argument out
    // to reach the settings page under the same path. Emptying the queue afterwards drops whatever
    // opening the page queued, so a test can compare the whole queue with its own frames.
    void Open(int model, const QString& firmware, const QString& path, bool network = false)
    {
        OpenPage(model, firmware, path, false, network);
        Form->CommandQueue.clear();
    }
    TFrameQPEnergyPage* Page() const { return qobject_cast<TFrameQPEnergyPage*>(Shown()); }
    // Compares the exact class by name, where a qobject_cast would also accept a derived page. A
    // page must be shown, as the pointer is used unchecked.
    QString PageClass() const { return QString::fromLatin1(Shown()->metaObject()->className()); }
    // Exchanges (the page's cyclic reads) until the label shows something.
    bool Filled(const char* label)
    {
        // The result is false if the label stays empty, so callers wrap it in ASSERT_TRUE. It
        // tells nothing about a new reply once the label has text; tests that await a change
        // compare with the expected text instead.
        return ExchangeUntil([this, label] { return !Text(label).isEmpty(); });
    }
    void Click(const char* label) { QTest::mouseClick(Child<QLabel>(label), Qt::LeftButton); }
    // The password dialog of a network connection.
    void EnterPassword(const char* password)
    {
        // The handler runs later, when the dialog opens, and holds just the pointer, so the
        // argument must outlive this call, as a string literal does.
        Asked->OnDialog([password](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("EditPasswordInput")->setText(QString::fromLatin1(password));
            dialog.accept();
        });
    }
    // The energy entry dialog: records what it offered and answers `entry` (nullptr: Cancel).
    void Enter(const char* entry)
    {
        Asked->OnDialog([this, entry](QDialog& dialog) {
            // The password dialog's field has another name, so a dialog arriving out of order
            // fails here instead of being filled in. The ASSERT leaves only the lambda, not the
            // test.
            auto* edit = dialog.findChild<QLineEdit*>("Edit");
            ASSERT_TRUE(edit) << "not the entry dialog";
            // Taken before the new text is set, so it holds what the page itself proposed.
            Offered = dialog.windowTitle() + "|" + edit->text();
            if (entry) {
                edit->setText(QString::fromLatin1(entry));
                dialog.accept();
            } else {
                dialog.reject();
            }
        });
    }
    // Title and proposed number joined by "|". It is empty until an entry dialog has run and is
    // not reset between entries, so an emptiness check means something only before the first one.
    QString Offered;
};

// Follows the older map on a network connection, where each write needs the password dialog
// answered before the entry dialog or the reset question.
TEST_F(QuorvaPEnergyPage, OlderRealTimePagePresetsBehindThePasswordAndResets)
{
    Open(2, "2.10", "Energy > Real-Time", true);
    ASSERT_EQ(PageClass(), "TFrameQP5_RTEnergy");
    for (const char* shown : { "LabelEp_imp", "LabelEp_exp", "LabelEq_imp", "LabelEq_exp", "LabelEs", "LabelEsa",
             "LabelEpc_exp", "LabelReading1" })
        EXPECT_TRUE(Visible(shown)) << shown;
    for (const char* hidden : { "LabelEp_total", "LabelEs_imp", "LabelEq_q1", "LabelEsa_imp" })
        EXPECT_FALSE(Visible(hidden)) << hidden;
    ASSERT_TRUE(Filled("LabelEp_imp"));
    EXPECT_EQ(Text("LabelEp_imp"), "123.4 kWh");
    EXPECT_EQ(Text("LabelEs"), "200.0 kVAh");
    // Waited for separately, because a filled LabelEp_imp does not prove that the values further
    // down have arrived.
    ASSERT_TRUE(Filled("LabelEsc"));
    EXPECT_EQ(Text("LabelEpa_imp"), "1.0 kWh");
    EXPECT_EQ(Text("LabelEsc"), "15.0 kVAh");

    // A wrong password sends nothing and offers no entry.
    EnterPassword("11");
    Asked->Answer(PromptAnswer::Ok);
    Click("LabelEp_imp");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_TRUE(Offered.isEmpty());
    // The right one: the entry offers the number without its unit; 100 goes out in tenths.
    EnterPassword("0012");
    Enter("100");
    Click("LabelEp_imp");
    EXPECT_EQ(Offered, "Initializing energy (Are you sure?)|123.4");
    // Function 10 writes two registers from 0x0156, four bytes, high word first: 100 kWh is 1000
    // tenths, 0x000003E8. The low word therefore lands in 0x0157, which is the register checked
    // after Drain.
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,01,56,00,02,04,00,00,03,E8" });
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x0157), 1000);
    ASSERT_TRUE(ExchangeUntil([this] { return Text("LabelEp_imp") == "100.0 kWh"; }));
    // Cancel in the entry sends nothing; a per-phase value goes to its own register. Every
    // write asks for the password again.
    EnterPassword("0012");
    Enter(nullptr);
    Click("LabelEqb_exp");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EnterPassword("0012");
    Enter("2.5");
    Click("LabelEqb_exp");
    // 2.5 in tenths is 25, or 0x19, in the pair at 0x0172.
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,01,72,00,02,04,00,00,00,19" });
    Form->CommandQueue.clear();
    // Below 3.01 the page reads the pair unsigned: a negative value, or one tenth past the pair, is
    // refused naming the value as the page shows it; the pair's top goes out.
    for (const char* entry : { "-0.1", "429496729.6" }) {
        EnterPassword("0012");
        Enter(entry);
        Asked->Answer(PromptAnswer::Ok);
        Click("LabelEp_imp");
        EXPECT_EQ(
            Asked->Asked().back().Text, QStringLiteral("Ep_imp: '%1' does not fit the meter's register").arg(entry));
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
    }
    EnterPassword("0012");
    Enter("429496729.5");
    Click("LabelEp_imp");
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,01,56,00,02,04,FF,FF,FF,FF" });
    Form->CommandQueue.clear();

    // Reset Energy: "No" sends nothing; "Yes" the older map's command, which clears the meter.
    EnterPassword("0012");
    Asked->Answer(PromptAnswer::No);
    Child<QPushButton>("ButtonClearEnergy")->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EnterPassword("0012");
    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonClearEnergy")->click();
    EXPECT_EQ(Asked->Asked().back().Text, "Are you sure you want to reset energy?");
    // The reset is an ordinary two-register write at 0x010E, carrying the words 0001 and 000A.
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,01,0E,00,02,04,00,01,00,0A" });
    Drain();
    ASSERT_TRUE(ExchangeUntil([this] { return Text("LabelEp_imp") == "0.0 kWh"; }));
}

TEST_F(QuorvaPEnergyPage, NewerRealTimePageFollowsTheResolution)
{
    Open(2, "3.01", "Energy > Real-Time");
    EXPECT_FALSE(Visible("LabelEs"));
    EXPECT_TRUE(Visible("LabelEs_q4"));
    EXPECT_TRUE(Visible("LabelEsc_exp"));
    // Must be set before the replies are awaited, since a label is formatted when its reply
    // arrives. With 1, a raw 1001 reads 1.001 kWh.
    Form->EnergyResolution = 1;
    ASSERT_TRUE(Filled("LabelEp_imp"));
    EXPECT_EQ(Text("LabelEp_imp"), "1.001 kWh");
    EXPECT_EQ(Text("LabelEsc_exp"), "42.042 kVAh");

    // 1.5 at thousandths is 1500 in the register pair of the value.
    Enter("1.5");
    Click("LabelEq_exp");
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,20,92,00,02,04,00,00,05,DC" });
    Enter("1.5");
    Click("LabelEpb_exp");
    // Only the last frame is compared because the Eq_exp frame is still queued ahead of it; Drain
    // then sends both.
    EXPECT_EQ(Form->CommandQueue.last(), "01,10,20,B6,00,02,04,00,00,05,DC");
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x2093), 1500);

    // Any resolution word but 1 shows and writes tenths, so a preset is never 100 times the entry.
    Form->EnergyResolution = 2;
    // The meter still holds the 1500 written above, which in tenths reads 150.0. Waiting for that
    // text makes sure the entry dialog proposes the number in the new resolution.
    ASSERT_TRUE(ExchangeUntil([this] { return Text("LabelEq_exp") == "150.0 kvarh"; }));
    // The unit typed after the number is accepted: 12.3 becomes 123 tenths, 0x7B.
    Enter("12.3 kWh");
    Click("LabelEq_exp");
    EXPECT_EQ(Offered, "Initializing energy (Are you sure?)|150.0");
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,20,92,00,02,04,00,00,00,7B" });
    Form->CommandQueue.clear();

    // Beyond the signed 32-bit pair, or no number: a message, nothing queued.
    for (const char* entry : { "214748364.8", "abc" }) {
        Enter(entry);
        Asked->Answer(PromptAnswer::Ok);
        Click("LabelEp_imp");
        EXPECT_EQ(Asked->Asked().back().Caption, "Error") << entry;
        EXPECT_TRUE(Form->CommandQueue.isEmpty()) << entry;
    }

    // From "3.01" Reset Energy writes the newer map's command.
    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonClearEnergy")->click();
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,10,19,00,02,04,00,01,00,0A" });
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x2081), 0);
}

TEST_F(QuorvaPEnergyPage, FirmwareTextAndModelDecideTheLayout)
{
    // The comparison goes character by character and "A" sorts after "3", so this firmware gets
    // the quadrant labels and the newer registers. The resolution is left alone here, hence 1 goes
    // out as 10 tenths.
    Open(2, "A.01", "Energy > Real-Time");
    EXPECT_TRUE(Visible("LabelEp_q1")) << "\"A.01\" is at or above \"3.01\" as text";
    Enter("1");
    Click("LabelEp_q1");
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,20,88,00,02,04,00,00,00,0A" });
    Form.reset();

    // Model 3 has its page directly under "Energy" and shares the class with model 2, but shows
    // other panels.
    Open(3, "3.01", "Energy");
    ASSERT_EQ(PageClass(), "TFrameQP5_RTEnergy");
    EXPECT_TRUE(Visible("Panel25"));
    EXPECT_FALSE(Visible("Panel1"));
    EXPECT_FALSE(Visible("Panel2"));
}

TEST_F(QuorvaPEnergyPage, PulseInputsFillRowsByName)
{
    Open(2, "3.05", "Energy > Real-Time");
    // The first input has no name and is skipped, so the second takes row 1. The two empty entries
    // leave row 2 blank.
    Form->PulseInputColumns = { { "", "Gas", "2", "m3" }, { "Water", "Utility", "0.5", "m3" }, {}, {} };
    // Four counters of two registers each, high word first. Water's count of 22 times its ratio
    // 0.5 gives the reading 11.
    Feed(0x2160, { 0, 11, 0, 22, 0, 33, 0, 44 });
    EXPECT_EQ(Text("LabelName1"), "Water");
    EXPECT_EQ(Text("LabelCategory1"), "Utility");
    EXPECT_EQ(Text("LabelReading1"), "11");
    EXPECT_EQ(Text("LabelUnit1"), "m3");
    EXPECT_EQ(Text("LabelName2"), "");
    EXPECT_EQ(Text("LabelReading2"), "");
}

TEST_F(QuorvaPEnergyPage, EnergyAndHarmonicsPage)
{
    Open(0, "1.90", "Energy and Harmonics");
    ASSERT_EQ(PageClass(), "TFrameQP_EnergyTHD");
    ASSERT_TRUE(Filled("LabelTHD_Ic"));
    EXPECT_EQ(Text("LabelTHD_Va"), "2.50 %");
    // The registers hold hundredths of a percent. Exactly 10000 is shown as a bare "100 %", while
    // its neighbours 9999 and 10001 keep two decimals.
    Feed(0x0400, { 10000, 9999, 0, 10001, 1, 2 });
    EXPECT_EQ(Text("LabelTHD_Va"), "100 %");
    EXPECT_EQ(Text("LabelTHD_Vb"), "99.99 %");
    EXPECT_EQ(Text("LabelTHD_Vc"), "0.00 %");
    EXPECT_EQ(Text("LabelTHD_Ia"), "100.01 %");
    ASSERT_TRUE(Filled("LabelEs"));
    // Zero is a valid preset and must be sent, not taken for an empty entry.
    Enter("0");
    Click("LabelEs");
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,01,5E,00,02,04,00,00,00,00" });
    EXPECT_FALSE(Shown()->findChild<QPushButton*>("ButtonSave")) << "no export on this page";
}

TEST_F(QuorvaPEnergyPage, OlderTouPagesShowDemandsClearAndPreset)
{
    Open(2, "2.10", "Energy > Current Month TOU");
    ASSERT_EQ(PageClass(), "TFrameQP5_SumTimeEnergy");
    ASSERT_TRUE(Filled("labelWattSharp"));
    EXPECT_EQ(Text("LabelEp_pos_sharp"), "0.1 kWh");
    EXPECT_EQ(Text("LabelEs_total"), "4.9 kVAh");
    // PT 400/100 and CT 200/5 of the profile: 100 x 4 x 40 / 1000 kW.
    EXPECT_EQ(Text("labelWattSharp"), "16.00 kW");
    EXPECT_EQ(Text("labelWattSharpDate"), "2014-05-28");
    EXPECT_EQ(Text("labelWattSharpTime"), "09:30:45");
    // Ratios of 1 take the scaling out, so the fed 0x04D2, 1234, reads 1.234 kW.
    Form->PtRatio = 1;
    Form->CtRatio = 1;
    // The block is 30 records of four registers: the value, then year and month, day and hour,
    // minute and second, one byte each. 0x0E05 is 14 and 5, May 2014.
    QList<std::uint16_t> demands(120, 0);
    demands[0] = 0x04D2;
    demands[1] = 0x0E05;
    demands[2] = 0x1C09;
    demands[3] = 0x1E2D;
    Feed(0x0500, demands);
    EXPECT_EQ(Text("labelWattSharp"), "1.234 kW");
    demands.removeLast();
    Feed(0x0500, demands);
    EXPECT_EQ(Text("labelWattSharp"), "1.234 kW") << "119 registers change nothing";

    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonClearValley")->click();
    EXPECT_EQ(Asked->Asked().back().Text, "Are you sure you want to reset the valley demand?");
    // The clear is followed by a read of all 120 demand registers (0x78), so the page shows the
    // result without waiting for its cycle.
    EXPECT_EQ(Form->CommandQueue, (QStringList { "01,10,01,16,00,01,02,00,0A", "01,03,05,00,00,78" }));
    Drain();
    EXPECT_EQ(Text("labelWattValley"), "0.000 kW");
    // The fed block held zero for every record but the first, so a peak other than zero comes from
    // the read-back and shows that the valley clear left it alone.
    EXPECT_NE(Text("labelWattPeak"), "0.000 kW");

    Form.reset();
    Open(2, "2.10", "Energy > Prior Month TOU");
    ASSERT_EQ(PageClass(), "TFrameQP5_UltimoTimeEnergy");
    ASSERT_TRUE(Filled("LabelEs_total_last"));
    Enter("7");
    Click("LabelEs_total_last");
    // 7 is 70 tenths, 0x46. The read-back covers 50 registers from 0x0232, and 0x0262 is 48
    // further on, so this total is the block's last pair.
    EXPECT_EQ(Form->CommandQueue, (QStringList { "01,10,02,62,00,02,04,00,00,00,46", "01,03,02,32,00,32" }));
    Drain();
    EXPECT_EQ(Text("LabelEs_total_last"), "7.0 kVAh");
}

TEST_F(QuorvaPEnergyPage, NewerTouTablesTakeTheirBlocks)
{
    Open(2, "3.05", "Energy > Current Month TOU");
    ASSERT_EQ(PageClass(), "TFrameQP9_SumTimeEnergy");
    auto* page = qobject_cast<TFrameQP9_SumTimeEnergy*>(Shown());
    EXPECT_EQ(page->GroupBoxAccTOU->title(), "Current Month TOU (Accumulated)");
    // Tags number the cells row by row, five columns to a row: 24 rows end at 23 x 5 + 4 = 119. A
    // "2" added to the row's name, as in q42, marks a label of the second table.
    EXPECT_EQ(Child<QLabel>("LabelEs_q42_total")->property("Tag").toInt(), 119);
    EXPECT_EQ(Child<QLabel>("Label_Ep_q12")->text(), "Ep_q1");

    // 80 registers at 0x3550 fill rows 8-15 of the accumulated table only; 79 or 81 nothing.
    Form->EnergyResolution = 1;
    // Eight rows of five two-register cells make 80. The first pair, all ones, is -1 as a signed
    // number, which the resolution turns into -0.001 or -0.1.
    QList<std::uint16_t> block(80, 0);
    block[0] = 0xFFFF;
    block[1] = 0xFFFF;
    for (int count : { 79, 81 }) {
        // The wrong-sized blocks keep the -1 in front, so accepting either would show in the
        // label.
        Feed(0x3550, block.mid(0, 79) + QList<std::uint16_t>(count - 79, 0));
        EXPECT_EQ(Text("LabelEq_imp_t1"), "");
    }
    Feed(0x3550, block);
    EXPECT_EQ(Text("LabelEq_imp_t1"), "-0.001 kvarh");
    EXPECT_EQ(Text("LabelEp_imp_t1"), "");
    EXPECT_EQ(Text("LabelEq_imp2_t1"), "");
    Form->EnergyResolution = 0;
    // A changed resolution does not rewrite labels already filled, so the block is fed again.
    Feed(0x3550, block);
    EXPECT_EQ(Text("LabelEq_imp_t1"), "-0.1 kvarh");

    // Valley of "Eq_exp" (Tag 47): the incremental cell writes 0x385E; the accumulated one nothing.
    ASSERT_EQ(Child<QLabel>("LabelEq_exp2_t3")->property("Tag").toInt(), 47);
    // One answer is scripted for two clicks, since the accumulated cell must open no dialog.
    Enter("0.5");
    Click("LabelEq_exp2_t3");
    Click("LabelEq_exp_t3");
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,38,5E,00,02,04,00,00,00,05" });
    Form->EnergyResolution = 1;
    Enter("0.5");
    Click("LabelEq_exp2_t3");
    EXPECT_EQ(Form->CommandQueue.last(), "01,10,38,5E,00,02,04,00,00,01,F4");
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x385F), 500);
    ASSERT_TRUE(ExchangeUntil([this] { return Text("LabelEq_exp2_t3") == "0.500 kvarh"; }, 40));

    // Stopped: the incremental table is greyed and takes no clicks; the rest stays usable.
    Connection.Running = false;
    // Changing the flag alone leaves the widgets as they were; this call applies it to the page.
    Win()->UpdatePageEnabling();
    EXPECT_FALSE(Child<QLabel>("LabelEq_exp2_t3")->isEnabled());
    EXPECT_FALSE(Child<QLabel>("Label_Es_q42")->isEnabled());
    EXPECT_TRUE(Child<QLabel>("LabelEq_exp_t3")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("ButtonSave")->isEnabled());
    Form->CommandQueue.clear();
    Click("LabelEq_exp2_t3");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    Connection.Running = true;
    Form.reset();

    Open(2, "3.05", "Energy > Prior Month TOU");
    ASSERT_EQ(PageClass(), "TFrameQP9_UltimoTimeEnergy");
    Feed(0x3850, block);
    EXPECT_EQ(Text("LabelEq_imp2_t1"), "") << "a current-month block";
    // 0x3940 lies 240 registers after 0x3850, the length of one whole table of 120 cells, so the
    // same block fills the same rows for the prior month.
    Feed(0x3940, block);
    EXPECT_EQ(Text("LabelEq_imp2_t1"), "-0.1 kvarh");
    // No entry is scripted, because prior-month values on the newer page cannot be preset. With no
    // clicks to block, the table also stays enabled when the connection stops.
    Click("LabelEq_imp2_t1");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    Connection.Running = false;
    Win()->UpdatePageEnabling();
    EXPECT_TRUE(Child<QLabel>("LabelEq_imp2_t1")->isEnabled());
}

TEST_F(QuorvaPEnergyPage, MaximumDemandShowsRecordsAndClears)
{
    Open(2, "3.05", "Energy > Maximum Demand");
    ASSERT_EQ(PageClass(), "TFrameQP9_TouDemand");
    ASSERT_TRUE(Filled("labelI4_total"));
    EXPECT_EQ(Text("labelWatt_imp_t1d"), "2014-12-31");
    EXPECT_EQ(Text("labelWatt_imp_t1t"), "23:59:59");
    Form->PtRatio = 1;
    Form->CtRatio = 1;
    QList<std::uint16_t> records(100, 0);
    // Record 0 is Watt (imp), Sharp and record 20 the same column of VA. Here the three date
    // registers come first and the value last, the reverse of the older page.
    for (int k : { 0, 20 }) {
        records[4 * k] = 0x0E0C;
        records[4 * k + 1] = 0x1F17;
        records[4 * k + 2] = 0x3B3B;
        // Watts are signed and VA is not: the same word is -32768 for one and 32768 for the other,
        // shown as -32.77 and 32.77.
        records[4 * k + 3] = 0x8000;
    }
    Feed(0x3B00, records);
    EXPECT_EQ(Text("labelWatt_imp_t1"), "-32.77 kW");
    EXPECT_EQ(Text("labelVA_imp_t1"), "32.77 kVA");
    EXPECT_EQ(Text("labelVA_imp_t1d"), "2014-12-31");
    EXPECT_EQ(Text("labelVA_imp_t1t"), "23:59:59");

    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonClearTotal")->click();
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,10,23,00,01,02,00,0A" });
    Drain();
    // Total is the fifth column, so its record starts 4 x 4 registers in, and the value is the
    // last of its four words. The Sharp value beside it must survive the clear.
    EXPECT_EQ(Sim.Holding(5, 0x3B00 + 4 * 4 + 3), 0) << "Watt (imp), Total";
    EXPECT_EQ(Sim.Holding(5, 0x3B00 + 3), 10) << "Watt (imp), Sharp";
}

// ---- Exports ----

QStringList Lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { QStringLiteral("<missing %1>").arg(path) };
    QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.endsWith(QLatin1String("\r\n")));
    // Without dropping the final line end, the split would return an extra empty line and every
    // count would be one too high.
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

TEST_F(QuorvaPEnergyPage, PageTablesSaveAsTextCsvAndWorkbook)
{
    QTemporaryDir dir;
    RecordedShellOpen opened;
    Open(2, "3.05", "Energy > Current Month TOU");
    // Before any reply: captions and empty values.
    Asked->AnswerFile(dir.filePath("Energy.TXT"), 3);
    Child<QPushButton>("ButtonSave")->click();
    QStringList lines = Lines(dir.filePath("Energy.TXT"));
    // Two tables of a header and 24 rows, with an empty line between them: 25 + 1 + 25.
    ASSERT_EQ(lines.size(), 51);
    EXPECT_EQ(lines[0], "(Current Month TOU (Accumulated))\tSharp\tPeak\tValley\tNormal\tTotal");
    EXPECT_EQ(lines[1], "Ep_imp\t\t\t\t\t");
    EXPECT_EQ(lines[25], "");
    EXPECT_EQ(lines[26], "(Current Month TOU (Incremental))\tSharp\tPeak\tValley\tNormal\tTotal");
    EXPECT_EQ(lines[50], "Es_q4\t\t\t\t\t");

    // With values, under a comma decimal separator: CSV fields quoted, so none splits.
    ASSERT_TRUE(ExchangeUntil([this] { return !Text("LabelEs_q42_total").isEmpty(); }, 40));
    FormatSettings comma;
    comma.DecimalSeparator = u',';
    FormatSettingsOverride regional(comma);
    // Only this block arrives after the separator changed, so the first eight accumulated rows get
    // commas and need quotes. The incremental rows keep their points and stay unquoted.
    Feed(0x3500, QList<std::uint16_t>(80, 0));
    Asked->AnswerFile(dir.filePath("Energy"), 2);
    Child<QPushButton>("ButtonSave")->click();
    lines = Lines(dir.filePath("Energy.csv"));
    ASSERT_EQ(lines.size(), 51);
    EXPECT_EQ(lines[1], "Ep_imp,\"0,0 kWh\",\"0,0 kWh\",\"0,0 kWh\",\"0,0 kWh\",\"0,0 kWh\"");
    EXPECT_EQ(lines[27], "Ep_imp,200.0 kWh,200.1 kWh,200.2 kWh,200.3 kWh,200.4 kWh")
        << "labels keep the text of the reply they show";

    // A name with another extension under the workbook filter: ".xls" appended; read back.
    Asked->AnswerFile(dir.filePath("Energy.dat"), 3);
    Child<QPushButton>("ButtonSave")->click();
    Workbook book;
    ASSERT_TRUE(book.Open(dir.filePath("Energy.dat.xls"))) << book.LastError().toStdString();
    EXPECT_EQ(book.UsedRowCount(1), 51);
    WorkbookCell cell;
    ASSERT_TRUE(book.ReadCell(1, 1, 1, &cell));
    EXPECT_EQ(cell.ToText(), "(Current Month TOU (Accumulated))");
    ASSERT_TRUE(book.ReadCell(1, 26, 1, &cell));
    EXPECT_TRUE(cell.IsBlank());
    ASSERT_TRUE(book.ReadCell(1, 28, 6, &cell));
    EXPECT_EQ(cell.ToText(), "200.4 kWh");
    // Three files have been saved by now, but just one was handed to the shell.
    EXPECT_EQ(opened.Opened.size(), 1);

    // Cancel writes nothing; a folder that does not exist is reported.
    Asked->AnswerFile(QString());
    Child<QPushButton>("ButtonSave")->click();
    Asked->AnswerFile(dir.filePath("missing/Energy.txt"), 1);
    Asked->Answer(PromptAnswer::Ok);
    Child<QPushButton>("ButtonSave")->click();
    EXPECT_EQ(Asked->Asked().back().Caption, "Error");
}

TEST_F(QuorvaPEnergyPage, EveryPageTableHasItsLines)
{
    QTemporaryDir dir;
    const std::tuple<const char*, const char*, int, const char*> cases[] = {
        { "2.10", "Energy > Current Month TOU", 14, "(Demand)\tSharp\tPeak\tValley\tNormal\tTotal" },
        { "2.10", "Energy > Prior Month TOU", 6, "Es\t\t\t\t\t" },
        { "3.05", "Energy > Prior Month TOU", 51,
            "(Prior Month TOU (Incremental))\tSharp\tPeak\tValley\tNormal\tTotal" },
        { "3.05", "Energy > Maximum Demand", 11, "I N\t\t\t\t\t" },
    };
    for (const auto& [firmware, path, count, line] : cases) {
        SCOPED_TRACE(path);
        Open(2, QString::fromLatin1(firmware), QString::fromLatin1(path));
        // The line count names the file, so cases need different counts or one would overwrite
        // another's file.
        const QString file = dir.filePath(QStringLiteral("page%1.txt").arg(count));
        Asked->AnswerFile(file, 1);
        Child<QPushButton>("ButtonSave")->click();
        const QStringList lines = Lines(file);
        EXPECT_EQ(lines.size(), count);
        // Compares whole lines, not parts of them. The values are empty because nothing is
        // exchanged after opening the page.
        EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << lines.join('|').toStdString();
        Form.reset();
    }
}

} // namespace
