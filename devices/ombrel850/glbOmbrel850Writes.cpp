#include "glbOmbrel850Writes.h"

#include "cstOmbrel850.h"
#include "glbOmbrel850Names.h"
#include "glbOmbrel850Reads.h"

#include <algorithm>

using namespace cstOmbrel850;

namespace {

[[noreturn]] void Refuse(const QString& field, long long value, long long min, long long max)
{
    throw EOmbrel850Refused(QString::fromLatin1(DoesNotFitText).arg(field).arg(value).arg(min).arg(max).toStdString());
}

long long StrictInt(const QString& text)
{
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return value;
}

std::uint16_t Word(const QString& field, long long value, long long min = 0, long long max = 0xFFFF)
{
    if (value < min || value > max)
        Refuse(field, value, min, max);
    return static_cast<std::uint16_t>(value);
}

std::uint16_t TextWord(const QString& field, const QString& text, long long max = 0xFFFF)
{
    return Word(field, StrictInt(text), 0, max);
}

// A list or radio choice: -1 is no choice.
std::uint16_t Choice(const QString& field, int index)
{
    if (index < 0)
        throw EOmbrel850Refused(QString::fromLatin1(NothingChosenText).arg(field).toStdString());
    return Word(field, index);
}

// 115200 goes out as 11520 where the port takes it (model index 2-3).
std::uint16_t BaudWord(const QString& field, const QString& text, bool takes115200)
{
    const long long rate = StrictInt(text);
    if (rate == 115200 && takes115200)
        return 11520;
    return Word(field, rate);
}

QString Fields(std::initializer_list<std::uint16_t> words)
{
    QString text;
    for (std::uint16_t w : words)
        text += WordHexFields(w);
    return text;
}

QString Write(std::uint16_t start, std::initializer_list<std::uint16_t> words)
{
    const auto count = static_cast<std::uint16_t>(words.size());
    return QStringLiteral("01,10") + WordHexFields(start) + WordHexFields(count)
        + QStringLiteral(",%1").arg(2 * count, 2, 16, QLatin1Char('0')).toUpper() + Fields(words);
}

// The address of a port: 1..247, else the write is refused as a whole.
bool AddressOf(const QString& text, int& address)
{
    address = static_cast<int>(std::clamp(StrictInt(text), -1LL, 256LL));
    return address >= 1 && address <= 247;
}

} // namespace

