// A question outlives the meter it was asked for. In every family, a device on a network connection
// polls the simulated meter; a page's button raises a question (the Confirm behind the password, the
// password prompt itself, the holiday-code dialog, the file chooser of every kind of page that exports
// a list, table, log or waveform), and while it is open the meter is replaced by another one behind a
// reconnect: another model of the family, whose window is to be built for it, or (the X-series, which
// keeps its window) a meter of another model or rating. Answered Yes, OK or with a file name, the
// program goes on, nothing the page queued with the answer reaches the new meter, an export is
// written with what the page showed, and the user is told.
//
// The meter's first identification is no change when it finds the model the device was made for: on a
// serial line (no password to read first) the question is asked before the meter has ever answered,
// and the meter answers while it is open; the answer goes to it, and nobody is told of a change. A
// first meter of another model is a change like any other.

#include "ConnectionFixture.h"
#include "DeviceFormWidget.h"
#include "Ferix600Family.h"
#include "Ferix600Profile.h"
#include "Ombrel850Family.h"
#include "Ombrel850Profile.h"
#include "QuorvaFamily.h"
#include "QuorvaKFamily.h"
#include "QuorvaKProfile.h"
#include "QuorvaPFamily.h"
#include "QuorvaPProfile.h"
#include "QuorvaProfile.h"
#include "QuorvaRFamily.h"
#include "QuorvaRProfile.h"
#include "frmQuorvaR.h"
#include "frmQuorvaRForm.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItemIterator>

