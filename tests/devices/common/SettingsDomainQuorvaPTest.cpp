/*
 * Checks that the Quorva-P request builders and the settings-file reader accept and refuse field
 * values as the domain tables say. QuorvaPCases owns one set of fields and one write state. Case()
 * wraps them in closures that reset, set, build, write and read, and CheckBuilder and CheckFile
 * are given the result. The closures point into the QuorvaPCases object, so it must stay in place
 * and outlive the cases made from it. InputType and PowerFactorSetpoints are read when the
 * closures run, so a test sets them before it checks a case. The last test bypasses the tables and
 * feeds single bad values straight to the builders.
 */
#include "SettingsDomainFixture.h"
#include "glbQuorvaPSettingsFile.h"
#include "glbQuorvaPTou.h"
#include "glbQuorvaPWrites.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// ---- Quorva-P ----

struct QuorvaPCases {
    // Setters() and the closures of Case() keep references into this object, so Reset() assigns
    // over it and never replaces it.
    TQuorvaPFields Fields;
    // Carries what the builders take besides the fields: firmware, model, input type, password and
    // the energy word. Password and energy word also exist in Fields, and the setters keep both
    // copies equal.
    QuorvaP::TWriteState State;
    // Requests of the last successful build. Run() empties it first, so after a refusal it is
    // empty. Each TBuilderCase holds its address.
    QStringList Built;
    int InputType = 0; // the meter's current input type

