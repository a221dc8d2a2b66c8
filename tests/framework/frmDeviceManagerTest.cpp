/*
 * Runs the Device Manager dialog against real MDI windows and checks that its rows, totals and
 * buttons agree with the devices behind them. The fixture makes its devices through the factory,
 * so the connection, the MDI host and the registered family have to be there first. A script
 * queued in ScriptedPrompts works inside the open modal dialog, changes the devices or lets
 * requests go out, reads the cells back as text, and closes the dialog at its end. Without that
 * close the modal call would not come back.
 */
#include "TestFamilyFixture.h"

#include "DeviceFormWidget.h"
#include "Prompts.h"
#include "frmDeviceManager.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Cell positions in a row, in the order the tree shows them. Row(...).mid(colStatus) therefore
// yields the six cells from index 5 to 10: the status and the five counters.
enum {
    colType,
    colConnection,
    colAddress,
    colDescription,
    colLog,
    colStatus,
    colSent,
    colErrors,
    colNoResponse,
    colLost,
    colLostLast
};

// Three devices made by the factory on "COM1": A (address 1), B (2, logged), C (3); C was created
// last and is the front window.
class DeviceManager : public ::testing::Test {
protected:
    DeviceManager()
    {
        // The factory finds the connection by name and makes nothing when there is none, so it is
        // registered before the loop.
        Registry.Add("COM1", false, true);
        for (int i = 0; i < 3; ++i) {
            TNewDevice d;
            d.ConnectionName = "COM1";
            // Types 8, 9 and 10 are models 0, 1 and 2 of the one family registered here, which
            // gives three different type names to tell the rows apart.
            d.TypeIndex = 8 + i;
            d.TypeName = DeviceTypeText(d.TypeIndex);
            d.Address = static_cast<std::uint8_t>(i + 1);
            d.Memo = QString(QChar('A' + i));
            d.LoggingEnabled = i == 1;
            Devices.append(TDeviceFormWidget::DeviceOf<TTestFamily>(CreateDeviceWindow(d)));
        }
    }

    // Shows the Device Manager as the main window does and runs `script` in it.
    int Run(const std::function<void(TFormDeviceManager&)>& script)
    {
        // The handler is queued first because ShowModal does not return until the dialog is
        // closed. It holds a reference to the script, which lives as long as this call.
        Prompts.OnDialog([&script](QDialog& dialog) { script(static_cast<TFormDeviceManager&>(dialog)); });
        TFormDeviceManager dialog;
        return Prompts::ShowModal(dialog);
    }
    static QStringList Row(const TFormDeviceManager& m, int row)
    {
        QStringList texts;
        const QTreeWidgetItem* item = m.ListViewMeters->topLevelItem(row);
        // The item's own column count is used, so a column too many or too few fails the
        // comparison. The row must exist, as the item is not checked for null.
        for (int c = 0; c < item->columnCount(); ++c)
            texts << item->text(c);
        return texts;
    }
    static QString Num(const TFormDeviceManager& m, const char* label) { return m.findChild<QLabel*>(label)->text(); }

    // Members are constructed from here down, before the constructor body makes the devices, and
    // destroyed from the bottom up, so Registry is still there while Host goes.
    TTestMainWindow Main;
    TTestRegistry Registry;
    TTestHost Host;
    TScopedFamily QuorvaK { dfQuorvaK, TestFamilyCreator() };
    ScriptedPrompts Prompts;
    // Not owned. The order of creation is also the order of the rows, so Devices[2] belongs to row
    // 2.
    QList<TTestFamily*> Devices;
};

