// Current and prior month TOU energy pages against the simulated meter.

#include "QuorvaKWindowFixture.h"

#include "frmQKT_TouEnergy.h"

#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives the two TOU energy pages through the window, from registers set in the simulator to label
// texts, preset dialogs, clear buttons and saved exports. Open() must come first, because the
// other helpers reach the page through the window it creates. Answers and dialog handlers are
// scripted before the click that needs them, since the prompt comes up inside that click. Tests
// check CommandQueue before letting an exchange run, as running it empties the queue.
class QuorvaKTouEnergyPages : public QuorvaKWindowFixture {
protected:
    void Open(int model, const QString& profile, const char* node)
    {
        CreateWindowed(model, profile);
        Meter.Pt1Tenths = 1000; // PT 100:100
        Meter.Ct1 = 5; // CT 5:5
        LoadMeter();
        Start();
        Select(Win()->TreeViewData, QString::fromLatin1(node));
        Drain();
    }
    // The user scrolls the label into view and clicks it.
    void Click(const char* name)
    {
        // Walks every ancestor rather than stopping at the first scroll area, so a label inside
        // nested scroll areas is brought into view in each of them before the mouse event is sent.
        QLabel* label = Label(name);
        // Shown and laid out, as the user sees it.
        label->window()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(label->window()));
        for (QWidget* w = label->parentWidget(); w; w = w->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(w))
                scroll->ensureWidgetVisible(label);
        QTest::mouseClick(label, Qt::LeftButton);
    }
    TFrameQKTouEnergyPage* Page() const { return qobject_cast<TFrameQKTouEnergyPage*>(Win()->PageFrame); }
    // Asks whether the widget would show if the page did, so the answer holds even while the
    // window itself has not been shown.
    bool Visible(QWidget* widget) const { return widget->isVisibleTo(Win()->PageFrame); }
    // The user saves under `name` with the filter `filter`; returns the file's text.
    QString Save(const QString& name, int filter, const QString& written)
    {
        // `name` is what the user types and `written` the file expected on disk; they differ when
        // the page adds the extension, as "tou" with filter 1 gives "tou.txt". A file that is not
        // there comes back as a marker text, so the comparison that fails names it.
        Asked->AnswerFile(Dir.filePath(name), filter);
        Page()->ButtonSave->click();
        // Opened without the text flag, so the "\r\n" line ends reach the tests untranslated on
        // every platform.
        QFile file(Dir.filePath(written));
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing %1>").arg(written);
        return QString::fromUtf8(file.readAll());
    }
    QTemporaryDir Dir;
};

TEST(QuorvaKTou, IncrementalFirmware)
{
    // The accepted versions are not one range above a threshold: 2.35 and 3.00 pass, 3.01 to 3.14
    // fail, 3.15 and 3.19 pass, 3.20 to 3.29 fail, and 3.30 passes again. A version starting with
    // a letter passes and an empty one fails.
    for (const char* yes : { "2.35", "3.00", "3.15", "3.19", "3.30", "3.50", "A.01" })
        EXPECT_TRUE(QuorvaKTouIncremental(QString::fromLatin1(yes))) << yes;
    for (const char* no : { "", "2.30", "3.01", "3.05", "3.14", "3.20", "3.25", "3.29" })
        EXPECT_FALSE(QuorvaKTouIncremental(QString::fromLatin1(no))) << no;
}