    // Puts every page at a baseline from which a test changes one field, so that a refusal can be
    // put down to that field. It leaves InputType and PowerFactorSetpoints alone but uses both, so
    // they must be right before it runs.
    void Reset(const QString& firmware, int model)
    {
        Fields = TQuorvaPFields();
        State = QuorvaP::TWriteState();
        State.Firmware = firmware;
        State.ModelIndex = model;
        State.CurrentInputType = InputType;
        State.Format.Firmware = firmware;
        State.Password = "0";
        TQuorvaPGeneralSettings& g = Fields.GeneralSettings;
        g.Password = "0";
        g.Address = "5";
        g.Baudrate = "9600";
        g.PT1 = "400";
        g.PT2 = "100";
        g.CT1 = g.CT2 = "5";
        g.BacklightTime = "0";
        g.DemandWndInterval = "15";
        TQuorvaPGeneralSettings3& g3 = Fields.GeneralSettings3;
        g3.CT41 = g3.CT42 = "5";
        g3.DemandSubCycle = "1";
        g3.Address2 = "1";
        g3.WiringCheckPF = "0.9";
        g3.RatedU = "230";
        g3.RatedI = "5";
        g3.SAGLevel = g3.VFailLevel = g3.OverILevel = "50";
        g3.SAGHalfcycle = "10";
        TQuorvaPOutputSettings& o = Fields.OutputSettings;
        o.Baudrate2 = "9600";
        o.DOPulseWidth = "100";
        o.DOPulseConst = "1";
        o.DOAlarmDelay = "300";
        o.DIPulseConst = "1";
        // The item has to come from SetpointItem() because the set point's unit and sign depend on
        // it, and the tests ask for the domain of that same item.
        o.DO1AlarmItems = o.DO2AlarmItems = SetpointItem(firmware);
        // Typed in the item's own units: "1" is 1000 thousandths for a power factor, "50" is 5000
        // hundredths for a frequency.
        o.DO1AlarmSetpoint = o.DO2AlarmSetpoint = PowerFactorSetpoints ? "1" : "50";
        FillNetModuleSettings(Fields.NetModuleSettings);
        Fields.NetModule2Settings.MNet_MailInterval = "10";
        TQuorvaPTouSettings& t = Fields.TouSettings;
        // Pointers to the fields, so that the loop writes the members themselves and not copies of
        // their texts.
        for (QString* number :
            { &t.YearTimeZoneNo, &t.TariffNo, &t.DailyNo, &t.DailyMeterNo, &t.Weekend, &t.WeekendNo, &t.SpecialDayNo })
            *number = "1";
        t.BalanceTime = "01 00:00:00";
        // Every entry of these tables gets a text, not only the entries that a test tries.
        t.TimeZone.fill("01-01 01");
        t.OfficialHoliday.fill("01-01 01");
        for (auto& schedule : t.DayTime)
            schedule.fill("00:00 01");
        TQuorvaPTouDstSettings& d = Fields.TouDstSettings;
        for (QString* number : { &d.DSTStartDay1, &d.DSTStartHour1, &d.EditDSTStartMinute1, &d.DSTStartAjTime1,
                 &d.DSTEndDay1, &d.DSTEndHour1, &d.DSTEndMinute1, &d.DSTEndAjTime1, &d.DSTStartHour2,
                 &d.DSTStartMinute2, &d.DSTStartAjTime2, &d.DSTEndHour2, &d.DSTEndMinute2, &d.DSTEndAjTime2 })
            *number = "1";
        TQuorvaPTouHolidaySettings& h = Fields.TouHolidaySettings;
        h.HolidayStartYear = "2024";
        h.HolidayEndYear = "2025";
        for (TQuorvaPHolidayYear& year : h.Years) {
            year.Hiliday.fill("01-01 01");
            year.YearSettings = "2024";
            year.HolidayNum = "1";
        }
        Fields.HolidayCodes = THolidayCodeRows();
        // These rows hold a date with a four-digit year, not the short form used by the holiday
        // entries above.
        Fields.HolidayCodes.ActualDate.fill("01/01/2024");
    }
    // The set points' item: a frequency (item 0 of the older list, 1 of the newer one) in
    // hundredths, or a power factor (20, 29), signed, in thousandths.
    bool PowerFactorSetpoints = false;
    // Reset() and the tests both ask here, so the item in the fields and the item behind the
    // domain cannot differ. Firmware 2.01 gives 0 or 20, firmware 3.12 gives 1 or 29.
    int SetpointItem(const QString& firmware) const
    {
        const bool gen3 = FirmwareFrom(firmware, "3.01");
        return PowerFactorSetpoints ? (gen3 ? 29 : 20) : (gen3 ? 1 : 0);
    }
    // Register steps per typed unit. It follows the same flag as SetpointItem(), so changing the
    // flag changes item and scale together.
    double SetpointScale() const { return PowerFactorSetpoints ? 1000 : 100; }
    // The returned function holds a reference to the field, not a copy, so it may be called only
    // while the field exists at the same address.
    static std::function<void(const QString&)> Text(QString& field)
    {
        return [&field](const QString& v) { field = v; };
    }
    // Counterpart of Text() for fields stored as a number, with the same demand on the field's
    // lifetime. "3" stores 3, while "2.5" stores 65536.
    static std::function<void(const QString&)> Index(int& field)
    {
        // An index field holds no fraction: one stands for an item past every list and past the
        // register (a field may hold a code of the meter's own up to its register's largest).
        return [&field](const QString& v) {
            // toInt() also clears this flag for a blank text or a number too large for an int, so
            // these end as 0x10000 too, one more than 16 bits can hold.
            bool ok = false;
            const int index = v.toInt(&ok);
            field = ok ? index : 0x10000;
        };
    }
    // Maps each settings-file key to a function that stores a text in the field behind that key.
    // The keys must match those of the domain tables letter for letter. Later steps assign with
    // set[key], so a key given twice keeps its last setter.
    std::map<QString, std::function<void(const QString&)>> Setters()
    {
        TQuorvaPGeneralSettings& g = Fields.GeneralSettings;
        TQuorvaPGeneralSettings3& g3 = Fields.GeneralSettings3;
        TQuorvaPOutputSettings& o = Fields.OutputSettings;
        TQuorvaPNetModuleSettings& n = Fields.NetModuleSettings;
        // The password setter writes two places, State and the General page's field, so that both
        // hold the value under test whichever one is read.
        std::map<QString, std::function<void(const QString&)>> set {
            { "Password", [this](const QString& v) { State.Password = Fields.GeneralSettings.Password = v; } },
            { "Address", Text(g.Address) },
            { "Baudrate", Text(g.Baudrate) },
            { "VoltageWiring", Index(g.VoltageWiring) },
            { "CurrentWiring", Index(g.CurrentWiring) },
            { "Parity", Index(g.Parity) },
            { "PT1", Text(g.PT1) },
            { "PT2", Text(g.PT2) },
            { "CT1", Text(g.CT1) },
            { "CT2", Text(g.CT2) },
            { "PowerQCalculationMethod", Index(g.PowerQCalculationMethod) },
            { "BacklightTime", Text(g.BacklightTime) },
            { "DemandWndInterval", Text(g.DemandWndInterval) },
            { "VARPF", Index(g.VARPF) },
            { "CT41", Text(g3.CT41) },
            { "CT42", Text(g3.CT42) },
            { "IaDirection", Index(g3.IaDirection) },
            { "IbDirection", Index(g3.IbDirection) },
            { "IcDirection", Index(g3.IcDirection) },
            { "INValueType", Index(g3.INValueType) },
            // The reading type is sent as the answer to the reset question gives it.
            { "EnergyReadingType",
                [this](const QString& v) {
                    // Converted once, into State, and then copied to the field. A fraction
                    // therefore leaves 65536 in both.
                    Index(State.EnergyWord)(v);
                    Fields.GeneralSettings3.EnergyReadingType = State.EnergyWord;
                } },
            { "DemandType", Index(g3.DemandType) },
            { "DemandSubCycle", Text(g3.DemandSubCycle) },
            { "WiringCheckPF", Text(g3.WiringCheckPF) },
            { "WiringCheckLoadType", Index(g3.WiringCheckLoadType) },
            { "Address2", Text(g3.Address2) },
            { "RatedU", Text(g3.RatedU) },
            { "RatedI", Text(g3.RatedI) },
            { "SAGLevel", Text(g3.SAGLevel) },
            { "SAGHalfcycle", Text(g3.SAGHalfcycle) },
            { "VFailLevel", Text(g3.VFailLevel) },
            { "OverILevel", Text(g3.OverILevel) },
            { "ROOutput", Index(g3.ROOutput) },
            { "DO1Type", Index(o.DO1Type) },
            { "DO2Type", Index(o.DO2Type) },
            { "DO1Output", Index(o.DO1Output) },
            { "DO2Output", Index(o.DO2Output) },
            { "DOPulseWidth", Text(o.DOPulseWidth) },
            { "DOPulseConst", Text(o.DOPulseConst) },
            { "DO1AlarmItems", Index(o.DO1AlarmItems) },
            { "DO1AlarmOperator", Index(o.DO1AlarmOperator) },
            { "DO2AlarmItems", Index(o.DO2AlarmItems) },
            { "DO2AlarmOperator", Index(o.DO2AlarmOperator) },
            { "DOAlarmDelay", Text(o.DOAlarmDelay) },
            { "AlarmBacklight", Index(o.AlarmBacklight) },
            { "Baudrate2", Text(o.Baudrate2) },
            { "Parity2", Index(o.Parity2) },
            { "DIPulseConst", Text(o.DIPulseConst) },
            { "MNet_ModbusPort", Text(n.MNet_ModbusPort) },
            { "MNet_WebPort", Text(n.MNet_WebPort) },
            { "MNet_Language", Index(Fields.NetModule2Settings.MNet_Language) },
            { "MNet_MailInterval", Text(Fields.NetModule2Settings.MNet_MailInterval) },
        };
        TQuorvaPNetModule2Settings& m = Fields.NetModule2Settings;
        // Each pair carries a pointer, and Text(*text) binds to the field it points at. The setter
        // therefore stays valid after the loop variable is gone.
        for (auto [key, text] : { std::pair { "MNet_DeviceDescription", &m.MNet_DeviceDescription },
                 std::pair { "MNet_Password", &m.MNet_Password }, std::pair { "MNet_MailFrom", &m.MNet_MailFrom },
                 std::pair { "MNet_MailTo1", &m.MNet_MailTo1 }, std::pair { "MNet_MailTo2", &m.MNet_MailTo2 },
                 std::pair { "MNet_MailTo3", &m.MNet_MailTo3 }, std::pair { "MNet_MailSubject", &m.MNet_MailSubject },
                 std::pair { "MNet_MailServer", &m.MNet_MailServer },
                 std::pair { "MNet_SMTPUserName", &m.MNet_SMTPUserName },
                 std::pair { "MNet_SMTPUserPassword", &m.MNet_SMTPUserPassword } })
            set[QLatin1String(key)] = Text(*text);
        TQuorvaPTouSettings& t = Fields.TouSettings;
        TQuorvaPTouDstSettings& d = Fields.TouDstSettings;
        // The dot at the end of some keys belongs to the key, and only the first start minute has
        // the "Edit" prefix. Tidying either would break the match with the tables.
        for (auto [key, text] : { std::pair { "YearTimeZoneNo.", &t.YearTimeZoneNo },
                 std::pair { "TariffNo.", &t.TariffNo }, std::pair { "DailyNo.", &t.DailyNo },
                 std::pair { "DailyMeterNo.", &t.DailyMeterNo }, std::pair { "Weekend", &t.Weekend },
                 std::pair { "WeekendNo.", &t.WeekendNo }, std::pair { "SpecialDayNo.", &t.SpecialDayNo },
                 std::pair { "DSTStartDay1", &d.DSTStartDay1 }, std::pair { "DSTStartHour1", &d.DSTStartHour1 },
                 std::pair { "EditDSTStartMinute1", &d.EditDSTStartMinute1 },
                 std::pair { "DSTStartAjTime1", &d.DSTStartAjTime1 }, std::pair { "DSTEndDay1", &d.DSTEndDay1 },
                 std::pair { "DSTEndHour1", &d.DSTEndHour1 }, std::pair { "DSTEndMinute1", &d.DSTEndMinute1 },
                 std::pair { "DSTEndAjTime1", &d.DSTEndAjTime1 }, std::pair { "DSTStartHour2", &d.DSTStartHour2 },
                 std::pair { "DSTStartMinute2", &d.DSTStartMinute2 },
                 std::pair { "DSTStartAjTime2", &d.DSTStartAjTime2 }, std::pair { "DSTEndHour2", &d.DSTEndHour2 },
                 std::pair { "DSTEndMinute2", &d.DSTEndMinute2 }, std::pair { "DSTEndAjTime2", &d.DSTEndAjTime2 } })
            set[QLatin1String(key)] = Text(*text);
        // These fields are numbers, so they need Index(); a fraction tried on them becomes 65536
        // and not a truncated choice.
        for (auto [key, index] : { std::pair { "BalanceType", &t.BalanceType }, std::pair { "DSTFormat", &d.DSTFormat },
                 std::pair { "DSTStartMonth1", &d.DSTStartMonth1 }, std::pair { "DSTEndMonth1", &d.DSTEndMonth1 },
                 std::pair { "DSTStartMonth2", &d.DSTStartMonth2 }, std::pair { "DSTEndMonth2", &d.DSTEndMonth2 },
                 std::pair { "DSTStartWeek2", &d.DSTStartWeek2 }, std::pair { "DSTEndWeek2", &d.DSTEndWeek2 },
                 std::pair { "DSTStartWeekNum2", &d.DSTStartWeekNum2 },
                 std::pair { "DSTEndWeekNum2", &d.DSTEndWeekNum2 } })
            set[QLatin1String(key)] = Index(*index);
        TQuorvaPTouHolidaySettings& h = Fields.TouHolidaySettings;
        set["HolidayStartYear"] = Text(h.HolidayStartYear);
        set["HolidayEndYear"] = Text(h.HolidayEndYear);
        for (int k = 1; k <= 10; ++k) {
            // Keys count from 1 and the array from 0: YearSettings10 sets Years[9].
            TQuorvaPHolidayYear& year = h.Years[static_cast<std::size_t>(k - 1)];
            set[QStringLiteral("YearSettings%1").arg(k)] = Text(year.YearSettings);
            set[QStringLiteral("HolidayNum%1").arg(k)] = Text(year.HolidayNum);
        }
        THolidayCodeRows& rows = Fields.HolidayCodes;
        for (int n = 1; n <= HolidayCodeRowCount; ++n) {
            // HolidayCode1 and Sched1 both belong to row 0.
            set[QStringLiteral("HolidayCode%1").arg(n)] = Index(rows.HolidayCode[static_cast<std::size_t>(n - 1)]);
            set[QStringLiteral("Sched%1").arg(n)] = Index(rows.Sched[static_cast<std::size_t>(n - 1)]);
        }
        // The function passed here finds the field for an entry key from the numbers in the key.
        // Its captures t, h and rows are references to parts of Fields, so what they refer to
        // outlives this call.
        AddEntrySetters(set, QuorvaP::TouDomains() + QuorvaP::HolidayDomains() + HolidayCodeDomains(),
            [&t, &h, &rows](const QString& key) -> QString& {
                const QRegularExpression number(QStringLiteral("\\d+"));
                auto it = number.globalMatch(key);
                // Kept as written in the key, without subtracting 1, because the Year keys count
                // from 0 while the other kinds count from 1.
                const auto n = static_cast<std::size_t>(it.next().captured().toInt());
                // The three kinds of key with a single number must return before the second number
                // is read, since for them there is no further match to take.
                if (key.startsWith(QLatin1String("TimeZone")))
                    return t.TimeZone[n - 1];
                if (key.startsWith(QLatin1String("OfficialHoliday")))
                    return t.OfficialHoliday[n - 1];
                if (key.startsWith(QLatin1String("ActualDate")))
                    return rows.ActualDate[n - 1];
                // The second number counts from 1 in both remaining kinds, so it is made
                // zero-based here.
                const auto second = static_cast<std::size_t>(it.next().captured().toInt() - 1);
                // Year9Hiliday30 gives Years[9].Hiliday[29]: the year is used as it stands and
                // only the day is shifted.
                if (key.startsWith(QLatin1String("Year")))
                    return h.Years[n].Hiliday[second];
                // DayTime14_14 gives DayTime[13][13], with both numbers shifted.
                return t.DayTime[n - 1][second];
            });
        AddBillingTimeSetters(set, t.BalanceTime);
        for (int k = 1; k <= 4; ++k)
            set[QStringLiteral("DI%1Type").arg(k)] = [&o, k](const QString& v) {
                // The input types are set through SetDIType(), which takes a channel counted from
                // 0, so there is no field to bind. A local number goes through Index() first to
                // keep the rule for fractions: "2.5" hands 65536 on. The channel k is captured by
                // value because the loop changes it.
                int type = 0;
                Index(type)(v);
                o.SetDIType(k - 1, type);
            };
        // A set point in register units, typed in its item's units.
        for (auto [key, text] : { std::pair { "DO1AlarmSetpoint", &o.DO1AlarmSetpoint },
                 std::pair { "DO2AlarmSetpoint", &o.DO2AlarmSetpoint } })
            set[QLatin1String(key)] = [this, text](const QString& v) { *text = Typed(v); };
        return set;
    }
    // Turns a value in register units into the text a user would type: 5000 becomes "50" for a
    // frequency and 1000 becomes "1" for a power factor.
    QString Typed(const QString& registerValue) const
    {
        // Seventeen significant digits identify a double exactly, so the division adds no rounding
        // that could move a value at the edge of its range across it.
        return QString::number(registerValue.toDouble() / SetpointScale(), 'g', 17);
    }
    // Returns an empty text when the build succeeds and the message of the refusal otherwise. Only
    // ESettingsFieldError counts as a refusal; any other exception leaves this function.
    QString Run(const std::function<QStringList()>& build)
    {
        // Cleared before the build, since a throwing build never reaches the assignment and would
        // leave the requests of an earlier run.
        Built.clear();
        try {
            Built = build();
        } catch (const ESettingsFieldError& e) {
            return QString::fromStdString(e.what());
        }
        return {};
    }
    // Collects all that a check needs for one page. Nothing is reset or built here; that happens
    // when the closures are called. They capture this object by pointer, but firmware, model and
    // form by value, so the caller's variables may go.
    TBuilderCase Case(const char* name, const QString& firmware, int model, const QList<TKeyedDomain>& fields,
        std::function<QStringList()> build)
    {
        // Worked out once and used by the writer, the reader and the section name, so that all
        // three agree on the file's layout.
        const QuorvaP::TSettingsFileForm form = QuorvaP::SettingsFileForm(firmware, model);
        return { name, fields, [this, firmware, model] { Reset(firmware, model); }, Setters(),
            [this, build] { return Run(build); }, &Built,
            [this, form](IniFile& ini) { QuorvaP::WriteSettingsFile(ini, Fields, form); },
            [this, form, firmware, model](const IniFile& ini) {
                // The check comes before the read, so a file it throws on changes no field.
                QuorvaP::CheckSettingsFile(ini, firmware, model, InputType);
                QuorvaP::ReadSettingsFile(ini, Fields, form);
            },
            QuorvaP::SettingsFileSection(form) };
    }
};

