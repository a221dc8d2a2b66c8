#pragma once

// Send All on a live meter, as Import and Update Device runs it: the family's form with its real
// window on a real connection polling the simulated meter over a pseudo-terminal, a settings file
// exported from what the meter holds, edited, imported, then sent. Each family brings a rig
// (SendAllOnLine*Test.cpp): the meter, the form, the pages read before the export, the answers to
// Send All's own questions, and
// - where the family scales set points by its PT and CT: new transformers and set points for the
//   file, and the words the meter must hold for them: every set point is scaled by the ratios the
//   meter holds once the run is in, never by the ones it held before;
// - one refusal of each kind the family has on a page of the run (a field's domain, a page's range
//   message, the device address): the meter receives no write at all.

#include "ConnectionFixture.h"
#include "DeviceFormWidget.h"
#include "IniFile.h"
#include "frmDeviceUI.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

using TKeys = QList<std::pair<const char*, const char*>>;

// One refusal of a Send All: what the user left on a page, and what the message names.
template <class Form> struct TRefusal {
    const char* Kind;
    std::function<void(Form&)> Spoil;
    const char* Named;
    // Send All's own questions, then the refusal's message, answered.
    QList<PromptAnswer> Answers;
};

// A set point and the word the meter must hold for it once the run is in.
struct TSetpoint {
    int Register;
    int Word;
};

