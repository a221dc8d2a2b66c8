// The wireless temperature page against the simulated meter: the module and its sensors, the
// module settings, and the sensor commands typed into the memo and sent one line after another,
// with the password gate, the confirmed batch and its 20 s repeat.

#include "QuorvaKWindowFixture.h"

#include "frmPassword.h"
#include "frmQK_WTModule.h"
#include "glbMain.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

const char* const Sensor1 = "00-12-4B-00-0A-0B-0C-01";
const char* const Sensor2 = "00-12-4B-00-0A-0B-0C-02";

QString CommandWrite(const char* mac, int command)
{
    return QStringLiteral("05,10,94,00,00,05,0A,") + QString::fromLatin1(mac).replace('-', ',')
        + QStringLiteral(",00,0") + QString::number(command);
}

class QuorvaKWTModulePage : public QuorvaKWindowFixture {
protected:
    // The Quorva KZ from "A.01" with the module fitted (register 1036 bit 7).
    TFrameQK_WTModule* Open(bool network = false, std::uint16_t presence = 0x0080)
    {
        CreateWindowed(4, QStringLiteral("KZ:A.01"));
        Sim.SetHolding(5, 0x1036, presence);
        Connection.Network = network;
        Start();
        Select(Win()->TreeViewData, "Wireless Temperature");
        auto* page = qobject_cast<TFrameQK_WTModule*>(Win()->PageFrame);
        if (page) {
            EXPECT_TRUE(ExchangeUntil([&] { return Cell(page, 0, 1) == Sensor1; }, 30));
        }
        Sent.clear();
        return page;
    }
    static QString Cell(const TFrameQK_WTModule* page, int row, int column)
    {
        return page->ListViewWTModule->topLevelItem(row)->text(column);
    }
    // The user types the lines into the memo, one Return after each but the last.
    static void Type(TFrameQK_WTModule* page, const QStringList& lines)
    {
        QPlainTextEdit* memo = page->MemoMACAddressOfSensors;
        memo->setFocus();
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(memo, Qt::Key_Return);
            QTest::keyClicks(memo, lines[i]);
        }
    }
    void AnswerPassword(const char* password = "0000")
    {
        Asked->OnDialog([password](QDialog& dialog) {
            static_cast<TFormPassword&>(dialog).EditPasswordInput->setText(QString::fromLatin1(password));
            dialog.accept();
        });
    }
    int Count(const QString& request) const { return static_cast<int>(Sent.count(request)); }
    QStringList SensorCommands() const
    {
        QStringList commands;
        for (const QString& s : Sent)
            if (s.startsWith("05,10,94,00,"))
                commands += s;
        return commands;
    }
};

