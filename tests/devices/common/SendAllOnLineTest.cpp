// Send All on a live meter, whole or nothing and scaled by the ratios it sends: five families'
// rigs (see SendAllOnLineFixture.h; the Ferix 600's lives apart, its names clash with the Quorva K's).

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
#include "SendAllOnLineFixture.h"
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
#include "glbOmbrel850Reads.h"
#include "glbQuorvaKReads.h"
#include "glbQuorvaPReads.h"
#include "glbQuorvaRReads.h"

namespace {

// The fixture takes a rig as a type, so its members are static. SetUp uses them in a fixed order:
// Register, LoadMeter, Make, Identified, PageReads, Complete, and only then is the settings file
// exported. A rig may leave out Setpoints and NewTransformersAndSetpoints: without Setpoints the
// ratio test skips itself.
struct QuorvaRig {
    using Form = TFormQuorvaForm;
    static constexpr TDeviceFamilyId Family = dfQuorva;
    // SetUp hands the address of this function to FamilyRegistration and keeps that registration
    // until TearDown has destroyed the form.
    static TDeviceFamilyCreator Register() { return RegisterQuorvaFamily(); }
    // A General page refused by one field after the address was typed; another page that is accepted.
    static constexpr const char* AddressEdit = "EditAddress";
    // The move test uses this edit too: it must be filled while the meter answers and empty after
    // the move, so it has to be one that the meter's values fill.
    static constexpr const char* SpoiltEdit = "EditPT1";
    // A well-formed number that the field still refuses, so the page fails on the value and not on
    // its syntax.
    static constexpr const char* SpoiltText = "0";
    static constexpr const char* Refused = "PT1";
    // Must still read 5 after the accepted page's update and after Send All, which shows that the
    // typed 9 was not written. The move test sets it to 99.
    static constexpr int AddressRegister = 0x0101;
    // Compared with the whole text of each leaf in the settings tree, so it must match exactly.
    static constexpr const char* OtherPage = "Alarm";
    // The fixture expects no answer to be left pending, so the list may not be longer than the
    // questions the page's update asks.
    static QList<PromptAnswer> OtherAnswers() { return { PromptAnswer::Yes }; }
    static std::unique_ptr<Form> Make()
    {
        return std::make_unique<Form>(nullptr, 1, DeviceWindowClassOf<TFormQuorva>());
    }
    static void LoadMeter(MeterSim& sim)
    {
        // PT 400:100 (ratio 4), CT 100:1 (ratio 100: a 1 A meter).
        TQuorvaProfile meter = TQuorvaProfile::FromModelText(QStringLiteral("Quorva-S:1A"));
        // Identified waits for this very value as text. If one changes without the other, SetUp
        // waits its 20 seconds and fails.
        meter.Pt1 = 400;
        meter.Pt2 = 100;
        meter.Ct1 = 100;
        meter.Address = 5;
        meter.ApplyTo(sim, 5);
    }
    static bool Identified(const Form& f) { return f.GeneralSettings.PT1 == "400"; }
    // Reads 0x1F = 31 registers from 0x0330, up to 0x034E, which covers both registers checked in
    // Setpoints. PT1 is already known by now, because Identified has waited for it.
    static QStringList PageReads(const Form&) { return { QStringLiteral("01,03,03,30,00,1F") }; }
    // Runs after the page reads and before the export, so the export is made from a form that
    // holds 15 here.
    static void Complete(Form& f) { f.GeneralSettings.DemandWndInterval = QStringLiteral("15"); }
    static void PutAddressBack(Form& f) { f.GeneralSettings.Address = QStringLiteral("5"); }
    // A read of one register, so Writes drops it. WaitBehind ignores the first field and looks for
    // the rest in the request log; a poll that sent the same read could end the wait too early.
    static QString Marker() { return QStringLiteral("01,03,01,00,00,01"); }
    static QList<PromptAnswer> Answers() { return {}; }
    // PT 800:100 (ratio 8), CT 200:1 (ratio 200): 230 V on Va, 100 kW total.
    static TKeys NewTransformersAndSetpoints()
    {
        // Edit finds each key by name in whichever section holds it and fails if the exported file
        // lacks it. PT2 is not listed, so it stays at the 100 from LoadMeter and the new ratio is
        // 800 / 100 = 8.
        return { { "PT1", "800" }, { "CT1", "200" }, { "AlarmRule1Items", "1" }, { "AlarmRule1TargetValue", "230" },
            { "AlarmRule2Items", "17" }, { "AlarmRule2TargetValue", "100" } };
    }
    // 230 / 8 x 10 = 287.5 and 100 / 8 / 200 x 1000 = 62.5, halves to even (575 and 250 at the old ratios).
    static QList<TSetpoint> Setpoints() { return { { 0x0336, 288 }, { 0x0339, 62 } }; }
    // Each case starts from a fresh import, which has to undo what the case before it spoilt; only
    // the address is put back by PutAddressBack. The last answer of each list closes the refusal's
    // own message.
    static QList<TRefusal<Form>> Refusals()
    {
        return {
            { "domain",
                [](Form& f) {
                    // Rules counts from 0 and the message from 1, so index 2 is the rule reported
                    // as #3. The text "high" cannot be read as a number.
                    f.AlarmSettings.Rules[2] = { true, 1, 1, "high", false, false };
                },
                "Alarm #3 Setpoint", { PromptAnswer::Ok } },
            { "address", [](Form& f) { f.GeneralSettings.Address = "0"; }, "Address", { PromptAnswer::Ok } },
        };
    }
};

struct QuorvaRRig {
    using Form = TFormQuorvaRForm;
    static constexpr TDeviceFamilyId Family = dfQuorvaR;
    static TDeviceFamilyCreator Register() { return RegisterQuorvaRFamily(); }
    // A General page refused by one field after the address was typed; another page that is accepted.
    static constexpr const char* AddressEdit = "EditDevAddr";
    static constexpr const char* SpoiltEdit = "EditPT1";
    static constexpr const char* SpoiltText = "abc";
    static constexpr const char* Refused = "PT1";
    static constexpr int AddressRegister = 0x1001;
    static constexpr const char* OtherPage = "Alarm";
    static QList<PromptAnswer> OtherAnswers() { return { PromptAnswer::Yes }; }
    static std::unique_ptr<Form> Make() { return std::make_unique<Form>(nullptr, 4, QuorvaRWindowClass()); }
    static void LoadMeter(MeterSim& sim)
    {
        // PT 400.0:100.0 (ratio 4), CT 100:5 (ratio 20).
        TQuorvaRProfile meter = TQuorvaRProfile::FromModelText(QStringLiteral("R7"));
        // In tenths, so 4000 is 400.0. The settings file takes plain units instead: its PT1 of 800
        // is written without the extra digit.
        meter.Pt1Tenths = 4000;
        meter.Pt2Tenths = 1000;
        meter.Ct1 = 100;
        meter.ApplyTo(sim, 5);
    }
    // Once the window's first show has built its page (which queues that page's reads).
    static bool Identified(const Form& f)
    {
        // The cast gives null when there is no window or it is of another type; Identified then
        // stays false and SetUp goes on waiting.
        const auto* window = dynamic_cast<const TFormQuorvaR*>(f.DeviceFrame);
        return f.IdentificationKnown && f.RatiosKnown && window && window->PageFrame;
    }
    static QStringList PageReads(const Form&)
    {
        QStringList reads;
        // Both ends are included, which makes eight pages. Unlike the K, P and Ombrel rigs, the
        // reads do not depend on the form's poll state.
        for (int page = 43; page <= 50; ++page)
            reads += QuorvaR::PageReads(page);
        return reads;
    }
    static void Complete(Form&) { }
    static void PutAddressBack(Form& f) { f.Settings.General.Address = "5"; }
    // The first field is 00 here and 01 in the other rigs; WaitBehind cuts it off before
    // comparing, so the difference has no effect on the wait.
    static QString Marker() { return QStringLiteral("00,03,10,00,00,01"); }
    static QList<PromptAnswer> Answers() { return {}; }
    static TKeys NewTransformersAndSetpoints()
    {
        // With CT 200:5 the ratio is 40, so the total of 100 kW becomes 100 / 8 / 40 x 1000 =
        // 312.5, which rounds to the even 312. At the old ratios, 4 and 20, it would be 1250.
        return { { "PT1", "800" }, { "PT2", "100" }, { "CT1", "200" }, { "AlarmRule1Items", "1" },
            { "AlarmRule1TargetValue", "230" }, { "AlarmRule2Items", "17" }, { "AlarmRule2TargetValue", "100" },
            { "UaEligibleUpperLimit", "250" } };
    }
    // The eligibility limit too: 250 / 8 x 10 = 312.5 (625 at the old ratio).
    static QList<TSetpoint> Setpoints() { return { { 0x14F2, 288 }, { 0x14F7, 312 }, { 0x32A8, 312 } }; }
    static QList<TRefusal<Form>> Refusals()
    {
        return {
            { "domain", [](Form& f) { f.Settings.Other.TrendRecordTimeInterval = "1.5"; }, "Logging Data Interval",
                { PromptAnswer::Ok } },
            { "address", [](Form& f) { f.Settings.General.Address = "0"; }, "Address", { PromptAnswer::Ok } },
        };
    }
};

struct QuorvaKRig {
    using Form = TFormQuorvaKForm;
    static constexpr TDeviceFamilyId Family = dfQuorvaK;
    static TDeviceFamilyCreator Register() { return RegisterQuorvaKFamily(); }
    // A General page refused by one field after the address was typed; another page that is accepted.
    static constexpr const char* AddressEdit = "EditDevAddr";
    static constexpr const char* SpoiltEdit = "EditPT1";
    static constexpr const char* SpoiltText = "49.9";
    static constexpr const char* Refused = "PT1";
    static constexpr int AddressRegister = 0x1001;
    static constexpr const char* OtherPage = "Alarm";
    static QList<PromptAnswer> OtherAnswers() { return { PromptAnswer::Yes }; }
    static std::unique_ptr<Form> Make()
    {
        return std::make_unique<Form>(nullptr, 4, DeviceWindowClassOf<TFormQuorvaK>());
    }
    static void LoadMeter(MeterSim& sim)
    {
        // PT 400.0:100.0 (ratio 4), CT 200:5 (ratio 40); both channels at address 5.
        TQuorvaKProfile meter = TQuorvaKProfile::FromModelText(QStringLiteral("KZ:1.01"));
        // Only the address is set here. The PT and CT come from the profile itself, so the words
        // in Setpoints rest on its defaults.
        meter.Address = 5;
        meter.ApplyTo(sim, 5);
        sim.SetAlias(254, 5);
    }
    static bool Identified(const Form& f) { return !f.GeneralSettings.PT1.isEmpty() && !f.FirmwareVersion.isEmpty(); }
    static QStringList PageReads(const Form& f)
    {
        QStringList reads;
        // Pages 28 to 31 are not read. SetUp calls this after Identified has held, so the poll
        // state is that of a form which already knows its firmware version.
        for (int page : { 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 32, 33, 34, 35 })
            reads += QuorvaKPageReads(page, f.PollState());
        return reads;
    }
    static void Complete(Form& f)
    {
        // Values the meter's zeros would not pass.
        f.WaveformSettings.RatedUWave = QStringLiteral("220");
        f.WaveformSettings.RatedIWave = QStringLiteral("5");
    }
    // The address case spoils Address2 and leaves Address alone, so the good value can be copied
    // from there.
    static void PutAddressBack(Form& f) { f.GeneralSettings.Address2 = f.GeneralSettings.Address; }
    static QString Marker() { return QStringLiteral("01,03,10,00,00,01"); }
    // The three network modules ask about their restart.
    static QList<PromptAnswer> Answers() { return { PromptAnswer::No, PromptAnswer::No, PromptAnswer::No }; }
    static TKeys NewTransformersAndSetpoints()
    {
        return { { "PT1", "800" }, { "CT1", "400" }, { "AlarmRule1Items", "1" }, { "AlarmRule1TargetValue", "230" },
            { "AlarmRule2Items", "17" }, { "AlarmRule2TargetValue", "100" } };
    }
    // Ratios 8 and 80: 230 / 8 x 10 = 287.5, 100 / 8 / 80 x 1000 = 156.25 (575 and 625 at the old ones).
    static QList<TSetpoint> Setpoints() { return { { 0x1050, 288 }, { 0x1055, 156 } }; }
    static QList<TRefusal<Form>> Refusals()
    {
        // The answers show where each refusal falls in the run. The waveform and holiday pages are
        // refused after the three network questions, so three No answers come before the Ok, while
        // the address is refused before any question is asked.
        return {
            { "domain", [](Form& f) { f.WaveformSettings.RatedUWave = "220.5"; }, "Rated Voltage",
                { PromptAnswer::No, PromptAnswer::No, PromptAnswer::No, PromptAnswer::Ok } },
            { "range",
                [](Form& f) {
                    // 2031 - 2020 = 11, which is over ten whether or not both end years are
                    // counted.
                    f.TouHolidaySettings.HolidayStartYear = "2020";
                    f.TouHolidaySettings.HolidayEndYear = "2031";
                },
                "The scope of Holiday-setting is more than 10!",
                { PromptAnswer::No, PromptAnswer::No, PromptAnswer::No, PromptAnswer::Ok } },
            { "address", [](Form& f) { f.GeneralSettings.Address2 = "248"; }, "Address (Channel 2)",
                { PromptAnswer::Ok } },
        };
    }
};

struct QuorvaPRig {
    using Form = TFormQuorvaP5Form;
    static constexpr TDeviceFamilyId Family = dfQuorvaP;
    static TDeviceFamilyCreator Register() { return RegisterQuorvaPFamily(); }
    // A General page refused by one field after the address was typed; another page that is accepted.
    static constexpr const char* AddressEdit = "EditDevAddr";
    static constexpr const char* SpoiltEdit = "EditPT1";
    static constexpr const char* SpoiltText = "abc";
    static constexpr const char* Refused = "PT1";
    static constexpr int AddressRegister = 0x1001;
    static constexpr const char* OtherPage = "Digital I/O";
    static QList<PromptAnswer> OtherAnswers() { return { PromptAnswer::Yes }; }
    static std::unique_ptr<Form> Make()
    {
        // The 2 is the same model number that LoadMeter gives to ForModel; change them together.
        return std::make_unique<Form>(nullptr, 2, DeviceWindowClassOf<TFormQuorvaP5>());
    }
    static void LoadMeter(MeterSim& sim)
    {
        // PT 400.0:100.0 (ratio 4), CT 200:5 (ratio 40).
        TQuorvaPProfile meter = TQuorvaPProfile::ForModel(2, "3.01");
        meter.Address = 5;
        meter.ApplyTo(sim, 5);
        sim.SetAlias(254, 5);
    }
    static bool Identified(const Form& f) { return !f.GeneralSettings.PT1.isEmpty() && !f.FirmwareVersion.isEmpty(); }
    static QStringList PageReads(const Form& f)
    {
        QStringList reads;
        for (int page : { 8, 9, 10, 11, 16, 17 })
            reads += QuorvaPPageReads(page, f.PollState());
        return reads;
    }
    static void Complete(Form& f)
    {
        // Set on the form before the export, so that these values and not the ones read from the
        // meter are there when the file is written.
        f.NetModuleSettings.MNet_AutoIP = true;
        f.NetModuleSettings.MNet_ModbusPort = QStringLiteral("502");
        f.NetModuleSettings.MNet_WebPort = QStringLiteral("80");
        f.NetModule2Settings.MNet_MailInterval = QStringLiteral("0");
    }
    static void PutAddressBack(Form& f) { f.GeneralSettings.Address = QStringLiteral("5"); }
    static QString Marker() { return QStringLiteral("01,03,10,00,00,01"); }
    // Both network pages ask about the module's restart.
    static QList<PromptAnswer> Answers() { return { PromptAnswer::No, PromptAnswer::No }; }
    static TKeys NewTransformersAndSetpoints()
    {
        // The set points belong to the digital outputs in this family, and the item that goes with
        // 230 is number 2 where the other rigs use 1.
        return { { "PT1", "800" }, { "CT1", "400" }, { "DO1AlarmItems", "2" }, { "DO1AlarmSetpoint", "230" },
            { "DO2AlarmItems", "17" }, { "DO2AlarmSetpoint", "100" } };
    }
    // PT 800:100 gives 8 and CT 400:5 gives 80: 230 / 8 x 10 = 287.5 goes to the even 288, and 100
    // / 8 / 80 x 1000 = 156.25 to 156. The old ratios, 4 and 40, would give 575 and 625.
    static QList<TSetpoint> Setpoints() { return { { 0x190C, 288 }, { 0x190F, 156 } }; }
    static QList<TRefusal<Form>> Refusals()
    {
        // The mail interval is on the second network page, so the first page's restart question is
        // answered before the refusal. The holiday page is refused before either network question,
        // unlike in the K rig.
        return {
            { "domain", [](Form& f) { f.NetModule2Settings.MNet_MailInterval = "1.5"; }, "Mail Sending Interval",
                { PromptAnswer::No, PromptAnswer::Ok } },
            { "range",
                [](Form& f) {
                    f.TouHolidaySettings.HolidayStartYear = "2020";
                    f.TouHolidaySettings.HolidayEndYear = "2031";
                },
                "The scope of Holiday-setting is more than 10!", { PromptAnswer::Ok } },
            { "address", [](Form& f) { f.GeneralSettings.Address = "0"; }, "Address", { PromptAnswer::Ok } },
        };
    }
};

// Has no Setpoints, so the ratio test is skipped for this family and the other three tests run.
struct Ombrel850Rig {
    using Form = TFormOmbrel850Form;
    static constexpr TDeviceFamilyId Family = dfOmbrel850;
    static TDeviceFamilyCreator Register() { return RegisterOmbrel850Family(); }
    // A General page refused by one field after the address was typed; another page that is accepted.
    static constexpr const char* AddressEdit = "EditDevAddr";
    static constexpr const char* SpoiltEdit = "EditRatingU";
    static constexpr const char* SpoiltText = "abc";
    static constexpr const char* Refused = "Rated Voltage";
    static constexpr int AddressRegister = 0x0800;
    static constexpr const char* OtherPage = "Alarm";
    static QList<PromptAnswer> OtherAnswers() { return { PromptAnswer::Yes }; }
    static std::unique_ptr<Form> Make()
    {
        return std::make_unique<Form>(nullptr, 1, DeviceWindowClassOf<TFormOmbrel850>());
    }
    static void LoadMeter(MeterSim& sim)
    {
        TOmbrel850Profile::ForModel(1).ApplyTo(sim, 5);
        sim.SetAlias(254, 5);
    }
    static bool Identified(const Form& f)
    {
        // Both values must have arrived: the page reads are built from the form's state, and the
        // tests compare the address shown with 5.
        return !f.FirmwareVersion.isEmpty() && !f.GeneralSettings.Address.isEmpty();
    }
    static QStringList PageReads(const Form& f)
    {
        QStringList reads;
        for (int page : { 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 })
            reads += Ombrel850PageReads(page, f.PollState());
        return reads;
    }
    static void Complete(Form&) { }
    static void PutAddressBack(Form& f) { f.GeneralSettings.Address = QStringLiteral("5"); }
    // Reads the address register itself, 0x0800, whereas the R, K and P rigs read the register
    // just before theirs.
    static QString Marker() { return QStringLiteral("01,03,08,00,00,01"); }
    // The data logs' erase notice (they are sent), then both network modules' restart question.
    static QList<PromptAnswer> Answers() { return { PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::No }; }
    static QList<TRefusal<Form>> Refusals()
    {
        // Shared by the two holiday cases: the erase notice and both restart questions come before
        // that page is refused, and the final Ok closes the message. The address case is refused
        // right after the erase notice, so its list is shorter.
        const QList<PromptAnswer> toTheLastPage { PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::No,
            PromptAnswer::Ok };
        // Years counts from 0 and the message from 1, so Years[0] is reported as Year 1.
        return {
            { "domain", [](Form& f) { f.TouHolidaySettings.Years[0].HolidayNum = "1.5"; }, "Year 1 Holiday Number",
                toTheLastPage },
            { "range",
                [](Form& f) {
                    // 2020 to 2030 is a difference of only 10, but eleven years with both ends
                    // counted, and this case expects it to be refused.
                    f.TouHolidaySettings.HolidayStartYear = "2020";
                    f.TouHolidaySettings.HolidayEndYear = "2030";
                },
                "The scope of Holiday-setting is more than 10!", toTheLastPage },
            { "address", [](Form& f) { f.GeneralSettings.Address = "0"; }, "Address",
                { PromptAnswer::Yes, PromptAnswer::Ok } },
        };
    }
};

using Rigs = ::testing::Types<QuorvaRig, QuorvaRRig, QuorvaKRig, QuorvaPRig, Ombrel850Rig>;
// Runs the suite's four tests once for each rig in Rigs, so a new family is added to that list.
// The prefix must differ from the Ferix600 one used for the same suite.
INSTANTIATE_TYPED_TEST_SUITE_P(Families, SendAllOnLine, Rigs);

} // namespace
