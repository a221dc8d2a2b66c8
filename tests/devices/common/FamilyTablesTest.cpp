// What every family gives alike, in one table over the six: the device factory makes each of its
// device types as the family's logic form with its window, and the simulated meter answers every
// read the family sends.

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
#include "frmFerix600.h"
#include "frmFerix600Form.h"
#include "frmOmbrel850.h"
#include "frmOmbrel850Form.h"
#include "frmQuorva.h"
#include "frmQuorvaForm.h"
#include "frmQuorvaK.h"
#include "frmQuorvaKForm.h"
#include "frmQuorvaP5.h"
#include "frmQuorvaP5Form.h"
#include "frmQuorvaR.h"
#include "frmQuorvaRForm.h"
#include "glbFerix600Decode.h"
#include "glbFerix600Reads.h"
#include "glbOmbrel850Decode.h"
#include "glbOmbrel850Reads.h"
#include "glbQuorvaDecode.h"
#include "glbQuorvaKDecode.h"
#include "glbQuorvaKReads.h"
#include "glbQuorvaPDecode.h"
#include "glbQuorvaPReads.h"
#include "glbQuorvaRDecode.h"
#include "glbQuorvaRReads.h"
#include "glbQuorvaReads.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// ---- the families ----

// Per family: its factory, its device types (the first with model index FirstModel, the rest in
// order), its logic form and window, the General page's address where the type loads its settings,
// what the simulator is set up with and every read the family sends, each with where it came from.
struct QuorvaKFamily {
    static constexpr const char* Name = "QuorvaK";
    static auto ReplyTable() { return QuorvaKReplyTable(); }
    using Form = TFormQuorvaKForm;
    using Window = TFormQuorvaK;
    static constexpr TDeviceFamilyId Family = dfQuorvaK;
    static TDeviceFamilyCreator Register() { return RegisterQuorvaKFamily(); }
    // Type indexes map to model indexes in order: type 8 is model 0 and type 10 is model 2. The
    // range must match what the family registers, since the device type test creates each index in
    // it.
    static constexpr int FirstType = 8, LastType = 12, FirstModel = 0;
    // Gives the shared test one way to the window, because the forms do not all keep it under the
    // same member name.
    static TDeviceWindowLink* WindowOf(Form& form) { return form.DeviceWindow; }
    static QString Address(Form& form) { return form.GeneralSettings.Address; }

    static void Profile(MeterSim& sim)
    {
        TQuorvaKProfile::FromModelText("KZ:1.01").ApplyTo(sim, 7);
        sim.Unit(7)->Strict = true;
        sim.SetAlias(254, 7); // the MAC read goes to 254
    }
    // Goes through 5 firmware texts, 5 models and 41 pages, 1025 poll states in all, and keeps
    // duplicates. The text beside each read names the page and firmware but not the model, so a
    // failure message leaves the model open.
    static QList<std::pair<QString, std::string>> Reads()
    {
        QList<std::pair<QString, std::string>> reads;
        for (const char* fw : { "1.00", "2.10", "3.01", "3.50", "A.01" })
            for (int model = 0; model < 5; ++model)
                for (int page = 0; page <= 40; ++page) {
                    TQuorvaKPollState s;
                    s.Firmware = fw;
                    s.ModelIndex = model;
                    // Held true throughout, so the reads listed are those of a device on a network
                    // connection.
                    s.NetworkConnection = true;
                    for (const QString& read : QuorvaKPageReads(page, s) + QuorvaKCyclicSequence(page, s))
                        reads.append({ read, "page " + std::to_string(page) + " firmware " + fw });
                }
        return reads;
    }
    static void ProfileExtras(MeterSim& sim)
    {
        // The unit was set up from "KZ:1.01", so the nine words from F000 match only if both model
        // texts lead to the same identification.
        EXPECT_EQ(sim.Words(7, SimBank::Holding, 0xF000, 9),
            TQuorvaKProfile::FromModelText("CR6:1.01").IdentificationWords());
        EXPECT_EQ(TQuorvaKProfile::FromModelText("Quorva KD").ModelCode, "CB");
        // The part after the colon of a model text becomes the firmware, here "2.05".
        EXPECT_EQ(TQuorvaKProfile::FromModelText("CU2:2.05").Firmware, "2.05");
    }
};

