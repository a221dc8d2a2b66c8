#include "Ombrel850LogSim.h"
#include "Ombrel850WindowFixture.h"
#include "frmOmb850_DataLogSettings.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {

// A data-log settings page of an Ombrel 852 on a simulated meter whose log 1 records five items
// (9 registers) in 10 sectors.
class Ombrel850DataLogSettingsPage : public Ombrel850Window {
protected:
    TFrameOmb850_DataLogSettings* Open(int log, int modelIndex = 1)
    {
        CreateWindowed(modelIndex);
        Start();
        Win()->PageControlIndex->setCurrentIndex(1);
        Select(Win()->TreeViewSettings, QStringLiteral("Power Meter > Data Log %1").arg(log));
        Drain();
        return qobject_cast<TFrameOmb850_DataLogSettings*>(Win()->PageFrame);
    }
    // Selects the parameters of the chosen data type whose names are given.
    static void Choose(TFrameOmb850_DataLogSettings* page, const QStringList& names)
    {
        page->ListDataLog->clearSelection();
        for (const QString& name : names) {
            const QList<QListWidgetItem*> found = page->ListDataLog->findItems(name, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << name.toStdString();
            found[0]->setSelected(true);
        }
    }
    static QStringList Entries(const TFrameOmb850_DataLogSettings* page)
    {
        QStringList entries;
        for (int k = 0; k < page->ListDataLogSet->count(); ++k)
            entries += page->ListDataLogSet->item(k)->text();
        return entries;
    }
};

TEST_F(Ombrel850DataLogSettingsPage, ReadAddRemoveAndSendErasingTheLogs)
{
    TFrameOmb850_DataLogSettings* page = Open(1);
    ASSERT_TRUE(page);
    EXPECT_EQ(PageClass(), "TFrameOmb850_DataLog1Settings");
    EXPECT_EQ(Entries(page),
        (QStringList { "2002: R1> Volts AN (Incoming)", "2012: R1> I A (Incoming)", "201A: R1> Watt Total (Incoming)",
            "2506: E1> Ep (Incoming)", "3201: H1> THD V A (Incoming)" }));
    EXPECT_EQ(page->EditRegisters->text(), "9");
    EXPECT_EQ(page->EditSectors->text(), "10");
    EXPECT_EQ(page->TrackBar->value(), 10);
    EXPECT_EQ(page->EditBytesRemaining->text(), "210");
    EXPECT_EQ(page->LabelMaxRecords->text(), "21840");
    EXPECT_TRUE(page->RadioContinuousMode->isChecked());
    EXPECT_EQ(page->ComboDataType->count(), 13);

    // Adding what is there already changes nothing; a new parameter adds its registers.
    page->ComboDataType->setCurrentIndex(0);
    Choose(page, { "Frequency", "Volts AN" });
    page->ButtonAddClick();
    EXPECT_EQ(Entries(page).size(), 6);
    EXPECT_EQ(Entries(page).last(), "2000: R1> Frequency (Incoming)");
    EXPECT_EQ(page->EditRegisters->text(), "11");
    EXPECT_EQ(page->EditBytesUsed->text(), "22");
    // Removing the harmonic item takes one register.
    page->ListDataLogSet->clearSelection();
    page->ListDataLogSet->item(4)->setSelected(true);
    page->ButtonRemoveClick();
    EXPECT_EQ(page->EditRegisters->text(), "10");
    EXPECT_EQ(page->LabelMaxRecords->text(), "20480"); // 10 x (65536 div 32)

    // Update Device: "Confirm", then the erase warning (No: nothing is sent).
    Ombrel850LogSim::SetRecordsAfterSetup(Sim, 5, 0); // a log set up anew starts empty
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::No);
    page->ButtonUpdate->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Notice: Data Log 1, 2 and 3 will be erased!");
    EXPECT_EQ(Asked->Asked().last().Icon, PromptIcon::Warning);
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Yes);
    page->ButtonUpdate->click();
    ASSERT_FALSE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(Form->CommandQueue[0], "01,10,13,00,00,02,04,0A,0A,00,0F");
    EXPECT_TRUE(Form->CommandQueue[1].startsWith(
        "01,10,13,02,00,75,EA,20,02,20,03,20,12,20,13,20,1A,20,1B,25,06,25,07,20,00,20,01,00,00"));
    Drain();
    // The meter took it (and erased its logs); the page shows what was read back.
    EXPECT_EQ(Sim.Holding(5, 0x1300), 0x0A0A);
    EXPECT_EQ(Ombrel850LogSim::DataLogRecords(Sim, 5, 0), 0u);
    EXPECT_EQ(Form->DataLogUsedRecords[0], 0u);
    EXPECT_EQ(Entries(page).last(), "2000: R1> Frequency (Incoming)");
    EXPECT_EQ(page->EditRegisters->text(), "10");
}