TEST_F(QuorvaKTouEnergyPages, LayoutsByFirmwareAndTheirExports)
{
    struct Case {
        const char* Profile;
        bool CurrentIncremental;
        bool PriorIncremental;
        bool PriorDemand;
        // Row counts add up from the visible blocks: an energy block is a header and 5 rows, the
        // demand block a header and 8 rows, with a blank row between blocks. Accumulated alone
        // gives 6, with incremental 6 + 1 + 6 = 13, and with demand 13 + 1 + 9 = 23.
        int PriorRows;
    } cases[] = {
        { "KT:2.30", false, false, false, 6 },
        { "KT:3.05", false, false, false, 6 },
        { "KT:3.25", false, false, false, 6 },
        { "KT:3.40", true, true, false, 13 },
        { "KZ:1.01", true, true, true, 23 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Profile);
        const int model = QString::fromLatin1(c.Profile).startsWith("KZ") ? 4 : 2;
        Open(model, QString::fromLatin1(c.Profile), "Energy > Current Month TOU");
        ASSERT_TRUE(qobject_cast<TFrameQKT_SumTimeEnergy*>(Page()));
        EXPECT_EQ(Visible(Page()->GroupBox4), c.CurrentIncremental);
        EXPECT_TRUE(Visible(Page()->GroupBox3));
        // The current month has the demand block on each profile here, so without the incremental
        // block it is 6 + 1 + 9 = 16 rows.
        EXPECT_EQ(Page()->ExportRows().size(), c.CurrentIncremental ? 23 : 16);
        Select(Win()->TreeViewData, "Energy > Prior Month TOU");
        Drain();
        ASSERT_TRUE(qobject_cast<TFrameQKT_UltimoTimeEnergy*>(Page()));
        EXPECT_EQ(Visible(Page()->GroupBox4), c.PriorIncremental);
        EXPECT_EQ(Visible(Page()->GroupBox3), c.PriorDemand);
        // Prior month demand can be shown but not cleared: there are no buttons even for KZ:1.01,
        // where the demand group is visible.
        EXPECT_TRUE(Page()->ClearButtons.isEmpty());
        EXPECT_EQ(Page()->ExportRows().size(), c.PriorRows);
        // Drops this profile's window before the next turn of the loop creates another one.
        Form.reset();
    }
}