namespace {

enum class TAsked { Confirm, Password, HolidayCodes, ExportFile };
// When the meter is replaced: behind a reconnect, once the device has identified the meter that was
// there; or before any meter has answered at the address, on a serial line.
enum class TWhen { Reconnect, FirstIdentification };

struct TQuestionCase {
    const char* Name;
    TDeviceFamilyCreator (*Register)();
    TDeviceFamilyId Family;
    int TypeIndex;
    const char* Model; // as the family's simulator profile names it
    const char* OtherModel; // the model that replaces it (the same one: no change of meter)
    // The device's type name once it has taken the other model; for the X-series, which keeps its
    // model, the start of the identification the meter now there answers.
    const char* OtherTypeName;
    void (*Fill)(MeterSim& sim, int unit, const QString& model);
    bool Settings; // the page is in the Settings tree
    const char* Page; // its node path, or the text of its node
    const char* Button;
    TAsked Asked;
    TWhen When = TWhen::Reconnect;
    // A button that gives the page something to export first (a waveform retrieved); the export's
    // button is enabled once it has.
    const char* Ready = nullptr;
};

void PrintTo(const TQuestionCase& c, std::ostream* os)
{
    *os << c.Name;
}

using A = TAsked;
const TQuestionCase Cases[] = {
    { "QuorvaP_Confirm", RegisterQuorvaPFamily, dfQuorvaP, 6, "P5:3.01", "P4:3.00", "Quorva-P4", FillQuorvaPProfile,
        false, "Device Information", "ButtonClearRunTime", A::Confirm },
    { "QuorvaP_Password", RegisterQuorvaPFamily, dfQuorvaP, 6, "P5:3.01", "P4:3.00", "Quorva-P4", FillQuorvaPProfile,
        false, "Device Information", "ButtonClearRunTime", A::Password },
    { "QuorvaP_HolidayCodes", RegisterQuorvaPFamily, dfQuorvaP, 6, "P5:3.01", "P4:3.00", "Quorva-P4",
        FillQuorvaPProfile, true, "TOU Holiday", "ButtonHolidaySetting", A::HolidayCodes },
    { "QuorvaP_ExportFile", RegisterQuorvaPFamily, dfQuorvaP, 6, "P5:3.01", "P4:3.00", "Quorva-P4", FillQuorvaPProfile,
        false, "Max and Min", "ButtonSave", A::ExportFile },
    { "QuorvaP_TouEnergyTable", RegisterQuorvaPFamily, dfQuorvaP, 6, "P5:3.01", "P4:3.00", "Quorva-P4",
        FillQuorvaPProfile, false, "Energy > Current Month TOU", "ButtonSave", A::ExportFile },
    { "QuorvaK_Confirm", RegisterQuorvaKFamily, dfQuorvaK, 8, "K", "KD", "Quorva KD", FillQuorvaKProfile, false,
        "Energy > Real-Time", "ButtonClearEnergy", A::Confirm },
    { "QuorvaK_HolidayCodes", RegisterQuorvaKFamily, dfQuorvaK, 10, "KT", "K", "Quorva K", FillQuorvaKProfile, true,
        "Ten Years Holiday", "ButtonHolidaySetting", A::HolidayCodes },
    { "QuorvaK_TouEnergy", RegisterQuorvaKFamily, dfQuorvaK, 10, "KT", "K", "Quorva K", FillQuorvaKProfile, false,
        "Energy > Current Month TOU", "ButtonSave", A::ExportFile },
    { "QuorvaK_DataLog", RegisterQuorvaKFamily, dfQuorvaK, 9, "KD", "K", "Quorva K", FillQuorvaKProfile, false,
        "Data Log", "ButtonSave", A::ExportFile },
    { "QuorvaK_WaveformLog", RegisterQuorvaKFamily, dfQuorvaK, 11, "KV", "K", "Quorva K", FillQuorvaKProfile, false,
        "Waveform Log", "ButtonSaveWave", A::ExportFile, TWhen::Reconnect, "ButtonReadWave" },
    { "Quorva_Confirm", RegisterQuorvaFamily, dfQuorva, 13, "Quorva", "Quorva-S", "Quorva-S", FillQuorvaProfile, false,
        "Energy", "ButtonClearEnergy", A::Confirm },
    { "Quorva_MaxAndMin", RegisterQuorvaFamily, dfQuorva, 14, "Quorva-S", "Quorva", "Quorva", FillQuorvaProfile, false,
        "Max and Min", "ButtonSave", A::ExportFile },
    { "Quorva_AlarmLog", RegisterQuorvaFamily, dfQuorva, 14, "Quorva-S", "Quorva", "Quorva", FillQuorvaProfile, false,
        "Alarm Log", "ButtonSave", A::ExportFile },
    { "Ferix600_Confirm", RegisterFerix600Family, dfFerix600, 16, "643", "621", "Ferix 620", FillFerix600Profile, false,
        "Device Information", "ButtonClearRunTime", A::Confirm },
    { "Ferix600_DataLog", RegisterFerix600Family, dfFerix600, 16, "643", "621", "Ferix 620", FillFerix600Profile, false,
        "Data Log", "ButtonSaveToFile", A::ExportFile },
    { "Ombrel850_Confirm", RegisterOmbrel850Family, dfOmbrel850, 18, "852", "861", "Ombrel 861", FillOmbrel850Profile,
        false, "Device Information", "ButtonClearRunTime", A::Confirm },
    { "Ombrel850_HolidayCodes", RegisterOmbrel850Family, dfOmbrel850, 18, "852", "861", "Ombrel 861",
        FillOmbrel850Profile, true, "Ten Years Holiday", "ButtonHolidaySetting", A::HolidayCodes },
    { "Ombrel850_DataLog", RegisterOmbrel850Family, dfOmbrel850, 18, "852", "861", "Ombrel 861", FillOmbrel850Profile,
        false, "Data Log", "ButtonSave", A::ExportFile },
    // An R5 replaced by an R6, which the device does not accept; an R7 by a 1 A R7.
    { "QuorvaR_Confirm", RegisterQuorvaRFamily, dfQuorvaR, 1, "R5", "R6", "BC01", FillQuorvaRProfile, false, "Demand",
        "ButtonClearDemandMemory", A::Confirm },
    { "QuorvaR_Password", RegisterQuorvaRFamily, dfQuorvaR, 3, "R7", "R7:1A", "BD02", FillQuorvaRProfile, false,
        "Demand", "ButtonClearDemandMemory", A::Password },
    { "QuorvaR_Trend", RegisterQuorvaRFamily, dfQuorvaR, 3, "R7", "R7:1A", "BD02", FillQuorvaRProfile, false,
        "Trending Log", "ButtonSaveTrend", A::ExportFile, TWhen::Reconnect, "ButtonReadTrend" },
    { "QuorvaR_Wave", RegisterQuorvaRFamily, dfQuorvaR, 3, "R7", "R7:1A", "BD02", FillQuorvaRProfile, false,
        "Waveform Log", "ButtonSaveWave", A::ExportFile, TWhen::Reconnect, "ButtonReadWave" },
    { "QuorvaP_FirstMeter", RegisterQuorvaPFamily, dfQuorvaP, 6, "P5:3.01", "P5:3.01", "Quorva-P5", FillQuorvaPProfile,
        false, "Device Information", "ButtonClearRunTime", A::Confirm, TWhen::FirstIdentification },
    { "QuorvaP_FirstMeterOfAnotherModel", RegisterQuorvaPFamily, dfQuorvaP, 6, "P5:3.01", "P4:3.00", "Quorva-P4",
        FillQuorvaPProfile, false, "Device Information", "ButtonClearRunTime", A::Confirm, TWhen::FirstIdentification },
    { "QuorvaK_FirstMeter", RegisterQuorvaKFamily, dfQuorvaK, 8, "K", "K", "Quorva K", FillQuorvaKProfile, false,
        "Energy > Real-Time", "ButtonClearEnergy", A::Confirm, TWhen::FirstIdentification },
};

constexpr int Unit = 5;

// Answers from the script; the question numbered HoldAt (from 0) stays open while WhileOpen runs, as
// a person leaves a box open. A box telling that the meter at the address is of another type (the
// X-series' own word for a meter it does not accept) is clicked away aside of the script.
class HeldPrompts : public ScriptedPrompts {
public:
    int HoldAt = -1;
    std::function<void()> WhileOpen;
    QStringList Aside;

protected:
    PromptAnswer DoMessage(PromptIcon icon, const QString& caption, const QString& text, PromptButtons buttons,
        PromptAnswer defaultButton) override
    {
        if (text.startsWith(QLatin1String("Unknown device type"))) {
            Aside.append(text);
            return PromptAnswer::Ok;
        }
        Hold();
        return ScriptedPrompts::DoMessage(icon, caption, text, buttons, defaultButton);
    }
    FileChoice DoSaveFile(const FileDialogOptions& options) override
    {
        Hold();
        return ScriptedPrompts::DoSaveFile(options);
    }
    int DoShowModal(QDialog& dialog) override
    {
        Hold();
        return ScriptedPrompts::DoShowModal(dialog);
    }

private:
    void Hold()
    {
        if (Count++ == HoldAt && WhileOpen)
            WhileOpen();
    }
    int Count = 0;
};

// A request that changes the meter (as the simulator logs it: "05,10,...").
bool IsWrite(const QString& logged)
{
    static const QStringList writes { "05", "06", "0F", "10", "6A", "B0" };
    return writes.contains(logged.section(',', 1, 1));
}

class MeterChangedUnderQuestion : public ::testing::TestWithParam<TQuestionCase> {
protected:
    void SetUp() override
    {
        const TQuestionCase& c = GetParam();
        Registration = std::make_unique<FamilyRegistration>(c.Family, c.Register);
        // Before its first identification, no meter answers at the address.
        if (!First())
            c.Fill(Sim, Unit, QString::fromLatin1(c.Model));
        Host = std::make_unique<FactoryHost<TFormPModbus>>();
        Host->Line.ConnectionName = QStringLiteral("Net");
        ASSERT_TRUE(ConnectToSim(Host->Line, Sim, !First()));
        Sim.SetLogLimit(20000);
        TNewDevice device;
        device.ConnectionName = QStringLiteral("Net");
        device.TypeIndex = c.TypeIndex;
        device.TypeName = DeviceTypeText(c.TypeIndex);
        device.Address = Unit;
        Form = TDeviceFormWidget::DeviceOf<TDeviceFormBase>(CreateDeviceWindow(device));
        ASSERT_TRUE(Form);
        Host->Line.AttachDevice(Form);
        ASSERT_TRUE(First() ? Host->Line.ModbusRtu->Open() : Host->Line.ModbusTcp->Open());
        ASSERT_TRUE(Host->Line.StartPolling());
        if (First())
            return;
        // Identified, its window built for the meter's firmware, its password read.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return Form->MeterIdentified() && !ModelPending() && !Password().isEmpty(); }, 20000))
            << "identified " << Form->MeterIdentified() << ", password '" << Password().toStdString() << "'";
    }
    void TearDown() override
    {
        if (Host)
            Disconnect(Host->Line);
        Host.reset();
        Registration.reset();
    }