// The file holds the address but never gives it, and the set points as the user types them.
TBuilderCase FileFields(TBuilderCase c, const QuorvaPCases& q)
{
    // The case was passed by value, so dropping the key here leaves the caller's case with its
    // Address field.
    c.Fields.removeIf([](const TKeyedDomain& k) { return k.Key == QLatin1String("Address"); });
    c.FileText = [&q](const QString& key, const QString& value) {
        // The tables give register units but the file holds typed units: 5000 for DO1AlarmSetpoint
        // is written as "50" while the item is a frequency. Other keys go through unchanged.
        return key.endsWith(QLatin1String("AlarmSetpoint")) ? q.Typed(value) : value;
    };
    return c;
}

// One row of the parameterised test. Firmware and model together choose the page layout; the input
// type stays 0 unless a row gives it.
struct TQuorvaPLayout {
    const char* Name;
    const char* Firmware;
    int Model;
    int InputType = 0;
};

// GoogleTest finds this function by its name and argument type and uses it to show the parameter.
// Without it, a failure would show the raw bytes of the struct.
void PrintTo(const TQuorvaPLayout& m, std::ostream* os)
{
    *os << m.Name;
}

class QuorvaPSettingsDomains : public ::testing::TestWithParam<TQuorvaPLayout> { };