TEST_F(QuorvaKTouEnergyPages, ValuesPresetsAndDemandClears)
{
    Open(2, "KT:3.40", "Energy > Current Month TOU");
    // Energies are 32-bit counts of tenths, five quantities for each period in the order Sharp,
    // Peak, Valley, Normal, Total. Peak is period 1 and Ep_exp quantity 1, so the offset is (1 * 5
    // + 1) * 2 = 12, and 12345 shows as 1234.5 kWh.
    Sim.SetLong(5, 0x7200 + 12, 12345); // Peak Ep_exp
    // The highest count must be read as unsigned: 4294967295 tenths is 429496729.5, where a signed
    // reading would give -0.1.
    Sim.SetLong(5, 0x7200 + 48, 0xFFFFFFFF); // Total Es
    // A demand entry is four words: the value, then year and month, day and hour, minute and
    // second as plain binary bytes. 0x0123 is 291, shown as 0.291 kW; 0x17 0x03 0x0E is 2023-03-14
    // and 0x0A 0x1E 0x2D is 10:30:45.
    Sim.SetHolding(5, 0x7500, { 0x0123, 0x1703, 0x0E0A, 0x1E2D }); // Sharp Watt (imp)
    // Power demand is signed, unlike the energies: 0xFFFF is -1 and shows as -0.001 kW.
    Sim.SetHolding(5, 0x7500 + 4, 0xFFFF); // Sharp Watt (exp)
    // With 8 entries a period, the 96 registers from 0x7500 cover Sharp, Peak and Valley, so
    // 0x7560 begins with Normal. Total I A is therefore entry 8 + 5 = 13 from there.
    Sim.SetHolding(5, 0x7560 + 4 * 13, 2500); // Total I A
    ASSERT_TRUE(ExchangeUntil([this] { return !Label("labelIATotal")->text().isEmpty(); }));
    ASSERT_TRUE(ExchangeUntil([this] { return Label("LabelEp_neg_peak")->text() == "1234.5 kWh"; }));
    EXPECT_EQ(Label("LabelEs_total")->text(), "429496729.5 kVAh");
    EXPECT_EQ(Label("labelWattSharp_imp")->text(), "0.291 kW");
    EXPECT_EQ(Label("labelWattSharpDate_imp")->text(), "2023-03-14");
    EXPECT_EQ(Label("labelWattSharpTime_imp")->text(), "10:30:45");
    EXPECT_EQ(Label("labelWattSharp_exp")->text(), "-0.001 kW");
    EXPECT_EQ(Label("labelIATotal")->text(), "2.500 A");

    // The text offered unchanged presets the same value, and the block is read back.
    Asked->OnDialog([](QDialog& dialog) {
        EXPECT_EQ(dialog.findChild<QLineEdit*>("Edit")->text(), "1234.5");
        dialog.accept();
    });
    Click("LabelEp_neg_peak");
    // 0x720C is 0x7200 + 12, and 0x00003039 is 12345, so the text went through the dialog without
    // losing a digit. The read that follows asks for the whole block of 0x34 = 52 registers.
    EXPECT_EQ(Form->CommandQueue, (QStringList { "01,10,72,0C,00,02,04,00,00,30,39", "01,03,72,00,00,34" }));
    Form->CommandQueue.clear();
    // A new value goes to the meter and shows after the read-back.
    Asked->OnDialog([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("Edit")->setText("7.5 kvarh");
        dialog.accept();
    });
    Click("Eq_C_even_Inc");
    // The unit typed after the number is accepted, and 7.5 becomes 75 = 0x4B. The address is
    // period 3 (Normal), quantity 3: (3 * 5 + 3) * 2 = 36 = 0x24 past 0x7300.
    EXPECT_EQ(Form->CommandQueue, (QStringList { "01,10,73,24,00,02,04,00,00,00,4B", "01,03,73,00,00,32" }));
    ASSERT_TRUE(ExchangeUntil([this] { return Label("Eq_C_even_Inc")->text() == "7.5 kvarh"; }));

    Asked->Answer(PromptAnswer::Yes);
    Page()->ClearButtons[3]->click();
    EXPECT_EQ(Asked->Asked().back().Text, "Are you sure you want to reset the normal demand?");
    EXPECT_EQ(Asked->Asked().back().Icon, PromptIcon::None);
    EXPECT_EQ(Form->CommandQueue, (QStringList { "01,10,10,3D,00,01,02,00,0A", "01,03,75,00,00,60" }));
    Asked->Answer(PromptAnswer::Yes);
    Page()->ClearButtons[4]->click();
    ASSERT_TRUE(ExchangeUntil([this] { return Label("labelIATotal")->text() == "0.000 A"; }));

    // A 50-register reply of the accumulated block is not the block.
    QList<std::uint16_t> fifty(50, 0);
    // The block is 52 registers long, so a shorter reply at the same address must be ignored; if
    // it were taken, its zeros would replace the 1234.5 kWh on the label.
    Win()->HandleRegisterReply(0x7200, fifty);
    EXPECT_EQ(Label("LabelEp_neg_peak")->text(), "1234.5 kWh");

    Connection.Running = false;
    Form->ForwardUpdatePageEnabling();
    EXPECT_FALSE(Label("LabelEp_neg_peak")->isEnabled());
    EXPECT_FALSE(Page()->ClearButtons[0]->isEnabled());
}

TEST_F(QuorvaKTouEnergyPages, PriorMonthPresetWritesItsOwnBlock)
{
    Open(4, "KZ:1.01", "Energy > Prior Month TOU");
    Sim.SetLong(5, 0x7332 + 12, 12345);
    ASSERT_TRUE(ExchangeUntil([this] { return Label("LabelEp_neg_peak_Inc")->text() == "1234.5 kWh"; }));
    Asked->OnDialog([](QDialog& dialog) { dialog.accept(); });
    Click("LabelEp_neg_peak_Inc");
    // The write lands at 0x7332 + 12 = 0x733E and the read-back starts at 0x7332, not at the
    // current month's 0x7300.
    EXPECT_EQ(Form->CommandQueue, (QStringList { "01,10,73,3E,00,02,04,00,00,30,39", "01,03,73,32,00,32" }));
    Form->CommandQueue.clear();
    // A value beyond 32 bits queues nothing.
    Asked->OnDialog([](QDialog& dialog) {
        // In tenths this is 3000000000, above the signed 32-bit maximum of 2147483647.
        dialog.findChild<QLineEdit*>("Edit")->setText("300000000");
        dialog.accept();
    });
    Asked->Answer(PromptAnswer::Ok);
    Click("LabelEp_pos_sharp");
    EXPECT_EQ(Asked->Asked().back().Caption, "Error");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
}

