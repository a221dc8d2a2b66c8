/*
 * Runs the shared builder and file checks over the write builders of the Ombrel 850, then tests
 * rules that tie several fields together. Ombrel850Cases owns one set of fields, the requests last
 * built, and the model and firmware that the builders read when they run. Each TBuilderCase works
 * on that shared state through lambdas, so cases run in turn and the object must outlive them.
 * NetModule2 changes the model and firmware for the whole object, so cases made for another model
 * have to be run before it is called.
 */
#include "IniFile.h"
#include "SettingsDomainFixture.h"
#include "glbOmbrel850DataLog.h"
#include "glbOmbrel850DigitalIO.h"
#include "glbOmbrel850Domains.h"
#include "glbOmbrel850Names.h"
#include "glbOmbrel850Settings.h"
#include "glbOmbrel850Tou.h"
#include "glbOmbrel850Writes.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

// ---- Ombrel 850 ----

struct Ombrel850Cases {
    // The setters hold pointers into this object, so it is assigned over and not replaced.
    TOmbrel850Fields F;
    QStringList Built;
    // Read by the lambdas at each build and file read, not when a case is made, while the domain
    // tables are picked at the making. The model must not change between the two, or values of one
    // model are checked by the builder of another.
    int Model = 2;
    QString Firmware = QStringLiteral("2.60");

    // Settings every builder takes as they are.
    static TOmbrel850Fields Valid()
    {
        // Each check changes one field of this set and expects that field to be named, so the rest
        // has to build without a refusal.
        TOmbrel850Fields f;
        TOmbrel850GeneralSettings& g = f.GeneralSettings;
        g.Password = "0";
        g.Address = g.Address2 = "1";
        g.Baudrate1 = g.Baudrate2 = "9600";
        g.EnergyPulseConst = "800";
        g.EnergyPulseWidth = "80";
        g.DemandCycle = g.DemandSubCycle = "15";
        g.CycleStartTime = g.CycleShowTime = g.BackLightTime = "10";
        g.PowerDecimal = "3";
        g.RatingU = "220";
        TOmbrel850UserAndCtSettings& u = f.UserAndCtSettings;
        u.ChCCT.fill("100");
        u.CTType = "80mA";
        TOmbrel850DigitalIOSettings& d = f.DigitalIOSettings;
        d.DIPulse.fill("1");
        d.DIdimension.fill("1.00");
        d.ROPulseWidth = d.ROOutPutTime = "100";
        TOmbrel850AlarmSettings& a = f.AlarmSettings;
        a.AlarmTarget.fill("50 %");
        a.AlarmDelay.fill("100");
        FillNetModuleSettings(f.NetModuleSettings);
        // The mail interval sits in a second struct that the shared fill above does not touch.
        f.NetModule2Settings.MNet_MailInterval = "5";
        for (TOmbrel850DataLogSettings& l : f.DataLogSettings) {
            l.Registers = "0";
            l.Sectors = l.Interval = "1";
            l.LoggingTimer = 0;
            l.ScheduledMode = true;
            l.ScheduledHour = l.ScheduledMinute = "0";
        }
        TOmbrel850TouSettings& t = f.TouSettings;
        t.YearTimeZoneNo = t.DailyMeterNo = t.DailyNo = t.TariffNo = t.WeekendNo = t.SpecialDayNo = "1";
        t.BalanceDay = "1";
        t.BalanceHour = "0";
        t.TimeZone.fill("01-01 01");
        t.OfficialHoliday.fill("01-01 01");
        // The reference is needed: the outer array holds arrays, and a copy would leave the fields
        // empty. The entry ends in 01 because "00:00 00" is the meter's empty entry.
        for (auto& day : t.DayTime)
            day.fill("00:00 01");
        TOmbrel850TouDstSettings& s = f.TouDstSettings;
        for (QString* text : { &s.DSTStartDay1, &s.DSTEndDay1, &s.DSTStartAjTime1, &s.DSTEndAjTime1, &s.DSTStartAjTime2,
                 &s.DSTEndAjTime2 })
            *text = "1";
        for (QString* text : { &s.DSTStartHour1, &s.DSTStartMinute1, &s.DSTEndHour1, &s.DSTEndMinute1, &s.DSTStartHour2,
                 &s.DSTStartMinute2, &s.DSTEndHour2, &s.DSTEndMinute2 })
            *text = "0";
        TOmbrel850TouHolidaySettings& h = f.TouHolidaySettings;
        // 2020 to 2029 is ten years counting both ends, the widest span the builder takes without
        // its own prompt.
        h.HolidayStartYear = "2020";
        h.HolidayEndYear = "2029";
        for (TOmbrel850HolidayYear& y : h.Years) {
            y.Hiliday.fill("01-01 01");
            y.YearSettings = "2020";
            y.HolidayNum = "0";
        }
        f.HolidayCodes.ActualDate.fill("01/01/2024");
        return f;
    }
    // Assigning into F keeps the pointers held by the setters valid.
    void Reset() { F = Valid(); }

