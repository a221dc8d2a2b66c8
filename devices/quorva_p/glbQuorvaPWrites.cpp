#include "glbQuorvaPWrites.h"

#include "glbMain.h"

#include <algorithm>

namespace QuorvaP {

namespace {

using SettingsField::Choice;
using SettingsField::Word;

const QString Key(const char* key)
{
    return QString::fromLatin1(key);
}

std::uint16_t High(std::uint32_t v)
{
    return static_cast<std::uint16_t>(v >> 16);
}

std::uint16_t Low(std::uint32_t v)
{
    return static_cast<std::uint16_t>(v & 0xFFFF);
}

std::uint16_t Password(const TWriteState& s)
{
    return static_cast<std::uint16_t>(SettingsField::Integer(s.Password, Key("Password"), 0, 9999));
}

std::uint16_t Address(const QString& text, const char* key)
{
    return static_cast<std::uint16_t>(SettingsField::Integer(text, Key(key), 1, 247));
}

// A baud rate as the lists offer it; an empty text is a list without a choice (a stored rate the
// page's shorter list lacks).
std::uint16_t Baud(const QString& text, const char* key)
{
    if (text.trimmed().isEmpty())
        return Choice(-1, Key(key));
    static const int Rates[] = { 1200, 2400, 4800, 9600, 19200, 38400, 57600 };
    const auto rate = static_cast<int>(SettingsField::Integer(text, Key(key), 1200, 57600));
    if (std::find(std::begin(Rates), std::end(Rates), rate) == std::end(Rates))
        throw ESettingsFieldError(
            Key(key), QStringLiteral("%1: '%2' is not a baud rate of the list").arg(Key(key), text));
    return static_cast<std::uint16_t>(rate);
}

std::uint32_t Tenths32(const QString& text, const char* key)
{
    return static_cast<std::uint32_t>(SettingsField::Scaled(text, Key(key), 10, 0, 0xFFFFFFFFLL));
}

std::uint16_t Tenths(const QString& text, const char* key)
{
    return static_cast<std::uint16_t>(SettingsField::Scaled(text, Key(key), 10, 0, 0xFFFF));
}

std::uint16_t Thousandths(const QString& text, const char* key, std::int64_t min = 0)
{
    return static_cast<std::uint16_t>(
        SettingsField::Scaled(text, Key(key), 1000, min, min < 0 ? 0x7FFF : 0xFFFF) & 0xFFFF);
}

std::uint16_t Number(const QString& text, const char* key)
{
    return Word(text, Key(key));
}

// The layouts of the General page, which offer lists of different lengths.
enum class TLayout { Older13, Older20, QP6, Gen3 };

struct TListField {
    const char* Key;
    const char* Caption;
    int Items[4]; // by TLayout
};

// The General page's lists as the page shows them, by settings-file key.
const TListField GeneralLists[] = {
    { "VoltageWiring", "Voltage", { 4, 5, 3, 5 } },
    { "CurrentWiring", "Current", { 3, 3, 1, 3 } },
    { "Parity", "Parity", { 4, 4, 4, 4 } },
    { "Parity2", "Communication Channel 2 Parity", { 4, 4, 4, 4 } },
    { "VARPF", "VAR/PF  Convention", { 2, 2, 2, 2 } },
    { "PowerQCalculationMethod", "VAR Calculation Method", { 2, 2, 2, 2 } },
    { "INValueType", "I N Value", { 2, 2, 2, 2 } },
    { "IaDirection", "I L1 Direction", { 2, 2, 2, 2 } },
    { "IbDirection", "I L2 Direction", { 2, 2, 2, 2 } },
    { "IcDirection", "I L3 Direction", { 2, 2, 2, 2 } },
    { "EnergyReadingType", "Energy Reading", { 2, 2, 2, 2 } },
    { "DemandType", "Demand Type", { 4, 4, 4, 4 } },
};

// A list choice: inside the list its page offers when the field is one of the General page's;
// another list is only checked for a choice.
std::uint16_t List(int index, const char* key, TLayout layout = TLayout::Gen3)
{
    for (const TListField& f : GeneralLists) {
        if (qstrcmp(f.Key, key) == 0)
            return SettingsField::WordOf(SettingsField::Take(
                FieldDomain::List(QString::fromLatin1(f.Caption), f.Items[static_cast<int>(layout)]), index));
    }
    return Choice(index, Key(key));
}

// One bit of a word: a kind of 0 or 1.
std::uint16_t Bit(int kind, const char* key, int bit)
{
    return static_cast<std::uint16_t>(SettingsField::Checked(Choice(kind, Key(key)), Key(key), 0, 1) << bit);
}

std::uint16_t Flag(bool on, int bit)
{
    return static_cast<std::uint16_t>(on ? 1 << bit : 0);
}

// A number made by one of the family's converters (set-points, delays), checked against a
// 16-bit register; the converter's own message is kept and named.
template <class F> std::uint16_t Converted(const char* key, const QString& text, std::int64_t min, F convert)
{
    return SettingsField::WordOf(
        SettingsField::TakeConverted(FieldDomain::Decimal(Key(key), 1, min, FieldDomain::Word), text, convert));
}

QString Write(std::uint16_t start, const QList<std::uint16_t>& words)
{
    return RegisterWriteRequest(start, words);
}

QString Read(std::uint16_t start, std::uint16_t count)
{
    return RegisterReadRequest(start, count);
}

} // namespace

int DeviceAddressOf(const QString& text)
{
    bool ok = false;
    const int address = text.trimmed().toInt(&ok);
    return ok && address >= 1 && address <= 247 ? address : -1;
}

QStringList GeneralRequests(const TQuorvaPFields& f, const TWriteState& s)
{
    const TQuorvaPGeneralSettings& g = f.GeneralSettings;
    const TQuorvaPGeneralSettings3& g3 = f.GeneralSettings3;
    const std::uint16_t password = Password(s);
    const std::uint16_t address = Address(g.Address, "Address");
    const std::uint16_t baud = Baud(g.Baudrate, "Baudrate");
    const TLayout layout = FirmwareFrom(s.Firmware, "3.01")     ? TLayout::Gen3
        : FirmwareFrom(s.Firmware, "2.01") || s.ModelIndex == 2 ? TLayout::Older20
                                                                : TLayout::Older13;
    const std::uint16_t vWiring = List(g.VoltageWiring, "VoltageWiring", layout);
    const std::uint16_t iWiring = List(g.CurrentWiring, "CurrentWiring", layout);
    const std::uint32_t pt1 = Tenths32(g.PT1, "PT1");
    const std::uint16_t pt2 = Tenths(g.PT2, "PT2");
    const std::uint16_t ct1 = Number(g.CT1, "CT1");
    const std::uint16_t ct2 = Number(g.CT2, "CT2");
    const std::uint16_t qMethod = List(g.PowerQCalculationMethod, "PowerQCalculationMethod", layout);
    const std::uint16_t backlight = Number(g.BacklightTime, "BacklightTime");

    if (!FirmwareFrom(s.Firmware, "3.01")) {
        const std::uint16_t demand = Number(g.DemandWndInterval, "DemandWndInterval");
        QList<std::uint16_t> words { password, address, baud, vWiring, iWiring, High(pt1), Low(pt1), pt2, ct1, ct2,
            qMethod, backlight, demand };
        if (FirmwareFrom(s.Firmware, "2.01") || s.ModelIndex == 2) {
            words += { 0, 0, 0, 0, 0, List(g.Parity, "Parity", layout), List(g.VARPF, "VARPF", layout) };
            return { Write(0x0100, words), Read(0x0100, 0x14) };
        }
        return { Write(0x0100, words), Read(0x0100, 0x0D) };
    }

    const std::uint16_t parity = List(g.Parity, "Parity");
    const QList<std::uint16_t> wiring { vWiring, iWiring, High(pt1), Low(pt1), pt2, ct1, ct2, Number(g3.CT41, "CT41"),
        Number(g3.CT42, "CT42"), List(g3.INValueType, "INValueType"), qMethod,
        static_cast<std::uint16_t>(Flag(g3.SealsCommCh1, 0) | Flag(g3.SealsCommCh2, 1) | Flag(g3.SealsDeviceRunTime, 2)
            | Flag(g3.SealsDICounters, 3) | Flag(g3.SealsClockandTOU, 4)),
        List(g3.IaDirection, "IaDirection"), List(g3.IbDirection, "IbDirection"), List(g3.IcDirection, "IcDirection"),
        List(s.EnergyWord, "EnergyReadingType") };
    QStringList writes { Write(0x1000, { password, address, baud, parity }), Write(0x1004, wiring),
        Write(0x1025, { backlight }) };
    if (s.ModelIndex != 3) {
        // A meter whose load type is none of R, L, C (read as -1) is given R, the first item: the
        // write of the other General fields must not stop at a list the user never saw filled.
        const int load = g3.WiringCheckLoadType;
        const std::uint16_t loadChar = load == 1 ? 'L' : load == 2 ? 'C' : 'R';
        writes << Write(0x1014,
            { List(g3.DemandType, "DemandType"), Number(g.DemandWndInterval, "DemandWndInterval"),
                Number(g3.DemandSubCycle, "DemandSubCycle"), List(g.VARPF, "VARPF") })
               << Write(0x1026,
                      { 0, Address(g3.Address2, "Address2"), Baud(f.OutputSettings.Baudrate2, "Baudrate2"),
                          List(f.OutputSettings.Parity2, "Parity2") })
               << Write(0x102A,
                      { static_cast<std::uint16_t>(g3.WiringCheckEnabled ? 10 : 0), loadChar,
                          Thousandths(g3.WiringCheckPF, "WiringCheckPF", -1000) });
    }
    if (s.ModelIndex == 1 || s.ModelIndex == 2)
        writes << Write(0x1080,
            { Number(g3.RatedU, "RatedU"), Number(g3.SAGLevel, "SAGLevel"), Number(g3.VFailLevel, "VFailLevel"),
                Thousandths(g3.RatedI, "RatedI"), Number(g3.OverILevel, "OverILevel"),
                Number(g3.SAGHalfcycle, "SAGHalfcycle") });
    return writes << Read(0x1000, 0x2D) << Read(0x1080, 6);
}

QStringList QP6GeneralRequests(const TQuorvaPFields& f, const TWriteState& s)
{
    const TQuorvaPGeneralSettings& g = f.GeneralSettings;
    const std::uint32_t pt1 = Tenths32(g.PT1, "PT1");
    const QList<std::uint16_t> words { Password(s), Address(g.Address, "Address"), Baud(g.Baudrate, "Baudrate"),
        List(g.VoltageWiring, "VoltageWiring", TLayout::QP6), List(g.CurrentWiring, "CurrentWiring", TLayout::QP6),
        High(pt1), Low(pt1), Tenths(g.PT2, "PT2"), Number(g.CT1, "CT1"), Number(g.CT2, "CT2"),
        List(g.PowerQCalculationMethod, "PowerQCalculationMethod", TLayout::QP6),
        Number(g.BacklightTime, "BacklightTime") };
    const std::uint16_t parity = List(g.Parity, "Parity", TLayout::QP6);
    return { Write(0x0100, words), Write(0x0112, { parity }), Read(0x0100, 0x13) };
}

QStringList DigitalIORequests(const TQuorvaPFields& f, const TWriteState& s)
{
    const TQuorvaPOutputSettings& o = f.OutputSettings;
    const bool gen3 = FirmwareFrom(s.Firmware, "3.01");
    const bool gen312 = FirmwareFrom(s.Firmware, "3.12");
    const auto diTypes = static_cast<std::uint16_t>(Bit(o.DI1Type, "DI1Type", 0) | Bit(o.DI2Type, "DI2Type", 1)
        | Bit(o.DI3Type, "DI3Type", 2) | Bit(o.DI4Type, "DI4Type", 3));
    const std::uint16_t width = gen312
        ? Number(o.DOPulseWidth, "DOPulseWidth")
        : static_cast<std::uint16_t>(
            SettingsField::Integer(o.DOPulseWidth, Key("DOPulseWidth"), 0, 0xFFFF * 20 + 19) / 20);
    const std::uint16_t delay
        = Converted("DOAlarmDelay", o.DOAlarmDelay, 0, [&o] { return ParseAlarmDelay(o.DOAlarmDelay); });
    const std::uint16_t items1 = List(o.DO1AlarmItems, "DO1AlarmItems");
    const std::uint16_t items2 = List(o.DO2AlarmItems, "DO2AlarmItems");
    const std::uint16_t set1 = Converted("DO1AlarmSetpoint", o.DO1AlarmSetpoint, -32768,
        [&] { return ParseAlarmValue(s.Format, o.DO1AlarmItems, o.DO1AlarmSetpoint); });
    const std::uint16_t set2 = Converted("DO2AlarmSetpoint", o.DO2AlarmSetpoint, -32768,
        [&] { return ParseAlarmValue(s.Format, o.DO2AlarmItems, o.DO2AlarmSetpoint); });
    const std::uint16_t do1Type = List(o.DO1Type, "DO1Type");
    const std::uint16_t do2Type = List(o.DO2Type, "DO2Type");
    const std::uint16_t pulseConst = Number(o.DOPulseConst, "DOPulseConst");
    const std::uint16_t do1Output = List(o.DO1Output, "DO1Output");
    const std::uint16_t do2Output = List(o.DO2Output, "DO2Output");
    const std::uint16_t op1 = List(o.DO1AlarmOperator, "DO1AlarmOperator");
    const std::uint16_t op2 = List(o.DO2AlarmOperator, "DO2AlarmOperator");

    if (gen3) {
        QStringList r { Write(0x1900, { diTypes, Number(o.DIPulseConst, "DIPulseConst") }),
            Write(0x1903, { do1Type, do2Type, pulseConst, width, do1Output, do2Output }),
            Write(0x1909, { delay, items1, op1, set1, items2, op2, set2, List(o.AlarmBacklight, "AlarmBacklight") }),
            Read(0x1900, 0x11) };
        if (gen312) {
            const auto relay = static_cast<std::uint16_t>(List(f.GeneralSettings3.ROOutput, "ROOutput") + 1);
            r << Write(0x1912, { relay }) << Read(0x1912, 1);
        }
        return r;
    }
    const QString outputs = Write(0x03C0,
        { do1Type, do2Type, pulseConst, width, do1Output, do2Output, delay, items1, op1, set1, items2, op2, set2 });
    if (FirmwareFrom(s.Firmware, "2.01") || s.ModelIndex == 2)
        return { outputs,
            Write(0x03CD,
                { Baud(o.Baudrate2, "Baudrate2"), List(o.Parity2, "Parity2"),
                    List(o.AlarmBacklight, "AlarmBacklight") }),
            Write(0x03D0, { diTypes, Number(o.DIPulseConst, "DIPulseConst") }), Read(0x03D0, 2), Read(0x03C0, 0x0D),
            Read(0x03CD, 3), Read(0x0100, 0x14) };
    return { outputs, Write(0x03CD, { Baud(o.Baudrate2, "Baudrate2") }), Read(0x03C0, 0x0E) };
}

std::pair<std::uint16_t, std::uint16_t> IpTextToRegisters(const QString& text, const QString& field)
{
    // The masked form holds blank-padded groups between fixed dots; splitting at the dots reads
    // it and a plain dotted text alike.
    const QStringList groups = text.split(QLatin1Char('.'));
    int g[4] {};
    for (int k = 0; k < 4; ++k) {
        const QString group = k < groups.size() ? groups[k].trimmed() : QString();
        bool ok = false;
        g[k] = group.toInt(&ok, 10);
        if (!ok || groups.size() != 4 || group.startsWith(QLatin1Char('-')) || group.startsWith(QLatin1Char('+')))
            throw ESettingsFieldError(field, QStringLiteral("%1: '%2' is not a valid IP address").arg(field, text));
        SettingsField::Checked(g[k], field, 0, 255);
    }
    return { static_cast<std::uint16_t>(g[0] << 8 | g[1]), static_cast<std::uint16_t>(g[2] << 8 | g[3]) };
}

QStringList NetModuleRequests(const TQuorvaPNetModuleSettings& n, const QString& firmware)
{
    const bool gen3 = FirmwareFrom(firmware, "3.01");
    const std::uint16_t base = gen3 ? 0x1C03 : 0x2002;
    QList<std::uint16_t> mode { static_cast<std::uint16_t>(n.MNet_AutoIP ? 1 : 0) };
    if (!n.MNet_AutoIP)
        for (const auto& [text, key] : { std::pair { &n.MNet_IPAddr, "MNet_IPAddr" },
                 std::pair { &n.MNet_SubnetMask, "MNet_SubnetMask" }, std::pair { &n.MNet_Gateway, "MNet_Gateway" },
                 std::pair { &n.MNet_DNS1, "MNet_DNS1" }, std::pair { &n.MNet_DNS2, "MNet_DNS2" } }) {
            const auto [first, second] = IpTextToRegisters(*text, Key(key));
            mode << first << second;
        }
    const QList<std::uint16_t> ports { Number(n.MNet_ModbusPort, "MNet_ModbusPort"),
        Number(n.MNet_WebPort, "MNet_WebPort") };
    return { Write(base, mode), Write(static_cast<std::uint16_t>(base + 0x0B), ports), Read(base, 0x0D) };
}

QStringList NetModule2Requests(const TQuorvaPNetModule2Settings& n, const QString& firmware)
{
    const bool gen3 = FirmwareFrom(firmware, "3.01");
    const std::uint16_t base = gen3 ? 0x1D00 : 0x2100;
    const int smtpPassword = gen3 ? 16 : 6;
    const std::uint16_t interval = Number(n.MNet_MailInterval, "MNet_MailInterval");
    const std::uint16_t language = List(n.MNet_Language, "MNet_Language");
    std::uint16_t flags = 0;
    for (const auto& [field, bit] : QuorvaPMailContents(gen3))
        flags |= Flag(n.*field, bit);

    const QList<std::uint16_t> block2 = QList<std::uint16_t> { language } + TextRegisterWords(n.MNet_Password, 6);
    const QList<std::uint16_t> block3 = TextRegisterWords(n.MNet_MailFrom, 15) + TextRegisterWords(n.MNet_MailTo1, 20)
        + TextRegisterWords(n.MNet_MailTo2, 20) + TextRegisterWords(n.MNet_MailTo3, 20);
    const QList<std::uint16_t> block4 = TextRegisterWords(n.MNet_MailSubject, 15)
        + TextRegisterWords(n.MNet_MailServer, 20) + TextRegisterWords(n.MNet_SMTPUserName, 20)
        + TextRegisterWords(n.MNet_SMTPUserPassword, smtpPassword) + QList<std::uint16_t> { interval, flags };
    const auto at = [base](int offset) { return static_cast<std::uint16_t>(base + offset); };
    const auto size4 = static_cast<std::uint16_t>(block4.size());
    return { Write(base, TextRegisterWords(n.MNet_DeviceDescription, 15)), Write(at(0x0F), block2),
        Write(at(0x16), block3), Write(at(0x61), block4), Read(base, 0x0F), Read(at(0x0F), 7), Read(at(0x16), 0x4B),
        Read(at(0x61), size4) };
}

QStringList NetModuleRestartRequests(const QString& firmware, bool defaults)
{
    const bool gen3 = FirmwareFrom(firmware, "3.01");
    QStringList r { Write(gen3 ? 0x1C02 : 0x0119, { static_cast<std::uint16_t>(defaults ? 2 : 1) }) };
    if (defaults)
        r << Read(gen3 ? 0x1C03 : 0x2002, 0x0D);
    return r;
}

std::uint8_t AddressAfterWrite(const QString& request, std::uint8_t current)
{
    int address = -1;
    for (const auto& [start, count] :
        { std::pair<std::uint16_t, std::uint16_t> { 0x0100, 12 }, { 0x0100, 13 }, { 0x0100, 20 }, { 0x1000, 4 } }) {
        address = RequestDataWord(request, start, count, 1);
        if (address >= 0)
            break;
    }
    return address >= 1 && address <= 247 ? static_cast<std::uint8_t>(address) : current;
}

} // namespace QuorvaP