TEST_F(QuorvaKWTModulePage, ModuleSensorsAndSettings)
{
    TFrameQK_WTModule* page = Open();
    ASSERT_TRUE(page);
    EXPECT_EQ(Label("LabelMACAddressOfModule")->text(), "00-12-4B-00-00-01-02-03");
    EXPECT_EQ(Label("LabelPANID")->text(), "1A2B");
    EXPECT_EQ(Label("LabelChannelNumber")->text(), "15");
    EXPECT_EQ(Label("LabelLocalAddress")->text(), "0001");
    EXPECT_EQ(Label("LabelNumberOfSensors")->text(), "2");
    EXPECT_EQ(Cell(page, 0, 2), "25.3 " + DegreeCelsiusSign());
    EXPECT_EQ(Cell(page, 1, 1), Sensor2);
    EXPECT_EQ(Cell(page, 2, 1), "");
    EXPECT_EQ(page->ListViewWTModule->topLevelItemCount(), 18);
    EXPECT_TRUE(page->ButtonConnect->isEnabled());

    // Seven sensors: rows 1-7 from the first two blocks, the rest empty; the module's new identity.
    Sim.SetHolding(5, 0x9203, std::uint16_t { 7 });
    Sim.SetHolding(5, 0x9204 + 2 * 15 + 5, { 0x0003, 0xD090 });
    Sim.SetHolding(5, 0x9204 + 6 * 15 + 5, { 0xFFFF, 0xD8F0 });
    Sim.SetHolding(5, 0x9100, { 0x0013, 0xA200, 0x0012, 0x3456, 0x1AAA });
    Sim.SetHolding(5, 0x92B8 + 1, { 0x0012, 0x4B00, 0x0A0B, 0x0C0E });
    ASSERT_TRUE(ExchangeUntil([&] { return Cell(page, 6, 2) == "-1.0 " + DegreeCelsiusSign(); }));
    ASSERT_TRUE(ExchangeUntil([&] { return Label("LabelPANID")->text() == "1AAA"; }));
    EXPECT_EQ(Cell(page, 2, 2), "25.0 " + DegreeCelsiusSign());
    EXPECT_EQ(Cell(page, 6, 1), "00-00-00-00-00-00-00-00");
    EXPECT_EQ(Cell(page, 7, 1), "");
    for (int i = 0; i < 12; ++i)
        Exchange();
    EXPECT_EQ(Cell(page, 12, 1), "") << "sensor 13 is beyond the count";
    EXPECT_EQ(Label("LabelMACAddressOfModule")->text(), "00-13-A2-00-00-12-34-56");

    // A double click on a sensor's row adds its MAC to the memo.
    page->ListViewWTModule->setCurrentItem(page->ListViewWTModule->topLevelItem(1));
    page->ListViewWTModuleDblClick();
    EXPECT_EQ(page->MemoMACAddressOfSensors->toPlainText(), Sensor2);

    // The module settings as read, then typed and sent.
    EXPECT_EQ(page->EditUpdateInterval->text(), "5");
    EXPECT_EQ(page->EditAlarmTemp->text(), "80");
    for (auto [edit, text] : { std::pair { page->EditUpdateInterval, "2" }, { page->EditAlarmUpdateInterval, "3" },
             { page->EditAlarmTemp, "60" } }) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonSetWTModuleSettings->click();
    const QStringList sent = Drain();
    const int write = static_cast<int>(sent.indexOf("05,10,92,00,00,03,06,00,02,00,03,00,3C"));
    ASSERT_GE(write, 0) << sent.join(" | ").toStdString();
    EXPECT_EQ(sent.value(write + 1), "05,03,92,00,00,03");
    EXPECT_EQ(Sim.Holding(5, 0x9202), 60);
    EXPECT_EQ(page->EditAlarmUpdateInterval->text(), "3");

    // A value that does not fit its register is refused before anything is queued.
    page->EditUpdateInterval->setText("70000");
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    page->ButtonSetWTModuleSettings->click();
    EXPECT_EQ(Asked->Asked().last().Caption, "Error");
    EXPECT_TRUE(Form->CommandQueue.filter("92,00,00,03,06").isEmpty());
}

TEST_F(QuorvaKWTModulePage, WithoutTheModuleTheCommandsAreDisabled)
{
    TFrameQK_WTModule* page = Open(false, 0x0000);
    ASSERT_TRUE(page);
    for (QPushButton* b :
        { page->ButtonStatus, page->ButtonConnect, page->ButtonDisconnect, page->ButtonCancel, page->ButtonDelete })
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(Label("LabelPANID")->isEnabled());
    EXPECT_TRUE(page->ButtonSetWTModuleSettings->isEnabled());
}