// Unlike the K family's, this Profile sets no alias for 254 itself, yet ProfileExtras expects an
// answer there. ApplyTo therefore has to provide for it.
struct QuorvaPFamily {
    static constexpr const char* Name = "QuorvaP";
    static auto ReplyTable() { return QuorvaPReplyTable(); }
    using Form = TFormQuorvaP5Form;
    using Window = TFormQuorvaP5;
    static constexpr TDeviceFamilyId Family = dfQuorvaP;
    static TDeviceFamilyCreator Register() { return RegisterQuorvaPFamily(); }
    static constexpr int FirstType = 4, LastType = 7, FirstModel = 0;
    static TDeviceWindowLink* WindowOf(Form& form) { return form.DeviceWindow; }
    static QString Address(Form& form) { return form.GeneralSettings.Address; }
    // Runs while the forms are still attached to the line, so the Device Manager has all four of
    // them to list.
    static void AfterAll(QList<Form*>&)
    {
        // The Device Manager lists them by their type names.
        EXPECT_EQ(DeviceManagerTypes(), QStringList({ "Quorva-P3", "Quorva-P4", "Quorva-P5", "Quorva-P6" }));
    }

    static void Profile(MeterSim& sim)
    {
        TQuorvaPProfile::FromModelText("P5").ApplyTo(sim, 7);
        sim.Unit(7)->Strict = true;
    }
    static QList<std::pair<QString, std::string>> Reads()
    {
        QList<std::pair<QString, std::string>> reads;
        for (const char* fw : { "1.00", "2.50", "3.01", "3.12", "A.01" })
            for (int model = 0; model < 4; ++model)
                for (int page = 0; page <= 23; ++page) {
                    TQuorvaPPollState s;
                    s.Firmware = fw;
                    s.ModelIndex = model;
                    s.NetworkConnection = true;
                    // The first reads and the identification read do not depend on the page, so
                    // they are simply served again for each of the 24 pages. That costs time but
                    // changes no result.
                    for (const QString& read : QuorvaPPageReads(page, s) + QuorvaPCyclicSequence(page, s)
                            + QuorvaPFirstReads(fw, model) + QStringList { QuorvaPIdentificationRead })
                        reads.append({ read, "page " + std::to_string(page) + " firmware " + fw });
                }
        return reads;
    }
    static void ProfileExtras(MeterSim& sim)
    {
        // The unit was set up from the bare text "P5", which therefore has to mean model code FE
        // with firmware 3.12.
        EXPECT_EQ(
            sim.Words(7, SimBank::Holding, 0xF000, 9), TQuorvaPProfile::FromModelText("FE:3.12").IdentificationWords());
        // The frame asks address FE (254) for three registers from F060. Three registers are six
        // data bytes, hence the 06 after the function code in the expected reply.
        const std::optional<QByteArray> mac = sim.Serve(QByteArray::fromHex("FE03F0600003"), false, 0);
        ASSERT_TRUE(mac.has_value());
        EXPECT_EQ(mac->toHex(), "fe0306001234abcdef") << "the MAC answers at 254";
        EXPECT_EQ(TQuorvaPProfile::FromModelText("P3:1.20").ModelCode, "FA");
        // Characters 8 to 11 of the identification text hold the firmware version.
        EXPECT_EQ(TQuorvaPProfile::FromModelText("FU6:2.05").IdentificationText().mid(8, 4), "2.05");
    }
};