    bool First() const { return GetParam().When == TWhen::FirstIdentification; }
    TFormDeviceLogic* Logic() const { return dynamic_cast<TFormDeviceLogic*>(Form); }
    TFormQuorvaRForm* XSeries() const { return dynamic_cast<TFormQuorvaRForm*>(Form); }
    bool ModelPending() const { return Logic() && Logic()->ModelChangePending; }
    QString Password() const { return Logic() ? Logic()->DevicePassword : XSeries()->DevicePassword; }
    // What the device takes the meter for: its type name, or the X-series' identification.
    QString MeterTaken() const { return Logic() ? Logic()->DeviceTypeName : XSeries()->IdentificationText; }
    TDeviceWindowParts* Window() const
    {
        if (TFormDeviceLogic* logic = Logic())
            return logic->DeviceWindow ? dynamic_cast<TFormDeviceUI*>(logic->DeviceWindow->Widget()) : nullptr;
        return dynamic_cast<TFormQuorvaR*>(XSeries()->DeviceFrame);
    }
    QWidget* PageFrame() const
    {
        if (Logic())
            return Window() ? static_cast<TFormDeviceUI*>(Window())->PageFrame : nullptr;
        const auto* window = dynamic_cast<TFormQuorvaR*>(XSeries()->DeviceFrame);
        return window ? window->PageFrame.data() : nullptr;
    }
    // Shows the page as a click on its node does; its button, or nullptr.
    QPushButton* ShowPage(const TQuestionCase& c)
    {
        TDeviceWindowParts* window = Window();
        if (!window || !QTest::qWaitFor([&] { return !window->TimerOnShow->isActive() && PageFrame(); }, 5000))
            return nullptr;
        window->PageControlIndex->setCurrentWidget(c.Settings ? window->TabSheetParaSet : window->TabSheetDataView);
        QTreeWidget* tree = c.Settings ? window->TreeViewSettings : window->TreeViewData;
        const QString page = QString::fromLatin1(c.Page);
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(tree, page);
        for (QTreeWidgetItemIterator it(tree); !node && *it; ++it)
            if ((*it)->text(0) == page)
                node = *it;
        if (!node)
            return nullptr;
        tree->setCurrentItem(node);
        QPushButton* button = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                button = PageFrame() ? PageFrame()->findChild<QPushButton*>(QLatin1String(c.Button)) : nullptr;
                return button != nullptr;
            },
            2000);
        return button;
    }
    // The tree's captions, to tell what a case did not find.
    QString TreeText(const TQuestionCase& c) const
    {
        TDeviceWindowParts* window = Window();
        if (!window)
            return QStringLiteral("no window");
        QStringList nodes;
        for (QTreeWidgetItemIterator it(c.Settings ? window->TreeViewSettings : window->TreeViewData); *it; ++it)
            nodes += (*it)->text(0);
        return nodes.join(QLatin1String(" | "));
    }
    // The meter is replaced by the other model and the link drops; the program reconnects and the
    // device takes the model it finds. Before any identification, the meter comes to the address.
    void SwapTheMeter()
    {
        const TQuestionCase& c = GetParam();
        SwappedAt = Sim.RequestLog().size();
        const int accepted = Sim.TcpConnectionsAccepted();
        if (!First()) {
            Sim.RemoveUnit(Unit);
            SimFault drop;
            drop.Kind = SimFault::CloseSocket;
            drop.Unit = Unit;
            Sim.AddFault(drop);
        }
        c.Fill(Sim, Unit, QString::fromLatin1(c.OtherModel));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // The X-series answers a meter it does not accept with its own word, not as identified.
                return (XSeries() || Form->MeterIdentified()) && Takes(c.OtherTypeName)
                    && (First() || Sim.TcpConnectionsAccepted() > accepted);
            },
            20000))
            << "the device takes the meter for " << MeterTaken().toStdString() << ", links "
            << Sim.TcpConnectionsAccepted();
    }
    bool Takes(const char* meter) const
    {
        const QString taken = MeterTaken();
        return XSeries() ? taken.startsWith(QLatin1String(meter)) : taken == QLatin1String(meter);
    }
    // The meter taken at first is the one the device was made for.
    bool SameMeter() const
    {
        return First() && QLatin1String(GetParam().Model) == QLatin1String(GetParam().OtherModel);
    }

    std::unique_ptr<FamilyRegistration> Registration;
    FormatSettingsOverride Neutral { FormatSettings() };
    HeldPrompts Asked;
    RefreshingSchedulerHost SchedulerHost;
    MeterSim Sim;
    std::unique_ptr<FactoryHost<TFormPModbus>> Host;
    TDeviceFormBase* Form = nullptr;
    qsizetype SwappedAt = -1;
};

