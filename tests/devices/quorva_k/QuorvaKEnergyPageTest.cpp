// Real-time and bi-directional energy pages against the simulated meter.

#include "QuorvaKWindowFixture.h"

#include "frmQK_BidiEnergy.h"
#include "frmQK_Energy.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKWrites.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Drives the energy pages as a user would: the simulated meter is set, exchanges carry its values
// to the page, and labels or buttons are clicked. Prompts are answered through Asked, and an
// answer has to be given before the click that brings the prompt up.
class QuorvaKEnergyPages : public QuorvaKWindowFixture {
protected:
    // `meter` changes the simulated meter before the program first reads it.
    void Open(int model, const char* profile, const char* node, const std::function<void()>& meter = {})
    {
        // The order matters: the window comes first, then the changes to the meter, and Start
        // after that. A change made after Start could miss the first reading of the settings.
        CreateWindowed(model, QString::fromLatin1(profile));
        if (meter) {
            meter();
            LoadMeter();
        }
        Start();
        Select(Win()->TreeViewData, QString::fromLatin1(node));
        Drain();
    }
    // Null when another page is open, so tests assert it before they use the page.
    TFrameQK_Energy* Energy() const { return qobject_cast<TFrameQK_Energy*>(Win()->PageFrame); }
    TFrameQK_BidiEnergy* Bidi() const { return qobject_cast<TFrameQK_BidiEnergy*>(Win()->PageFrame); }
    // A read of the page's cycle that has gone through since the values were set.
    void Cycle(int exchanges = 4)
    {
        for (int k = 0; k < exchanges; ++k)
            Exchange();
    }
    // The user clicks a value label, sees the prefilled text and types `typed` (empty: Cancel).
    // `refused`: the text is refused with a message, answered OK.
    QString ClickAndType(const char* label, const QString& typed, bool refused = false)
    {
        // Filled by the dialog handler while the click below is being processed, which is why
        // capturing it by reference works: the dialog has closed before this function returns.
        QString prefilled;
        Asked->OnDialog([&prefilled, typed](QDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("Edit"));
            prefilled = edit->text();
            if (typed.isEmpty()) {
                dialog.reject();
                return;
            }
            edit->setText(typed);
            dialog.accept();
        });
        // The refusal message appears within the same click, so its answer must be waiting
        // already.
        if (refused)
            Asked->Answer(PromptAnswer::Ok);
        QLabel* value = Label(label);
        // Shown and laid out, as the user sees it.
        value->window()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(value->window()));
        // A label may sit inside nested scroll areas, so every enclosing one is scrolled until the
        // label can be seen.
        for (QWidget* w = value->parentWidget(); w; w = w->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(w))
                scroll->ensureWidgetVisible(value);
        QTest::mouseClick(value, Qt::LeftButton);
        return prefilled;
    }
    // Copies the cell texts, so the result stays as it was when later exchanges change the list.
    static std::vector<QStringList> Rows(const QTreeWidget* list)
    {
        std::vector<QStringList> rows;
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            QStringList row;
            for (int c = 0; c < list->columnCount(); ++c)
                row += list->topLevelItem(r)->text(c);
            rows.push_back(row);
        }
        return rows;
    }
};