TEST_F(QuorvaKTouEnergyPages, ExportsAsTextAndCsv)
{
    Open(2, "KT:3.40", "Energy > Prior Month TOU");
    ASSERT_TRUE(Dir.isValid());
    Sim.SetLong(5, 0x7232, 5);
    ASSERT_TRUE(ExchangeUntil([this] { return Label("LabelEp_pos_sharp")->text() == "0.5 kWh"; }));

    const QString text = Save("tou", 1, "tou.txt");
    const QStringList lines = text.split("\r\n");
    ASSERT_EQ(lines.size(), 14) << text.toStdString(); // 13 rows and the end of the last
    EXPECT_EQ(lines[0], "(Prior Month TOU (Accumulated))\tSharp\tPeak\tValley\tNormal\tTotal");
    EXPECT_TRUE(lines[1].startsWith("Ep_imp\t0.5 kWh\t0.0 kWh"));
    // The blank row between the blocks: rows 0 to 5 are the accumulated block and row 7 is the
    // incremental header.
    EXPECT_EQ(lines[6], "");
    EXPECT_TRUE(lines[7].startsWith("(Prior Month TOU (Incremental))\t"));
    EXPECT_EQ(lines[13], "");

    // The capital extension is honoured under that very name; a comma decimal separator is quoted.
    FormatSettings comma;
    comma.DecimalSeparator = ',';
    FormatSettingsOverride commaScope(comma);
    Exchange();
    ASSERT_TRUE(ExchangeUntil([this] { return Label("LabelEp_pos_sharp")->text() == "0,5 kWh"; }));
    // Filter 1 gave text for "tou", yet here the typed extension decides and the content is CSV.
    // Values holding the decimal comma need quotes, or they would split into two fields.
    const QString csv = Save("TOU.CSV", 1, "TOU.CSV");
    EXPECT_TRUE(csv.startsWith("(Prior Month TOU (Accumulated)),Sharp,Peak,Valley,Normal,Total\r\n"
                               "Ep_imp,\"0,5 kWh\",\"0,0 kWh\""))
        << csv.toStdString();
}

TEST_F(QuorvaKTouEnergyPages, DemandRowsKeepTheirCaptionsInExports)
{
    Open(4, "KZ:1.01", "Energy > Current Month TOU");
    ASSERT_TRUE(Dir.isValid());
    // I A is entry 5 of the Sharp period, four words an entry.
    Sim.SetHolding(5, 0x7500 + 4 * 5, 2500); // Sharp I A
    ASSERT_TRUE(ExchangeUntil([this] { return !Label("labelIaSharp")->text().isEmpty(); }));
    const QString csv = Save("md", 2, "md.csv");
    const QStringList lines = csv.split("\r\n");
    ASSERT_EQ(lines.size(), 24) << csv.toStdString();
    EXPECT_EQ(lines[14], "(Maximum Demand),Sharp,Peak,Valley,Normal,Total");
    // The blank after "I A" belongs to the caption and is exported as it stands.
    EXPECT_TRUE(lines[20].startsWith("I A ,2.500 A,")) << lines[20].toStdString();
    EXPECT_TRUE(lines[21].startsWith("I B,"));
    EXPECT_TRUE(lines[22].startsWith("I C,"));
    // Also requires the time label to be filled in, since contains() is true for an empty string.
    EXPECT_FALSE(csv.contains(Label("labelIaSharpTime")->text())) << "no time stamps";
}

} // namespace