    // A field set by its file key, as the settings file names it. An item index cannot hold a
    // fraction: such a text leaves it at a value no list has.
    std::map<QString, std::function<void(const QString&)>> Setters(const QList<TKeyedDomain>& fields)
    {
        std::map<QString, std::function<void(const QString&)>> set;
        // The table gives a key and a pointer into F for each setting, so the test reaches the
        // same field that the file code names by that key.
        for (const TSettingsFileKey& key : Ombrel850SettingKeys(F)) {
            // Only keys of this case get a setter. A domain whose key is not in the table stays
            // without one, and CheckBuilder then stops with "no way to set this field".
            const bool wanted
                = std::any_of(fields.begin(), fields.end(), [&key](const TKeyedDomain& d) { return d.Key == key.Key; });
            if (!wanted)
                continue;
            // get_if gives null when the field is of another kind. The pointer to the field is
            // copied into the setter, since the table entry itself is gone after the loop.
            if (QString* const* text = std::get_if<QString*>(&key.Field)) {
                set[key.Key] = [field = *text](const QString& v) { *field = v; };
            } else if (int* const* number = std::get_if<int*>(&key.Field)) {
                set[key.Key] = [field = *number](const QString& v) {
                    bool ok = false;
                    // "1.5" fails to parse, and without the ok flag it would become 0, a good
                    // first item, and the refusal the test waits for would not come.
                    const int value = v.toInt(&ok);
                    *field = ok ? value : std::numeric_limits<int>::min();
                };
            }
        }
        return set;
    }

    // The refusal of a build, or empty with its requests in Built.
    template <class B> QString Run(B build)
    {
        // Emptied first, because a build that throws never reaches the assignment and would leave
        // the requests of the build before.
        Built.clear();
        try {
            Built = build();
        } catch (const ESettingsFieldError& e) {
            Built.clear();
            return QString::fromStdString(e.what());
        }
        return {};
    }

    // Wraps a builder that returns requests or throws into the form the checks expect, a refusal
    // text with the requests in Built. The setters come from the same domain list as the rows, so
    // the two agree.
    TBuilderCase Case(const char* name, const QList<TKeyedDomain>& fields, std::function<QStringList()> build)
    {
        return { name, fields, [this] { Reset(); }, Setters(fields), [this, build] { return Run(build); }, &Built,
            [this](IniFile& ini) { Ombrel850::WriteSettingsFile(ini, F); },
            [this](const IniFile& ini) { Ombrel850::ReadSettingsFile(ini, F, Model); },
            QString::fromLatin1(Ombrel850::SettingsSection) };
    }