// Runs once for each layout, with its own QuorvaPCases. The General page is checked first, as
// builder and then as file; the Digital I/O page follows only where the two early returns let it.
TEST_P(QuorvaPSettingsDomains, GeneralAndDigitalIOBuildersRefuseEveryFieldOutsideItsDomain)
{
    QuorvaPCases q;
    const TQuorvaPLayout& m = GetParam();
    // Has to precede the checks: Reset() copies it into the write state and the file check reads
    // it, and both must agree with the input type given to GeneralDomains().
    q.InputType = m.InputType;
    const QString firmware = QString::fromLatin1(m.Firmware);
    // Of the layouts listed below, only "Quorva-P6 1.00" meets this; "Quorva-P6 3.12" has the same
    // model but takes the common builder.
    const bool qp6 = m.Model == 3 && !FirmwareFrom(firmware, "2.01");
    TBuilderCase general
        = q.Case("General", firmware, m.Model, QuorvaP::GeneralDomains(firmware, m.Model, m.InputType), [&q, qp6] {
              return qp6 ? QuorvaP::QP6GeneralRequests(q.Fields, q.State) : QuorvaP::GeneralRequests(q.Fields, q.State);
          });
    CheckBuilder(general);
    TBuilderCase generalFile = FileFields(general, q);
    CheckFile(generalFile);
    if (qp6)
        return; // its Digital I/O page is the older one of model 0
    if (m.InputType != 0)
        return; // the input type changes the General page alone
    // The set points' domain follows their item: unsigned for a frequency, signed for a PF (in each
    // of the two item lists).
    for (bool pf : { false, true }) {
        // The power factor round runs on model 1 only. Its rows with firmware 2.01 and 3.12 reach
        // items 20 and 29, one from each list.
        if (pf && m.Model != 1)
            continue;
        // Set before the item is asked for and before the case runs, because the item, the
        // baseline set points and the scale all depend on it.
        q.PowerFactorSetpoints = pf;
        // Both outputs get this item, as in Reset(), so one domain rule covers both set points.
        const int item = q.SetpointItem(firmware);
        TBuilderCase io
            = q.Case("Digital I/O", firmware, m.Model, QuorvaP::DigitalIODomains(firmware, m.Model, { item, item }),
                [&q] { return QuorvaP::DigitalIORequests(q.Fields, q.State); });
        CheckBuilder(io);
        TBuilderCase ioFile = FileFields(io, q);
        CheckFile(ioFile);
    }
}

