// A list field the meter reports as "not set" (0 where the list has no 0: a second channel without a
// baud rate) goes back as it came, through the real window: the General page shows no choice, its
// Update Device writes the meter's 0 again, and so do Export, Import and Update Device. So does a
// value the meter holds that its list has no item for (a wiring, parity, rate or relay mode): the
// page shows it as held.

#include "FamilyFormFixture.h"
#include "FamilyWindowFixture.h"
#include "IniFile.h"
#include "Ombrel850Profile.h"
#include "QuorvaKProfile.h"
#include "QuorvaPProfile.h"
#include "QuorvaProfile.h"
#include "frmDevice.h"
#include "frmOmbrel850.h"
#include "frmOmbrel850Form.h"
#include "frmQuorva.h"
#include "frmQuorvaForm.h"
#include "frmQuorvaK.h"
#include "frmQuorvaKForm.h"
#include "frmQuorvaP5.h"
#include "frmQuorvaP5Form.h"
#include "glbOmbrel850Reads.h"
#include "glbQuorvaKReads.h"
#include "glbQuorvaPReads.h"

#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// A register holding a value its list has no item for; the control that shows it, what it shows,
// and the settings-file key and text its export writes.
struct THeld {
    int Register;
    std::uint16_t Word;
    const char* Control;
    const char* Key;
    const char* Text;
};

struct QuorvaKRig {
    using Form = TFormQuorvaKForm;
    using Profile = TQuorvaKProfile;
    using Window = TFormQuorvaK;
    static constexpr const char* Name = "Quorva K";
    static FamilyFormOptions Options() { return { .Answers254 = true }; }
    static Profile Meter() { return TQuorvaKProfile::FromModelText(QStringLiteral("K:3.02")); }
    static constexpr int Model = 0;
    // Channel 2: baud rate, parity, address.
    static QList<int> NotSet() { return { 0x102F, 0x1030, 0x1031 }; }
    static constexpr const char* Combo = "ComboBaudrate2";
    static constexpr const char* Key = "Baudrate2";
    static QList<PromptAnswer> UpdateAnswers() { return { PromptAnswer::Yes }; }
    // Every settings page read, as the user opens each before exporting.
    static QStringList PageReads(const Form& f)
    {
        QStringList reads;
        for (int page : { 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 32, 33, 34, 35 })
            reads += QuorvaKPageReads(page, f.PollState());
        return reads;
    }
    static void Complete(Form&) { }
    // The network modules' restart.
    static QList<PromptAnswer> SendAllAnswers() { return { PromptAnswer::No, PromptAnswer::No, PromptAnswer::No }; }
};

// A Quorva KD, whose wiring lists lack "2LN" and "1CT" (their values are not items of its lists).
struct QuorvaKDRig : QuorvaKRig {
    static constexpr const char* Name = "Quorva KD";
    static Profile Meter() { return TQuorvaKProfile::FromModelText(QStringLiteral("KD:2.21")); }
    static constexpr int Model = 1;
    // Its two network modules' restart.
    static QList<PromptAnswer> SendAllAnswers() { return { PromptAnswer::No, PromptAnswer::No }; }
    static QList<THeld> Held()
    {
        return { { 0x1002, 57600, "ComboDevBaud", "Baudrate", "57600" },
            { 0x1003, 1, "ComboVWire", "VoltageWiring", "1" }, { 0x1004, 1, "ComboIWire", "CurrentWiring", "1" } };
    }
};