TEST_F(DeviceManager, RowsShowEveryDeviceAndMoveLiveWithThePolling)
{
    Devices[1]->CommandQueue << "01,03,10,00,00,02";
    Devices[2]->CommandQueue << "01,03,10,00,00,02"
                             << "01,03,10,00,00,02";
    Run([this](TFormDeviceManager& m) {
        // Fatal, because the lookups below take the rows by number without a null check.
        ASSERT_EQ(m.ListViewMeters->topLevelItemCount(), 3);
        EXPECT_EQ(m.ListViewMeters->headerItem()->text(colLostLast), "Number of lost data (last log)");
        // Rows run against the list of MDI children, which has the front window first.
        EXPECT_EQ(Row(m, 0), QStringList({ "Quorva K", "COM1", "1", "A", "No", "Unknown", "0", "0", "0", "0", "0" }));
        EXPECT_EQ(Row(m, 1), QStringList({ "Quorva KD", "COM1", "2", "B", "Yes", "Unknown", "0", "0", "0", "0", "0" }));
        EXPECT_EQ(m.RowForm(2), Devices[2]->DeviceForm());
        EXPECT_EQ(m.ListViewMeters->currentItem(), m.ListViewMeters->topLevelItem(2)); // the last row
        EXPECT_TRUE(m.ButtonProperties->isEnabled());
        EXPECT_EQ(Num(m, "LabelDevTotalNum"), "3");
        EXPECT_EQ(Num(m, "LabelLoggingEnabledNum"), "1");

        // Polling goes on while the dialog is open: every request handed out refreshes its row.
        Exchange(*Devices[1]);
        Exchange(*Devices[2], TOutcome::NoReply);
        Exchange(*Devices[2], TOutcome::Damaged);
        // A row shows the figures as its last request went out; the outcome shows with the next one.
        EXPECT_EQ(Row(m, 1).mid(colStatus), QStringList({ "Unknown", "1", "0", "0", "0", "0" }));
        // C's second request went out after the missing reply was counted, which adds one to both
        // the errors and the no-responses. The damaged reply came later and is not in the row yet.
        EXPECT_EQ(Row(m, 2).mid(colStatus), QStringList({ "Unknown", "2", "1", "1", "0", "0" }));
        // The reply to B's request has arrived since, so a redraw alone turns Unknown into Normal,
        // with the sent count still at 1.
        m.RefreshDeviceRow(Devices[1]->DeviceForm());
        EXPECT_EQ(Row(m, 1).mid(colStatus), QStringList({ "Normal", "1", "0", "0", "0", "0" }));
        EXPECT_EQ(m.ListViewMeters->topLevelItem(1)->foreground(colStatus).color(), QColor(0, 255, 0));

        // A lost read in the last logging record shows red and counts as a log failure.
        Devices[0]->LostCountLastRecord = 1;
        // These fields are set by hand with no request going out, so the test asks for the redraw
        // and the summary itself.
        Devices[0]->CommStatus = csFailure;
        m.RefreshDeviceRow(Devices[0]->DeviceForm());
        Host.UpdateErrorSummary();
        EXPECT_EQ(Row(m, 0).mid(colStatus), QStringList({ "Failure", "0", "0", "0", "0", "1" }));
        EXPECT_EQ(m.ListViewMeters->topLevelItem(0)->foreground(colLostLast).color(), QColor(Qt::red));
        EXPECT_EQ(m.ListViewMeters->topLevelItem(0)->foreground(colStatus).color(), QColor(Qt::red));
        EXPECT_EQ(m.ListViewMeters->topLevelItem(1)->foreground(colLostLast).color(), QColor(Qt::black));
        // A counts as a log failure through its last record alone, although its own logging is
        // off.
        EXPECT_EQ(Num(m, "LabelLogFailNum"), "1");
        EXPECT_EQ(Num(m, "LabelCommFailNum"), "1");
        // B is the normal one; C has had two bad exchanges but counts neither here nor as a
        // failure.
        EXPECT_EQ(Num(m, "LabelCommNormNum"), "1");
        m.reject();
    });
    EXPECT_EQ(TFormDeviceManager::Shown(), nullptr);
    // Closed: refreshing rows reaches no dialog.
    Exchange(*Devices[1]);
}