// Every layout of the General and Digital I/O pages: the older 13- and 20-register blocks, the
// Quorva-P6 below 2.01, and the blocks from 3.01 (3.12 with the relay mode) on models 1 and 3.
INSTANTIATE_TEST_SUITE_P(EveryLayout, QuorvaPSettingsDomains,
    ::testing::Values(TQuorvaPLayout { "Quorva-P 1.00", "1.00", 0 }, TQuorvaPLayout { "Quorva-P 2.01", "2.01", 1 },
        TQuorvaPLayout { "Quorva-P5 1.00", "1.00", 2 }, TQuorvaPLayout { "Quorva-P6 1.00", "1.00", 3 },
        TQuorvaPLayout { "Quorva-P 3.12", "3.12", 1 }, TQuorvaPLayout { "Quorva-P6 3.12", "3.12", 3 },
        // A milliampere input counts as 1 A: its CT secondaries take what the register holds.
        TQuorvaPLayout { "Quorva-P 3.12, mA input", "3.12", 1, 668 }),
    [](const ::testing::TestParamInfo<TQuorvaPLayout>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, and they must be
        // unique. "Quorva-P 3.12, mA input" becomes "Quorva_P_3_12__mA_input", so two layouts must
        // differ in more than punctuation.
        QString name = QString::fromLatin1(info.param.Name);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        return name.toStdString();
    });