struct QuorvaPRig {
    using Form = TFormQuorvaP5Form;
    using Profile = TQuorvaPProfile;
    using Window = TFormQuorvaP5;
    static constexpr const char* Name = "Quorva-P";
    static FamilyFormOptions Options() { return { .Answers254 = true }; }
    static Profile Meter() { return TQuorvaPProfile::ForModel(2, "3.01"); }
    static constexpr int Model = 2;
    // Channel 2: address, baud rate, parity.
    static QList<int> NotSet() { return { 0x1027, 0x1028, 0x1029 }; }
    static constexpr const char* Combo = "ComboBaudrate2";
    static constexpr const char* Key = "Baudrate2";
    static QList<PromptAnswer> UpdateAnswers() { return { PromptAnswer::Yes }; }
    static QStringList PageReads(const Form& f)
    {
        QStringList reads;
        for (int page : { 8, 9, 10, 11, 16, 17 })
            reads += QuorvaPPageReads(page, f.PollState());
        return reads;
    }
    static void Complete(Form& f)
    {
        f.NetModuleSettings.MNet_AutoIP = true;
        f.NetModuleSettings.MNet_ModbusPort = QStringLiteral("502");
        f.NetModuleSettings.MNet_WebPort = QStringLiteral("80");
        f.NetModule2Settings.MNet_MailInterval = QStringLiteral("0");
    }
    static QList<PromptAnswer> SendAllAnswers() { return { PromptAnswer::No, PromptAnswer::No }; }
    static QList<THeld> Held()
    {
        return { { 0x1002, 56000, "ComboBaudrate", "Baudrate", "56000" }, { 0x1003, 9, "ComboParity", "Parity", "9" },
            { 0x1004, 7, "ComboVWire", "VoltageWiring", "7" },
            { 0x1010, 2, "RadioGroupIaDirection", "IaDirection", "2" },
            { 0x102B, 'X', "ComboWiringLoadType", "WiringCheckLoadType", "88" } };
    }
};

struct Ombrel850Rig {
    using Form = TFormOmbrel850Form;
    using Profile = TOmbrel850Profile;
    using Window = TFormOmbrel850;
    static constexpr const char* Name = "Ombrel 850";
    static FamilyFormOptions Options() { return { .Answers254 = true }; }
    static Profile Meter() { return TOmbrel850Profile::ForModel(1); }
    static constexpr int Model = 1;
    // Channel 2: parity and baud rate.
    static QList<int> NotSet() { return { 0x0802, 0x0804 }; }
    static constexpr const char* Combo = "ComboDevBaud2";
    static constexpr const char* Key = "Baudrate2";
    static QList<PromptAnswer> UpdateAnswers() { return { PromptAnswer::Yes }; }
    static QStringList PageReads(const Form& f)
    {
        QStringList reads;
        for (int page : { 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 })
            reads += Ombrel850PageReads(page, f.PollState());
        return reads;
    }
    static void Complete(Form&) { }
    // The data logs' erase notice, then both network modules' restart question.
    static QList<PromptAnswer> SendAllAnswers() { return { PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::No }; }
    static QList<THeld> Held()
    {
        return { { 0x0801, 9, "ComboParity1", "Parity1", "9" },
            { 0x0804, 57600, "ComboDevBaud2", "Baudrate2", "57600" } };
    }
};

// The classic Quorva: a wiring, a DO type and a relay mode past their items.
struct QuorvaRig {
    using Form = TFormQuorvaForm;
    using Profile = TQuorvaProfile;
    using Window = TFormQuorva;
    static constexpr const char* Name = "Quorva";
    static FamilyFormOptions Options() { return { .CloseSocketDrops = false, .RebuildOnUnknownModel = false }; }
    static Profile Meter()
    {
        TQuorvaProfile meter;
        meter.ModelCode = QStringLiteral("AA");
        // A meter answers at the address its register holds: Update writes back the one it is polled at.
        meter.Address = 5;
        return meter;
    }
    static constexpr int Model = 1;
    static QList<PromptAnswer> UpdateAnswers() { return { PromptAnswer::Yes }; }
    static QStringList PageReads(const Form&)
    {
        return { QStringLiteral("01,03,01,00,00,13"), QStringLiteral("01,03,01,13,00,01"),
            QStringLiteral("01,03,03,30,00,1F") };
    }
    static void Complete(Form&) { }
    static QList<PromptAnswer> SendAllAnswers() { return {}; }
    static QList<THeld> Held()
    {
        return { { 0x0102, 57600, "ComboBaudrate", "Baudrate", "57600" },
            { 0x0103, 9, "ComboVoltage", "VoltageWiring", "9" }, { 0x0109, 2, "RadioGroupDOType", "DOWorking", "2" },
            { 0x010E, 5, "GroupRO1", "RO1Output", "5" } };
    }
};