// The two words form one 32-bit count, high word first. Resolution 0 means tenths and 1
// thousandths: 0x0001E240 is 123456, shown as 12345.6 or 123.456. With all bits set the count is
// -1 for signed energies and 4294967295 for unsigned ones, so the sign rule is visible in the
// text.
TEST(QuorvaKEnergyFormat, ByKindResolutionAndFirmware)
{
    TQuorvaKFormatInputs signedFw;
    signedFw.Firmware = "3.01";
    TQuorvaKFormatInputs unsignedFw;
    unsignedFw.Firmware = "2.10";
    constexpr auto A = TQuorvaKEnergyKind::Active;
    constexpr auto S = TQuorvaKEnergyKind::Apparent;
    struct Case {
        const TQuorvaKFormatInputs* In;
        TQuorvaKEnergyKind Kind;
        int Resolution;
        std::uint16_t Hi, Lo;
        const char* Expected;
    } cases[] = {
        { &signedFw, A, 1, 1, 0xE240, "123.456 kWh" },
        { &signedFw, A, 0, 1, 0xE240, "12345.6 kWh" },
        { &signedFw, A, 0, 0xFFFF, 0xFFFF, "-0.1 kWh" },
        { &unsignedFw, A, 0, 0xFFFF, 0xFFFF, "429496729.5 kWh" },
        { &signedFw, TQuorvaKEnergyKind::Reactive, 0, 0xFFFF, 0xFFFF, "-0.1 kvarh" },
        { &signedFw, S, 0, 0xFFFF, 0xFFFF, "429496729.5 kVAh" },
        { &signedFw, S, 1, 0, 1500, "1.500 kVAh" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatEnergyOfKind(*c.In, c.Kind, c.Resolution, c.Hi, c.Lo), c.Expected) << c.Expected;
    // Bi-directional codes: 1-4 active, 5-8 reactive, 9-12 apparent, any other "--".
    EXPECT_EQ(FormatBidiEnergy(signedFw, 4, 0, 0, 10), "1.0 kWh");
    // Code 5 is the first reactive one; 10 thousandths give 0.010.
    EXPECT_EQ(FormatBidiEnergy(signedFw, 5, 1, 0, 10), "0.010 kvarh");
    EXPECT_EQ(FormatBidiEnergy(signedFw, 12, 0, 0xFFFF, 0xFFFF), "429496729.5 kVAh");
    // Both neighbours of the valid range 1 to 12 are tried, together with a negative and the
    // largest 16-bit code.
    for (int code : { 0, 13, -1, 65535 })
        EXPECT_EQ(FormatBidiEnergy(signedFw, code, 0, 0, 10), "--") << code;
}

TEST(QuorvaKEnergyFormat, PresetRequests)
{
    constexpr auto A = TQuorvaKEnergyKind::Active;
    constexpr auto Q = TQuorvaKEnergyKind::Reactive;
    constexpr auto S = TQuorvaKEnergyKind::Apparent;
    const QString fw = QStringLiteral("3.01");
    // The request is a Modbus write of two registers, function 10, with four data bytes, high word
    // first. 1234.5 in tenths is 12345, or 0x3039.
    EXPECT_EQ(QuorvaKEnergyPresetRequest(0x4048, "Ep_imp", A, "1234.5", fw, 0), "01,10,40,48,00,02,04,00,00,30,39");
    // The unit typed after the number is ignored, and resolution 1 scales by 1000: 100 becomes
    // 100000, or 0x000186A0.
    EXPECT_EQ(QuorvaKEnergyPresetRequest(0x4620, "Ep_imp_a", A, "100 kWh", fw, 1), "01,10,46,20,00,02,04,00,01,86,A0");
    EXPECT_EQ(QuorvaKEnergyPresetRequest(0x4050, "Eq_imp", Q, "-0.1", fw, 0), "01,10,40,50,00,02,04,FF,FF,FF,FF");
    EXPECT_EQ(QuorvaKEnergyPresetRequest(0x4048, "Ep_imp", A, "0.25", fw, 0), "01,10,40,48,00,02,04,00,00,00,02")
        << "half to even";
    // The ends of each register pair as the page reads it back, and one past them, named by the
    // value's caption: signed active and reactive energies from 3.01; apparent energies, and every
    // energy below 3.01, unsigned.
    struct TCase {
        TQuorvaKEnergyKind Kind;
        const char* Firmware;
        int Resolution;
        const char* Text;
        const char* Sent; // empty: refused
    };
    // The scaled value decides, not the text: 2147483.647 times 1000 is 2147483647, the largest
    // signed count, while 429496729.5 times 10 is 4294967295, the largest unsigned one. One step
    // further no longer fits. 1e300 lies far outside either range.
    const TCase cases[] = {
        { A, "3.01", 1, "2147483.647", "7F,FF,FF,FF" },
        { A, "3.01", 0, "-214748364.8", "80,00,00,00" },
        { A, "3.01", 1, "2147483.648", "" },
        { A, "3.01", 0, "-214748364.9", "" },
        { A, "3.01", 0, "1e300", "" },
        { S, "3.01", 0, "-0.1", "" },
        { S, "3.01", 0, "429496729.5", "FF,FF,FF,FF" },
        { S, "3.01", 1, "4294967.296", "" },
        { Q, "2.99", 0, "-0.1", "" },
        { A, "2.99", 0, "429496729.5", "FF,FF,FF,FF" },
        { A, "2.99", 0, "429496729.6", "" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Firmware) + " " + c.Text);
        const QString firmware = QString::fromLatin1(c.Firmware);
        try {
            // If a case marked as refused goes through, the comparison below fails, because a
            // finished request has data bytes after this prefix. If a valid case throws, the check
            // for an empty Sent in the handler fails instead.
            const QString request = QuorvaKEnergyPresetRequest(0x4058, "Es", c.Kind, c.Text, firmware, c.Resolution);
            EXPECT_EQ(request, QStringLiteral("01,10,40,58,00,02,04,") + QLatin1String(c.Sent));
        } catch (const ESettingsFieldError& e) {
            EXPECT_STREQ(c.Sent, "");
            EXPECT_EQ(QString::fromStdString(e.what()),
                QStringLiteral("Es: '%1' does not fit the meter's register").arg(c.Text));
        }
    }
    // A unit without a number is a conversion error, a different type from the range refusal, and
    // its message does not name the value.
    try {
        QuorvaKEnergyPresetRequest(0x4048, "Ep_imp", A, "kWh", fw, 0);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'kWh' is not a valid floating point value");
    }
}