TEST_F(Ombrel850DataLogSettingsPage, AFullListAndClearAll)
{
    TFrameOmb850_DataLogSettings* page = Open(1);
    ASSERT_TRUE(page);
    page->ButtonClearAllClick();
    EXPECT_EQ(page->EditRegisters->text(), "0");
    EXPECT_EQ(page->EditBytesUsed->text(), "0");
    EXPECT_EQ(page->EditBytesRemaining->text(), "228");
    EXPECT_EQ(page->LabelMaxRecords->text(), "46810"); // 10 sectors x 4681, one register assumed

    // 56 two-register parameters (112 registers), then a harmonic one: 113.
    page->ComboDataType->setCurrentIndex(1);
    QStringList names;
    for (int k = 0; k < 56; ++k)
        names += page->ListDataLog->item(k)->text();
    Choose(page, names);
    page->ButtonAddClick();
    page->ComboDataType->setCurrentIndex(11);
    Choose(page, { "THD V A" });
    page->ButtonAddClick();
    EXPECT_EQ(page->EditRegisters->text(), "113");
    // Two more lines chosen: the harmonic one fits (114), the two-register one does not.
    page->ComboDataType->setCurrentIndex(0);
    Choose(page, { "Frequency" });
    Asked->Answer(PromptAnswer::Ok);
    page->ButtonAddClick();
    EXPECT_EQ(Asked->Asked().last().Text, "Data Log Parameters are full.");
    EXPECT_EQ(page->EditRegisters->text(), "113");
    page->ComboDataType->setCurrentIndex(11);
    Choose(page, { "THD V B", "THD V C" });
    Asked->Answer(PromptAnswer::Ok);
    page->ButtonAddClick();
    EXPECT_EQ(page->EditRegisters->text(), "114");
    EXPECT_EQ(page->EditBytesRemaining->text(), "0");
    EXPECT_EQ(page->LabelMaxRecords->text(), "2730"); // 10 x (65536 div 240)
    EXPECT_EQ(Entries(page).size(), 58);
    EXPECT_EQ(Entries(page).last(), "3202: H1> THD V B (Incoming)");
    EXPECT_EQ(Asked->Pending(), 0);

    // Sent whole: 114 registers in a 234-byte list.
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Yes);
    page->ButtonUpdate->click();
    ASSERT_GE(Form->CommandQueue.size(), 2);
    EXPECT_EQ(Form->CommandQueue[0], "01,10,13,00,00,02,04,72,0A,00,0F");
    EXPECT_EQ(Form->CommandQueue[1].split(',').size(), 7 + 234);
}

TEST_F(Ombrel850DataLogSettingsPage, LogTwoSnapsToTheEndOfLogOne)
{
    TFrameOmb850_DataLogSettings* page = Open(2);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->TrackBar->objectName(), "TrackBar2");
    EXPECT_EQ(page->TrackBar->value(), 10); // log 2 owns no sectors: it ends where log 1 does
    EXPECT_EQ(page->EditSectors->text(), "0");
    page->TrackBar->setValue(4);
    EXPECT_EQ(page->TrackBar->value(), 10);
    EXPECT_EQ(page->EditSectors->text(), "0");
    page->TrackBar->setValue(35);
    EXPECT_EQ(page->EditSectors->text(), "25");
    // With log 1 ending at 100, logs 2 and 3 have nothing left.
    Form->DataLogSettings[0].TrackBar = 100;
    page->TrackBar->setValue(50);
    EXPECT_EQ(page->TrackBar->value(), 100);
    EXPECT_EQ(page->EditSectors->text(), "0");
}

TEST_F(Ombrel850DataLogSettingsPage, ModelZeroAndTheScheduledMode)
{
    TFrameOmb850_DataLogSettings* page = Open(3, 0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ComboDataType->count(), 11);
    EXPECT_EQ(page->ComboDataType->itemText(10), "DI Counter");
    // A meter mode of 2: scheduled at the start time's hour and minute.
    Sim.SetHolding(5, 0x1532, { 2, 0x1801, 0x0107, 0x2D00, 0x1801, 0x0100, 0, 0 });
    Form->QueueRequests(Queued(QStringLiteral("1532/08")));
    Drain();
    EXPECT_TRUE(page->RadioScheduledMode->isChecked());
    EXPECT_EQ(page->EditScheduledHour->text(), "7");
    EXPECT_EQ(page->EditScheduledMinute->text(), "45");
    // A harmonic entry read from the meter still counts one register when removed.
    page->ListDataLogSet->addItem(QStringLiteral("3201: H1> THD V A (Incoming)"));
    Form->DataLogItemRegisters[2] = 3;
    page->ListDataLogSet->item(page->ListDataLogSet->count() - 1)->setSelected(true);
    page->ButtonRemoveClick();
    EXPECT_EQ(page->EditRegisters->text(), "2");
}

} // namespace