    TBuilderCase General()
    {
        return Case("Ombrel 850 General", Ombrel850::GeneralDomains(Model), [this] {
            const TOmbrel850GeneralWrite w = BuildOmbrel850GeneralWrite(
                F.GeneralSettings, F.GeneralSettingsSeals, F.GeneralSettings.Password, Model, Firmware);
            // The addresses have their own prompt ("Invalid device address"), named by the page too.
            if (w.InvalidAddress)
                throw ESettingsFieldError(QString(), w.AddressRefusal);
            return w.Requests;
        });
    }
    TBuilderCase UserAndCt()
    {
        return Case("Ombrel 850 User and CT", Ombrel850::UserAndCtDomains(),
            [this] { return BuildOmbrel850UserAndCtWrite(F.UserAndCtSettings, Model, Firmware); });
    }
    // The domains are picked for the model now and the builder reads it later; both must see the
    // same one.
    TBuilderCase DigitalIO()
    {
        return Case("Ombrel 850 DI, RO and Event", Ombrel850::DigitalIODomains(Model),
            [this] { return Ombrel850::BuildDigitalIOWrite(F.DigitalIOSettings, Model); });
    }
    TBuilderCase Alarm()
    {
        // The set points have a domain for each alarm, so the rows AlarmTarget1 to AlarmTarget10
        // are added to the table by number.
        QList<TKeyedDomain> fields = Ombrel850::AlarmDomains(Model);
        for (int n = 1; n <= 10; ++n)
            fields.append({ QStringLiteral("AlarmTarget%1").arg(n), Ombrel850::AlarmSetpointDomain(n) });
        return Case("Ombrel 850 Alarm", fields, [this] {
            std::array<int, 10> items {};
            return BuildOmbrel850AlarmWrite(F.AlarmSettings, Model, items);
        });
    }
    TBuilderCase NetModule()
    {
        TBuilderCase c = Case("Ombrel 850 Net Module", NetModuleAddressDomains() + NetModulePortDomains(),
            [this] { return BuildOmbrel850NetModuleWrite(F.NetModuleSettings); });
        TOmbrel850NetModuleSettings& n = F.NetModuleSettings;
        // Replaces the plain setters of these keys. A bare "256" would be no address at all; as
        // "256.168.  1.  2" only the first part is wrong, so the refusal can be tied to that part.
        SetAddressesByFirstPart(c,
            { { "MNet_IPAddr", &n.MNet_IPAddr }, { "MNet_SubnetMask", &n.MNet_SubnetMask },
                { "MNet_Gateway", &n.MNet_Gateway }, { "MNet_DNS1", &n.MNet_DNS1 }, { "MNet_DNS2", &n.MNet_DNS2 } });
        return c;
    }
    // From "2.20" the SMTP password takes 32 characters, else 12; models 2-3 send the description alone.
    TBuilderCase NetModule2(int model = 0, const char* firmware = "2.20")
    {
        // Stored in the object, since the builder's lambda reads them from there. They stay
        // changed after this call and also apply to cases made earlier.
        Model = model;
        Firmware = QString::fromLatin1(firmware);
        // The table and the builder get the same firmware: "2.10" gives false here and so the
        // shorter password, "2.20" gives true.
        return Case("Ombrel 850 Net Module 2", Ombrel850::NetModule2Domains(model, FirmwareFrom(Firmware, "2.20")),
            [this] { return BuildOmbrel850NetModule2Write(F.NetModule2Settings, Model, Firmware); });
    }
    TBuilderCase DataLog(int log, bool file)
    {
        const QList<TKeyedDomain> fields = file ? Ombrel850::DataLogFileDomains(log) : Ombrel850::DataLogDomains(log);
        return Case("Ombrel 850 Data Log", fields, [this, log] {
            // Logs count from 1 and the array from 0.
            const TOmbrel850DataLogSettings& s = F.DataLogSettings[static_cast<std::size_t>(log - 1)];
            // Registers that the (empty) item list does not hold give their own prompt and no
            // request: the field's domain has passed.
            return Ombrel850::BuildOmbrel850DataLogWrite(s, {}, log, Model).Requests;
        });
    }
    // The text of the entry `key` ("TimeZone3", "DayTime2_5", "Year0Hiliday7", "ActualDate4").
    QString& Entry(const QString& key)
    {
        // Finds the numbers of a key in order, and the start of the key tells which array they
        // index.
        const QRegularExpression number(QStringLiteral("\\d+"));
        auto it = number.globalMatch(key);
        const auto n = static_cast<std::size_t>(it.next().captured().toInt());
        TOmbrel850TouSettings& t = F.TouSettings;
        // Keys with one number must return before the second number is read below, as the iterator
        // has none left for them.
        if (key.startsWith(QLatin1String("TimeZone")))
            return t.TimeZone[n - 1];
        if (key.startsWith(QLatin1String("OfficialHoliday")))
            return t.OfficialHoliday[n - 1];
        if (key.startsWith(QLatin1String("ActualDate")))
            return F.HolidayCodes.ActualDate[n - 1];
        const auto second = static_cast<std::size_t>(it.next().captured().toInt() - 1);
        // The year counts from 0 and the holiday from 1, so "Year0Hiliday7" is
        // Years[0].Hiliday[6].
        if (key.startsWith(QLatin1String("Year")))
            return F.TouHolidaySettings.Years[n].Hiliday[second];
        // What remains is a day schedule, both numbers counted from 1: "DayTime2_5" is
        // DayTime[1][4].
        return t.DayTime[n - 1][second];
    }
    TBuilderCase Tou()
    {
        TBuilderCase c = Case("Ombrel 850 TOU", Ombrel850::TouDomains() + Ombrel850::TouDstDomains(),
            [this] { return Ombrel850::BuildOmbrel850TouWrite(F.TouSettings, F.TouDstSettings); });
        // The return type is written out because a lambda would otherwise return a copy of the
        // text, and the setter would not reach the entry.
        AddEntrySetters(c.Set, c.Fields, [this](const QString& key) -> QString& { return Entry(key); });
        c.TriedEntries = QStringList { "TimeZone1", "TimeZone14", "OfficialHoliday1", "OfficialHoliday30", "DayTime1_1",
            "DayTime8_14" };
        return c;
    }
    // For the file check the code rows are left out of Fields. Their setters and the ActualDate
    // names in TriedEntries then match no row and do nothing.
    TBuilderCase Holiday(bool file = false)
    {
        // The holiday-code rows live in the dialog's own files, not in the device's.
        TBuilderCase c = Case("Ombrel 850 Ten Years Holiday",
            file ? Ombrel850::HolidayDomains() : Ombrel850::HolidayDomains() + HolidayCodeDomains(), [this] {
                // A span of years beyond ten has its own prompt; the domain has passed.
                return Ombrel850::BuildOmbrel850HolidayWrite(F.TouHolidaySettings, F.HolidayCodes).Requests;
            });
        // Keys count from 1 and the arrays from 0: "HolidayCode1" sets HolidayCode[0].
        for (int n = 1; n <= HolidayCodeRowCount; ++n) {
            const auto k = static_cast<std::size_t>(n - 1);
            c.Set[QStringLiteral("HolidayCode%1").arg(n)]
                = [this, k](const QString& v) { F.HolidayCodes.HolidayCode[k] = v.toInt(); };
            c.Set[QStringLiteral("Sched%1").arg(n)]
                = [this, k](const QString& v) { F.HolidayCodes.Sched[k] = v.toInt(); };
        }
        AddEntrySetters(c.Set, c.Fields, [this](const QString& key) -> QString& { return Entry(key); });
        c.TriedEntries = QStringList { "Year0Hiliday1", "Year9Hiliday30", "ActualDate1", "ActualDate50" };
        return c;
    }
};