// Follows values in both directions: from the meter's registers to the labels, and from a typed
// text through the command queue to the meter and back to the label.
TEST_F(QuorvaKEnergyPages, TotalsPerPhaseAndPresetsEndToEnd)
{
    Open(0, "K:3.02", "Energy > Real-Time");
    ASSERT_TRUE(Energy());
    EXPECT_TRUE(Energy()->Panel2->isVisibleTo(Energy()));
    // Set after the page was opened, so the labels can change only through further exchanges.
    Sim.SetLong(5, 0x4048, 123456);
    Sim.SetLong(5, 0x4058, 0xFFFFFFFF);
    Sim.SetLong(5, 0x4052, 0xFFFFFFFF);
    // The last pair of the 30 phase registers from 0x4620, so its label shows that the block is
    // read to its end.
    Sim.SetLong(5, 0x463C, 25);
    // Totals and phase values are read separately, hence the two waits before the remaining labels
    // are compared.
    ASSERT_TRUE(ExchangeUntil([this] { return Label("LabelEsc_en")->text() == "2.5 kVAh"; }));
    ASSERT_TRUE(ExchangeUntil([this] { return Label("LabelEp_pos")->text() == "12345.6 kWh"; }));
    EXPECT_EQ(Label("LabelEp_net")->text(), "-0.1 kWh");
    EXPECT_EQ(Label("LabelEs")->text(), "429496729.5 kVAh") << "apparent energy is unsigned";

    // The user clicks Ep_imp: the number without its unit is offered; 1234.5 goes to the meter.
    EXPECT_EQ(ClickAndType("LabelEp_pos", "1234.5"), "12345.6");
    // Queued commands carry 01 as the unit address; the request actually sent, returned by
    // Exchange, has the meter's address 5 in its place.
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,40,48,00,02,04,00,00,30,39" });
    EXPECT_EQ(Exchange(), "05,10,40,48,00,02,04,00,00,30,39");
    EXPECT_EQ(Sim.Long(5, 0x4048), 12345u);
    ASSERT_TRUE(ExchangeUntil([this] { return Label("LabelEp_pos")->text() == "1234.5 kWh"; }));

    // A per-phase value at 0x4620 + its tag; Cancel and a refused text queue nothing.
    EXPECT_EQ(ClickAndType("LabelEqb_C", "7"), "0.0");
    EXPECT_EQ(Form->CommandQueue.value(0), "01,10,46,32,00,02,04,00,00,00,46");
    // Dropped before an exchange could send it, so the checks for an empty queue further down
    // start clean.
    Form->CommandQueue.clear();
    ClickAndType("LabelEp_neg", "");
    // One tenth past the signed register pair: refused naming the value, nothing queued or sent.
    const int sentBefore = static_cast<int>(Sent.size());
    // Times 10 this is 2147483648, exactly 2 to the power of 31.
    ClickAndType("LabelEp_neg", "214748364.8", true);
    EXPECT_EQ(Asked->Asked().back().Caption, "Error");
    EXPECT_EQ(Asked->Asked().back().Text, "Ep_exp: '214748364.8' does not fit the meter's register");
    ClickAndType("LabelEp_neg", "abc", true);
    EXPECT_EQ(Asked->Asked().back().Text, "'abc' is not a valid floating point value");
    // An apparent energy never counts below zero.
    ClickAndType("LabelEs", "-5", true);
    EXPECT_EQ(Asked->Asked().back().Text, "Es: '-5' does not fit the meter's register");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    // Enough exchanges for a wrongly queued write to show up among the requests; an empty queue
    // alone would not prove that nothing went out.
    for (int k = 0; k < 6; ++k)
        Exchange();
    for (qsizetype k = sentBefore; k < Sent.size(); ++k)
        EXPECT_FALSE(Sent[k].startsWith("05,10,40,4A")) << Sent[k].toStdString();

    // Reset Energy: the question, then the command; the meter's zeros come back by the cycle.
    Asked->Answer(PromptAnswer::Yes);
    // The question appears during the click, so Yes was given beforehand. The command writes 1 to
    // register 0x1016.
    Energy()->ButtonClearEnergy->click();
    EXPECT_EQ(Asked->Asked().back().Text, "Are you sure you want to reset energy?");
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,10,16,00,01,02,00,01" });
    ASSERT_TRUE(ExchangeUntil([this] { return Label("LabelEp_pos")->text() == "0.0 kWh"; }));

    // Stopped polling: no label takes a click.
    Connection.Running = false;
    // Changing the connection's state does not reach the page by itself in this test; this call
    // applies it to the labels and the button.
    Form->ForwardUpdatePageEnabling();
    EXPECT_FALSE(Label("LabelEp_pos")->isEnabled());
    EXPECT_FALSE(Label("LabelEpa_imp")->isEnabled());
    EXPECT_FALSE(Energy()->ButtonClearEnergy->isEnabled());
}

