// The waveform capture settings page, driven as a user does: choose, type, click "Update
// Device", and see what the simulated meter received and what the page shows after.

#include "QuorvaKWindowFixture.h"

#include "frmQKF_WaveSettings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Both tests open the page the same way and differ only in the profile: "A.01" offers the sampling
// type, "3.01" hides it.
class QuorvaKWaveSettingsPage : public QuorvaKWindowFixture {
protected:
    // Returns null when the frame on show is not the waveform settings page, so the tests assert
    // on the result first. Drain() runs before the return so that the controls already hold what
    // the meter answered.
    TFrameQKF_WaveSettings* Open(int model, const char* profile)
    {
        CreateWindowed(model, QString::fromLatin1(profile));
        Start();
        Win()->PageControlIndex->setCurrentWidget(Win()->TabSheetParaSet);
        Select(Win()->TreeViewSettings, "Power Meter");
        Select(Win()->TreeViewSettings, "Power Meter > Waveform");
        Drain();
        return qobject_cast<TFrameQKF_WaveSettings*>(Win()->PageFrame);
    }
    static void Type(QLineEdit* e, const QString& text)
    {
        // Without selecting the old text first, the typed keys would be added to it instead of
        // replacing it.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
};

TEST_F(QuorvaKWaveSettingsPage, ChoicesReachTheMeterAndComeBack)
{
    TFrameQKF_WaveSettings* page = Open(3, "KV:A.01");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ComboDI[0]->currentText(), "From OFF to ON");
    EXPECT_EQ(page->EditRatedU->text(), "220");
    EXPECT_EQ(page->EditRatedI->text(), "5");
    EXPECT_TRUE(page->CheckVSag->isChecked());
    EXPECT_TRUE(page->ComboSamplingType->isVisibleTo(page));
    EXPECT_EQ(page->ComboSamplingType->currentText(), "64 Points");

    page->ComboDI[13]->setCurrentIndex(3); // DI 314, bits 6-7 of 8003
    page->ComboSamplingType->setCurrentIndex(1);
    Type(page->EditRatedI, "2.5");
    page->CheckVSag->setChecked(false);
    // The answer is queued before the click because the prompt is raised inside click().
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonUpdate->click();
    EXPECT_EQ(Asked->Asked().value(0).Text, "Are you sure you want to send these parameters to the device?");
    Drain();
    // Item 3 shifted by six bits is 0x00C0; the exact match also requires the other triggers in
    // this word to stay 0.
    EXPECT_EQ(Sim.Holding(5, 0x8003), 0x00C0);
    EXPECT_EQ(Sim.Holding(5, 0x8005), 0);
    EXPECT_EQ(Sim.Holding(5, 0x800A), 1);
    // The current travels in thousandths: 2.5 x 1000 = 2500.
    EXPECT_EQ(Sim.Holding(5, 0x800B), 2500);
    EXPECT_EQ(page->ComboSamplingType->currentText(), "128 Points");
    EXPECT_EQ(page->EditRatedI->text(), "2.5");
}

TEST_F(QuorvaKWaveSettingsPage, BelowA01TheSamplingTypeIsHiddenAndStaysAt64Points)
{
    TFrameQKF_WaveSettings* page = Open(3, "KV:3.01");
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->ComboSamplingType->isVisibleTo(page));
    page->StoreSettings();
    EXPECT_EQ(Form->WaveformSettings.WaveSamplingType, 0);

    // With no item chosen a trigger keeps the meter's value: Update sends the word as it was.
    const std::uint16_t triggers = Sim.Holding(5, 0x8001);
    page->ComboDI[2]->setCurrentIndex(-1);
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonUpdate->click();
    // One prompt means only the confirmation was asked. A trigger stored as -1 would be refused
    // with "no item is selected", a second prompt.
    ASSERT_EQ(Asked->Asked().size(), 1);
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x8001), triggers);
}

} // namespace