TOmbrel850GeneralWrite BuildOmbrel850GeneralWrite(const TOmbrel850GeneralSettings& g,
    const TOmbrel850GeneralSettingsSeals& seals, const QString& password, int modelIndex, const QString& firmware)
{
    TOmbrel850GeneralWrite out;
    const bool model23 = modelIndex >= 2;
    int a = 0;
    int b = 0;
    if (!AddressOf(g.Address, a) || (model23 && !AddressOf(g.Address2, b))) {
        out.InvalidAddress = true;
        return out;
    }

    // Every field first: nothing is laid out before the last one has been checked.
    const std::uint16_t pw = TextWord(QStringLiteral("Password"), password, 9999);
    const std::uint16_t parity1 = Choice(QStringLiteral("Parity 1"), g.Parity1);
    const std::uint16_t parity2 = Choice(QStringLiteral("Parity 2"), g.Parity2);
    const std::uint16_t baud1 = BaudWord(QStringLiteral("Baud Rate 1"), g.Baudrate1, model23);
    const std::uint16_t baud2 = BaudWord(QStringLiteral("Baud Rate 2"), g.Baudrate2, model23);
    const std::uint16_t pulseConst = TextWord(QStringLiteral("Energy Pulse Constant"), g.EnergyPulseConst);
    const std::uint16_t pulseWidth = TextWord(QStringLiteral("Energy Pulse Width"), g.EnergyPulseWidth);
    const int doCount = model23 ? 6 : 2;
    std::uint16_t doUser[6] {};
    for (int k = 0; k < doCount; ++k)
        doUser[k] = Choice(QStringLiteral("DO%1 Pulse Channel").arg(k + 1), g.DOPulseUser[static_cast<std::size_t>(k)]);
    const std::uint16_t demandType = Choice(QStringLiteral("Demand Type"), g.DemandAlgorithmic);
    const std::uint16_t demandCycle = TextWord(QStringLiteral("Demand Interval"), g.DemandCycle);
    const std::uint16_t demandSub = TextWord(QStringLiteral("Demand Sub-Interval"), g.DemandSubCycle);
    const std::uint16_t syncSource = Word(
        QStringLiteral("DI Synchronisation"), Choice(QStringLiteral("DI Synchronisation"), g.DI_Syn_Sourse) + 1LL);
    const std::uint16_t trigger = Choice(QStringLiteral("DI Trigger Condition"), g.DI_TriggerContion);
    const std::uint16_t backlight = TextWord(QStringLiteral("Backlight Time"), g.BackLightTime);
    const std::uint16_t cycleStart = TextWord(QStringLiteral("Auto-Cycle Start Time"), g.CycleStartTime);
    const std::uint16_t cycleShow = TextWord(QStringLiteral("Auto-Cycle Show Time"), g.CycleShowTime);
    const std::uint16_t decimals = TextWord(QStringLiteral("Power Decimals"), g.PowerDecimal);
    const std::uint16_t qMethod = Choice(QStringLiteral("VAR Calculation Method"), g.QCalcMethod);
    const std::uint16_t varpf = Choice(QStringLiteral("VAR/PF Convention"), g.VARPFConvention);
    const std::uint16_t ratingU = TextWord(QStringLiteral("Rated Voltage"), g.RatingU);
    const bool sealFlags[] = { seals.SealsCommParam, seals.SealsNetParam, seals.SealsDeviceRunTime,
        seals.SealsDICounters, seals.SealsClockandTOU, seals.SealsRORelated, seals.SealsDeviceClock };
    std::uint16_t sealWord = 0;
    for (int bit = 0; bit < 7; ++bit)
        if (sealFlags[bit])
            sealWord |= static_cast<std::uint16_t>(1u << bit);

    const auto ua = static_cast<std::uint16_t>(a);
    QStringList& r = out.Requests;
    // The address change goes first: once acknowledged, every later request goes to the new address.
    r += Write(0x0800, { ua, parity1, parity2, baud1, baud2 });
    if (!model23) {
        r += Write(0x0805, { pw });
        r += Write(0x0806,
            { pulseConst, pulseWidth, doUser[0], doUser[1], demandType, demandCycle, demandSub, syncSource, trigger });
    } else {
        r += Write(0x0808, { static_cast<std::uint16_t>(b) });
        r += Write(0x0805, { pw });
        r += Write(0x0806, { pulseConst, pulseWidth });
        r += Write(0x080A, { demandType, demandCycle, demandSub });
        r += Write(0x08B1, { doUser[0], doUser[1], doUser[2], doUser[3], doUser[4], doUser[5], syncSource, trigger });
    }
    r += Write(0x0831, { backlight, cycleStart, cycleShow, decimals });
    r += Write(0x0835, { qMethod, varpf });
    r += Write(0x0887, { ratingU });
    if (model23 || FirmwareFrom(firmware, "2.10")) {
        r += Write(0x08AF, { sealWord });
        r += Ombrel850Read(0x08AF, 1);
    }
    if (model23 || FirmwareFrom(firmware, "2.60")) {
        r += Write(0x083A, { static_cast<std::uint16_t>(g.NetModuleType == 1 ? 3 : 0) });
        r += Ombrel850Read(0x083A, 1);
    }
    r += Ombrel850Read(0x0800, 0x0F);
    if (model23)
        r += Ombrel850Read(0x08B1, 8);
    r += Ombrel850Read(0x0831, 6);
    r += Ombrel850Read(0x0887, 1);
    out.NewAddress = static_cast<std::uint8_t>(a);
    return out;
}

