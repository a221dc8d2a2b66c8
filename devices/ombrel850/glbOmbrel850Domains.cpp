/*
 * Builds the tables that say which values each settings key may hold, and checks values against
 * them. The per-page functions return lists of key and domain, whose rows and limits often depend
 * on the model index; TakeField finds a row by its key and has the value checked and converted for
 * a register. CheckSettingsFileValues runs the same tables over a settings file, with a few keys
 * left out or widened, and then checks the texts that need a conversion first. Because both paths
 * share the tables, a changed limit affects writing to the meter and loading a file alike.
 */
#include "glbOmbrel850Domains.h"

#include "IniFile.h"
#include "cstOmbrel850.h"
#include "glbFieldNone.h"
#include "glbHolidayCodes.h"
#include "glbMain.h"
#include "glbNetModule.h"
#include "glbSettingsFileKeys.h"
#include "glbSettingsFileValues.h"
#include "glbTouBlocks.h"
#include "glbTouText.h"

#include <stdexcept>
#include <utility>

namespace Ombrel850 {

namespace {

using FieldDomain::Decimal;
using FieldDomain::HeldList;
using FieldDomain::InBits;
using FieldDomain::InByte;
using FieldDomain::List;
using FieldDomain::ListOf;
using FieldDomain::OneOf;
using FieldDomain::OrNotSet;
using FieldDomain::Whole;

// Makes keys such as "DI3Type" from "DI", 3 and "Type". DomainOf compares keys exactly, so stem
// and tail must match the caller's spelling to the letter.
QString Numbered(const char* stem, int n, const char* tail = "")
{
    return QLatin1String(stem) + QString::number(n) + QLatin1String(tail);
}

QString AlarmCaption(int n, const char* column)
{
    return QStringLiteral("Alarm #%1 %2").arg(n).arg(QLatin1String(column));
}

// The number of relays that an alarm or event may be assigned to. It does not limit the relay type
// and mode rows, which number four on every model.
int Relays(int modelIndex)
{
    return modelIndex >= 2 ? 2 : 4;
}

// The boundary must agree with BuildDigitalIOWrite, which treats index 0-1 as eight inputs;
// otherwise it would ask for rows that do not exist here.
int Inputs(int modelIndex)
{
    return modelIndex >= 2 ? 18 : 8;
}

// A file value that a converter of the family turns into a register value (an address text, a
// set-point with its unit): refused naming the key and the value.
template <class F> void CheckFileText(const QString& key, const QString& value, F check)
{
    try {
        check();
    } catch (const EConvertError& e) {
        // The three-argument form of arg fills all places in one pass, so a "%1" inside the file's
        // value is shown as it stands and not replaced in turn.
        throw ESettingsFieldError(key,
            QStringLiteral("The settings file's value %1=%2 is refused: %3")
                .arg(key, value, QString::fromStdString(e.what())));
    }
}

} // namespace

QList<TKeyedDomain> GeneralDomains(int modelIndex)
{
    // Selects the wider port rates, the second address, six pulse outputs in place of two and the
    // longer channel list.
    const bool model23 = modelIndex >= 2;
    // 115200 goes out coded as 11520 where the port takes it.
    const QList<std::int64_t> rates = model23
        ? QList<std::int64_t> { 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200 }
        : QList<std::int64_t> { 1200, 2400, 4800, 9600, 19200, 38400 };
    QList<TKeyedDomain> d = {
        { QStringLiteral("Password"), Whole(QStringLiteral("Password"), 0, 9999) },
        { QStringLiteral("Address"), Whole(QStringLiteral("Address"), 1, 247) },
        { QStringLiteral("Parity1"), List(QStringLiteral("Parity"), 4) },
        { QStringLiteral("Baudrate1"), ListOf(QStringLiteral("Baud Rate"), rates) },
    };
    // A second channel the meter reports as 0 (no address, no rate) goes back as it came.
    if (model23) {
        // Address2 has a row only here, while Parity2 and Baudrate2 have one on every model.
        // Looking up Address2 for index 0-1 therefore ends in DomainOf's logic_error.
        d.append({ QStringLiteral("Address2"), OrNotSet(Whole(QStringLiteral("Address 2"), 1, 247)) });
    }
    d.append({ QStringLiteral("Parity2"), List(QStringLiteral("Parity 2"), 4) });
    d.append({ QStringLiteral("Baudrate2"),
        OrNotSet(ListOf(QStringLiteral("Baud Rate 2"), QList<std::int64_t> { 0 } + rates)) });
    // The limits differ by model: a constant of 400 is accepted on index 2 but refused on index 1,
    // where the range starts at 500.
    d.append({ QStringLiteral("EnergyPulseConst"),
        OrNotSet(model23 ? Whole(QStringLiteral("Energy Pulse Const"), 1, 60000)
                         : Whole(QStringLiteral("Energy Pulse Const"), 500, 20000)) });
    d.append({ QStringLiteral("EnergyPulseWidth"), OrNotSet(Whole(QStringLiteral("Energy Pulse Width"), 20, 100)) });
    // "Demand Indication" and "Second Indication" only on the 18-input models.
    const int channels = model23 ? 31 : 29;
    for (int n = 1; n <= (model23 ? 6 : 2); ++n)
        d.append(
            { Numbered("DO", n, "PulseUser"), List(QStringLiteral("Channel of Energy Pulse DO%1").arg(n), channels) });
    d.append({ QStringLiteral("DemandAlgorithmic"), List(QStringLiteral("Demand Type"), 4) });
    d.append({ QStringLiteral("DemandCycle"), OrNotSet(Whole(QStringLiteral("Averaging Interval Window"), 1, 30)) });
    d.append({ QStringLiteral("DemandSubCycle"), OrNotSet(Whole(QStringLiteral("Sub-Interval"), 1, 30)) });
    // The choices follow the model's inputs, eight or eighteen.
    d.append({ QStringLiteral("DI_Syn_Sourse"),
        FieldDomain::ListFromOne(QStringLiteral("DI Sync-Source"), Inputs(modelIndex)) });
    d.append({ QStringLiteral("DI_TriggerContion"), List(QStringLiteral("DI Trigger Condition"), 4) });
    d.append({ QStringLiteral("BackLightTime"), Whole(QStringLiteral("Turn On the Backlight"), 0, 60) });
    d.append({ QStringLiteral("CycleStartTime"), OrNotSet(Whole(QStringLiteral("Auto-cycle Start Time"), 1, 60)) });
    d.append({ QStringLiteral("CycleShowTime"), OrNotSet(Whole(QStringLiteral("Auto-cycle Show Time"), 5, 100)) });
    d.append({ QStringLiteral("PowerDecimal"), OrNotSet(Whole(QStringLiteral("Power Decimal"), 3, 4)) });
    d.append({ QStringLiteral("QCalcMethod"), List(QStringLiteral("VAR Calculation Method"), 2) });
    d.append({ QStringLiteral("VARPFConvention"), List(QStringLiteral("VAR/PF Convention"), 2) });
    d.append({ QStringLiteral("RatingU"), Whole(QStringLiteral("Rated Voltage")) });
    d.append({ QStringLiteral("NetModuleType"), List(QStringLiteral("Net Module Type"), 2) });
    // Applied to the finished table, so a row added after this step would miss it.
    return FieldDomain::HeldLists(d);
}

QList<TKeyedDomain> UserAndCtDomains()
{
    QList<TKeyedDomain> d;
    // Six characters in three registers, as the meter's display shows them.
    for (int n = 1; n <= 18; ++n)
        d.append({ Numbered("UserName", n), FieldDomain::AsciiText(QStringLiteral("User #%1 Name").arg(n), 3) });
    // 0 none, 1-18 the channels, 19-24 the three-phase users.
    for (int n = 1; n <= 18; ++n)
        // The channel shares its register with the user's enable bit.
        d.append({ Numbered("User", n, "Ch"), InByte(HeldList(QStringLiteral("User #%1 Channel").arg(n), 25)) });
    d.append({ QStringLiteral("Phase3Wiring"), List(QStringLiteral("Wiring of Three-phase User"), 3) });
    // These keys carry the channel numbers 101-118 and not 1-18, so the first is "Ch101CCT".
    for (int n = 101; n <= 118; ++n)
        d.append({ Numbered("Ch", n, "CCT"), OrNotSet(Whole(QStringLiteral("CT Model Channel %1").arg(n), 5, 2000)) });
    return d;
}

// BuildDigitalIOWrite looks up each of its fields here with the same model index. A field added to
// the write needs a row in this table, or the write fails with a logic_error and not with a
// message about the value.
QList<TKeyedDomain> DigitalIODomains(int modelIndex)
{
    QList<TKeyedDomain> d;
    for (int n = 1; n <= Inputs(modelIndex); ++n) {
        // One bit of the input-type word.
        d.append({ Numbered("DI", n, "Type"), InBits(List(QStringLiteral("DI%1 Type").arg(n), 2), 1) });
        d.append({ Numbered("DI", n, "Pulse"), OrNotSet(Whole(QStringLiteral("DI%1 Pulse").arg(n), 1, 65535)) });
        // The 100 is the counterpart of the division in DecodeDi, where register 1250 became the
        // text of 12.5.
        d.append({ Numbered("DI", n, "dimension"), Decimal(QStringLiteral("DI%1 Unit Value").arg(n), 100) });
        // A unit code counted from 1: -1 is the meter's 0 (no unit), and goes back as it came.
        d.append({ Numbered("DI", n, "Units"), FieldDomain::ListFromOne(QStringLiteral("DI%1 Unit").arg(n), 5) });
    }
    // Four relays whatever the model index, since the relay write lays out four type bits and four
    // mode bits on every model.
    for (int r = 1; r <= 4; ++r) {
        // One bit each of the relay-type and relay-mode words.
        d.append({ Numbered("RO", r, "Type"), InBits(List(QStringLiteral("RO%1 Type").arg(r), 2), 1) });
        d.append({ Numbered("RO", r, "OutMode"), InBits(List(QStringLiteral("RO%1 Output Mode").arg(r), 2), 1) });
    }
    d.append({ QStringLiteral("ROPulseWidth"), OrNotSet(Whole(QStringLiteral("RO Pulse Width"), 50, 3000)) });
    d.append({ QStringLiteral("ROOutPutTime"), OrNotSet(Whole(QStringLiteral("RO Alarm Output Time"), 1, 60000)) });
    // Two bits per event: "Relay 1" to "Relay 4" on the meter's relays.
    for (int e = 1; e <= 12; ++e)
        d.append({ Numbered("EventAlarmOutputRO_", e),
            InBits(List(QStringLiteral("System Event Alarm #%1 Output").arg(e), Relays(modelIndex)), 2) });
    return d;
}

QList<TKeyedDomain> AlarmDomains(int modelIndex)
{
    // The set-point has no row here: its text may carry a unit and has to be converted before
    // AlarmSetpointDomain can judge the number.
    QList<TKeyedDomain> d;
    for (int n = 1; n <= 10; ++n) {
        // -1 is the meter's 0, no choice; a channel switched on at the page must have one (the
        // page's rule). The output's items are "None" and the relays; a word past them is the meter's.
        d.append({ Numbered("AlarmCondition", n), FieldDomain::ListFromOne(AlarmCaption(n, "Setting"), 3) });
        // "None" takes index 0, which makes the list one longer than the relays: five items on
        // index 0-1 and three above.
        d.append({ Numbered("AlarmOutputRO_", n), List(AlarmCaption(n, "Output"), Relays(modelIndex) + 1) });
        d.append({ Numbered("AlarmDelay", n), Whole(AlarmCaption(n, "Delay"), 0, 30000) });
    }
    return d;
}

// Signed limits, so a negative set-point is accepted as long as it fits one 16-bit register.
TFieldDomain AlarmSetpointDomain(int channel)
{
    return Whole(AlarmCaption(channel, "Setpoint"), FieldDomain::SignedWordMin, FieldDomain::SignedWordMax);
}

QList<TKeyedDomain> NetModule2Domains(int modelIndex, bool longPassword)
{
    // The cut below keeps the first row alone and so depends on the order of the shared text rows:
    // the description must stay first. On the higher models the passwords, language and mail
    // interval have no row.
    QList<TKeyedDomain> d = NetModuleTextDomains(QStringLiteral("MNet_"), longPassword);
    if (modelIndex >= 2)
        return d.mid(0, 1); // the description
    return d
        + QList<TKeyedDomain> { { QStringLiteral("MNet_Language"), List(QStringLiteral("Language"), 2) },
              { QStringLiteral("MNet_MailInterval"), NetModuleMailIntervalDomain() } };
}

QList<TKeyedDomain> DataLogDomains(int log)
{
    // The log number is part of every key, for example "Log2_Interval", so the tables of the three
    // logs can be checked against one file section without clashing.
    const QString p = QStringLiteral("Log%1_").arg(log);
    return {
        { p + QStringLiteral("Registers"), Whole(QStringLiteral("Registers"), 0, 114) },
        { p + QStringLiteral("Sectors"), Whole(QStringLiteral("Sectors"), 0, 255) },
        { p + QStringLiteral("Interval"), Whole(QStringLiteral("Logging Interval"), 0, 1440) },
        { p + QStringLiteral("LoggingTimer"), List(QStringLiteral("Logging Mode"), 2) },
        { p + QStringLiteral("ScheduledHour"), Whole(QStringLiteral("Start Logging at Hour"), 0, 23) },
        { p + QStringLiteral("ScheduledMinute"), Whole(QStringLiteral("Start Logging at Minute"), 0, 59) },
    };
}

QList<TKeyedDomain> DataLogFileDomains(int log)
{
    // Starts from the page's table and loosens the logging mode alone; the other limits hold for a
    // file too. The caption is read from the old domain before the new one replaces it, so
    // messages keep their wording.
    QList<TKeyedDomain> d = DataLogDomains(log);
    for (TKeyedDomain& k : d)
        if (k.Key.endsWith(QLatin1String("LoggingTimer")))
            // -1 where nothing was chosen (a log not read yet), and any word the meter holds.
            k.Domain = Whole(k.Domain.Caption, -1, FieldDomain::Word);
    return d;
}

namespace {

// The meter's eight day schedules and four tariffs, as the page's ranges give them.
constexpr int TouSchedules = 8;
// Shared by the single rows and the repeated ones below, so that a segment cannot name a tariff
// beyond the range of the tariff count.
constexpr int TouTariffs = 4;

QList<TKeyedDomain> MakeTouDomains()
{
    // Up to the page's ranges; 0 is the meter's own unset value.
    QList<TKeyedDomain> d {
        { QStringLiteral("YearTimeZoneNo."), OrNotSet(Whole(QStringLiteral("Season Setting"), 1, 14)) },
        { QStringLiteral("DailyMeterNo."), OrNotSet(Whole(QStringLiteral("Schedule Setting"), 1, TouSchedules)) },
        { QStringLiteral("DailyNo."), OrNotSet(Whole(QStringLiteral("Segment Setting"), 1, 14)) },
        { QStringLiteral("TariffNo."), OrNotSet(Whole(QStringLiteral("Tariff Setting"), 1, TouTariffs)) },
        { QStringLiteral("WeekendNo."), OrNotSet(Whole(QStringLiteral("Weekend Schedule"), 1, TouSchedules)) },
        { QStringLiteral("SpecialDayNo."), Whole(QStringLiteral("Holiday Setting"), 0, 30) },
        { QStringLiteral("BalanceType"), List(QStringLiteral("Monthly Billing Mode"), 2) },
        { QStringLiteral("BalanceDay"), OrNotSet(Whole(QStringLiteral("Billing Day"), 1, 28)) },
        { QStringLiteral("BalanceHour"), Whole(QStringLiteral("Billing Hour"), 0, 23) },
    };
    // The repeated rows cover 14 seasons, 8 * 14 = 112 schedule segments and 30 holidays, with
    // keys counted from 1: "DayTime2_5" is segment 5 of schedule 2. Seasons and holidays refer to
    // a schedule, segments to a tariff.
    for (int n = 1; n <= 14; ++n)
        d += TouText::MonthDayIdRows(Numbered("TimeZone", n), QStringLiteral("TOU Seasons #%1").arg(n), TouSchedules);
    for (int s = 1; s <= TouSchedules; ++s)
        for (int k = 1; k <= 14; ++k)
            d += TouText::TimeTariffRows(QStringLiteral("DayTime%1_%2").arg(s).arg(k),
                QStringLiteral("TOU Schedule #%1 Segment %2").arg(s).arg(k), 1, TouTariffs);
    for (int n = 1; n <= 30; ++n)
        d += TouText::MonthDayIdRows(
            Numbered("OfficialHoliday", n), QStringLiteral("Holidays #%1").arg(n), TouSchedules);
    return d;
}

QList<TKeyedDomain> MakeHolidayDomains()
{
    QList<TKeyedDomain> d = {
        { QStringLiteral("HolidayStartYear"), TouBlocks::HolidayYearDomain(QStringLiteral("Start Year")) },
        { QStringLiteral("HolidayEndYear"), TouBlocks::HolidayYearDomain(QStringLiteral("Ending Year")) },
    };
    // The keys count the years in two ways: "YearSettings1" and "HolidayNum1" belong with
    // "Year0Hiliday1", although the captions say Year 1 for all three. The spelling "Hiliday" is
    // part of the key and has to stay as the lookups use it.
    for (int k = 1; k <= 10; ++k) {
        d.append({ Numbered("YearSettings", k),
            TouBlocks::HolidayYearDomain(QStringLiteral("Year %1 Settings Year").arg(k)) });
        d.append({ Numbered("HolidayNum", k), Whole(QStringLiteral("Year %1 Holiday Number").arg(k), 0, 30) });
        // The entries name the schedules the shared holiday-code dialog offers (1-14).
        for (int n = 1; n <= 30; ++n)
            d += TouText::MonthDayIdRows(QStringLiteral("Year%1Hiliday%2").arg(k - 1).arg(n),
                QStringLiteral("Year %1 Holiday #%2").arg(k).arg(n), 14);
    }
    return d;
}

} // namespace

QList<TKeyedDomain> TouDomains()
{
    // Built once: the builders look their entries up in it.
    static const QList<TKeyedDomain> table = MakeTouDomains();
    // Returned by value, so a caller may remove or add rows in its copy without changing the
    // shared table. QList shares its data until then, which keeps the copy cheap.
    return table;
}

QList<TKeyedDomain> TouDstDomains()
{
    // The limits come from the lengths of the text lists, so an item added to a list widens its
    // domain without a change here.
    const auto count = [](const QStringList& items) { return static_cast<std::int64_t>(items.size()); };
    // Months and occurrences with nothing chosen (-1) go out as the meter's 0.
    const auto plusOne = [](const QString& caption, std::int64_t items) {
        return FieldDomain::ListFromOne(caption, static_cast<int>(items));
    };
    const std::int64_t months = count(TouText::DstMonths());
    const std::int64_t weekNums = count(TouText::DstWeekNums());
    const int weekDays = static_cast<int>(TouText::DstWeekDays().size());
    QList<TKeyedDomain> d = { { QStringLiteral("DSTFormat"), List(QStringLiteral("DST Format"), 2) } };
    // Both passes build the same eleven rows. The key says "End" where the caption says "Ending",
    // so neither can be derived from the other.
    for (const char* which : { "Start", "End" }) {
        const QString w = QLatin1String(which);
        const QString c = w == QLatin1String("Start") ? QStringLiteral("DST Start") : QStringLiteral("DST Ending");
        d.append({ QStringLiteral("DST%1Month1").arg(w), plusOne(c + QStringLiteral(" Month (Format 1)"), months) });
        d.append(
            { QStringLiteral("DST%1Day1").arg(w), TouBlocks::DstDayDomain(c + QStringLiteral(" Day (Format 1)")) });
        d.append({ QStringLiteral("DST%1Hour1").arg(w), Whole(c + QStringLiteral(" Hour (Format 1)"), 0, 23) });
        d.append({ QStringLiteral("DST%1Minute1").arg(w), Whole(c + QStringLiteral(" Min (Format 1)"), 0, 59) });
        d.append({ QStringLiteral("DST%1AjTime1").arg(w),
            TouBlocks::DstAdjustDomain(c + QStringLiteral(" Adjust Time (Format 1)")) });
        d.append({ QStringLiteral("DST%1Month2").arg(w), plusOne(c + QStringLiteral(" Month (Format 2)"), months) });
        // The weekday counts from 0 in the register as in the list, unlike the month and week rows
        // beside it, which are shifted by one.
        d.append({ QStringLiteral("DST%1Week2").arg(w), List(c + QStringLiteral(" Weekday (Format 2)"), weekDays) });
        d.append({ QStringLiteral("DST%1WeekNum2").arg(w), plusOne(c + QStringLiteral(" Week (Format 2)"), weekNums) });
        d.append({ QStringLiteral("DST%1Hour2").arg(w), Whole(c + QStringLiteral(" Hour (Format 2)"), 0, 23) });
        d.append({ QStringLiteral("DST%1Minute2").arg(w), Whole(c + QStringLiteral(" Min (Format 2)"), 0, 59) });
        d.append({ QStringLiteral("DST%1AjTime2").arg(w),
            TouBlocks::DstAdjustDomain(c + QStringLiteral(" Adjust Time (Format 2)")) });
    }
    return d;
}

QList<TKeyedDomain> HolidayDomains()
{
    // Ten years of thirty holidays make this a long table, hence one build on the first call and
    // shared copies afterwards.
    static const QList<TKeyedDomain> table = MakeHolidayDomains();
    return table;
}

// The result refers into the list passed in, which must outlive its use. The search is linear and
// the first match wins, so a duplicate key further down would have no effect.
const TFieldDomain& DomainOf(const QList<TKeyedDomain>& domains, const QString& key)
{
    for (const TKeyedDomain& d : domains)
        if (d.Key == key)
            return d.Domain;
    // A missing row is a mistake in the program and not in the user's input, hence logic_error and
    // not the ESettingsFieldError of a refused value.
    throw std::logic_error("no domain for settings key " + key.toStdString());
}

std::int64_t TakeField(const QList<TKeyedDomain>& domains, const QString& key, const QString& text)
{
    // For fields held as text. The reference from DomainOf is used up within this call, so a
    // temporary table is fine as the argument.
    return SettingsField::Take(DomainOf(domains, key), text);
}

std::int64_t TakeField(const QList<TKeyedDomain>& domains, const QString& key, int index)
{
    // For fields held as a list index. Widening to 64 bits keeps the sign, so -1 for nothing
    // chosen reaches the domain unchanged.
    return SettingsField::Take(DomainOf(domains, key), std::int64_t { index });
}

namespace {
bool IsPasswordDomain(const TKeyedDomain& d)
{
    // Goes by the end of the key, so it also matches the plain "Password" of the general table; it
    // is applied to the net module rows alone.
    return d.Key.endsWith(QLatin1String("Password"));
}
} // namespace

QList<TKeyedDomain> SettingsFilePasswordDomains()
{
    // A password's domain is the same on every model.
    QList<TKeyedDomain> passwords = NetModule2Domains(0, true);
    passwords.removeIf([](const TKeyedDomain& d) { return !IsPasswordDomain(d); });
    return passwords;
}

// Returns quietly if every value passes; the first refused one ends the check with an exception.
// The plain tables come first, then the checks that look at entries as a whole or convert a text.
void CheckSettingsFileValues(const IniFile& ini, int modelIndex)
{
    const QString section = QLatin1String(SettingsSection);
    // The address is the device's own and never taken from a file.
    QList<TKeyedDomain> general = GeneralDomains(modelIndex);
    // The exact comparison matters: a test on the beginning of the key would drop Address2 too,
    // which is still checked.
    general.removeIf([](const TKeyedDomain& d) { return d.Key == QLatin1String("Address"); });
    // The module passwords are held scrambled: checked as they are read.
    QList<TKeyedDomain> mail = NetModule2Domains(modelIndex, true);
    mail.removeIf(IsPasswordDomain);
    // The model index decides which rows exist, so the same file can pass for one model and be
    // refused for another. The data logs use their file tables, where the logging mode is looser
    // than on the page.
    for (const QList<TKeyedDomain>& domains : { general, UserAndCtDomains(), DigitalIODomains(modelIndex),
             AlarmDomains(modelIndex), NetModulePortDomains(), mail, DataLogFileDomains(1), DataLogFileDomains(2),
             DataLogFileDomains(3), TouDomains(), TouDstDomains(), HolidayDomains() })
        CheckSettingsFileSection(ini, section, domains);
    TouText::CheckFileEntries(ini, section, TouDomains() + HolidayDomains());
    CheckHolidayCodeFile(ini);

    // A key that is absent or blank is skipped, so a file without these entries is still accepted.
    // Other values reach the check untrimmed, and a conversion failure is reported under the key.
    const auto each = [&ini, &section](const QString& key, const auto& check) {
        const QString value = ini.ReadString(section, key, QString());
        if (!value.trimmed().isEmpty())
            CheckFileText(key, value, [&] { check(value); });
    };
    CheckNetModuleAddressFile(ini, section);
    // The text is unscrambled first, so the password's limits apply to the real characters and not
    // to the stored form. The rows are taken for every model, even where the module table has no
    // password.
    for (const TKeyedDomain& d : SettingsFilePasswordDomains())
        each(d.Key, [&d](const QString& v) { SettingsField::TakeText(d.Domain, ReadScrambledSetting(v)); });
    // The unit is parsed off first and the resulting number is then held against the signed range.
    for (int n = 1; n <= 10; ++n)
        each(Numbered("AlarmTarget", n), [n](const QString& v) {
            SettingsField::TakeConverted(AlarmSetpointDomain(n), v, [&v] { return ParseIntWithUnit(v); });
        });
    // Code 0 means the name is unknown. The exception thrown here is caught in CheckFileText and
    // leaves it as an error naming CTType.
    each(QStringLiteral("CTType"), [](const QString& v) {
        if (Ombrel850CtTypeCode(v) == 0)
            throw EConvertError(QStringLiteral("CT Type: '%1' is not an item of the list").arg(v).toStdString());
    });
}

} // namespace Ombrel850

// Turns the list's text into the code by an exact, case-sensitive comparison, so a name with
// different case or an extra space counts as unknown.
int Ombrel850CtTypeCode(const QString& text)
{
    using namespace cstOmbrel850;
    const std::pair<const char*, int> codes[]
        = { { CtType333, 333 }, { CtTypeRct, 120 }, { CtType80, 80 }, { CtType100, 100 } };
    for (const auto& [name, code] : codes)
        if (text == QLatin1String(name))
            return code;
    // No item has the code 0, so callers can use it to tell an unknown name from a valid one.
    return 0;
}