// Model indexes start at 1 here, so types 0 to 3 become models 1 to 4. The form keeps its window
// in DeviceFrame and its address inside Settings, which WindowOf and Address hide from the shared
// test.
struct QuorvaRFamily {
    static constexpr const char* Name = "QuorvaR";
    static auto ReplyTable() { return QuorvaR::ReplyTable(); }
    using Form = TFormQuorvaRForm;
    using Window = TFormQuorvaR;
    static constexpr TDeviceFamilyId Family = dfQuorvaR;
    static TDeviceFamilyCreator Register() { return RegisterQuorvaRFamily(); }
    static constexpr int FirstType = 0, LastType = 3, FirstModel = 1;
    static TDeviceWindowLink* WindowOf(Form& form) { return form.DeviceFrame; }
    static QString Address(Form& form) { return form.Settings.General.Address; }
    // Sets the values that AfterAll looks for later. Only type 1 has logging enabled, and its
    // caption is the one expected to end in " *"; the item list and interval must come back from
    // SavedSettings.
    static void Prepare(TNewDevice& device, int type)
    {
        device.Memo = DeviceTypeText(type);
        device.LoggingEnabled = type == 1;
        device.MonItems = QStringLiteral("1,0,1,0,1");
        device.LogInterval = 7;
    }
    // The first type is 0, so forms[i] is the device of type i at address i + 10: forms[1] is at
    // 11 and forms[3] at 13. A different FirstType would shift these indexes.
    static void AfterAll(QList<Form*>& forms)
    {
        EXPECT_EQ(forms[1]->Caption(), "Quorva-R5 (COM1,11) *");
        EXPECT_EQ(forms[2]->Caption(), "Quorva-R6 (COM1,12)");
        TNewDevice saved;
        forms[0]->SavedSettings(saved);
        EXPECT_EQ(saved.MonItems, "1,0,1,0,1");
        EXPECT_EQ(saved.LogInterval, 7);

        // The Device Manager lists them with their own counters.
        forms[3]->CommStatus = 2;
        forms[3]->LostCount = 4;
        const QList<QStringList> rows = DeviceManagerRows();
        ASSERT_EQ(rows.size(), 4);
        // The row is looked up by its first cell, so the test does not depend on the order in
        // which the Device Manager lists the devices.
        const auto r7
            = std::find_if(rows.cbegin(), rows.cend(), [](const QStringList& r) { return r[0] == "Quorva-R7"; });
        ASSERT_NE(r7, rows.cend());
        EXPECT_EQ(r7->mid(1, 2), QStringList({ "COM1", "13" }));
        // contains() on a string list compares whole cells, so the "4" below cannot be matched by
        // a cell that merely has a 4 in it, such as "14".
        EXPECT_TRUE(r7->contains("Failure"));
        EXPECT_TRUE(r7->contains("4"));

        // Minimised, the form gives up its window; back, it builds a new one.
        QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(forms[0]->DeviceForm()->parentWidget());
        sub->showMinimized();
        // The window is given up by this explicit call, while after showNormal nothing more is
        // called: the form has to build its window in response to being restored.
        forms[0]->FreeDeviceFrame();
        EXPECT_EQ(forms[0]->DeviceFrame, nullptr);
        sub->showNormal();
        EXPECT_TRUE(forms[0]->DeviceFrame);
    }

    static void Profile(MeterSim& sim) { TQuorvaRProfile::FromModelText("R7").ApplyTo(sim, 7); }
    // Neither firmware nor model enters these reads, so one pass over the pages covers the family.
    // The first two are plain character constants and need converting to QString.
    static QList<std::pair<QString, std::string>> Reads()
    {
        QList<std::pair<QString, std::string>> reads;
        for (const char* read : { QuorvaR::IdentificationRead, QuorvaR::GeneralRead })
            reads.append({ QString::fromLatin1(read), "first reads" });
        for (int page = 0; page < QuorvaR::PageCount; ++page)
            for (const QString& read : QuorvaR::PageReads(page) + QuorvaR::CyclicReads(page))
                reads.append({ read, "page " + std::to_string(page) });
        return reads;
    }
    static void ProfileExtras(MeterSim& sim)
    {
        // The trailing spaces belong to the expected value: the identification text is compared
        // with its padding.
        EXPECT_EQ(TQuorvaRProfile::FromModelText("Quorva-R4:1A").IdentificationText(), "BA02123456          ");
        EXPECT_EQ(TQuorvaRProfile::FromModelText("BC").ModelCode, "BC");
        // An address write moves the unit.
        ASSERT_TRUE(sim.Serve(QByteArray::fromHex("07061001000B"), false, 0).has_value());
        EXPECT_TRUE(sim.HasUnit(11));
        EXPECT_FALSE(sim.HasUnit(7));
    }
};

