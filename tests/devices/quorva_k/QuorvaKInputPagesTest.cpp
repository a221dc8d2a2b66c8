// The program-side Pulse Input and Analog Input pages, driven as a user does: type, choose, click
// "Apply", and see the fields, the log columns and, at the end, the heads of a logged CSV file.

#include "QuorvaKWindowFixture.h"

#include "DeviceHost.h"
#include "LoggingRun.h"
#include "MainWindowLink.h"
#include "MeterSim.h"
#include "TestUtil.h"
#include "frmQK_InputSettings.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The main window's lists and its "Advanced Options" dialog, as far as the pages use them.
class ListsLink : public TMainWindowLink {
public:
    QObject* MessageReceiver() override { return nullptr; }
    void RefreshDeviceRow(TModbusDevice&) override { }
    void ApplyWindowCountLimit(QWidget*) override { }
    int MaxSheetRows() const override { return 65536; }
    int ExcelSheetMaxRow() const override { return 64800; }
    QStringList PulseInputCategories() const override { return PulseCategories; }
    QStringList PulseInputUnits() const override { return { "kWh", "m3" }; }
    QStringList AnalogInputCategories() const override { return AnalogCategories; }
    QStringList AnalogInputUnits() const override { return { "bar", "mA" }; }
    bool EditAnalogInputLists(QWidget*) override
    {
        // Plays a user who adds a category and closes the dialog with a change: the list grows
        // from one entry to two, and true tells the page so.
        AnalogCategories += "Flow";
        return true;
    }
    // The tests choose by index, so the order counts: index 1 is "Water" here and "m3" in the
    // units.
    QStringList PulseCategories { "Energy", "Water" };
    QStringList AnalogCategories { "Pressure" };
};

class LoggingHost : public TDeviceHost {
public:
    // Reports a running log for as long as the object lives. The destructor takes the host out
    // again, so no pointer to a dead object stays installed.
    LoggingHost() { Install(this); }
    ~LoggingHost() override { Install(nullptr); }
    QMdiArea* DeviceArea() override { return &Area; }
    bool LoggingRunning() const override { return true; }
    void UpdateErrorSummary() override { }
    TDeviceTotals DeviceTotals() const override { return {}; }
    QMdiArea Area;
};

