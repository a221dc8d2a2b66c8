#include "frmMonitorPara.h"

#include "DeviceConnection.h"
#include "Prompts.h"
#include "TestUtil.h"
#include "frmDeviceLogic.h"
#include "frmDeviceSettingsPage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

class Line : public TDeviceConnection {
public:
    QString Name() const override { return QStringLiteral("COM-A"); }
    bool IsNetworkConnection() const override { return false; }
    bool IsRunning() const override { return false; }
    void ResetNetworkLink() override { }
};

// Device windows of the main window as the dialog sees them, on the scripted prompts.
class MonitorPara : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        qputenv("LOGRIFT_HOME", Home.path().toUtf8());
        Asked.Unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    }
    void TearDown() override
    {
        Dialog.reset();
        Devices.clear();
        qunsetenv("LOGRIFT_HOME");
    }

    // type index 8 is a Quorva K, 10 a Quorva KT (model 2).
    TFormDeviceLogic& Add(const QString& memo, int typeIndex, int model, bool attached = true)
    {
        auto device = std::make_unique<TFormDeviceLogic>(nullptr, model, TDeviceWindowClass {});
        device->DeviceTypeIndex = typeIndex;
        device->DeviceTypeName = typeIndex == 10 ? "Quorva KT" : "Quorva K";
        device->DeviceMemo = memo;
        device->DeviceAddress = static_cast<std::uint8_t>(Devices.size() + 5);
        device->LogFilePath = Home.path();
        if (attached)
            device->SetConnection(&Connection);
        Devices.push_back(std::move(device));
        return *Devices.back();
    }

    // Opens the dialog over the devices, the first added being the front window.
    void Open(bool loggingRunning = false)
    {
        QList<TLoggedForm*> forms;
        for (auto& d : Devices)
            forms += d.get();
        TMonitorParaHost host;
        host.LoggingRunning = loggingRunning;
        host.FirstOverloadedConnection = [this] { return Overloaded; };
        Dialog = std::make_unique<TFormMonitorPara>(nullptr, forms, host);
        Dialog->show();
    }

    QCheckBox* Box(TFormMonitorPara::TItem item) const { return Dialog->ItemBoxes[item]; }
    void Click(TFormMonitorPara::TItem item) { Box(item)->click(); }
    void Select(int row) { Dialog->ListViewMeters->setCurrentItem(Dialog->ListViewMeters->topLevelItem(row)); }
    QString Cell(int row, int column) const { return Dialog->ListViewMeters->topLevelItem(row)->text(column); }

    QTemporaryDir Home;
    Line Connection;
    std::vector<std::unique_ptr<TFormDeviceLogic>> Devices;
    std::unique_ptr<TFormMonitorPara> Dialog;
    ScriptedPrompts Asked;
    QString Overloaded;
};

TEST_F(MonitorPara, RowsRunFromTheLastWindowAndTheFirstIsSelected)
{
    TFormDeviceLogic& front = Add("Feeder 2", 8, 0);
    front.LoggingEnabled = true;
    front.LogItems[liRealTime] = true;
    front.LogItems[liPhaseAngle] = true;
    front.LogFileName = front.DefaultLogFileName = "old default";
    Add("Spare", 10, 2, false).LogFileName = "Spare log";
    Open();
    ASSERT_EQ(Dialog->RowCount(), 2);
    EXPECT_EQ(Cell(0, 4), "Spare");
    EXPECT_EQ(Cell(1, 4), "Feeder 2");
    EXPECT_EQ(Dialog->SelectedRow(), 1) << "the first device window is the last row";
    EXPECT_EQ(Cell(1, 0), "1000000001");
    EXPECT_EQ(Cell(0, 0), "") << "a device that is not logged has no caption";
    EXPECT_EQ(Cell(1, 5), "15 min");
    EXPECT_EQ(Cell(1, 9), "Feeder 2 (Quorva K,COM-A,5)") << "a default name is built anew";
    EXPECT_EQ(Cell(0, 9), "Spare log");
    EXPECT_EQ(Cell(0, 2), "");

    // Toggling a row's check box gives it its caption at once.
    Dialog->ListViewMeters->topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(Cell(0, 0), "0000000000");
    EXPECT_EQ(Dialog->ListViewMeters->topLevelItem(0)->foreground(1).color(),
        Dialog->palette().color(QPalette::Disabled, QPalette::Text))
        << "a device without connection is grey";
}