TEST_F(QuorvaKWTModulePage, AConfirmedConnectBatchRunsThroughTheMemo)
{
    TFrameQK_WTModule* page = Open(true);
    ASSERT_TRUE(page);
    ASSERT_FALSE(Form->DevicePassword.isEmpty());
    Type(page, { "", Sensor1, QString::fromLatin1(Sensor2).toLower().replace('-', ':') });

    // One password and one question for the whole batch.
    AnswerPassword();
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonConnect->click();
    EXPECT_EQ(Asked->Pending(), 0);
    ASSERT_EQ(Asked->Asked().size(), 2);
    EXPECT_EQ(Asked->Asked()[1].Text, "Are you sure you want to connect these sensors to the network?");
    EXPECT_FALSE(page->ButtonConnect->isEnabled());
    EXPECT_FALSE(page->ButtonDelete->isEnabled());
    EXPECT_TRUE(page->ButtonStatus->isEnabled());
    EXPECT_TRUE(page->TimerOperatingTimeout->isActive());
    EXPECT_EQ(page->MemoMACAddressOfSensors->toPlainText().split('\n').first(), Sensor1) << "the empty line went";

    // Each result that connects a sensor takes its line away and sends the next one at once.
    ASSERT_TRUE(ExchangeUntil([&] { return page->OperationDone; }, 20));
    EXPECT_EQ(SensorCommands(), QStringList({ CommandWrite(Sensor1, 1), CommandWrite(Sensor2, 1) }));
    EXPECT_EQ(Sent.value(Sent.indexOf(CommandWrite(Sensor1, 1)) + 1), "05,03,94,00,00,07");
    EXPECT_EQ(page->ButtonConnect->text(), "[ Connect ]");
    EXPECT_EQ(Label("LabelOperatingStatus")->text(), "Accepted");
    EXPECT_EQ(Label("LabelNetworkingStatus")->text(), "Connected");
    EXPECT_EQ(page->MemoMACAddressOfSensors->toPlainText(), "");
    EXPECT_EQ(Asked->Asked().size(), 2);
    // The memo is done: the batch ends and the commands are free again.
    EXPECT_FALSE(page->TimerOperatingTimeout->isActive());
    EXPECT_FALSE(page->BatchConfirmed);
    EXPECT_TRUE(page->ButtonConnect->isEnabled());
}

TEST_F(QuorvaKWTModulePage, AcceptedButStillConnectingWaitsAndStatusPutsTheSensorBack)
{
    TFrameQK_WTModule* page = Open(true);
    ASSERT_TRUE(page);
    Type(page, { Sensor1, Sensor2 });
    AnswerPassword();
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonConnect->click();
    // The module answers "accepted, connecting" for the first sensor.
    Form->CommandQueue.clear();
    Win()->HandleRegisterReply(0x9400, { 0x0012, 0x4B00, 0x0A0B, 0x0C01, 1, 1, 3 });
    EXPECT_EQ(page->ButtonConnect->text(), "[ Connect ]");
    EXPECT_EQ(Label("LabelNetworkingStatus")->text(), "Connecting/Disconnecting");
    EXPECT_EQ(page->MemoMACAddressOfSensors->toPlainText(), Sensor2);
    EXPECT_TRUE(page->OperationMac.isEmpty());
    EXPECT_TRUE(Form->CommandQueue.isEmpty()) << "the next line waits for a final networking status";
    EXPECT_FALSE(page->ButtonConnect->isEnabled());

    // Status goes for the sensor still connecting, put back in front, after the password gate.
    AnswerPassword();
    page->ButtonStatus->click();
    EXPECT_EQ(Asked->Pending(), 0);
    EXPECT_EQ(page->MemoMACAddressOfSensors->toPlainText(), QString(Sensor1) + "\n" + Sensor2);
    EXPECT_EQ(Form->CommandQueue.value(0), CommandWrite(Sensor1, 0).replace(0, 2, "01"));
    EXPECT_FALSE(page->TimerOperatingTimeout->isActive());

    // A result for another sensor leaves every caption plain and both status labels empty.
    Win()->HandleRegisterReply(0x9400, { 0x0012, 0x4B00, 0x0A0B, 0x0C09, 4, 1, 2 });
    EXPECT_EQ(page->ButtonConnect->text(), "Connect");
    EXPECT_EQ(Label("LabelOperatingStatus")->text(), "");
    EXPECT_EQ(Label("LabelNetworkingStatus")->text(), "");
}