class QuorvaKInputPages : public QuorvaKWindowFixture {
protected:
    void SetUp() override
    {
        QuorvaKWindowFixture::SetUp();
        // In place before a test opens a page, since the pages fill their lists through this link.
        TMainWindowLink::Install(&Lists);
    }
    void TearDown() override
    {
        // Taken out first: Lists is a member of the fixture and must not be reachable once the
        // fixture is gone.
        TMainWindowLink::Install(nullptr);
        QuorvaKWindowFixture::TearDown();
    }
    // Presence bits of register 1036: 11, 12, 21, 22, 31, 32, relay, wireless.
    template <class Page> Page* Open(const char* node, std::uint16_t presence)
    {
        CreateWindowed(1, "KD:A.01");
        // The lowest bit is module 11, so 0x0005 means modules 11 and 21, and 0x0010 means module
        // 31. It is set before Start, so that the reads begun there already bring it.
        Sim.SetHolding(5, 0x1036, presence);
        Start();
        return Reopen<Page>(node);
    }
    template <class Page> Page* Reopen(const char* node)
    {
        Win()->PageControlIndex->setCurrentWidget(Win()->TabSheetParaSet);
        // Going to another node first makes the second Select a real change, so the page is opened
        // anew even if it was already showing.
        Select(Win()->TreeViewSettings, "Power Meter");
        Select(Win()->TreeViewSettings, QString::fromLatin1(node));
        Drain();
        // Null if the node opened a page of another class, hence the ASSERT_TRUE on the result in
        // most tests.
        return qobject_cast<Page*>(Win()->PageFrame);
    }
    template <class T> T* Child(const QString& name) const
    {
        // Looked up in the page now showing on each call, so a lookup after Reopen finds the new
        // page's widget and not the old one's.
        T* child = Win()->PageFrame->findChild<T*>(name);
        EXPECT_TRUE(child) << name.toStdString();
        return child;
    }
    QLineEdit* Edit(const QString& name) const { return Child<QLineEdit>(name); }
    static void Type(QLineEdit* e, const QString& text)
    {
        // With the old text selected the first key replaces it. Real key strokes need an enabled
        // field; where a test fills a disabled one it uses setText.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Apply; a refused text answers its message.
    void Apply(bool refused = false)
    {
        // The answer has to be waiting before the click, because the message is put up and
        // answered inside it.
        if (refused)
            Asked->Answer(PromptAnswer::Ok);
        Child<QPushButton>("ButtonUpdate")->click();
    }

    ListsLink Lists;
};

TEST_F(QuorvaKInputPages, PulseInputsAreNamedCleanedAndCheckedBeforeAnythingIsStored)
{
    // Modules 11 and 21 present; every module counts on inputs 1 and 3 (word 0x0005).
    auto* page = Open<TFrameQK_PulseInputSettings>("Pulse Input", 0x0005);
    ASSERT_TRUE(page);
    EXPECT_EQ(Label("LabelDI111")->text(), "Counter");
    EXPECT_EQ(Label("LabelDI112")->text(), "State");
    // The label follows the mode word alone. Whether the field can be edited hangs on the module's
    // presence as well, as the check on EditDI313 shows.
    EXPECT_EQ(Label("LabelDI313")->text(), "Counter");
    EXPECT_TRUE(Edit("EditDI111")->isEnabled());
    EXPECT_FALSE(Edit("EditDI112_Ratio")->isEnabled()) << "a state input has no column";
    EXPECT_FALSE(Edit("EditDI313")->isEnabled()) << "module 31 is absent";
    EXPECT_EQ(Edit("EditDI111_Ratio")->text(), "1");
    EXPECT_EQ(Child<QComboBox>("ComboBoxDI111")->count(), 2);

    // Stored as "Gas meter": the colon and the semicolon are dropped and the outer blanks trimmed.
    Type(Edit("EditDI111"), "  Gas: meter; ");
    Child<QComboBox>("ComboBoxDI111")->setCurrentIndex(1);
    Child<QComboBox>("ComboBoxDI111_Unit")->setCurrentIndex(1);
    Type(Edit("EditDI111_Ratio"), "0");
    Type(Edit("EditDI211_Ratio"), "0.5");
    Edit("EditDI211")->setText("Steam");
    Edit("EditDI112")->setText("Door"); // a state input
    Edit("EditDI313")->setText("Tank"); // module 31 absent
    Apply();
    EXPECT_EQ(Form->PulseInputSettings[0].Name, "Gas meter");
    EXPECT_EQ(Form->PulseInputSettings[0].Category, "Water");
    EXPECT_DOUBLE_EQ(Form->PulseInputSettings[0].Ratio, 1.0);
    EXPECT_EQ(Edit("EditDI111")->text(), "Gas meter");
    EXPECT_EQ(Edit("EditDI111_Ratio")->text(), "1") << "a ratio of 0 counts as 1";
    EXPECT_EQ(Form->PulseInputSettings[1].Name, "Door") << "kept for the page";
    // A column is named only for a counter input on a module that is present, while
    // PulseInputSettings keeps whatever was typed. Indexes run 111 to 116, 211 to 214, 311 to 314,
    // then set 2, so 6 is DI 211 and 12 is DI 313.
    const QList<TPulseInputColumn>& columns = Form->PulseInputColumns;
    EXPECT_EQ(columns[0].Name, "Gas meter");
    EXPECT_EQ(columns[0].Unit, "m3");
    EXPECT_EQ(columns[0].Ratio, "1");
    EXPECT_EQ(columns[1].Name, "") << "state input";
    EXPECT_EQ(columns[6].Name, "Steam");
    EXPECT_EQ(columns[6].Ratio, "0.5");
    EXPECT_EQ(columns[12].Name, "") << "absent module";

    // A bad ratio anywhere stores nothing at all, names before it included.
    Type(Edit("EditDI111"), "Other");
    // The last of the 28 inputs, on an absent module: its ratio is checked all the same, and the
    // valid name typed for the first input must not slip through before it.
    Edit("EditDI324_Ratio")->setText("1x");
    Apply(true);
    EXPECT_EQ(Asked->Asked().last().Caption, "Error");
    EXPECT_EQ(Asked->Asked().last().Text, "DI324_Ratio: '1x' is not a valid number");
    EXPECT_EQ(Form->PulseInputSettings[0].Name, "Gas meter");
    EXPECT_EQ(Form->PulseInputColumns[0].Name, "Gas meter");
    EXPECT_EQ(Edit("EditDI111")->text(), "Other") << "the page keeps what was typed";

    // A category no longer in the main window's list shows no choice and is stored empty.
    Form->PulseInputSettings[6].Category = "Heat";
    // Opened again to load the changed setting. The fields now come from what is stored, so the
    // "1x" is gone and the next Apply passes.
    Reopen<TFrameQK_PulseInputSettings>("Pulse Input");
    EXPECT_EQ(Child<QComboBox>("ComboBoxDI211")->currentIndex(), -1);
    EXPECT_EQ(Child<QComboBox>("ComboBoxDI111")->currentText(), "Water") << "chosen without regard to case";
    Apply();
    EXPECT_EQ(Form->PulseInputSettings[6].Category, "");
}

TEST_F(QuorvaKInputPages, ResetDICountersAndTheLockWhileLogging)
{
    auto* page = Open<TFrameQK_PulseInputSettings>("Pulse Input", 0x0015);
    ASSERT_TRUE(page);
    page->ComboDIModule->setCurrentText("QEM-IOB2");
    // Refused first, to show that nothing is queued without a Yes.
    Asked->Answer(PromptAnswer::No);
    page->ButtonResetDICounters->click();
    EXPECT_EQ(Asked->Asked().value(0).Text, "Are you sure you want to reset DI Counters of QEM-IOB2 module?");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonResetDICounters->click();
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,10,1C,00,01,02,00,05" }) << "no read-back";
    Drain();
    // The queue holds 01 in the address place; what goes out carries the meter's own address, 5.
    EXPECT_TRUE(Sent.contains("05,10,10,1C,00,01,02,00,05")) << Sent.join(" | ").toStdString();

    // While data logging runs the page opens locked; the counter reset still works.
    LoggingHost logging;
    page = Reopen<TFrameQK_PulseInputSettings>("Pulse Input");
    ASSERT_TRUE(page);
    EXPECT_FALSE(Edit("EditDI111")->isEnabled()) << "a counter of a present module, locked all the same";
    EXPECT_FALSE(Child<QComboBox>("ComboBoxDI111_Unit")->isEnabled());
    EXPECT_FALSE(page->ButtonUpdate->isEnabled());
    EXPECT_FALSE(page->ButtonAdvanced->isEnabled());
    EXPECT_TRUE(page->ComboDIModule->isEnabled());
    EXPECT_TRUE(page->ButtonResetDICounters->isEnabled());
    auto* analog = Reopen<TFrameQK_AnalogInputSettings>("Analog Input");
    ASSERT_TRUE(analog);
    // Module 31 is present (0x0015 has bit 4 set), so the running log is what disables the field.
    EXPECT_FALSE(Edit("EditAI311_Offset")->isEnabled());
    EXPECT_FALSE(analog->ButtonUpdate->isEnabled());
}

TEST_F(QuorvaKInputPages, AnalogInputsScaleAndOffsetAndFollowTheirModule)
{
    // Module 31 present, 32 absent.
    auto* page = Open<TFrameQK_AnalogInputSettings>("Analog Input", 0x0010);
    ASSERT_TRUE(page);
    EXPECT_TRUE(Edit("EditAI311")->isEnabled());
    EXPECT_FALSE(Edit("EditAI321_Offset")->isEnabled());
    EXPECT_EQ(Edit("EditAI312_Offset")->text(), "0");

    Type(Edit("EditAI311"), "Pressure [in]");
    Child<QComboBox>("ComboBoxAI311_Unit")->setCurrentIndex(0);
    Type(Edit("EditAI311_Ratio"), "0.25");
    Type(Edit("EditAI311_Offset"), "-2");
    // As with the pulse inputs, a ratio of 0 is stored as 1; the offset left alone stays 0.
    Type(Edit("EditAI312_Ratio"), "0");
    Edit("EditAI321")->setText("Level");
    Apply();
    const TQuorvaKAnalogInput& in = Form->AnalogInputSettings[0];
    EXPECT_EQ(in.Name, "Pressure in");
    EXPECT_DOUBLE_EQ(in.Offset, -2.0);
    EXPECT_DOUBLE_EQ(Form->AnalogInputSettings[1].Ratio, 1.0);
    EXPECT_DOUBLE_EQ(Form->AnalogInputSettings[1].Offset, 0.0);
    EXPECT_EQ(Edit("EditAI312_Ratio")->text(), "1");
    const QList<TAnalogInputColumn>& columns = Form->AnalogInputColumns;
    EXPECT_EQ(columns[0].Name, "Pressure in");
    EXPECT_EQ(columns[0].Unit, "bar");
    EXPECT_EQ(columns[0].Ratio, "0.25");
    EXPECT_EQ(columns[0].Offset, "-2");
    // Two inputs per module: 0 and 1 are AI 311 and 312, 2 is AI 321. Its name is kept in the
    // settings without becoming a column.
    EXPECT_EQ(columns[2].Name, "") << "module 32 is absent";
    EXPECT_EQ(Form->AnalogInputSettings[2].Name, "Level");

    // A bad offset leaves fields and columns as they were.
    Type(Edit("EditAI311_Ratio"), "3");
    // A lone minus can be typed but is no number. The ratio of 3 typed just before it is valid,
    // and still must not be stored.
    Type(Edit("EditAI312_Offset"), "-");
    Apply(true);
    ASSERT_FALSE(Asked->Asked().isEmpty());
    EXPECT_EQ(Asked->Asked().last().Text, "AI312_Offset: '-' is not a valid number");
    EXPECT_DOUBLE_EQ(Form->AnalogInputSettings[0].Ratio, 0.25);
    EXPECT_EQ(Form->AnalogInputColumns[0].Ratio, "0.25");

    // Advanced Options: the lists come back refilled and the page shows what is stored.
    Type(Edit("EditAI311"), "not applied");
    // ListsLink adds "Flow", so the combo has two entries afterwards. The fields are loaded again
    // too, which drops the name and the bad offset that were never applied.
    Child<QPushButton>("ButtonAdvanced")->click();
    EXPECT_EQ(Child<QComboBox>("ComboBoxAI312")->count(), 2);
    EXPECT_EQ(Edit("EditAI311")->text(), "Pressure in");
    EXPECT_EQ(Edit("EditAI312_Offset")->text(), "0");
}

// What page 28 names reaches the heads of a logged CSV file, with the counter times the ratio.
TEST_F(QuorvaKInputPages, LoggedCsvFileTakesItsPulseHeadsFromThePage)
{
    auto* page = Open<TFrameQK_PulseInputSettings>("Pulse Input", 0x0005);
    ASSERT_TRUE(page);
    Type(Edit("EditDI111"), "Gas");
    Child<QComboBox>("ComboBoxDI111_Unit")->setCurrentIndex(1);
    Type(Edit("EditDI111_Ratio"), "0.5");
    // A comma inside a head would shift the columns after it in the CSV file.
    Type(Edit("EditDI213"), "Water, cold");
    Edit("EditDI112")->setText("Door");
    Apply();
    Sim.SetLong(5, 0x4349, 1000); // module 11 DI 1
    // A counter takes two registers, and DI 213 has index 6 + 2 = 8, so it stands 16 registers
    // after the first.
    Sim.SetLong(5, 0x4349 + 2 * 8, 30); // module 21 DI 3

    // The record-ready message is not needed here: the logging timer closes each cycle.
    TMainWindowLink::Install(nullptr);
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
    } host;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Form->IdentificationText = Meter.IdentificationText(); // the meter has told who it is
    Form->LoggingEnabled = true;
    Form->LogItems = {};
    // The one item switched on, so the run has just the pulse input file to write.
    Form->LogItems[liPulseInput] = true;
    Form->LogInterval = 10;
    Form->LogIntervalInSeconds = true;
    Form->LogFileFormat = 1; // CSV
    Form->LogFilePath = dir.path();
    Form->LogFileName = "Feeder";
    host.Forms = { Form.get() };
    host.Options.TemplateFolder = ShippedTemplateFolder();
    TLoggingRun run(host);
    ASSERT_TRUE(run.OperateStartMonitor());
    Drain();
    // Ten steps of one second on the test's own clock make one logging interval. The clock is
    // moved before the timer call, which goes by the time it finds.
    for (int s = 0; s < 10; ++s) {
        Time.Advance(1000);
        run.MonitoringTimerTimer();
    }
    run.StopDataLogging();

    // The quoted parts of the format are taken literally; the date between them comes from the
    // test's clock, not the computer's.
    QFile file(dir.filePath(Time.Now().toString("'Feeder.'yyyyMMdd'.PulseInput.csv'")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    const QStringList heads = lines[0].split(',');
    // The time and 28 inputs. An input's column is its index plus 1: DI 213 is 9 and DI 311 is 11.
    ASSERT_GE(heads.size(), 29);
    EXPECT_EQ(heads[0], "Time");
    EXPECT_EQ(heads[1], "Gas(m3)");
    EXPECT_EQ(heads[2], "Unused") << "a state input";
    EXPECT_EQ(heads[9], "Water cold") << "cleaned of its comma";
    EXPECT_EQ(heads[11], "Unused") << "module 31 is absent";
    const QStringList values = lines[1].split(',');
    ASSERT_GE(values.size(), 10);
    // 1000 counts x 0.5. DI 213 kept the ratio 1, so its 30 stays 30.
    EXPECT_EQ(values[1], "500");
    EXPECT_EQ(values[9], "30");
}

} // namespace