// With firmware 3.01 the phase panel is hidden and its registers are not requested, while 3.02 in
// the test above has both.
TEST_F(QuorvaKEnergyPages, FineResolutionBelow302AndLineToLineWiring)
{
    // Reading type and wiring are settings the program reads at the start, so they are changed
    // through the callback and not after Open.
    Open(0, "K:3.01", "Energy > Real-Time", [this] {
        Meter.EnergyReadingType = 1;
        Meter.VoltageWiring = 2;
    });
    ASSERT_TRUE(Energy());
    EXPECT_FALSE(Energy()->Panel2->isVisibleTo(Energy()));
    Sim.SetLong(5, 0x4048, 123456);
    ASSERT_TRUE(ExchangeUntil([this] { return Label("LabelEp_pos")->text() == "123.456 kWh"; }));
    // Checked after a total has arrived, so the page has already been polling. The text is the
    // read of the 30 phase registers.
    EXPECT_FALSE(Sent.contains("05,03,46,20,00,1E"));
    EXPECT_TRUE(Label("LabelEp_pos")->isEnabled());
    EXPECT_FALSE(Label("LabelEpa_imp")->isEnabled()) << "line-to-line wiring has no phase energies";

    // The preset uses the same resolution as the display: 100 times 1000 is 0x000186A0. In tenths
    // the meter would receive a hundredth of the energy meant.
    ClickAndType("LabelEp_pos", "100 kWh");
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,40,48,00,02,04,00,01,86,A0" });
}

TEST_F(QuorvaKEnergyPages, PulseInputsNamedChannelsOnly)
{
    CreateWindowed(0, "K:3.02");
    Start();
    Select(Win()->TreeViewData, "Energy > Real-Time");
    Drain();
    // The names the I/O module settings give (only named channels are listed).
    Form->PulseInputColumns = QList<TPulseInputColumn>(28);
    // The place in the list is the input's index: module 11 takes 0 to 5, so DI 112 is 1 and DI
    // 211 is 6.
    Form->PulseInputColumns[1] = { "Water", "Utility", "0.1", "m3" }; // DI 112
    Form->PulseInputColumns[6] = { "Gas", "Utility", "2", "m3" }; // DI 211
    Form->PulseInputColumns[7] = { "Bad", "", "x", "" }; // DI 212, a ratio that is no number
    // Each counter is a register pair, so input k lies at 0x4349 + 2k. 250 times the ratio 0.1
    // gives 25.
    Sim.SetLong(5, 0x4349 + 2, 250);
    // Unsigned and wider than 32 bits once scaled: 4294967295 times 2 is 8589934590. A signed
    // reading would show -2.
    Sim.SetLong(5, 0x4349 + 12, 0xFFFFFFFF);
    QTreeWidget* list = Energy()->ListViewPulseInput;
    ASSERT_TRUE(
        ExchangeUntil([list] { return list->topLevelItemCount() == 3 && list->topLevelItem(0)->text(2) == "25"; }));
    EXPECT_EQ(Rows(list),
        (std::vector<QStringList> {
            { "Water", "Utility", "25", "m3" }, { "Gas", "Utility", "8589934590", "m3" }, { "Bad", "", "", "" } }));
    // Further readings of the same page must leave three rows.
    Cycle(6);
    EXPECT_EQ(list->topLevelItemCount(), 3) << "rows are replaced, not added";
}