template <class Rig> class SendAllOnLine : public ::testing::Test {
protected:
    using Form = typename Rig::Form;

    void SetUp() override
    {
        Registration = std::make_unique<FamilyRegistration>(Rig::Family, &Rig::Register);
        Rig::LoadMeter(Sim);
        Conn.ConnectionName = QStringLiteral("Line");
        ASSERT_TRUE(ConnectToSim(Conn, Sim, false));
        FormPtr = Rig::Make();
        // The form that hosts the device in the program: the settings pages it holds after a move live there.
        FormHost = std::make_unique<TDeviceFormWidget>(*FormPtr);
        FormPtr->FormCreate();
        FormPtr->DeviceAddress = 5;
        Conn.AttachDevice(FormPtr.get());
        ASSERT_TRUE(Conn.ModbusRtu->Open());
        ASSERT_TRUE(Conn.StartPolling());
        ASSERT_TRUE(QTest::qWaitFor([this] { return Rig::Identified(*FormPtr); }, 20000));
        // Every settings page read once, as the user opens each before exporting.
        FormPtr->CommandQueue += Rig::PageReads(*FormPtr);
        ASSERT_TRUE(WaitBehind());
        ASSERT_EQ(Asked.Asked().size(), 0) << Asked.Asked().value(0).Text.toStdString();
        Rig::Complete(*FormPtr);
        File = Dir.filePath(QStringLiteral("meter.pmt"));
        Ref().ExportSettingsFile(File, false);
    }
    void TearDown() override
    {
        Disconnect(Conn);
        FormHost.reset();
        FormPtr.reset();
        Registration.reset();
    }

    TDeviceFormRef Ref() const { return TDeviceFormRef::Of(FormPtr.get()); }
    // Writes each key into the section of the exported file that holds it.
    void Edit(const TKeys& keys) const
    {
        IniFile ini(File);
        for (const auto& [key, value] : keys) {
            const auto sections = ini.ReadSections();
            const auto at = std::find_if(sections.cbegin(), sections.cend(),
                [&](const QString& s) { return ini.ValueExists(s, QLatin1String(key)); });
            ASSERT_NE(at, sections.cend()) << key;
            ini.WriteString(*at, QLatin1String(key), QLatin1String(value));
        }
        ASSERT_TRUE(ini.UpdateFile());
    }
    // Import, as the first half of Import and Update Device.
    void Import()
    {
        Asked.ClearAsked();
        ASSERT_TRUE(Ref().ImportSettingsFile(File)) << Asked.Asked().value(0).Text.toStdString();
        Asked.ClearAsked();
    }
    // Send All with its questions answered, and a read queued behind it that has reached the meter:
    // whatever the run queued went before it. The requests the meter was sent meanwhile.
    QStringList SendAll(const QList<PromptAnswer>& answers)
    {
        const qsizetype before = Sim.RequestLog().size();
        for (PromptAnswer a : answers)
            Asked.Answer(a);
        Ref().SendAllSettings();
        EXPECT_EQ(Asked.Pending(), 0);
        EXPECT_TRUE(WaitBehind());
        return Sim.RequestLog().mid(before);
    }
    // Queues a read and waits until the meter was sent it: everything queued before it has been
    // answered (the line takes one request at a time).
    bool WaitBehind()
    {
        const qsizetype from = Sim.RequestLog().size();
        const QString marker = Rig::Marker().mid(3);
        FormPtr->CommandQueue += Rig::Marker();
        return QTest::qWaitFor(
            [&] {
                const QStringList log = Sim.RequestLog().mid(from);
                return std::any_of(log.cbegin(), log.cend(), [&](const QString& r) { return r.mid(3) == marker; });
            },
            60000);
    }
    // The device window's parts: its trees and the host of the page on show.
    TDeviceWindowParts* Parts() const
    {
        TDeviceWindowLink* window = nullptr;
        if constexpr (requires { FormPtr->DeviceFrame; })
            window = FormPtr->DeviceFrame;
        else
            window = FormPtr->DeviceWindow;
        return dynamic_cast<TDeviceWindowParts*>(window);
    }
    // The user opens the Settings tab and clicks the leaf of that text; its reads are answered.
    void OpenSettings(const char* leaf)
    {
        TDeviceWindowParts* w = Parts();
        ASSERT_TRUE(w);
        w->PageControlIndex->setCurrentWidget(w->TabSheetParaSet);
        QTreeWidgetItem* node = nullptr;
        QStringList leaves;
        for (QTreeWidgetItemIterator it(w->TreeViewSettings); *it && !node; ++it)
            if ((*it)->childCount() == 0) {
                leaves += (*it)->text(0);
                if ((*it)->text(0) == QLatin1String(leaf))
                    node = *it;
            }
        ASSERT_TRUE(node) << leaf << " not among " << leaves.join(", ").toStdString();
        w->TreeViewSettings->setCurrentItem(node);
        // The page is built, and queues its reads, once the event loop runs: a read queued at once could
        // overtake them, and their answers would then replace what the test types next. Behind a read
        // queued after one exchange, they have been answered.
        ASSERT_TRUE(WaitBehind());
        ASSERT_TRUE(WaitBehind());
    }
    template <class T> T* Control(const char* name) const
    {
        T* control = Parts()->PageHost->template findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(control) << name;
        return control;
    }
    // Types into an edit of the page on show.
    void Type(const char* edit, const char* text)
    {
        QLineEdit* control = Control<QLineEdit>(edit);
        ASSERT_TRUE(control);
        control->setFocus();
        control->setText(QLatin1String(text));
    }
    // Clicks the page's "Update Device" with its questions answered; the requests the meter was
    // sent meanwhile.
    QStringList UpdateDevice(const QList<PromptAnswer>& answers)
    {
        QPushButton* update = nullptr;
        for (QPushButton* b : Parts()->PageHost->template findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Update Device") && b->isEnabled() && !update)
                update = b;
        EXPECT_TRUE(update) << "no Update Device button enabled";
        if (!update)
            return {};
        const qsizetype before = Sim.RequestLog().size();
        Asked.ClearAsked();
        for (PromptAnswer a : answers)
            Asked.Answer(a);
        update->click();
        EXPECT_EQ(Asked.Pending(), 0);
        EXPECT_TRUE(WaitBehind());
        return Sim.RequestLog().mid(before);
    }
    static QStringList Writes(const QStringList& requests)
    {
        QStringList writes;
        for (const QString& request : requests)
            if (!QStringList { "01", "02", "03", "04" }.contains(request.section(QLatin1Char(','), 1, 1)))
                writes += request;
        return writes;
    }

    FormatSettingsOverride Neutral { FormatSettings() };
    ScriptedPrompts Asked;
    RefreshingSchedulerHost SchedulerHost;
    MeterSim Sim;
    TFormPModbus Conn;
    std::unique_ptr<Form> FormPtr;
    std::unique_ptr<TDeviceFormWidget> FormHost;
    QTemporaryDir Dir;
    QString File;

private:
    std::unique_ptr<FamilyRegistration> Registration;
};

TYPED_TEST_SUITE_P(SendAllOnLine);

// The set points of a run that also sends new PT and CT reach the meter scaled by the new ratios.
TYPED_TEST_P(SendAllOnLine, SetpointsTakeTheRatiosTheRunSends)
{
    if constexpr (!requires { TypeParam::Setpoints(); }) {
        GTEST_SKIP() << "the family scales no set point by a PT or CT ratio";
    } else {
        this->Edit(TypeParam::NewTransformersAndSetpoints());
        this->Import();
        const QStringList writes = this->Writes(this->SendAll(TypeParam::Answers()));
        for (const AskedQuestion& q : this->Asked.Asked())
            EXPECT_NE(q.Caption, "Error") << q.Text.toStdString();
        EXPECT_FALSE(writes.isEmpty());
        for (const TSetpoint& s : TypeParam::Setpoints())
            EXPECT_EQ(this->Sim.Holding(5, s.Register), s.Word) << std::hex << s.Register;
    }
}

// One refusal of each kind on a page of the run: the message names what was refused, and the
// meter receives no write at all; the same run unspoilt then goes through.
TYPED_TEST_P(SendAllOnLine, ARefusedPageWritesNothingAtAll)
{
    for (const auto& refusal : TypeParam::Refusals()) {
        SCOPED_TRACE(refusal.Kind);
        this->Import();
        refusal.Spoil(*this->FormPtr);
        const QStringList sent = this->SendAll(refusal.Answers);
        EXPECT_EQ(this->Writes(sent), QStringList());
        ASSERT_FALSE(this->Asked.Asked().isEmpty());
        EXPECT_TRUE(this->Asked.Asked().last().Text.contains(QLatin1String(refusal.Named)))
            << this->Asked.Asked().last().Text.toStdString();
        // An import leaves the device address as it is: the rig puts the meter's back.
        TypeParam::PutAddressBack(*this->FormPtr);
    }
    this->Import();
    EXPECT_FALSE(this->Writes(this->SendAll(TypeParam::Answers())).isEmpty());
}

// A page update refused by one field after the address was changed leaves no trace: the next
// page's update, and Import and Update Device with the meter's own export, send only what the
// accepted page or the file holds, at the address the device is polled at.
TYPED_TEST_P(SendAllOnLine, ARefusedPageUpdateLeavesNoTrace)
{
    using Rig = TypeParam;
    this->OpenSettings("General");
    this->Type(Rig::AddressEdit, "9");
    this->Type(Rig::SpoiltEdit, Rig::SpoiltText);
    EXPECT_EQ(this->Writes(this->UpdateDevice({ PromptAnswer::Yes, PromptAnswer::Ok })), QStringList());
    ASSERT_FALSE(this->Asked.Asked().isEmpty());
    EXPECT_TRUE(this->Asked.Asked().last().Text.contains(QLatin1String(Rig::Refused)))
        << this->Asked.Asked().last().Text.toStdString();
    // What the user typed stays on the page.
    EXPECT_EQ(this->template Control<QLineEdit>(Rig::AddressEdit)->text(), "9");

    const auto atPolledAddress = [this](const QStringList& requests) {
        for (const QString& r : requests)
            EXPECT_TRUE(r.startsWith(QLatin1String("05,"))) << r.toStdString();
        EXPECT_EQ(this->FormPtr->DeviceAddress, 5);
        EXPECT_EQ(this->Sim.Holding(5, Rig::AddressRegister), 5);
    };
    this->OpenSettings(Rig::OtherPage);
    const QStringList other = this->UpdateDevice(Rig::OtherAnswers());
    for (const AskedQuestion& q : this->Asked.Asked())
        EXPECT_NE(q.Caption, "Error") << q.Text.toStdString();
    atPolledAddress(other);

    this->Import();
    const QStringList run = this->Writes(this->SendAll(Rig::Answers()));
    for (const AskedQuestion& q : this->Asked.Asked())
        EXPECT_NE(q.Caption, "Error") << q.Text.toStdString();
    EXPECT_FALSE(run.isEmpty());
    atPolledAddress(run);
}

// Device Properties moves the device to an address where nothing answers: its General page shows
// nothing of the meter it was reading, and Update Device cannot send it, until a meter at the new
// address has answered the page's reads; then the page shows that meter's values.
TYPED_TEST_P(SendAllOnLine, AMovedDeviceShowsNoSettingsUntilTheMeterThereAnswers)
{
    using Rig = TypeParam;
    this->OpenSettings("General");
    const auto edit = [this](const char* name) {
        QLineEdit* control = this->template Control<QLineEdit>(name);
        return control ? control->text() : QStringLiteral("(none)");
    };
    const auto updateEnabled = [this] {
        for (QPushButton* b : this->Parts()->PageHost->template findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Update Device") && b->isEnabled())
                return true;
        return false;
    };
    ASSERT_EQ(edit(Rig::AddressEdit), "5");
    ASSERT_FALSE(edit(Rig::SpoiltEdit).isEmpty());
    ASSERT_TRUE(updateEnabled());

    // What Device Properties does with a new address.
    const TDeviceFormRef ref = this->Ref();
    ref.SetAddress(99);
    this->FormPtr->AddressChanged(true);
    const auto blank = [&] {
        EXPECT_EQ(edit(Rig::AddressEdit), "");
        EXPECT_EQ(edit(Rig::SpoiltEdit), "");
        EXPECT_FALSE(updateEnabled());
    };
    // The page is built anew once the event loop runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit(Rig::AddressEdit).isEmpty(); }, 5000));
    blank();
    // Asked at 99 a few times, unanswered: still nothing shown.
    const qsizetype from = this->Sim.RequestLog().size();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList log = this->Sim.RequestLog().mid(from);
            return std::count_if(log.cbegin(), log.cend(), [](const QString& r) { return r.startsWith("63,"); }) >= 3;
        },
        30000));
    blank();

    // A meter is switched on at 99 (its address register says so): the page shows it.
    ASSERT_TRUE(this->Sim.MoveUnit(5, 99));
    this->Sim.SetHolding(99, Rig::AddressRegister, 99);
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit(Rig::AddressEdit) == "99"; }, 30000))
        << edit(Rig::AddressEdit).toStdString();
    EXPECT_FALSE(edit(Rig::SpoiltEdit).isEmpty());
    EXPECT_TRUE(updateEnabled());
}

REGISTER_TYPED_TEST_SUITE_P(SendAllOnLine, SetpointsTakeTheRatiosTheRunSends, ARefusedPageWritesNothingAtAll,
    ARefusedPageUpdateLeavesNoTrace, AMovedDeviceShowsNoSettingsUntilTheMeterThereAnswers);