TEST_F(MonitorPara, ItemsFollowTheFamilyAndEachOther)
{
    Add("KT", 10, 2).LogItems[liTouEnergy] = true;
    TFormDeviceLogic& k = Add("K", 8, 0);
    k.LogItems[liTouEnergy] = true;
    Open();
    Select(0); // the Quorva K
    EXPECT_FALSE(Box(TFormMonitorPara::itCurrentTou)->isEnabled());
    EXPECT_FALSE(Dialog->Row(0).Items[TFormMonitorPara::itCurrentTou]) << "a stored TOU flag is cleared";
    Select(1); // the KT
    EXPECT_TRUE(Box(TFormMonitorPara::itCurrentTou)->isEnabled());
    EXPECT_TRUE(Box(TFormMonitorPara::itCurrentTou)->isChecked());

    EXPECT_FALSE(Box(TFormMonitorPara::itHD_U_I)->isEnabled()) << "spectrum waits for THD";
    Click(TFormMonitorPara::itTHD);
    Click(TFormMonitorPara::itHD_U_I);
    EXPECT_TRUE(Dialog->Row(1).Items[TFormMonitorPara::itHD_U_I]);
    Click(TFormMonitorPara::itTHD);
    EXPECT_FALSE(Box(TFormMonitorPara::itHD_U_I)->isEnabled());
    EXPECT_FALSE(Dialog->Row(1).Items[TFormMonitorPara::itHD_U_I]);

    Click(TFormMonitorPara::itPulseInput);
    Click(TFormMonitorPara::itDI);
    Click(TFormMonitorPara::itAnalogInput);
    EXPECT_TRUE(Dialog->ComboPulse->isEnabled());
    Click(TFormMonitorPara::itPulseInput);
    EXPECT_FALSE(Box(TFormMonitorPara::itDI)->isChecked());
    EXPECT_FALSE(Dialog->Row(1).Items[TFormMonitorPara::itDI]);
    EXPECT_TRUE(Dialog->ComboPulse->isEnabled()) << "analog input still checked";
    Click(TFormMonitorPara::itAnalogInput);
    EXPECT_FALSE(Dialog->ComboPulse->isEnabled());
}

TEST_F(MonitorPara, IntervalTypingIgnoresOutOfRangeAndLeavingCorrects)
{
    Add("K", 8, 0);
    Open();
    struct Case {
        const char* Typed;
        const char* Row; // interval of the row while typing
        const char* Left; // text after leaving
    };
    const Case cases[] = { { "0", "15", "1" }, { "2000", "15", "1440" }, { "abc", "15", "15" }, { "30", "30", "30" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        Dialog->EditRecordInterval->setText("15");
        Dialog->EditRecordInterval->setText(c.Typed);
        EXPECT_EQ(Dialog->Row(0).IntervalText, c.Row);
        Dialog->EditRecordIntervalExit();
        EXPECT_EQ(Dialog->EditRecordInterval->text(), c.Left);
        EXPECT_EQ(Dialog->Row(0).IntervalText, c.Left);
    }
    Dialog->ComboIUnit->setCurrentIndex(1);
    EXPECT_EQ(Cell(0, 5), "30 sec");
}

TEST_F(MonitorPara, IntervalTypedAndSteppedIsOneValueInRowControlsAndDevice)
{
    TFormDeviceLogic& d = Add("K", 8, 0);
    Open();
    QLineEdit* edit = Dialog->EditRecordInterval;
    QToolButton* up = Dialog->UpDownInterval->findChild<QToolButton*>("UpDownIntervalUp");
    ASSERT_NE(up, nullptr);
    Dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Dialog.get()));
    const auto type = [&](const char* text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    const auto clickUp = [&] { QTest::mouseClick(up, Qt::LeftButton); };
    const auto agree = [&](const QString& value) {
        EXPECT_EQ(edit->text(), value);
        EXPECT_EQ(Dialog->Row(0).IntervalText, value);
        EXPECT_EQ(Cell(0, 5), value + " min");
    };

    // Out of range while typing, corrected when the edit is left.
    type("2000");
    EXPECT_EQ(Dialog->Row(0).IntervalText, "200") << "the last text in range";
    Dialog->ComboIUnit->setFocus();
    agree("1440");
    // The up-down steps from what the edit shows, and goes round at the top of the range.
    type("1");
    agree("1");
    clickUp();
    agree("2");
    type("1440");
    clickUp();
    agree("1");
    // Leaving for the up-down corrects first: "0" becomes 1, then the step gives 2.
    type("0");
    clickUp();
    agree("2");

    // OK by the Enter key from inside the edit stores what the edit shows after its correction.
    type("abc");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    agree("15");
    EXPECT_EQ(d.LogInterval, 15);
}