// Twelve records need three windows of five, so this covers the paging of the log as well as the
// decoding of its rows, the CSV export and both reset commands.
TEST_F(QuorvaKEnergyPages, BidiEnergiesAndSwitchingLogWindows)
{
    CreateWindowed(4, "KZ:1.01");
    // Code 13 lies outside the known kinds, so energy 2 must show as "--" in the labels, the list
    // and the file.
    Sim.SetHolding(5, 0x1681, { 1, 13, 9 }); // Ep, none, Es
    // The totals lie in pairs from 0x4080, for each energy first to the grid, then to the
    // generator: 10 gives 1.0 for the first and 60 gives 6.0 for the last.
    for (int k = 0; k < 6; ++k)
        Sim.SetLong(5, 0x4080 + 2 * k, 10 * (k + 1));
    QList<QVector<std::uint16_t>> log;
    // Codes 1 to 28 name the inputs in the order 111 to 116, 211 to 214, 311 to 314, 121 to 126,
    // 221 to 224, 321 to 324. Thus 7 is DI 211 and 15 is DI 121. 0 and 29 are outside that range
    // and show as Comm. Control.
    const int modes[12] = { 7, 15, 0, 29, 1, 6, 10, 11, 14, 20, 24, 28 };
    // The seconds and the first energy follow k, which keeps the records distinct. Odd records are
    // metered to the generator, even ones to the grid.
    for (int k = 0; k < 12; ++k)
        log += QuorvaKSwitchingRecord(
            QDateTime(QDate(2024, 1, 2), QTime(3, 4, k)), modes[k], k % 2 == 1, { 100u + k, 0, 5, 5, 0xFFFFFFFF, 1 });
    SetQuorvaKSwitchingLog(Sim, 5, log);
    Start();
    Select(Win()->TreeViewData, "Energy > Bi-directional");
    Drain();
    ASSERT_TRUE(Bidi());
    QTreeWidget* list = Bidi()->ListViewBidiEnergy;
    // The page asks for a window by writing its first record number to 0x6D00: 1, 6 and 11, the
    // last as 0B. The higher limit of exchanges leaves room for these writes and reads beside the
    // normal cycle.
    ASSERT_TRUE(ExchangeUntil([list] { return list->topLevelItemCount() == 12; }, 40));
    EXPECT_TRUE(Sent.contains("05,10,6D,00,00,01,02,00,01"));
    EXPECT_TRUE(Sent.contains("05,10,6D,00,00,01,02,00,06"));
    EXPECT_TRUE(Sent.contains("05,10,6D,00,00,01,02,00,0B"));
    EXPECT_EQ(Label("LabelBidiEnergyPointer")->text(), "12");
    EXPECT_EQ(Label("LabelEnergy1ToGrid")->text(), "1.0 kWh");
    EXPECT_EQ(Label("LabelEnergy2ToGrid")->text(), "--");
    EXPECT_EQ(Label("LabelEnergy2ToGenerator")->text(), "--");
    EXPECT_EQ(Label("LabelEnergy3ToGenerator")->text(), "6.0 kVAh");
    const std::vector<QStringList> rows = Rows(list);
    // The packed time holds one value per byte: 0x18 is year 24, then month 1, day 2, hour 3,
    // minute 4, second 0. The 5s stored for energy 2 do not appear, because its kind is unknown.
    EXPECT_EQ(rows[0],
        (QStringList { "1", PackedDateTimeText(0x1801, 0x0203, 0x0400), "DI 211 Control", "To Grid", "10.0 kWh",
            "0.0 kWh", "--", "--", "429496729.5 kVAh", "0.1 kVAh" }));
    EXPECT_EQ(rows[1][2], "DI 121 Control");
    EXPECT_EQ(rows[1][3], "To Generator");
    EXPECT_EQ(rows[2][2], "Comm. Control");
    EXPECT_EQ(rows[3][2], "Comm. Control");
    // Belongs to the modes from the fifth on: 1, 6, 10, 11, 14, 20, 24 and 28, mostly the ends of
    // a module's range, where a wrong boundary would show.
    const char* expectedModes[8] = { "DI 111 Control", "DI 116 Control", "DI 214 Control", "DI 311 Control",
        "DI 314 Control", "DI 126 Control", "DI 224 Control", "DI 324 Control" };
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(rows[4 + k][2], expectedModes[k]);
    EXPECT_EQ(rows[11][0], "12");

    // Save: the list as CSV under the name chosen.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The name is given without an extension; the file is then looked for as switching.csv, so the
    // export has to add it.
    Asked->AnswerFile(dir.filePath("switching"), 2);
    Bidi()->ButtonSave->click();
    QFile saved(dir.filePath("switching.csv"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(saved.readAll()).split("\r\n");
    // The header, twelve rows, and an empty last piece, because the file ends with a line break.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[0],
        "No.,Time Stamp,Switching Mode,Metering Direction,Energy 1 (To Grid),Energy 1 (To Generator),"
        "Energy 2 (To Grid),Energy 2 (To Generator),Energy 3 (To Grid),Energy 3 (To Generator)");
    EXPECT_TRUE(lines[1].startsWith("1,")) << lines[1].toStdString();
    // "--" would open as a formula in a spreadsheet: it gets the apostrophe of every CSV export.
    EXPECT_TRUE(lines[1].endsWith(",DI 211 Control,To Grid,10.0 kWh,0.0 kWh,'--,'--,429496729.5 kVAh,0.1 kVAh"))
        << lines[1].toStdString();

    // Fewer records on the meter than rows: nothing changes; none: the list empties.
    Sim.SetHolding(5, 0x6D01, 3);
    // 0x6D01 holds the number of records. Four exchanges let the lower count arrive before the
    // list is checked for being unchanged.
    Cycle(4);
    EXPECT_EQ(list->topLevelItemCount(), 12);
    // One Yes for each of the two questions, used up in the order of the clicks.
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Yes);
    Bidi()->ButtonClearBidiEnergyLog->click();
    Bidi()->ButtonClearBidiEnergy->click();
    EXPECT_EQ(Asked->Asked().back().Text, "Are you sure you want to reset bi-directional energy?");
    // Both commands wait in the queue in click order: 0x1687 clears the log, 0x1686 the energies.
    EXPECT_EQ(Form->CommandQueue, (QStringList { "01,10,16,87,00,01,02,00,01", "01,10,16,86,00,01,02,00,01" }));
    // No row is removed by the click itself; the list empties once the meter reports that it holds
    // no records.
    ASSERT_TRUE(ExchangeUntil([list] { return list->topLevelItemCount() == 0; }));
    ASSERT_TRUE(ExchangeUntil([this] { return Label("LabelEnergy1ToGrid")->text() == "0.0 kWh"; }));
}