QStringList BuildOmbrel850UserAndCtWrite(const TOmbrel850UserAndCtSettings& u, int modelIndex, const QString& firmware)
{
    std::uint16_t userWord[Ombrel850Users] {};
    for (std::size_t n = 0; n < Ombrel850Users; ++n)
        userWord[n] = static_cast<std::uint16_t>(
            (u.EnableUser[n] ? 0x100 : 0) | Word(QStringLiteral("User %1 Channel").arg(n + 1), u.UserCh[n], 0, 0xFF));
    const std::uint16_t wiring = Choice(QStringLiteral("3-Phase Wiring"), u.Phase3Wiring);
    QString cts;
    for (std::size_t n = 0; n < Ombrel850Channels; ++n)
        cts += WordHexFields(TextWord(QStringLiteral("CH%1 CT").arg(101 + n), u.ChCCT[n]));
    int ctTypeCode = 0;
    if (modelIndex >= 2 && FirmwareFrom(firmware, "1.10")) {
        const std::pair<const char*, int> codes[]
            = { { CtType333, 333 }, { CtTypeRct, 120 }, { CtType80, 80 }, { CtType100, 100 } };
        for (const auto& [text, code] : codes)
            if (u.CTType == QLatin1String(text))
                ctTypeCode = code;
    }

    QStringList r;
    for (std::size_t n = 0; n < Ombrel850Users; ++n) {
        const auto base = static_cast<std::uint16_t>(0x083F + 4 * n);
        // Six bytes, one per character, padded with zero bytes and cut after six.
        r += QStringLiteral("01,10") + WordHexFields(base) + QStringLiteral(",00,03,06")
            + StringHexFields(u.UserName[n].left(6), 3);
        r += Write(static_cast<std::uint16_t>(base + 3), { userWord[n] });
    }
    r += Write(0x0888, { wiring });
    r += QStringLiteral("01,10,08,89,00,12,24") + cts;
    r += Ombrel850Read(0x083F, 0x4A);
    r += Ombrel850Read(0x0889, 0x12);
    if (ctTypeCode != 0) {
        r += Write(0x080D, { static_cast<std::uint16_t>(ctTypeCode) });
        r += Ombrel850Read(0x080D, 1);
    }
    return r;
}

QStringList BuildOmbrel850AlarmWrite(const TOmbrel850AlarmSettings& a, int modelIndex, std::array<int, 10>& itemIndex)
{
    const int relays = modelIndex >= 2 ? 2 : 4;
    std::array<int, 10> indexes {};
    QString channels;
    std::uint16_t enabledBits = 0;
    for (std::size_t n = 0; n < 10; ++n) {
        const QString channel = QStringLiteral("Alarm Channel %1").arg(n + 1);
        const bool enabled = a.EnabledAlarmCh[n];
        if (enabled)
            enabledBits = static_cast<std::uint16_t>(enabledBits | 1U << n);
        const QString& name = a.AlarmVarDataType[n];
        indexes[n] = Ombrel850::MonitorParameterIndex(modelIndex, a.AlarmVar[n], name);
        const bool named = !name.isEmpty() && Ombrel850::MonitorParameterName(modelIndex, indexes[n], false) == name;
        int condition = a.AlarmCondition[n];
        int output = a.AlarmOutputRO[n];
        // An enabled channel must watch, compare and switch what the user chose; a channel that is
        // off keeps the meter's "no choice" codes.
        if (enabled) {
            if (!named)
                Choice(channel + QStringLiteral(" Parameter"), -1);
            Choice(channel + QStringLiteral(" Condition"), condition < 0 || condition > 2 ? -1 : condition);
            Word(channel + QStringLiteral(" Output"), output, 0, relays);
        } else {
            condition = std::clamp(condition, -1, 2);
            output = std::clamp(output, 0, relays);
        }
        const std::uint16_t setPoint = static_cast<std::uint16_t>(
            Word(channel + QStringLiteral(" Setpoint"), ParseIntWithUnit(a.AlarmTarget[n]), -32768, 32767) & 0xFFFF);
        const std::uint16_t delay = TextWord(channel + QStringLiteral(" Delay"), a.AlarmDelay[n]);
        channels += Fields({ static_cast<std::uint16_t>(indexes[n]), static_cast<std::uint16_t>(condition + 1),
            setPoint, delay, static_cast<std::uint16_t>(output) });
    }
    itemIndex = indexes;
    return { QStringLiteral("01,10,10,5B,00,32,64") + channels,
        QStringLiteral("01,10,08,2B,00,02,04")
            + Fields({ a.AlarmEnabled ? std::uint16_t(1) : std::uint16_t(0), enabledBits }),
        QStringLiteral("01,03,08,2B,00,02"), QStringLiteral("01,03,10,5B,00,32") };
}