// The interval is one control: its edit is the only place that shows the number.
TEST_F(MonitorPara, IntervalIsShownOnce)
{
    Add("K", 8, 0).LogInterval = 37;
    Open();
    int showing = 0;
    for (QWidget* w : Dialog->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (edit && edit->text() == "37")
            ++showing;
        auto* spin = qobject_cast<QAbstractSpinBox*>(w);
        if (spin && spin->text() == "37")
            ++showing;
    }
    EXPECT_EQ(showing, 1);
}

TEST_F(MonitorPara, RemainingTimeBeforeLoggingStarts)
{
    Add("K", 8, 0).LogInterval = 10;
    Open();
    EXPECT_EQ(Dialog->LabelUsingTime->text(), "0 min");
    EXPECT_EQ(Dialog->LabelRemainTime->text(), "648000 min") << "10 x (64803 - 2 - 1)";
    Dialog->EditRecordInterval->setText("60");
    Dialog->ComboIUnit->setCurrentIndex(1);
    EXPECT_EQ(Dialog->LabelRemainTime->text(), "64800 min") << "one minute per remaining row";
}

TEST_F(MonitorPara, FileNamesAndFolders)
{
    Add("A", 8, 0).LogFileName = "Same";
    Add("B", 8, 0, false).LogFileName = "Other";
    Open();
    Select(0); // B
    // A name that another row uses in the same folder is refused and undone.
    Asked.Answer(PromptAnswer::Ok);
    Dialog->EditFilename->setText("Same");
    EXPECT_EQ(Dialog->Row(0).FileName, "Same");
    Dialog->EditFilenameExit(Dialog->EditFilename);
    ASSERT_EQ(Asked.Asked().size(), 1);
    EXPECT_EQ(Asked.Asked()[0].Caption, "Prompt");
    EXPECT_EQ(Asked.Asked()[0].Text, "The file already exists!");
    EXPECT_EQ(Dialog->Row(0).FileName, "Other");

    // Characters a file name may not hold are refused as they are typed.
    Dialog->EditFilename->clear();
    QTest::keyClicks(Dialog->EditFilename, "a:b*c");
    EXPECT_EQ(Dialog->EditFilename->text(), "abc");

    // Empty, without a connection: stays empty until OK stores the default.
    Dialog->EditFilename->clear();
    Dialog->EditFilenameExit(Dialog->EditFilename);
    EXPECT_EQ(Dialog->EditFilename->text(), "");

    // A cancelled Browse empties the folder; leaving then gives the program's MonData folder.
    Asked.AnswerFolder("");
    Dialog->ButtonBrowerClick();
    EXPECT_EQ(Dialog->EditFilePath->text(), "");
    Dialog->EditFilenameExit(Dialog->EditFilePath);
    EXPECT_EQ(Dialog->EditFilePath->text(), QDir(Home.path()).filePath("MonData"));

    Dialog->ButtonOkClick();
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Devices[1]->LogFileName, "B (Quorva K,,6)");
    EXPECT_EQ(Devices[1]->DefaultLogFileName, "B (Quorva K,,6)");
}