TEST_F(DeviceManager, ResetCountersAsksFirstAndKeepsTheStatus)
{
    for (TTestFamily* d : Devices) {
        // Five different values, so a cell filled from the wrong counter shows up.
        d->SentCount = 9;
        d->ErrorCount = 4;
        d->NoResponseCount = 3;
        d->LostCount = 2;
        d->LostCountLastRecord = 1;
        d->CommStatus = csNormal;
    }
    Run([this](TFormDeviceManager& m) {
        // Queued before the click, since the question opens and is answered inside it.
        Prompts.Answer(PromptAnswer::No);
        m.ButtonReset->click();
        EXPECT_EQ(Row(m, 0).mid(colStatus), QStringList({ "Normal", "9", "4", "3", "2", "1" }));
        EXPECT_EQ(Devices[0]->SentCount, 9);

        Prompts.Answer(PromptAnswer::Yes);
        m.ButtonReset->click();
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(Row(m, row).mid(colStatus), QStringList({ "Normal", "0", "0", "0", "0", "0" }));
        EXPECT_EQ(Devices[2]->LostCount, 0);
        EXPECT_EQ(Devices[2]->CommStatus, csNormal);
        // Clearing the last record's loss also takes the devices off the log failures, while their
        // kept status leaves three normal.
        EXPECT_EQ(Num(m, "LabelLogFailNum"), "0");
        EXPECT_EQ(Num(m, "LabelCommNormNum"), "3");
        m.reject();
    });
    // The dialog itself is entry 0; the two questions, refused and accepted, follow as 1 and 2.
    ASSERT_EQ(Prompts.Asked().size(), 3);
    EXPECT_EQ(Prompts.Asked()[1].Caption, "Confirm");
    EXPECT_EQ(Prompts.Asked()[1].Text, "Are you sure you want to reset all of the communication counter?");
    EXPECT_EQ(Prompts.Asked()[1].Buttons, PromptButtons::YesNo);
}

TEST_F(DeviceManager, PropertiesUpdateTheRowAndSelectBringsTheWindowToTheFront)
{
    Prompts.OnDialog([this](QDialog& dialog) {
        auto& m = static_cast<TFormDeviceManager&>(dialog);
        // The dialog opens with the last row current, and both the double click and the select
        // button act on the current row.
        m.ListViewMeters->setCurrentItem(m.ListViewMeters->topLevelItem(0));
        // Queued from inside the running script, as the properties dialog opens within the double
        // click below.
        Prompts.OnDialog([](QDialog& properties) {
            properties.findChild<QLineEdit*>("EditMemo")->setText("Boiler");
            properties.findChild<QPushButton*>("ButtonOk")->click();
        });
        EXPECT_EQ(Num(m, "LabelLoggingEnabledNum"), "1");
        // Logging switched on for another device meanwhile: the totals follow the dialog's OK.
        Devices[2]->LoggingEnabled = true;
        m.ListViewMetersDblClick();
        EXPECT_EQ(Row(m, 0).mid(colConnection, 4), QStringList({ "COM1", "1", "Boiler", "No" }));
        // B has logged from the start and C does now, hence 2, though the edited device is A.
        EXPECT_EQ(Num(m, "LabelLoggingEnabledNum"), "2");
        m.ButtonSelect->click();
    });
    TFormDeviceManager dialog;
    EXPECT_EQ(Prompts::ShowModal(dialog), QDialog::Accepted);
    EXPECT_EQ(Devices[0]->DeviceMemo, "Boiler");
    // C, created last, was in front until now.
    EXPECT_EQ(Host.Area->activeSubWindow()->widget(), Devices[0]->DeviceForm());
}

// An X-series stand-in: a device that is taken for no logic form and keeps its own figures.
class TTestSeparateForm : public TTestFamily, public TSeparateDeviceForm {
public:
    TTestSeparateForm()
        : TTestFamily(0, false)
    {
    }
    TTestFamily& Inner = *this; // its view as a device of the connection
    // Status first, then sent, errors, no response, lost and lost in the last record. The row
    // shows 2 as Failure and the rest as 7, 6, 5, 4, 3.
    QList<int> Counters { 2, 7, 6, 5, 4, 3 };
    // Tells a single reset from a repeated one, which the zeroed counters could not.
    int Resets = 0;