template <class Rig> class RigForm : public FamilyFormFixture<typename Rig::Form, typename Rig::Profile> {
protected:
    RigForm()
        : FamilyFormFixture<typename Rig::Form, typename Rig::Profile>(Rig::Options())
    {
    }
};

template <class Rig> class NotSetList : public FamilyWindowFixture<RigForm<Rig>, typename Rig::Window> {
protected:
    QWidget* Page() const { return this->Win()->PageFrame; }
    // The user opens the Settings leaf of that text; its reads are answered.
    void OpenSettings(const char* leaf)
    {
        this->Win()->PageControlIndex->setCurrentWidget(this->Win()->TabSheetParaSet);
        QTreeWidget* tree = this->Win()->TreeViewSettings;
        QTreeWidgetItem* node = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it && !node; ++it)
            if ((*it)->childCount() == 0 && (*it)->text(0) == QLatin1String(leaf))
                node = *it;
        ASSERT_TRUE(node) << leaf;
        tree->setCurrentItem(node);
        this->Drain();
        ASSERT_TRUE(Page());
    }
    // The words the meter was written at `registers` since the log was cleared (-1: not written).
    QList<int> Written(const QList<int>& registers) const
    {
        QList<int> words(registers.size(), -1);
        for (const QString& request : this->Sim.RequestLog()) {
            const QStringList f = request.split(QLatin1Char(','));
            if (f.size() < 7 || f.at(1) != QLatin1String("10"))
                continue;
            const int start = (f.at(2) + f.at(3)).toInt(nullptr, 16);
            const int count = (f.at(4) + f.at(5)).toInt(nullptr, 16);
            for (int k = 0; k < count && 8 + 2 * k < f.size(); ++k) {
                const qsizetype at = registers.indexOf(start + k);
                if (at >= 0)
                    words[at] = (f.at(7 + 2 * k) + f.at(8 + 2 * k)).toInt(nullptr, 16);
            }
        }
        return words;
    }
    void ExpectNoError() const
    {
        for (const AskedQuestion& q : this->Asked->Asked())
            EXPECT_NE(q.Caption, "Error") << q.Text.toStdString();
        EXPECT_EQ(this->Asked->Pending(), 0);
    }
    // The user clicks the page's "Update Device" without touching a field; the writes are drained
    // from a cleared log, with no error asked.
    void UpdateUntouchedPage()
    {
        this->Sim.ClearLog();
        this->Asked->ClearAsked();
        for (PromptAnswer a : Rig::UpdateAnswers())
            this->Asked->Answer(a);
        QPushButton* update = nullptr;
        for (QPushButton* b : Page()->template findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Update Device") && b->isEnabled() && !update)
                update = b;
        ASSERT_TRUE(update);
        update->click();
        this->Drain();
        ExpectNoError();
    }
};

TYPED_TEST_SUITE_P(NotSetList);

TYPED_TEST_P(NotSetList, GoesBackAsItCameFromThePageAndFromTheFile)
{
    using Rig = TypeParam;
    std::printf("[ not set ] %s\n", Rig::Name);
    this->Meter = Rig::Meter();
    this->CreateWindowed(Rig::Model);
    this->Start();
    const QList<int> registers = Rig::NotSet();
    for (int r : registers)
        this->Sim.SetHolding(5, r, std::uint16_t { 0 });
    this->OpenSettings("General");
    auto* combo = this->Page()->template findChild<QComboBox*>(QLatin1String(Rig::Combo));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentIndex(), -1) << "the meter's 0 shows as not set";
    const QList<int> zeros(registers.size(), 0);

    // Update Device on the untouched page.
    this->UpdateUntouchedPage();
    EXPECT_EQ(this->Written(registers), zeros);

    // Export (from the page, as the Tools menu does) once every settings page was read, Import and
    // Update Device.
    this->Form->CommandQueue += Rig::PageReads(*this->Form);
    this->Drain(2000);
    Rig::Complete(*this->Form);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("meter.pmt"));
    const TDeviceFormRef ref = TDeviceFormRef::Of(this->Form.get());
    this->Asked->ClearAsked();
    ref.ExportSettingsFile(file, true);
    this->ExpectNoError();
    IniFile ini(file);
    QString exported = QStringLiteral("missing");
    for (const QString& section : ini.ReadSections())
        if (ini.ValueExists(section, QLatin1String(Rig::Key)))
            exported = ini.ReadString(section, QLatin1String(Rig::Key), QString());
    EXPECT_EQ(exported, "0") << "exported as the meter holds it";
    ASSERT_TRUE(ref.ImportSettingsFile(file));
    this->Sim.ClearLog();
    this->Asked->ClearAsked();
    for (PromptAnswer a : Rig::SendAllAnswers())
        this->Asked->Answer(a);
    ref.SendAllSettings();
    this->Drain(2000);
    this->ExpectNoError();
    EXPECT_EQ(this->Written(registers), zeros);
}