std::array<std::uint16_t, 2> Ombrel850IpTextToRegisters(const QString& field, const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        throw EConvertError(QStringLiteral("'%1' is not a valid IP address").arg(text).toStdString());
    std::array<std::uint16_t, 4> octets {};
    for (std::size_t k = 0; k < 4; ++k)
        octets[k] = Word(field, StrictInt(parts[static_cast<qsizetype>(k)]), 0, 255);
    return { static_cast<std::uint16_t>(octets[0] << 8 | octets[1]),
        static_cast<std::uint16_t>(octets[2] << 8 | octets[3]) };
}

QStringList BuildOmbrel850NetModuleWrite(const TOmbrel850NetModuleSettings& n)
{
    QStringList r;
    if (n.MNet_AutoIP) {
        r += Write(0x0102, { 1 });
    } else {
        QString addresses = WordHexFields(0);
        const std::pair<const char*, const QString*> texts[]
            = { { "IP Address", &n.MNet_IPAddr }, { "Subnet Mask", &n.MNet_SubnetMask }, { "Gateway", &n.MNet_Gateway },
                  { "DNS 1", &n.MNet_DNS1 }, { "DNS 2", &n.MNet_DNS2 } };
        for (const auto& [field, text] : texts) {
            const auto words = Ombrel850IpTextToRegisters(QLatin1String(field), *text);
            addresses += Fields({ words[0], words[1] });
        }
        r += QStringLiteral("01,10,01,02,00,0B,16") + addresses;
    }
    r += Write(0x010D,
        { TextWord(QStringLiteral("Modbus Port"), n.MNet_ModbusPort),
            TextWord(QStringLiteral("Web Port"), n.MNet_WebPort) });
    r += Ombrel850Read(0x0102, 0x0D);
    return r;
}

QStringList BuildOmbrel850NetModule2Write(
    const TOmbrel850NetModule2Settings& m, int modelIndex, const QString& firmware)
{
    QStringList r;
    r += QStringLiteral("01,10,02,00,00,0F,1E") + StringHexFields(m.MNet_DeviceDescription, 15);
    r += Ombrel850Read(0x0200, 0x0F);
    if (modelIndex >= 2)
        return r;
    const std::uint16_t language = Choice(QStringLiteral("Language"), m.MNet_Language);
    const std::uint16_t interval = TextWord(QStringLiteral("Mail Interval"), m.MNet_MailInterval);
    const bool flags[] = { m.MNet_Mail_RealTimeMetering, m.MNet_Mail_Energy, m.MNet_Mail_Harmonics, m.MNet_Mail_Demand,
        m.MNet_Mail_SystemRecord, m.MNet_Mail_AlarmRecord, m.MNet_Mail_SOERecord, m.MNet_Mail_TOUCurrMonth };
    std::uint16_t content = 0;
    for (int k = 0; k < 8; ++k)
        if (flags[k])
            content = static_cast<std::uint16_t>(content | 1U << (15 - k));
    if (m.MNet_Mail_SystemEvent)
        content |= 1U << 3;
    if (m.MNet_Mail_AlarmEvent)
        content |= 1U << 2;
    if (m.MNet_Mail_SOEEvent)
        content |= 1U << 1;
    r += QStringLiteral("01,10,02,0F,00,07,0E") + WordHexFields(language) + StringHexFields(m.MNet_Password, 6);
    r += QStringLiteral("01,10,02,16,00,4B,96") + StringHexFields(m.MNet_MailFrom, 15)
        + StringHexFields(m.MNet_MailTo[0], 20) + StringHexFields(m.MNet_MailTo[1], 20)
        + StringHexFields(m.MNet_MailTo[2], 20);
    r += Ombrel850Read(0x020F, 0x07);
    r += Ombrel850Read(0x0216, 0x4B);
    const QString mail = StringHexFields(m.MNet_MailSubject, 15) + StringHexFields(m.MNet_MailServer, 20)
        + StringHexFields(m.MNet_SMTPUserName, 20) + StringHexFields(m.MNet_SMTPUserPassword.left(12), 6)
        + Fields({ interval, content });
    if (FirmwareFrom(firmware, "2.20")) {
        r += QStringLiteral("01,10,02,61,00,49,92") + mail + StringHexFields(m.MNet_SMTPUserPassword.mid(12), 10);
        r += Ombrel850Read(0x0261, 0x49);
    } else {
        r += QStringLiteral("01,10,02,61,00,3F,7E") + mail;
        r += Ombrel850Read(0x0261, 0x3F);
    }
    return r;
}