TEST_F(MonitorPara, FolderIsTypedWithSlashesAndMustBeAnExistingAbsoluteFolder)
{
    TFormDeviceLogic& a = Add("A", 8, 0);
    TFormDeviceLogic& b = Add("B", 8, 0, false);
    ASSERT_TRUE(QDir(Home.path()).mkpath("logs/day"));
    const QString monData = QDir(Home.path()).filePath("MonData");
    // A relative folder that exists from where the program happens to run.
    struct TWorkingFolder {
        QString Before = QDir::currentPath();
        ~TWorkingFolder() { QDir::setCurrent(Before); }
    } workingFolder;
    ASSERT_TRUE(QDir::setCurrent(Home.path()));
    Open();
    Select(1); // A
    QLineEdit* folder = Dialog->EditFilePath;

    // "/" is typed into the folder, not into the name.
    folder->clear();
    QTest::keyClicks(folder, Home.path() + "/logs/day/");
    EXPECT_EQ(folder->text(), Home.path() + "/logs/day/");
    Dialog->EditFilenameExit(folder);
    EXPECT_EQ(folder->text(), Home.path() + "/logs/day");
    EXPECT_EQ(Dialog->Row(1).Folder, Home.path() + "/logs/day");
    EXPECT_EQ(Cell(1, 8), Home.path() + "/logs/day");

    // A relative folder counts from the program folder, never from the working folder of the moment.
    folder->clear();
    QTest::keyClicks(folder, "logs/day");
    Dialog->EditFilenameExit(folder);
    EXPECT_EQ(folder->text(), Home.path() + "/logs/day");

    // A name typed as a path loses its separators; what is left starts with "." and counts as no name.
    QLineEdit* name = Dialog->EditFilename;
    name->clear();
    QTest::keyClicks(name, "../../x");
    EXPECT_EQ(name->text(), "....x");
    Dialog->EditFilenameExit(name);
    EXPECT_EQ(name->text(), "A (Quorva K,COM-A,5)") << "attached: the default name";

    Select(0); // B, without connection: no name until OK stores the default
    name->clear();
    QTest::keyClicks(name, ".hidden");
    Dialog->EditFilenameExit(name);
    EXPECT_EQ(name->text(), "");
    folder->setText("logs"); // typed, and OK pressed without leaving the edit

    Dialog->ButtonOkClick();
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(a.LogFilePath, Home.path() + "/logs/day");
    EXPECT_EQ(a.LogFileName, "A (Quorva K,COM-A,5)");
    EXPECT_EQ(b.LogFilePath, Home.path() + "/logs");
    EXPECT_EQ(b.LogFileName, "B (Quorva K,,6)");
    EXPECT_EQ(monData, Home.path() + "/MonData");
}

// A folder that does not exist stays the user's: closing the dialog offers to create it.
TEST_F(MonitorPara, AMissingFolderIsOfferedToBeCreatedAndKept)
{
    TFormDeviceLogic& a = Add("A", 8, 0);
    a.LoggingEnabled = true;
    const QString missing = Home.path() + "/share/logs";
    const QString blocked = Home.path() + "/file/logs";
    QFile file(Home.path() + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Open();
    Select(0);
    QLineEdit* folder = Dialog->EditFilePath;
    folder->clear();
    QTest::keyClicks(folder, missing);
    Dialog->EditFilenameExit(folder);
    EXPECT_EQ(folder->text(), missing) << "not replaced by MonData";

    // Cancel: the dialog stays, nothing is made.
    Asked.Answer(PromptAnswer::Cancel);
    Dialog->ButtonOkClick();
    EXPECT_NE(Dialog->result(), QDialog::Accepted);
    ASSERT_EQ(Asked.Asked().size(), 1);
    EXPECT_EQ(Asked.Asked()[0].Text,
        "The log folder \"" + QDir::toNativeSeparators(missing) + "\" does not exist. Do you want to create it now?");
    EXPECT_FALSE(QFileInfo::exists(missing));

    // A folder that cannot be made: told, and the dialog stays.
    folder->setText(blocked);
    Asked.Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    Dialog->ButtonOkClick();
    EXPECT_NE(Dialog->result(), QDialog::Accepted);
    ASSERT_EQ(Asked.Asked().size(), 3);
    EXPECT_TRUE(Asked.Asked()[2].Text.contains("cannot be created")) << Asked.Asked()[2].Text.toStdString();

    // No: kept as it is, to be made when logging starts; Yes: made now. Either way the device keeps it.
    folder->setText(missing);
    Asked.Answer(PromptAnswer::No);
    Dialog->ButtonOkClick();
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(a.LogFilePath, missing);
    EXPECT_FALSE(QFileInfo::exists(missing));
    Open();
    Select(0);
    Asked.Answer(PromptAnswer::Yes);
    Dialog->ButtonOkClick();
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(missing).isDir());
    EXPECT_EQ(a.LogFilePath, missing);
}