TEST_F(QuorvaKEnergyPages, SwitchingWindowsOutOfTurnOrOverfullAreSafe)
{
    CreateWindowed(4, "KZ:1.01");
    Sim.SetHolding(5, 0x1681, { 1, 1, 1 });
    Start();
    Select(Win()->TreeViewData, "Energy > Bi-directional");
    Drain();
    QTreeWidget* list = Bidi()->ListViewBidiEnergy;
    // A window is 3 header words and five records of 17 words, 88 in all. Word 0 is the number of
    // its first record and word 2 the length of the record data in words.
    QList<std::uint16_t> window(88, 0);
    window[0] = 2; // not the next record
    window[2] = 17;
    // Handed straight to the window instead of through the simulated meter, which lets the test
    // choose contents freely. The list is empty, so record 1 is due and a window starting at 2
    // adds nothing.
    Win()->HandleRegisterReply(0x6D00, window);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    // A window that claims eight records shows the five it holds and reads nothing beyond.
    window[0] = 1;
    // Claims 136 words of records where 85 follow the header, so the number of rows must be
    // limited by what is really there.
    window[2] = 8 * 17;
    Win()->HandleRegisterReply(0x6D00, window);
    EXPECT_EQ(list->topLevelItemCount(), 5);
    // A reply of another length changes nothing.
    window[0] = 6;
    // Record 6 is the one due now, so the missing last word is the only reason for this window to
    // be ignored.
    Win()->HandleRegisterReply(0x6D00, window.mid(0, 87));
    EXPECT_EQ(list->topLevelItemCount(), 5);
}

} // namespace