    TModbusDevice& ModbusDevice() override { return *this; }
    int TypeIndex() const override { return 1; }
    QString TypeName() const override { return "Quorva-R5"; }
    std::uint8_t Address() const override { return 9; }
    void SetAddress(std::uint8_t) override { }
    QString Memo() const override { return "X"; }
    void SetMemo(const QString&) override { }
    TDeviceConnection* AttachedConnection() const override { return Inner.Connection; }
    bool LoggingOn() const override { return true; }
    QList<int> CommCounters() const override { return Counters; }
    void ResetCommCounters() override
    {
        ++Resets;
        // The new list is built from the old status before the assignment, so the status outlives
        // the reset.
        Counters = { Counters[0], 0, 0, 0, 0, 0 };
    }
    void RequestCaptionRefresh() override { }
};

TEST_F(DeviceManager, TheXSeriesFormIsCreatedWholeAndListedFromItsOwnFields)
{
    TDeviceFamilyCreator xSeries;
    TNewDevice asked;
    // Does the whole creation itself, down to showing the window and attaching the device. The
    // named connection must exist, as the result of the lookup is dereferenced.
    xSeries.CreateWhole = [this, &asked](const TNewDevice& device) -> QWidget* {
        asked = device;
        auto* form = new TTestSeparateForm;
        // The window takes ownership through the unique_ptr; the raw pointer is kept for attaching
        // the device and stays valid as long as the window does.
        auto* window = new TDeviceFormWidget(std::unique_ptr<TDeviceFormBase>(form));
        Host.Area->addSubWindow(window)->show();
        Registry.AttachDevice(*Registry.FindConnection(device.ConnectionName), *form);
        return window;
    };
    // Declared after asked and xSeries, so the registration ends before what its callback refers
    // to is destroyed.
    TScopedFamily registered(dfQuorvaR, xSeries);
    TNewDevice d;
    d.ConnectionName = "COM1";
    d.TypeIndex = 1;
    d.MonItems = "1,0,1";
    auto* form = TDeviceFormWidget::DeviceOf<TTestSeparateForm>(CreateDeviceWindow(d));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(asked.MonItems, "1,0,1");

    Run([this, form](TFormDeviceManager& m) {
        ASSERT_EQ(m.ListViewMeters->topLevelItemCount(), 4);
        EXPECT_EQ(m.RowForm(3), form->DeviceForm());
        EXPECT_EQ(Row(m, 3), QStringList({ "Quorva-R5", "COM1", "9", "X", "Yes", "Failure", "7", "6", "5", "4", "3" }));
        // A device with losses counts once, not 3 for its three lost reads.
        EXPECT_EQ(Num(m, "LabelLogFailNum"), "1");
        Prompts.Answer(PromptAnswer::Yes);
        m.ButtonReset->click();
        EXPECT_EQ(form->Resets, 1);
        EXPECT_EQ(Row(m, 3).mid(colStatus), QStringList({ "Failure", "0", "0", "0", "0", "0" }));
        m.reject();
    });
}

TEST(DeviceManagerEmpty, NoDevicesNoRowsNoButtons)
{
    TTestHost host;
    QMdiSubWindow* other = host.Area->addSubWindow(new QWidget);
    other->show();
    ScriptedPrompts prompts;
    prompts.OnDialog([](QDialog& dialog) {
        auto& m = static_cast<TFormDeviceManager&>(dialog);
        EXPECT_EQ(m.ListViewMeters->topLevelItemCount(), 0); // a window that is no device has no row
        EXPECT_FALSE(m.ButtonProperties->isEnabled());
        EXPECT_FALSE(m.ButtonSelect->isEnabled());
        EXPECT_EQ(m.LabelDevTotalNum->text(), "0");
        // No row is current and no further dialog is scripted, so both handlers have to return
        // without opening anything.
        m.ListViewMetersDblClick();
        m.ButtonPropertiesClick();
        m.reject();
    });
    TFormDeviceManager dialog;
    EXPECT_EQ(Prompts::ShowModal(dialog), QDialog::Rejected);
    // Opening and closing an empty manager asks the host for exactly one summary.
    EXPECT_EQ(host.SummaryUpdates, 1);
}

} // namespace