TEST_P(MeterChangedUnderQuestion, TheAnswerGoesToNoOtherMeterAndTheUserIsTold)
{
    const TQuestionCase& c = GetParam();
    Asked.Unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    QPushButton* button = ShowPage(c);
    ASSERT_TRUE(button) << c.Page << " / " << c.Button << "\n" << TreeText(c).toStdString();
    if (c.Ready) {
        auto* ready = PageFrame()->findChild<QPushButton*>(QLatin1String(c.Ready));
        ASSERT_TRUE(ready) << c.Ready;
        // The page has listed the meter's records; the user picks the first when none is.
        const auto listed = [this] {
            const QList<QTreeWidget*> lists = PageFrame()->findChildren<QTreeWidget*>();
            return lists.isEmpty() || std::any_of(lists.cbegin(), lists.cend(), [](const QTreeWidget* list) {
                return list->topLevelItemCount() > 0 && !list->topLevelItem(0)->text(1).isEmpty();
            });
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return ready->isEnabled() && listed(); }, 10000)) << c.Ready;
        for (auto* list : PageFrame()->findChildren<QTreeWidget*>())
            if (!list->currentItem() && list->topLevelItemCount() > 0)
                list->setCurrentItem(list->topLevelItem(0));
        ready->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 20000)) << c.Ready;
    }
    if (!button->isEnabled())
        if (auto* enable = PageFrame()->findChild<QCheckBox*>(QStringLiteral("CheckHoliSetEnable")))
            enable->click();
    ASSERT_TRUE(button->isEnabled());

    const QTemporaryDir dir;
    const QString exported = dir.filePath(QStringLiteral("list.xls"));
    const auto enterPassword = [this](QDialog& dialog) {
        auto* prompt = qobject_cast<TFormPassword*>(&dialog);
        ASSERT_TRUE(prompt) << "the password was not asked for";
        prompt->EditPasswordInput->setText(Password());
        prompt->accept();
    };
    Asked.WhileOpen = [this] { SwapTheMeter(); };
    switch (c.Asked) {
    case A::Confirm:
        // A serial line asks for no password.
        Asked.HoldAt = First() ? 0 : 1;
        if (!First())
            Asked.OnDialog(enterPassword);
        Asked.Answer(PromptAnswer::Yes);
        break;
    case A::Password:
        Asked.HoldAt = 0;
        Asked.OnDialog(enterPassword).Answer(PromptAnswer::Yes);
        break;
    case A::HolidayCodes:
        Asked.HoldAt = 0;
        Asked.OnDialog([](QDialog& dialog) { dialog.accept(); });
        break;
    case A::ExportFile:
        Asked.HoldAt = 0;
        Asked.AnswerFile(exported);
        break;
    }
    // The word that nothing was sent.
    if (!SameMeter())
        Asked.Answer(PromptAnswer::Ok);
    button->click();
    ASSERT_GE(SwappedAt, 0) << "the question was not asked";

    // The program goes on: the device has its window for the new model, and the user has been told.
    const auto notice = [&] {
        for (const AskedQuestion& q : Asked.Asked())
            if (q.Text.contains(QLatin1String("has changed while a question was open")))
                return q.Text;
        return QString();
    };
    const auto asked = [&] {
        std::string text;
        for (const AskedQuestion& q : Asked.Asked())
            text += q.Caption.toStdString() + ": " + q.Text.toStdString() + "\n";
        return text + "the device takes the meter for " + MeterTaken().toStdString();
    };
    if (SameMeter()) {
        // The answer goes to the meter the question was asked for, once its window is built for it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QStringList sent = Sim.RequestLog().mid(SwappedAt);
                return Window() && !ModelPending()
                    && std::any_of(sent.cbegin(), sent.cend(), [](const QString& r) { return IsWrite(r); });
            },
            20000))
            << asked();
        EXPECT_EQ(notice(), QString()) << asked();
        EXPECT_EQ(Asked.Pending(), 0);
        return;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notice().isEmpty() && Window(); }, 10000)) << asked();
    EXPECT_EQ(
        notice(), QStringLiteral("The meter at Net,5 has changed while a question was open; nothing was sent to it."));
    EXPECT_EQ(Asked.Pending(), 0);
    // The list the page showed when its chooser was answered is saved: the former meter's values,
    // written before the window went.
    if (c.Asked == A::ExportFile) {
        EXPECT_GT(QFileInfo(exported).size(), 0) << exported.toStdString();
    }
    // Whatever the answer queued would have gone out by the time the device's queue has run empty
    // and a few more requests reached the meter: no write is among what the new meter got.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->CommandQueue.isEmpty(); }, 20000));
    const qsizetype now = Sim.RequestLog().size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Sim.RequestLog().size() > now + 3; }, 10000));
    const QStringList sent = Sim.RequestLog().mid(SwappedAt);
    for (const QString& request : sent)
        EXPECT_FALSE(IsWrite(request)) << request.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, MeterChangedUnderQuestion, ::testing::ValuesIn(Cases),
    [](const ::testing::TestParamInfo<TQuestionCase>& info) { return std::string(info.param.Name); });

} // namespace