// Takes the module and TOU pages one after another on a single QuorvaPCases. Each case brings its
// own reset, so the order of the pages carries no meaning.
TEST(SettingsDomains, QuorvaPModuleAndTouBuildersRefuseEveryFieldOutsideItsDomain)
{
    QuorvaPCases q;
    TBuilderCase net = q.Case("Net Module", "3.12", 1, QuorvaP::NetModuleDomains(false),
        [&q] { return QuorvaP::NetModuleRequests(q.Fields.NetModuleSettings, QStringLiteral("3.12")); });
    TQuorvaPNetModuleSettings& n = q.Fields.NetModuleSettings;
    // Setters() has no entry for these address keys, so the case gets their fields here, before it
    // is checked.
    SetAddressesByFirstPart(net,
        { { "MNet_IPAddr", &n.MNet_IPAddr }, { "MNet_SubnetMask", &n.MNet_SubnetMask },
            { "MNet_Gateway", &n.MNet_Gateway }, { "MNet_DNS1", &n.MNet_DNS1 }, { "MNet_DNS2", &n.MNet_DNS2 } });
    CheckBuilder(net);
    CheckFile(net);
    // The SMTP password takes 32 characters from 3.01, else 12.
    for (const char* firmware : { "3.12", "2.01" }) {
        // Domain and builder must be given the same firmware: 3.12 passes true to
        // NetModule2Domains() and 2.01 passes false. A mismatch would test one length limit
        // against the other.
        TBuilderCase net2
            = q.Case("Net Module 2", firmware, 1, QuorvaP::NetModule2Domains(FirmwareFrom(firmware, "3.01")),
                [&q, firmware] { return QuorvaP::NetModule2Requests(q.Fields.NetModule2Settings, firmware); });
        CheckBuilder(net2);
    }
    // The loop checks the builder alone; the file is checked once, with the firmware 3.12 form.
    TBuilderCase net2 = q.Case("Net Module 2", "3.12", 1, QuorvaP::NetModule2Domains(true),
        [&q] { return QuorvaP::NetModule2Requests(q.Fields.NetModule2Settings, QStringLiteral("3.12")); });
    CheckFile(net2);
    // The build has two stages, fields to words and words to requests. Both run inside the
    // closure, so Run() catches a refusal from either.
    TBuilderCase tou = q.Case("TOU", "3.12", 1, QuorvaP::TouDomains(), [&q] {
        return QuorvaP::TouRequests(QuorvaP::TouWords(q.Fields.TouSettings, q.Fields.TouDstSettings), "3.12");
    });
    // Names a low and a high entry for each table, which also exercises the index arithmetic of
    // the entry setters, such as DayTime1_1 for [0][0].
    tou.TriedEntries = QStringList { "TimeZone1", "TimeZone12", "OfficialHoliday1", "OfficialHoliday30", "DayTime1_1",
        "DayTime14_14", "BalanceTime" };
    CheckBuilder(tou);
    CheckFile(tou);
    // The two domain lists are joined because HolidayWords() takes the holiday settings and the
    // code rows together.
    TBuilderCase holidays = q.Case("TOU Holiday", "3.12", 1, QuorvaP::HolidayDomains() + HolidayCodeDomains(), [&q] {
        return QuorvaP::HolidayRequests(
            QuorvaP::HolidayWords(q.Fields.TouHolidaySettings, q.Fields.HolidayCodes), "3.12");
    });
    // Year numbers start at 0 here, so Year0Hiliday1 and Year9Hiliday30 stand for the first and
    // the tenth year.
    holidays.TriedEntries = QStringList { "Year0Hiliday1", "Year9Hiliday30", "ActualDate1", "ActualDate50" };
    CheckBuilder(holidays);
    // The holiday-code rows are kept in the dialog's own files, not in the device's.
    holidays.Fields = QuorvaP::HolidayDomains();
    CheckFile(holidays);
}

