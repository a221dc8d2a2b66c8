// Commands and settings writes of the Ferix 600 pages, driven as a user drives them.

#include "FamilyWindowFixture.h"
#include "Ferix600FormFixture.h"
#include "cstFerix600.h"
#include "frmFerix600.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

class Ferix600Commands : public FamilyWindowFixture<Ferix600FormFixture, TFormFerix600> {
protected:
    // Builds the real window for one model and leaves the wanted page on show with its first reads
    // answered. Meter is set first because building the form loads it into the simulator. The
    // assertion on PageFrame ends this helper alone, not the calling test.
    void Open(int modelIndex, const char* model, bool settings, const QString& path)
    {
        Meter = TFerix600Profile::FromModelText(QString::fromLatin1(model));
        CreateWindowed(modelIndex);
        Start();
        Win()->PageControlIndex->setCurrentIndex(settings ? 1 : 0);
        Select(settings ? Win()->TreeViewSettings : Win()->TreeViewData, path);
        Drain();
        ASSERT_TRUE(Win()->PageFrame);
        // Drops what was asked while opening, so that a test reading Asked() finds the questions
        // its own action raised.
        Asked->ClearAsked();
    }
    template <class T> T* Child(const char* name) const
    {
        // A control that is missing, or of another type than T, fails the test under the name
        // asked for and comes back as null.
        T* child = Win()->PageFrame ? Win()->PageFrame->findChild<T*>(QLatin1String(name)) : nullptr;
        EXPECT_TRUE(child) << name;
        return child;
    }
    // The writes (function 16) the meter has seen from the `from`-th request on.
    QStringList WritesSeen(qsizetype from) const
    {
        QStringList writes;
        // A logged request is comma-separated hex bytes. In "05,10,01,00" the address takes
        // characters 0 and 1, so mid(3, 2) is the function, here "10", which is 16.
        for (const QString& sent : Sim.RequestLog().mid(from))
            if (sent.mid(3, 2) == QLatin1String("10"))
                writes += sent;
        return writes;
    }
};

TEST_F(Ferix600Commands, EveryPageKeepsItsCommandsWhileStopped)
{
    for (const auto& [group, model] : { std::pair { 0, "621:1.10" }, std::pair { 1, "643:2.20:L" } }) {
        SCOPED_TRACE(model);
        Connection.Running = true; // the walk before stopped it
        Open(group, model, false, QString::fromLatin1(cstFerix600::Node::RealTimeMetering));
        EXPECT_GE(WalkPagesStopped(), 3);
    }
}

TEST_F(Ferix600Commands, AResetConfirmedThenDisconnectedIsNotSentAtTheNextConnect)
{
    Open(1, "643:2.20:L", false, QString::fromLatin1(cstFerix600::Node::RealTimeMetering));
    // The page's own reads may still be queued. Emptying the queue makes the reset its first and
    // single entry.
    Form->CommandQueue.clear();
    // The answer has to be lined up before the click, because the question comes up while click()
    // is still running.
    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonClearEnergy")->click();
    ASSERT_EQ(Form->CommandQueue.size(), 1);
    // Function and start register without the address: "01,10,01,00,..." would give "10,01,00".
    // The address is left out because a queued command starts with 01 while the sent one carries
    // the meter's own.
    const QString reset = Form->CommandQueue.first().mid(3, 8);

    // Disconnect, as the connection stops polling: the page's commands go grey.
    Connection.Running = false;
    Form->ForwardUpdatePageEnabling();
    Form->ResetRequestQueues();
    EXPECT_FALSE(Child<QPushButton>("ButtonClearEnergy")->isEnabled());
    // Marks the end of the log while disconnected, so the check below covers just what the new
    // connection sends.
    const qsizetype before = Sim.RequestLog().size();

    Connection.Running = true;
    Form->ForwardUpdatePageEnabling();
    Form->QueueIdentifyAndPageReads();
    EXPECT_TRUE(Child<QPushButton>("ButtonClearEnergy")->isEnabled());
    Drain();
    // Other writes would be tolerated here; what must not appear is the function and register of
    // the confirmed reset.
    for (const QString& sent : WritesSeen(before))
        EXPECT_NE(sent.mid(3, 8), reset) << sent.toStdString();
}