// Declaring Models sends this family down the per-model branch of the read test, so Profile and
// Reads take a model index and each model gets a simulator of its own.
struct Ombrel850Family {
    static constexpr const char* Name = "Ombrel850";
    static auto ReplyTable() { return Ombrel850ReplyTable(); }
    using Form = TFormOmbrel850Form;
    using Window = TFormOmbrel850;
    static constexpr TDeviceFamilyId Family = dfOmbrel850;
    static TDeviceFamilyCreator Register() { return RegisterOmbrel850Family(); }
    static constexpr int FirstType = 17, LastType = 20, FirstModel = 0;
    static TDeviceWindowLink* WindowOf(Form& form) { return form.DeviceWindow; }
    static QString Address(Form& form) { return form.GeneralSettings.Address; }
    static void Prepare(TNewDevice& device, int) { device.Memo = device.TypeName; }
    // mid(1) drops the first listed name, so the comparison covers the last three types.
    static void AfterAll(QList<Form*>&)
    {
        // The Device Manager lists them by their type names.
        EXPECT_EQ(DeviceManagerTypes().mid(1), QStringList({ "Ombrel 851", "Ombrel 852", "Ombrel 861" }));
    }

    // One strict unit per model: every page, cyclic, record and first read of every firmware line.
    static constexpr int Models = 4;
    static void Profile(MeterSim& sim, int model)
    {
        TOmbrel850Profile::ForModel(model).ApplyTo(sim, 7);
        sim.Unit(7)->Strict = true;
    }
    // Covers 6 firmware texts and 23 pages, 138 poll states for one model. Pages start at -1, so
    // the read builders must cope with an index below the first page, and whatever they return
    // there must be served too.
    static QList<std::pair<QString, std::string>> Reads(int model)
    {
        QList<std::pair<QString, std::string>> reads;
        for (const char* fw : { "1.00", "2.05", "2.10", "2.20", "2.60", "A.01" })
            for (int page = -1; page <= 21; ++page) {
                const TOmbrel850PollState s { fw, model, true };
                for (const QString& read : Ombrel850PageReads(page, s) + Ombrel850CyclicSequence(page, s)
                        + Ombrel850RecordLoop(page) + Ombrel850FirstReads(model)
                        + QStringList { Ombrel850IdentificationRead })
                    reads.append({ read, "page " + std::to_string(page) + " firmware " + fw });
            }
        return reads;
    }
    // Runs after the reads of each model and on the same simulator, so all four models have to
    // give the same MAC.
    static void ModelExtras(MeterSim& sim)
    {
        const std::optional<QByteArray> mac = sim.Serve(QByteArray::fromHex("FE03F0600003"), false, 0);
        ASSERT_TRUE(mac.has_value());
        EXPECT_EQ(mac->toHex(), "fe0306001a2b3c4d5e") << "the MAC answers at 254";
    }
    static void ProfileExtras(MeterSim&)
    {
        // In "HS-1HW011.10240117" the first four characters are the model code and characters 8 to
        // 11 are the firmware "1.10"; the two checks below cut out these same parts.
        EXPECT_EQ(TOmbrel850Profile::FromModelText("Ombrel 861:1.10").IdentificationText(), "HS-1HW011.10240117");
        EXPECT_EQ(TOmbrel850Profile::FromModelText("HC1:2.07").IdentificationText().left(4), "HC-1");
        EXPECT_EQ(TOmbrel850Profile::FromModelText("").IdentificationText().mid(8, 4), "2.60");
    }
};