TEST_F(QuorvaKWTModulePage, ARejectedCommandRepeatsOnlyWhileThePageStays)
{
    TFrameQK_WTModule* page = Open(true);
    ASSERT_TRUE(page);
    TQuorvaKProfile::SetSensorCommandsAccepted(Sim, 5, false);
    Type(page, { Sensor1 });
    AnswerPassword();
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonDelete->click();
    ASSERT_TRUE(ExchangeUntil([&] { return Label("LabelOperatingStatus")->text() == "Rejected"; }, 20));
    Drain(6);
    EXPECT_EQ(page->MemoMACAddressOfSensors->toPlainText(), Sensor1) << "a rejected line stays";
    EXPECT_TRUE(page->TimerOperatingTimeout->isActive());
    EXPECT_EQ(page->TimerOperatingTimeout->interval(), 20000);

    // 20 s later the same command goes again, without asking.
    const auto questions = Asked->Asked().size();
    page->TimerOperatingTimeoutTimer();
    Drain(6);
    EXPECT_EQ(SensorCommands(), QStringList({ CommandWrite(Sensor1, 4), CommandWrite(Sensor1, 4) }));
    EXPECT_EQ(Asked->Asked().size(), questions);

    // Another page: the batch ends with the page, nothing is sent again.
    QPointer<TFrameQK_WTModule> gone(page);
    Select(Win()->TreeViewData, "Real-Time Metering");
    EXPECT_TRUE(gone.isNull());
    Sent.clear();
    Drain(20);
    Select(Win()->TreeViewData, "Wireless Temperature");
    auto* again = qobject_cast<TFrameQK_WTModule*>(Win()->PageFrame);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->TimerOperatingTimeout->isActive());
    again->TimerOperatingTimeoutTimer();
    Drain(20);
    EXPECT_TRUE(SensorCommands().isEmpty());
}

TEST_F(QuorvaKWTModulePage, NothingGoesWithoutTheGateOrForATypo)
{
    TFrameQK_WTModule* page = Open(true);
    ASSERT_TRUE(page);
    Type(page, { Sensor1 });
    // Status and Cancel ask for the password like the other commands; cancelled, nothing goes.
    for (QPushButton* button : { page->ButtonStatus, page->ButtonCancel }) {
        Asked->OnDialog([](QDialog& dialog) { dialog.reject(); });
        button->click();
        EXPECT_EQ(Asked->Pending(), 0);
    }
    EXPECT_EQ(Asked->Asked().size(), 2);
    // Connect refused at the question: the time-out repeats nothing it was not confirmed for.
    AnswerPassword();
    Asked->Answer(PromptAnswer::No);
    page->ButtonConnect->click();
    page->TimerOperatingTimeoutTimer();
    Drain(20);
    EXPECT_TRUE(SensorCommands().isEmpty());
    EXPECT_TRUE(page->ButtonConnect->isEnabled());

    // A line that is not eight hexadecimal pairs is refused with a message before any question.
    page->MemoMACAddressOfSensors->clear();
    Type(page, { "00-12-4B-00-0A-0B-0C-0G", Sensor2 });
    const auto questions = Asked->Asked().size();
    Asked->Answer(PromptAnswer::Ok);
    page->ButtonDelete->click();
    ASSERT_EQ(Asked->Asked().size(), questions + 1);
    EXPECT_EQ(Asked->Asked().last().Caption, "Error");
    EXPECT_TRUE(Asked->Asked().last().Text.contains("00-12-4B-00-0A-0B-0C-0G"));
    Drain(20);
    EXPECT_TRUE(SensorCommands().isEmpty());

    // With the password Cancel goes.
    page->MemoMACAddressOfSensors->setPlainText(Sensor1);
    AnswerPassword();
    page->ButtonCancel->click();
    Drain(20);
    EXPECT_EQ(SensorCommands(), QStringList({ CommandWrite(Sensor1, 3) }));
}

} // namespace