// Each row spoils one field of an accepted baseline and expects a refusal with a given beginning.
// The values are set directly, without the setters, so a text such as "12.7" reaches the builder
// as typed.
TEST(SettingsDomains, QuorvaPFaultsStayMended)
{
    QuorvaPCases q;
    struct Case {
        const char* Name;
        const char* Firmware;
        std::function<void(TQuorvaPFields&)> Set;
        // Only the beginning of the message is compared, so a row may stop at the field's label,
        // as "Language:" does. It must not be empty, or a build that succeeds would pass.
        const char* Refusal;
    };
    // In the delay rows, 76500 is 255 steps of 300 ms and the last one accepted; 76800 would be
    // step 256.
    const Case cases[] = {
        // Lists other than the General page's were checked only for a choice: an item past the list went out.
        // (an item past the list that the register holds is the meter's own, held; beyond it, refused)
        { "a relay output past its register", "2.01", [](TQuorvaPFields& f) { f.OutputSettings.DO1Output = 65536; },
            "DO1 Output: item 65536 is not in the list (0~4)" },
        { "an alarm channel past the older list", "2.01",
            [](TQuorvaPFields& f) { f.OutputSettings.DO2AlarmItems = 35; }, "DO2 Alarm Channel:" },
        { "a language past its register", "3.12", [](TQuorvaPFields& f) { f.NetModule2Settings.MNet_Language = 65536; },
            "Language:" },
        // Messages name the field as the page shows it, never the file key.
        { "a fraction", "3.12", [](TQuorvaPFields& f) { f.GeneralSettings3.CT41 = "12.7"; },
            "CTN1: '12.7' is not a whole number" },
        // The delay register counts 300 ms: -299 went out as 0, 700 as 600.
        { "a negative delay", "3.12", [](TQuorvaPFields& f) { f.OutputSettings.DOAlarmDelay = "-299"; },
            "Delay (ms): '-299' is not a multiple of 300" },
        { "a delay between two steps", "2.01", [](TQuorvaPFields& f) { f.OutputSettings.DOAlarmDelay = "700"; },
            "Delay (ms): '700' is not a multiple of 300" },
        { "a delay past the meter's range", "3.12", [](TQuorvaPFields& f) { f.OutputSettings.DOAlarmDelay = "76800"; },
            "Delay (ms): '76800' is out of range (0~76500)" },
        // A longer text was cut to its registers.
        { "a description of 31 characters", "3.12",
            [](TQuorvaPFields& f) { f.NetModule2Settings.MNet_DeviceDescription = QString(31, QLatin1Char('d')); },
            "Device Description: the text has 31 characters; the meter takes at most 30" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString firmware = QString::fromLatin1(c.Firmware);
        // Every row uses model 1, and the reset removes what the row before it changed.
        q.Reset(firmware, 1);
        c.Set(q.Fields);
        // A row does not say which page its field is on. The builders are tried in turn, and one
        // whose page is untouched should accept and let the next one run.
        QString refusal = q.Run([&q] { return QuorvaP::DigitalIORequests(q.Fields, q.State); });
        // Going on after a refusal would overwrite the message, so the next builder runs only
        // while there is none.
        if (refusal.isEmpty())
            refusal = q.Run([&q] { return QuorvaP::GeneralRequests(q.Fields, q.State); });
        if (refusal.isEmpty())
            refusal
                = q.Run([&q] { return QuorvaP::NetModule2Requests(q.Fields.NetModule2Settings, q.State.Firmware); });
        // If all three builders accept, the message is empty and this fails, because every row
        // expects some text.
        EXPECT_TRUE(refusal.startsWith(QLatin1String(c.Refusal))) << refusal.toStdString();
        // Shows that the refusing builder handed back no requests; those of a builder that
        // accepted earlier were cleared when the next run began.
        EXPECT_TRUE(q.Built.isEmpty());
    }
}

} // namespace