// Names a Line, so its devices are made on the real connection class instead of the test one. It
// has no Address member, which leaves the General page's address unchecked, in keeping with
// LoadSettings being false.
struct QuorvaFamily {
    static constexpr const char* Name = "Quorva";
    static auto ReplyTable() { return Quorva::ReplyTable(); }
    using Form = TFormQuorvaForm;
    using Window = TFormQuorva;
    using Line = TFormPModbus;
    static constexpr TDeviceFamilyId Family = dfQuorva;
    static TDeviceFamilyCreator Register() { return RegisterQuorvaFamily(); }
    static constexpr int FirstType = 13, LastType = 14, FirstModel = 0;
    static constexpr bool LoadSettings = false;
    static TDeviceWindowLink* WindowOf(Form& form) { return form.DeviceWindow; }
    // Called for each form right after it is created, before the next type is made.
    static void Check(Form& form)
    {
        EXPECT_EQ(form.MonitoringTemplateName, "Mon_Quorva");
        EXPECT_EQ(form.MonitoringValues.RealTime.size(), 32);
    }

    static void Profile(MeterSim& sim)
    {
        TQuorvaProfile::FromModelText("Quorva-S").ApplyTo(sim, 7);
        sim.Unit(7)->Strict = true;
    }
    static QList<std::pair<QString, std::string>> Reads()
    {
        QList<std::pair<QString, std::string>> reads;
        for (const char* read : { Quorva::IdentificationRead, Quorva::GeneralBlockRead })
            reads.append({ QString::fromLatin1(read), "first reads" });
        for (int page = Quorva::pgRealTime; page <= Quorva::pgAlarm; ++page)
            for (const QString& read : Quorva::PageReads(page) + Quorva::CyclicSequence(page))
                reads.append({ read, "page " + std::to_string(page) });
        return reads;
    }
};

struct Ferix600Family {
    static constexpr const char* Name = "Ferix600";
    static auto ReplyTable() { return Ferix600ReplyTable(); }
    using Form = TFormFerix600Form;
    using Window = TFormFerix600;
    static constexpr TDeviceFamilyId Family = dfFerix600;
    static TDeviceFamilyCreator Register() { return RegisterFerix600Family(); }
    static constexpr int FirstType = 15, LastType = 16, FirstModel = 0;
    static TDeviceWindowLink* WindowOf(Form& form) { return form.DeviceWindow; }
    static QString Address(Form& form) { return form.Address; }

    // One strict unit per group: the 620 and the 640.
    static constexpr int Models = 2;
    static void Profile(MeterSim& sim, int group)
    {
        // The 640's record log lives as long as the unit answers from it.
        static std::shared_ptr<TFerix600RecordLog> log;
        // The static pointer keeps one log at a time: setting up the 640 replaces what the 620
        // left. That works because the read test destroys one group's simulator before it sets up
        // the next.
        log = TFerix600Profile::FromModelText(group == 0 ? "621" : "641:2.20:L").ApplyTo(sim, 7);
        sim.Unit(7)->Strict = true;
    }
    // The group index serves as the model index in all read builders: 0 for the 620, 1 for the
    // 640.
    static QList<std::pair<QString, std::string>> Reads(int group)
    {
        QList<std::pair<QString, std::string>> reads;
        for (const char* fw : { "1.00", "2.00", "A.01" }) {
            for (const QString& read : Ferix600FirstReads(group, fw) + QStringList { Ferix600IdentificationRead }
                    + Ferix600MonitoringReads(group, fw, true, true))
                reads.append({ read, std::string("first and logging reads, firmware ") + fw });
            // The data-log pages are the 640 group's.
            for (int page = fpRealTime; page <= (group == 1 ? fpDataLogSettings : fpGeneral); ++page) {
                QStringList pageReads = Ferix600PageReads(page, group, fw);
                // One step variable serves all eight turns instead of starting at 0 each time, so
                // the cyclic reads can move on from turn to turn. Turns that give an empty text
                // add nothing.
                int step = 0;
                for (int turn = 0; turn < 8; ++turn)
                    if (const QString cyclic = Ferix600CyclicRead(page, group, fw, step); !cyclic.isEmpty())
                        pageReads += cyclic;
                for (const QString& read : pageReads)
                    reads.append({ read, "page " + std::to_string(page) + " firmware " + fw });
            }
        }
        return reads;
    }
};