REGISTER_TYPED_TEST_SUITE_P(NotSetList, GoesBackAsItCameFromThePageAndFromTheFile);
using Rigs = ::testing::Types<QuorvaKRig, QuorvaPRig, Ombrel850Rig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Families, NotSetList, Rigs);

template <class Rig> class HeldList : public NotSetList<Rig> {
};

TYPED_TEST_SUITE_P(HeldList);

TYPED_TEST_P(HeldList, IsShownAsHeldAndGoesBackAsItCameFromThePageAndFromTheFile)
{
    using Rig = TypeParam;
    std::printf("[ held ] %s\n", Rig::Name);
    this->Meter = Rig::Meter();
    this->CreateWindowed(Rig::Model);
    this->Start();
    QList<int> registers;
    QList<int> held;
    for (const THeld& h : Rig::Held()) {
        this->Sim.SetHolding(5, h.Register, h.Word);
        registers += h.Register;
        held += h.Word;
    }
    this->OpenSettings("General");
    for (const THeld& h : Rig::Held()) {
        SCOPED_TRACE(h.Control);
        QWidget* control = this->Page()->template findChild<QWidget*>(QLatin1String(h.Control));
        ASSERT_TRUE(control);
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            EXPECT_EQ(combo->currentIndex(), -1) << combo->currentText().toStdString();
            EXPECT_EQ(combo->placeholderText(), QLatin1String(h.Text));
        } else {
            auto* group = qobject_cast<QGroupBox*>(control);
            ASSERT_TRUE(group);
            EXPECT_TRUE(group->title().endsWith(QStringLiteral("(meter: %1)").arg(QLatin1String(h.Text))))
                << group->title().toStdString();
            for (QRadioButton* radio : group->template findChildren<QRadioButton*>())
                EXPECT_FALSE(radio->isChecked()) << radio->text().toStdString();
        }
    }

    // Update Device on the untouched page.
    this->UpdateUntouchedPage();
    EXPECT_EQ(this->Written(registers), held);

    // Export once every settings page was read, Import and Update Device.
    this->Form->CommandQueue += Rig::PageReads(*this->Form);
    this->Drain(2000);
    Rig::Complete(*this->Form);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("meter.pmt"));
    const TDeviceFormRef ref = TDeviceFormRef::Of(this->Form.get());
    this->Asked->ClearAsked();
    ref.ExportSettingsFile(file, true);
    this->ExpectNoError();
    const IniFile ini(file);
    for (const THeld& h : Rig::Held()) {
        QString exported = QStringLiteral("missing");
        for (const QString& section : ini.ReadSections())
            if (ini.ValueExists(section, QLatin1String(h.Key)))
                exported = ini.ReadString(section, QLatin1String(h.Key), QString());
        EXPECT_EQ(exported, QLatin1String(h.Text)) << h.Key;
    }
    ASSERT_TRUE(ref.ImportSettingsFile(file));
    this->Sim.ClearLog();
    this->Asked->ClearAsked();
    for (PromptAnswer a : Rig::SendAllAnswers())
        this->Asked->Answer(a);
    ref.SendAllSettings();
    this->Drain(2000);
    this->ExpectNoError();
    EXPECT_EQ(this->Written(registers), held);
}

REGISTER_TYPED_TEST_SUITE_P(HeldList, IsShownAsHeldAndGoesBackAsItCameFromThePageAndFromTheFile);
using HeldRigs = ::testing::Types<QuorvaKDRig, QuorvaPRig, Ombrel850Rig, QuorvaRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Families, HeldList, HeldRigs);

} // namespace