TEST(SettingsDomains, Ombrel850BuildersRefuseEveryFieldOutsideItsDomain)
{
    Ombrel850Cases o;
    // All of these are made and checked with model 2 and firmware 2.60, before NetModule2 changes
    // them below.
    TBuilderCase cases[]
        = { o.General(), o.UserAndCt(), o.DigitalIO(), o.Alarm(), o.NetModule(), o.Tou(), o.Holiday() };
    for (TBuilderCase& c : cases)
        CheckBuilder(c);
    for (int log = 1; log <= 3; ++log) {
        TBuilderCase c = o.DataLog(log, false);
        CheckBuilder(c);
    }
    for (auto [model, firmware] : { std::pair { 0, "2.20" }, std::pair { 1, "2.10" }, std::pair { 2, "2.60" } }) {
        // Made and checked within one turn, as the next call changes the model and firmware that
        // this case's builder reads.
        TBuilderCase net2 = o.NetModule2(model, firmware);
        CheckBuilder(net2);
    }
}

TEST(SettingsDomains, Ombrel850SettingsFileRefusesEveryValueOutsideItsDomain)
{
    Ombrel850Cases o;
    TBuilderCase general = o.General();
    // The address is the device's own and never taken from a file.
    general.Fields.removeIf([](const TKeyedDomain& d) { return d.Key == QLatin1String("Address"); });
    TBuilderCase cases[] = { general, o.UserAndCt(), o.DigitalIO(), o.Alarm(), o.NetModule(), o.DataLog(1, true),
        o.DataLog(2, true), o.DataLog(3, true), o.Tou(), o.Holiday(true) };
    for (TBuilderCase& c : cases)
        CheckFile(c);
    // Made only after the loop: it sets model 0, and the cases above would then build and read
    // with a model their domains were not picked for.
    TBuilderCase net2 = o.NetModule2();
    CheckFile(net2);
}