// The connection the family's devices are made on: a test line, or the real connection object.
template <class F> struct LineOf {
    using Type = TestConnection;
};
// Chosen over the general template only when the family declares a Line type, as QuorvaFamily
// does; the other five fall back to TestConnection.
template <class F>
requires requires
{
    typename F::Line;
}
struct LineOf<F> {
    using Type = typename F::Line;
};
template <class F> using HostOf = FactoryHost<typename LineOf<F>::Type>;

// Has no state: it exists to carry the family type into the typed tests.
template <class F> class FamilyTables : public ::testing::Test {
};

using Families
    = ::testing::Types<QuorvaKFamily, QuorvaPFamily, QuorvaRFamily, Ombrel850Family, QuorvaFamily, Ferix600Family>;

// GoogleTest calls GetName for the suffix of each typed suite, so results read
// FamilyTables/QuorvaK instead of FamilyTables/0. The index it passes is not needed.
class FamilyName {
public:
    template <class F> static std::string GetName(int) { return F::Name; }
};

TYPED_TEST_SUITE(FamilyTables, Families, FamilyName);

// ---- device types ----

TYPED_TEST(FamilyTables, DeviceTypesCreateTheFormWithItsWindow)
{
    using F = TypeParam;
    // Declared outside the inner block so that the registration outlives the host and the devices
    // made through it.
    const FamilyRegistration family(F::Family, F::Register);
    {
        HostOf<F> host;
        // The test line has a Running flag, which is switched off here. The real connection has no
        // such member and needs its name set instead; either way Name() is expected to give
        // "COM1", which the captions and Device Manager rows rely on.
        if constexpr (requires { host.Line.Running; })
            host.Line.Running = false;
        else
            host.Line.ConnectionName = QStringLiteral("COM1");
        QList<typename F::Form*> forms;
        for (int type = F::FirstType; type <= F::LastType; ++type) {
            TNewDevice device;
            device.ConnectionName = host.Line.Name();
            device.TypeIndex = type;
            device.TypeName = DeviceTypeText(type); // as the Add Device dialog gives it
            // Gives each device an address of its own that can be told from its type: type 8 gets
            // 18. The highest type used, 20, gives 30.
            device.Address = static_cast<std::uint8_t>(type + 10);
            // Optional members of a family are detected at compile time: a missing one makes the
            // requires expression false instead of breaking the build. A misspelt member is
            // therefore skipped silently, not reported.
            if constexpr (requires { F::LoadSettings; })
                device.LoadSettings = F::LoadSettings;
            else
                device.LoadSettings = true;
            if constexpr (requires { F::Prepare(device, type); })
                F::Prepare(device, type);
            auto* form = TDeviceFormWidget::DeviceOf<typename F::Form>(CreateDeviceWindow(device));
            // Stops the test here, since every check below dereferences the form.
            ASSERT_TRUE(form) << type;
            forms.append(form);
            // For type 2 of the R family this is 2 - 0 + 1 = 3.
            EXPECT_EQ(form->ModelIndex, type - F::FirstType + F::FirstModel);
            EXPECT_EQ(form->DeviceTypeIndex, type);
            EXPECT_TRUE(dynamic_cast<typename F::Window*>(F::WindowOf(*form))) << type;
            EXPECT_EQ(host.Area.activeSubWindow()->widget(), form->DeviceForm());
            if constexpr (requires { F::Address(*form); }) {
                EXPECT_EQ(F::Address(*form), QString::number(type + 10)) << "the General page's address";
            }
            if constexpr (requires { F::Check(*form); }) {
                F::Check(*form);
            }
        }
        // Each device must have attached itself exactly once: for types 8 to 12 that makes five.
        EXPECT_EQ(host.Attached.size(), F::LastType - F::FirstType + 1);
        // Has to come before the devices are detached, because its captions and Device Manager
        // rows include the connection's name.
        if constexpr (requires { F::AfterAll(forms); })
            F::AfterAll(forms);
        // The devices let go of the line before the block ends and the host is destroyed together
        // with it.
        for (TModbusDevice* device : host.Attached)
            device->SetConnection(nullptr);
    }
}

// ---- the simulated meter ----