TEST_F(Ferix600Commands, AValueTypedOutsideItsDomainIsRefusedNamingItsCaption)
{
    // Group and Model choose the meter, Node the settings page. Typed goes into the field named
    // Edit, and Message is the complete text expected, not a part of it.
    struct Case {
        int Group;
        const char* Model;
        const char* Node;
        const char* Edit;
        const char* Typed;
        const char* Message;
    };
    using cstFerix600::Node::DataLog;
    using cstFerix600::Node::General;
    const Case cases[] = {
        // A whole-number field takes no fraction.
        { 0, "621:1.10", General, "EditImax", "12.7", "Input I-max: '12.7' is not a whole number" },
        // The ranges the pages give: a 0 typed where the range leaves it out, a number before its unit,
        // the one value of the sensor's output, the interval of the log.
        { 0, "621:1.10", General, "EditImax", "0", "Input I-max: '0' is out of range (1~9999)" },
        { 0, "621:1.10", General, "EditUmax", "101 mV", "Output U-max: '101 mV' does not fit the meter's register" },
        { 0, "621:1.10", General, "EditVSensorOutput", "12", "Voltage Sensor Output: '12' is out of range (5~5)" },
        { 1, "643:2.20:L", General, "EditRO1AlarmDelay", "256", "RO1 Delay (sec): '256' is out of range (0~255)" },
        { 1, "643:2.20:L", DataLog, "EditLoggingInterval", "1441",
            "Logging Interval: '1441' is out of range (1~1440)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Edit);
        Open(c.Group, c.Model, true, QString::fromLatin1(c.Node));
        Form->CommandQueue.clear();
        const qsizetype before = Sim.RequestLog().size();
        Child<QLineEdit>(c.Edit)->setText(QString::fromLatin1(c.Typed));
        // Two answers are lined up before the click. The refusal is then looked for as the last
        // question, whatever came before it.
        Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
        Child<QPushButton>("ButtonUpdate")->click();
        ASSERT_FALSE(Asked->Asked().isEmpty());
        EXPECT_EQ(Asked->Asked().last().Text, QString::fromLatin1(c.Message));
        // Checked before Drain, which would empty the queue. The request log is checked after it,
        // so a write that went out by any way would still be found.
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
        Drain();
        EXPECT_TRUE(WritesSeen(before).isEmpty());
    }
}

// A parity and relay modes the meter holds without a radio button for them are shown in their
// boxes' titles with none checked, and the untouched page's Update sends them back as they came.
TEST_F(Ferix600Commands, ValuesWithoutARadioButtonGoBackAsTheyCame)
{
    // Held pairs a register with the word put into it. Radios names, at the same index, the widget
    // whose box must show that word.
    struct Case {
        int Group;
        const char* Model;
        QList<std::pair<int, std::uint16_t>> Held;
        QStringList Radios;
    };
    // In the first case register 0x0105 holds 3, so the box around RadioRO1Latch must have a title
    // ending in "(meter: 3)".
    const Case cases[] = {
        { 0, "621:1.10", { { 0x0105, 3 }, { 0x0107, 9 } }, { "RadioRO1Latch", "RadioRO2Latch" } },
        { 1, "643:2.20:L", { { 0x0103, 9 }, { 0x0113, 4 }, { 0x011A, 7 } },
            { "RadioGroupParity", "RadioRO1Latch", "RadioRO2Latch" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Model);
        Open(c.Group, c.Model, true, QString::fromLatin1(cstFerix600::Node::General));
        for (const auto& [r, word] : c.Held)
            Sim.SetHolding(5, r, word);
        // The words were changed after Open had already read the page, so it has to be read again
        // to show them.
        Form->QueuePageReads();
        Drain();
        for (qsizetype k = 0; k < c.Held.size(); ++k) {
            QWidget* control = Win()->PageFrame->findChild<QWidget*>(c.Radios.at(k));
            ASSERT_TRUE(control) << c.Radios.at(k).toStdString();
            // The name found is either the box itself or a widget two parents below it, and both
            // lead to the same kind of box.
            auto* box = qobject_cast<QGroupBox*>(control);
            if (!box)
                box = qobject_cast<QGroupBox*>(control->parentWidget()->parentWidget());
            ASSERT_TRUE(box);
            EXPECT_TRUE(box->title().endsWith(QStringLiteral("(meter: %1)").arg(c.Held.at(k).second)))
                << box->title().toStdString();
            for (QRadioButton* radio : box->findChildren<QRadioButton*>())
                EXPECT_FALSE(radio->isChecked()) << radio->objectName().toStdString();
        }
        const qsizetype before = Sim.RequestLog().size();
        Asked->Answer(PromptAnswer::Yes);
        Child<QPushButton>("ButtonUpdate")->click();
        Drain();
        for (const AskedQuestion& q : Asked->Asked())
            EXPECT_NE(q.Caption, "Error") << q.Text.toStdString();
        QMap<int, int> written;
        // Rebuilds a register map from the writes. In "05,10,01,00,00,09,12,04,D2,..." fields 2
        // and 3 give start 0x0100, 4 to 6 hold the counts, and data begins at field 7: w = 0 puts
        // 0x04D2 at 0x0100, and w = 1 goes to 0x0101. The loop condition needs both bytes of a
        // word to be there.
        for (const QString& request : WritesSeen(before)) {
            const QStringList f = request.split(QLatin1Char(','));
            const int start = (f.at(2) + f.at(3)).toInt(nullptr, 16);
            for (int w = 0; 8 + 2 * w < f.size(); ++w)
                written[start + w] = (f.at(7 + 2 * w) + f.at(8 + 2 * w)).toInt(nullptr, 16);
        }
        // A register that was not written reads as -1, which no 16-bit word can equal, so a
        // missing write fails too.
        for (const auto& [r, word] : c.Held)
            EXPECT_EQ(written.value(r, -1), word) << r;
    }
}

} // namespace