// The rules between fields that the domains alone do not give.
TEST(SettingsDomains, Ombrel850RulesBetweenFields)
{
    Ombrel850Cases o;
    // F starts out with default values, so it needs the valid set before the builds below, which
    // do not reset it themselves.
    o.Reset();
    // A CT type not chosen leaves the meter's own; a text that is no item of the list is refused.
    o.F.UserAndCtSettings.CTType.clear();
    TBuilderCase user = o.UserAndCt();
    EXPECT_EQ(user.Build(), QString());
    // Searches the joined requests, since the block must be missing from every one of them.
    EXPECT_FALSE(o.Built.join(' ').contains(QLatin1String("01,10,08,0D")));
    o.F.UserAndCtSettings.CTType = "5A";
    EXPECT_EQ(user.Build(), "CT Type: '5A' is not an item of the list");
    EXPECT_TRUE(o.Built.isEmpty());

    // An enabled alarm channel must watch an item; its condition goes as the meter holds it (the
    // meter's 0 too: the page asks for one where the user switches a channel on), and so does an
    // output past the relays. An output of no word at all is refused, the channel on or off.
    o.Reset();
    TBuilderCase alarm = o.Alarm();
    TOmbrel850AlarmSettings& a = o.F.AlarmSettings;
    // Index 4 is alarm #5. The list counts conditions from 1, so the meter's 0 is held as -1.
    a.AlarmCondition[4] = -1;
    a.AlarmOutputRO[4] = 7;
    // Taken although no item is chosen, because the channel is still off.
    EXPECT_EQ(alarm.Build(), QString());
    a.EnabledAlarmCh[4] = true;
    EXPECT_EQ(alarm.Build(), "Alarm #5 Alarm Channel: no item is selected");
    // The name of the model's first monitor parameter, a real item, which lifts the refusal above.
    a.AlarmVarDataType[4] = Ombrel850::MonitorParameterName(o.Model, 0, false);
    EXPECT_EQ(alarm.Build(), QString());
    ASSERT_FALSE(o.Built.isEmpty());
    // The block has 50 words, five for each of ten alarms, so those of alarm #5 begin at word 20.
    // The condition is word 21, and the -1 held in the field goes out as 0.
    EXPECT_EQ(RequestDataWord(o.Built.first(), 0x105B, 50, 5 * 4 + 1), 0) << "the meter's 0 of the condition";
    // Word 24 is the last of alarm #5, and the output goes out unchanged as 7.
    EXPECT_EQ(RequestDataWord(o.Built.first(), 0x105B, 50, 5 * 4 + 4), 7) << "the output past the relays";
    a.AlarmOutputRO[4] = -1;
    EXPECT_EQ(alarm.Build(), "Alarm #5 Output: no item is selected");
    // The refusal stays with the channel off, unlike the missing item, which is only refused while
    // the channel is on.
    a.EnabledAlarmCh[4] = false;
    EXPECT_EQ(alarm.Build(), "Alarm #5 Output: no item is selected");
}

} // namespace