TEST_F(MonitorPara, OkWritesTheRowsAndRefusesOverloads)
{
    TFormDeviceLogic& d = Add("K", 8, 0);
    Open();
    Dialog->ListViewMeters->topLevelItem(0)->setCheckState(0, Qt::Checked);
    Click(TFormMonitorPara::itBase);
    Dialog->EditRecordInterval->setText("5");
    Dialog->ComboIUnit->setCurrentIndex(1);
    Dialog->RBLogFileDuration->click();
    Dialog->ComboDays->setCurrentIndex(4);
    EXPECT_EQ(Cell(0, 6), "3 Days");

    // Workbooks are taken without a question.
    Dialog->FileFormatButtons->button(2)->click();
    EXPECT_TRUE(Asked.Asked().isEmpty());
    EXPECT_EQ(Dialog->Row(0).Format, 2);
    Dialog->FileFormatButtons->button(1)->click();

    Overloaded = "COM-A";
    Asked.Answer(PromptAnswer::Ok);
    Dialog->ButtonOkClick();
    ASSERT_EQ(Asked.Asked().size(), 1);
    EXPECT_EQ(Asked.Asked()[0].Caption, "Error");
    EXPECT_EQ(Asked.Asked()[0].Text,
        "Too many monitoring devices and options in list. Please disable some devices in 'COM-A', or change the "
        "Logging Data Interval to a greater value, or deselect some Logging Items.");
    EXPECT_TRUE(Dialog->isVisible()) << "the dialog stays open";
    // What was written stays written.
    EXPECT_TRUE(d.LoggingEnabled);
    EXPECT_TRUE(d.LogItems[liRealTime]);
    EXPECT_EQ(d.LogInterval, 5);
    EXPECT_TRUE(d.LogIntervalInSeconds);
    EXPECT_TRUE(d.LogDurationLimited);
    EXPECT_EQ(d.LogDuration, 4);
    EXPECT_EQ(d.LogFileFormat, 1);
    EXPECT_EQ(d.LogFilePath, Home.path());
    EXPECT_TRUE(d.Caption().startsWith("K (COM-A,5) *")) << "the caption shows the logging mark";

    Overloaded.clear();
    Dialog->ButtonOkClick();
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
}

TEST_F(MonitorPara, WhileLoggingRunsNothingChanges)
{
    TFormDeviceLogic& d = Add("K", 8, 0);
    d.LoggingEnabled = true;
    d.LogItems[liRealTime] = true;
    d.InSummaryLog = true;
    d.LogElapsedSeconds = 600;
    d.LogInterval = 1;
    d.RecordIndex = 11;
    Open(true);
    QTreeWidgetItem* row = Dialog->ListViewMeters->topLevelItem(0);
    EXPECT_FALSE(row->data(0, Qt::CheckStateRole).isValid()) << "no check boxes";
    EXPECT_EQ(row->foreground(0).color(), QColor(Qt::blue)) << "a summed device";
    EXPECT_FALSE(Box(TFormMonitorPara::itBase)->isEnabled());
    EXPECT_FALSE(Dialog->EditFilename->isEnabled());
    EXPECT_TRUE(Dialog->LabelUsingTime->isEnabled());
    EXPECT_EQ(Dialog->LabelUsingTime->text(), "10 min");
    EXPECT_EQ(Dialog->LabelRemainTime->text(), QStringLiteral("%1 min").arg(65536 - 2 - 11));
    d.LogInterval = 7;
    Dialog->ButtonOkClick();
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(d.LogInterval, 7);
}

} // namespace
