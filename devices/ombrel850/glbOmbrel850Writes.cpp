#include "glbOmbrel850Writes.h"

#include "cstOmbrel850.h"
#include "glbOmbrel850Reads.h"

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