// Every read is answered in full, with its own function code; a strict unit refuses any register it
// was not given.
void ServeAll(MeterSim& sim, const QList<std::pair<QString, std::string>>& reads)
{
    // The pair is copied, so the address can be rewritten and the commas removed without touching
    // the caller's list.
    for (auto [read, where] : reads) {
        // The meter sits at address 7, so the leading 01, 99 or 00 of a listed read is replaced:
        // "01,03,08,00,00,0F" goes out as 07030800000F. Reads to FE keep their address and depend
        // on the unit also answering at 254.
        if (read.startsWith("01") || read.startsWith("99") || read.startsWith("00"))
            read.replace(0, 2, "07");
        const QByteArray request = QByteArray::fromHex(read.remove(',').toLatin1());
        const std::optional<QByteArray> reply = sim.Serve(request, false, 0);
        // A failure leaves ServeAll but not the test that called it, so the remaining reads are
        // skipped while the family's extra checks still run.
        ASSERT_TRUE(reply.has_value()) << read.toStdString() << " " << where;
        // An exception reply carries the function code with its top bit set, so a refused 03 read
        // comes back as 83 and fails here although there was an answer.
        EXPECT_EQ(static_cast<std::uint8_t>(reply->at(1)), static_cast<std::uint8_t>(request.at(1)))
            << read.toStdString() << " " << where;
    }
}

TYPED_TEST(FamilyTables, ProfileAnswersEveryReadOfTheFamily)
{
    using F = TypeParam;
    if constexpr (requires { F::Models; }) {
        for (int model = 0; model < F::Models; ++model) {
            // A new simulator for each model keeps registers of the previous one from answering a
            // read that this model's profile lacks.
            MeterSim sim;
            F::Profile(sim, model);
            ServeAll(sim, F::Reads(model));
            if constexpr (requires { F::ModelExtras(sim); })
                F::ModelExtras(sim);
        }
        // No simulator is in scope at this point, so the requires expression declares a parameter
        // for the check. The extras then get an empty simulator without any unit, unlike in the
        // other branch, where they use the one that has just served the reads.
        if constexpr (requires(MeterSim & sim) { F::ProfileExtras(sim); }) {
            MeterSim sim;
            F::ProfileExtras(sim);
        }
    } else {
        MeterSim sim;
        F::Profile(sim);
        ServeAll(sim, F::Reads());
        if constexpr (requires { F::ProfileExtras(sim); })
            F::ProfileExtras(sim);
    }
}

// ---- the reply tables ----

// Every row of a family's reply table is reached: it has its decoder and takes its first count, and
// no row before it at the same start takes one of its counts for the same meters (the loop stops at
// the first row that takes a reply, so such a row's block would never be decoded).
TYPED_TEST(FamilyTables, EveryReplyRowHasItsDecoderAndIsReached)
{
    const auto table = TypeParam::ReplyTable();
    // Without this an empty table would pass, since the loop would have nothing to check.
    ASSERT_FALSE(table.empty());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& row = table[i];
        SCOPED_TRACE(testing::Message() << std::hex << row.Start << " " << row.Decodes);
        EXPECT_TRUE(row.Decode);
        EXPECT_TRUE(row.Accepts(row.Counts[0]));
        for (std::size_t j = 0; j < i; ++j) {
            const auto& before = table[j];
            // An earlier row competes when it has the same start and either no condition, which
            // makes it apply to all meters, or the same condition as this row. Rows with two
            // different conditions are taken to be for different meters.
            if (before.Start != row.Start || (before.When && before.When != row.When))
                continue;
            // Entries of 0 are passed over. If an unconditional earlier row takes 15 words and
            // this one lists 15 and 30 at the same start, the check fails for 15, because such a
            // reply would stop at the earlier row.
            for (const int count : row.Counts)
                EXPECT_FALSE(count > 0 && before.Accepts(count))
                    << std::dec << count << " words are taken by the row before, " << before.Decodes;
        }
    }
    // Shows in the test output how many rows were gone through for the family.
    std::printf("%s: %zu reply rows\n", TypeParam::Name, table.size());
}

} // namespace
