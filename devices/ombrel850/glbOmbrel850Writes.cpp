/*
 * Turns the settings of an Ombrel 850 meter into Modbus requests written as comma-separated
 * hexadecimal text. A settings builder looks up its fields' domains by key, takes the values
 * through them into register words, and joins those words into write requests, with read-backs so
 * that the caller sees what the meter then holds. Model index and firmware decide which registers
 * exist, so the same field can go to another register or not be sent. The builders share no state,
 * and a refused field leaves by exception before the list is returned. The small functions towards
 * the end give single commands, restores and event reads, and the last one lists registers whose
 * fields use only part of the word.
 */
#include "glbOmbrel850Writes.h"

#include "cstOmbrel850.h"
#include "glbOmbrel850Decode.h"
#include "glbOmbrel850Domains.h"
#include "glbOmbrel850Names.h"
#include "glbOmbrel850Reads.h"
#include "glbRegisterWords.h"
#include "glbTouBlocks.h"

#include <algorithm>

using namespace cstOmbrel850;

namespace {

using SettingsField::Take;
using SettingsField::WordOf;

// WordHexFields puts a comma before each byte, so the result is appended straight to a request
// head; an empty list gives an empty text.
QString Fields(std::initializer_list<std::uint16_t> words)
{
    QString text;
    for (std::uint16_t w : words)
        text += WordHexFields(w);
    return text;
}

// Lays out a write of consecutive registers (function 0x10): start, register count, byte count,
// data. One word 1 at 0x0805 gives "01,10,08,05,00,01,02,00,01". The byte count has a single byte,
// so a list must stay short enough for twice its length to fit.
QString Write(std::uint16_t start, std::initializer_list<std::uint16_t> words)
{
    const auto count = static_cast<std::uint16_t>(words.size());
    return QStringLiteral("01,10") + WordHexFields(start) + WordHexFields(count)
        + QStringLiteral(",%1").arg(2 * count, 2, 16, QLatin1Char('0')).toUpper() + Fields(words);
}

// The register word of the field `key` of `domains`.
template <class V> std::uint16_t WordFor(const QList<TKeyedDomain>& domains, const QString& key, const V& value)
{
    // The domain check comes first and throws under the field's page name; only a value that
    // passed is narrowed to a register word.
    return WordOf(Ombrel850::TakeField(domains, key, value));
}

// Builds a numbered field key: "DO", 1 and "PulseUser" give "DO1PulseUser". Keys count from 1
// while the arrays count from 0, hence the n + 1 at the calls.
QString Numbered(const char* stem, std::size_t n, const char* tail = "")
{
    return QLatin1String(stem) + QString::number(n) + QLatin1String(tail);
}

} // namespace

TOmbrel850GeneralWrite BuildOmbrel850GeneralWrite(const TOmbrel850GeneralSettings& g,
    const TOmbrel850GeneralSettingsSeals& seals, const QString& password, int modelIndex, const QString& firmware)
{
    TOmbrel850GeneralWrite out;
    const bool model23 = modelIndex >= 2;
    const QList<TKeyedDomain> d = Ombrel850::GeneralDomains(modelIndex);
    std::uint16_t a = 0;
    std::uint16_t b = 0;
    // Only the two addresses are taken inside this try. Their refusal comes back as a result the
    // page can prompt with; a refusal of any later field leaves the function as an exception.
    try {
        a = WordFor(d, QStringLiteral("Address"), g.Address);
        if (model23)
            b = WordFor(d, QStringLiteral("Address2"), g.Address2);
    } catch (const ESettingsFieldError& e) {
        out.InvalidAddress = true;
        out.AddressRefusal = QString::fromStdString(e.what());
        return out;
    }

    // Every field first: nothing is laid out before the last one has been checked.
    const std::uint16_t pw = WordFor(d, QStringLiteral("Password"), password);
    const std::uint16_t parity1 = WordFor(d, QStringLiteral("Parity1"), g.Parity1);
    const std::uint16_t parity2 = WordFor(d, QStringLiteral("Parity2"), g.Parity2);
    // 115200 does not fit a 16-bit register, so it is sent as 11520; other rates go as they are.
    // The domain check sees the real rate, before the replacement.
    const auto baud = [&d](const char* key, const QString& text) {
        const std::int64_t rate = Ombrel850::TakeField(d, QLatin1String(key), text);
        return WordOf(rate == 115200 ? 11520 : rate);
    };
    const std::uint16_t baud1 = baud("Baudrate1", g.Baudrate1);
    const std::uint16_t baud2 = baud("Baudrate2", g.Baudrate2);
    const std::uint16_t pulseConst = WordFor(d, QStringLiteral("EnergyPulseConst"), g.EnergyPulseConst);
    const std::uint16_t pulseWidth = WordFor(d, QStringLiteral("EnergyPulseWidth"), g.EnergyPulseWidth);
    // Models 0-1 have two pulse outputs here and models 2-3 six. The unused entries of the array
    // stay 0 and are not put in a request.
    const std::size_t doCount = model23 ? 6 : 2;
    std::uint16_t doUser[6] {};
    for (std::size_t k = 0; k < doCount; ++k)
        doUser[k] = WordFor(d, Numbered("DO", k + 1, "PulseUser"), g.DOPulseUser[k]);
    const std::uint16_t demandType = WordFor(d, QStringLiteral("DemandAlgorithmic"), g.DemandAlgorithmic);
    const std::uint16_t demandCycle = WordFor(d, QStringLiteral("DemandCycle"), g.DemandCycle);
    const std::uint16_t demandSub = WordFor(d, QStringLiteral("DemandSubCycle"), g.DemandSubCycle);
    // The register holds the DI number, from 1.
    const auto syncSource
        = static_cast<std::uint16_t>(WordFor(d, QStringLiteral("DI_Syn_Sourse"), g.DI_Syn_Sourse) + 1);
    const std::uint16_t trigger = WordFor(d, QStringLiteral("DI_TriggerContion"), g.DI_TriggerContion);
    const std::uint16_t backlight = WordFor(d, QStringLiteral("BackLightTime"), g.BackLightTime);
    const std::uint16_t cycleStart = WordFor(d, QStringLiteral("CycleStartTime"), g.CycleStartTime);
    const std::uint16_t cycleShow = WordFor(d, QStringLiteral("CycleShowTime"), g.CycleShowTime);
    const std::uint16_t decimals = WordFor(d, QStringLiteral("PowerDecimal"), g.PowerDecimal);
    const std::uint16_t qMethod = WordFor(d, QStringLiteral("QCalcMethod"), g.QCalcMethod);
    const std::uint16_t varpf = WordFor(d, QStringLiteral("VARPFConvention"), g.VARPFConvention);
    const std::uint16_t ratingU = WordFor(d, QStringLiteral("RatingU"), g.RatingU);
    // Without this gate the module type is neither checked nor written, so an odd value in that
    // field cannot stop the write on older firmware.
    const bool netModuleGate = model23 || FirmwareFrom(firmware, "2.60");
    // 3 is the WiFi module's code; a word the list has no item for goes back as it came.
    const std::uint16_t netModule
        = netModuleGate ? Ombrel850NetModuleTypeWord(WordFor(d, QStringLiteral("NetModuleType"), g.NetModuleType)) : 0;
    const bool sealFlags[] = { seals.SealsCommParam, seals.SealsNetParam, seals.SealsDeviceRunTime,
        seals.SealsDICounters, seals.SealsClockandTOU, seals.SealsRORelated, seals.SealsDeviceClock };
    // Bit k stands for entry k of sealFlags, so the order of that array is the register's layout.
    // Only the first and third flags set gives 0x0005.
    std::uint16_t sealWord = 0;
    for (int bit = 0; bit < 7; ++bit)
        if (sealFlags[bit])
            sealWord |= static_cast<std::uint16_t>(1u << bit);

    QStringList& r = out.Requests;
    // The address change goes first: once acknowledged, every later request goes to the new address.
    r += Write(0x0800, { a, parity1, parity2, baud1, baud2 });
    // The two register layouts overlap and must not be mixed: 0x0808 holds the first output's
    // pulse user on models 0-1 but the second port's address on models 2-3. Likewise 0x080D takes
    // the sync source here, and the CT type on models 2-3 in the User and CT write.
    if (!model23) {
        r += Write(0x0805, { pw });
        r += Write(0x0806,
            { pulseConst, pulseWidth, doUser[0], doUser[1], demandType, demandCycle, demandSub, syncSource, trigger });
    } else {
        // The pulse users, sync source and trigger move to 0x08B1-0x08B8 on these models, so the
        // block at 0x0806 is written in pieces that leave 0x0809, 0x080D and 0x080E alone.
        r += Write(0x0808, { b });
        r += Write(0x0805, { pw });
        r += Write(0x0806, { pulseConst, pulseWidth });
        r += Write(0x080A, { demandType, demandCycle, demandSub });
        r += Write(0x08B1, { doUser[0], doUser[1], doUser[2], doUser[3], doUser[4], doUser[5], syncSource, trigger });
    }
    r += Write(0x0831, { backlight, cycleStart, cycleShow, decimals });
    r += Write(0x0835, { qMethod, varpf });
    r += Write(0x0887, { ratingU });
    // On models 0-1 with older firmware the seals are left out without an error, though the word
    // has been computed.
    if (model23 || FirmwareFrom(firmware, "2.10")) {
        r += Write(0x08AF, { sealWord });
        r += Ombrel850Read(0x08AF, 1);
    }
    if (netModuleGate) {
        r += Write(0x083A, { netModule });
        r += Ombrel850Read(0x083A, 1);
    }
    // Fifteen registers, 0x0800-0x080E: the port settings, the password and what follows them in
    // either layout.
    r += Ombrel850Read(0x0800, 0x0F);
    if (model23)
        r += Ombrel850Read(0x08B1, 8);
    // One read of 0x0831-0x0836 covers both the display write at 0x0831 and the two words written
    // at 0x0835.
    r += Ombrel850Read(0x0831, 6);
    r += Ombrel850Read(0x0887, 1);
    // The address has passed its domain, whose upper end of 247 fits the byte.
    out.NewAddress = static_cast<std::uint8_t>(a);
    return out;
}

QStringList BuildOmbrel850UserAndCtWrite(const TOmbrel850UserAndCtSettings& u, int modelIndex, const QString& firmware)
{
    const QList<TKeyedDomain> d = Ombrel850::UserAndCtDomains();
    QList<std::uint16_t> userName[Ombrel850Users];
    std::uint16_t userWord[Ombrel850Users] {};
    // Names and channel words of all users are taken before the first request is built, so a bad
    // last user sends nothing for the others.
    for (std::size_t n = 0; n < Ombrel850Users; ++n) {
        userName[n] = SettingsField::TakeText(Ombrel850::DomainOf(d, Numbered("UserName", n + 1)), u.UserName[n]);
        // The enable flag is bit 8, above the channel value: an enabled user with channel word 5
        // gives 0x0105, a disabled one 0x0005.
        userWord[n] = static_cast<std::uint16_t>(
            (u.EnableUser[n] ? 0x100 : 0) | WordFor(d, Numbered("User", n + 1, "Ch"), u.UserCh[n]));
    }
    const std::uint16_t wiring = WordFor(d, QStringLiteral("Phase3Wiring"), u.Phase3Wiring);
    QString cts;
    // The keys run from "Ch101CCT" upwards, one register for each channel.
    for (std::size_t n = 0; n < Ombrel850Channels; ++n)
        cts += WordHexFields(WordFor(d, Numbered("Ch", 101 + n, "CCT"), u.ChCCT[n]));
    // 0 serves both as "nothing to write" and as the lookup's answer for a text outside the list.
    // The empty text is therefore sorted out before the lookup, and on other models or older
    // firmware the field is not looked at.
    int ctTypeCode = 0;
    if (modelIndex >= 2 && FirmwareFrom(firmware, "1.10") && !u.CTType.isEmpty()) {
        // No choice (empty) leaves the meter's CT type as it is; anything else must be an item.
        ctTypeCode = Ombrel850CtTypeCode(u.CTType);
        if (ctTypeCode == 0)
            throw ESettingsFieldError(
                QStringLiteral("CT Type"), QStringLiteral("CT Type: '%1' is not an item of the list").arg(u.CTType));
    }

    QStringList r;
    for (std::size_t n = 0; n < Ombrel850Users; ++n) {
        // Each user takes four registers, three for the name and one for the channel word. User 1
        // starts at 0x083F with its word at 0x0842; user 18 starts at 0x0883 with its word at
        // 0x0886.
        const auto base = static_cast<std::uint16_t>(0x083F + 4 * n);
        r += QStringLiteral("01,10") + WordHexFields(base) + QStringLiteral(",00,03,06")
            + RegisterHexFields(userName[n]);
        r += Write(static_cast<std::uint16_t>(base + 3), { userWord[n] });
    }
    r += Write(0x0888, { wiring });
    // The head is fixed at 0x12 registers and 0x24 bytes, so it holds only while the loop above
    // yields exactly 18 words.
    r += QStringLiteral("01,10,08,89,00,12,24") + cts;
    // 0x4A registers from 0x083F end at 0x0888, so this read brings back the wiring along with the
    // users.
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
    const QList<TKeyedDomain> d = Ombrel850::AlarmDomains(modelIndex);
    // Indexes are gathered in a local array, so that a refused field leaves the caller's itemIndex
    // untouched.
    std::array<int, 10> indexes {};
    QString channels;
    std::uint16_t enabledBits = 0;
    for (std::size_t n = 0; n < 10; ++n) {
        const int number = static_cast<int>(n + 1);
        const bool enabled = a.EnabledAlarmCh[n];
        if (enabled)
            enabledBits = static_cast<std::uint16_t>(enabledBits | 1U << n);
        const QString& name = a.AlarmVarDataType[n];
        indexes[n] = Ombrel850::MonitorParameterIndex(modelIndex, a.AlarmVar[n], name);
        // The index is turned back into a name and compared with the text: only an index that
        // leads back to the same parameter counts as a selection. A channel that is switched off
        // may go out without one.
        const bool named = !name.isEmpty() && Ombrel850::MonitorParameterName(modelIndex, indexes[n], false) == name;
        const TFieldDomain& conditionDomain = Ombrel850::DomainOf(d, Numbered("AlarmCondition", n + 1));
        const TFieldDomain& outputDomain = Ombrel850::DomainOf(d, Numbered("AlarmOutputRO_", n + 1));
        const std::int64_t condition = Take(conditionDomain, static_cast<std::int64_t>(a.AlarmCondition[n]));
        const std::int64_t output = Take(outputDomain, static_cast<std::int64_t>(a.AlarmOutputRO[n]));
        // An enabled channel must watch a parameter the meter has. Its condition and output go as
        // the meter holds them (the meter's 0 of a condition, an output past the relays); the page
        // asks for a condition where the user switches a channel on.
        if (enabled && !named)
            throw ESettingsFieldError(QStringLiteral("Alarm #%1 Alarm Channel").arg(number),
                QStringLiteral("Alarm #%1 Alarm Channel: no item is selected").arg(number));
        const TFieldDomain setPointDomain = Ombrel850::AlarmSetpointDomain(number);
        // The set-point text is converted by ParseIntWithUnit, and the result is held against the
        // channel's set-point domain before it becomes a word.
        const std::uint16_t setPoint = WordOf(SettingsField::TakeConverted(setPointDomain, a.AlarmTarget[n],
            [&] { return static_cast<std::int64_t>(ParseIntWithUnit(a.AlarmTarget[n])); }));
        const std::uint16_t delay = WordFor(d, Numbered("AlarmDelay", n + 1), a.AlarmDelay[n]);
        // Five words a channel in the meter's order: parameter index, condition, set-point, delay,
        // output. Ten channels make the 0x32 registers and 0x64 bytes of the head below.
        channels += Fields({ static_cast<std::uint16_t>(indexes[n]),
            WordOf(SettingsField::ListWord(conditionDomain, condition)), setPoint, delay, WordOf(output) });
    }
    itemIndex = indexes;
    // The channel definitions go out before the switch and enable bits. Channel n is bit n - 1 of
    // the second word, so channels 1 and 3 alone give 0x0005.
    return { QStringLiteral("01,10,10,5B,00,32,64") + channels,
        QStringLiteral("01,10,08,2B,00,02,04") + Fields({ a.AlarmEnabled.Word, enabledBits }),
        QStringLiteral("01,03,08,2B,00,02"), QStringLiteral("01,03,10,5B,00,32") };
}

QStringList BuildOmbrel850NetModuleWrite(const TOmbrel850NetModuleSettings& n)
{
    // The settings are taken in full before the block at 0x0102 is laid out; the restore further
    // down reads back from the same register.
    return NetModuleBlockRequests(0x0102, TakeNetModuleSettings(n));
}

QStringList BuildOmbrel850NetModule2Write(
    const TOmbrel850NetModule2Settings& m, int modelIndex, const QString& firmware)
{
    // The firmware decides two things that must agree: the password length the domain accepts and
    // the length of the mail block written at the end.
    const bool longPassword = FirmwareFrom(firmware, "2.20");
    const QList<TKeyedDomain> d = Ombrel850::NetModule2Domains(modelIndex, longPassword);
    // The request heads below carry fixed register counts, so each text must come out of its
    // domain at its full register length, whatever the length of the value.
    const auto text = [&d](const char* key, const QString& value) {
        return RegisterHexFields(SettingsField::TakeText(Ombrel850::DomainOf(d, QLatin1String(key)), value));
    };
    QStringList r;
    r += QStringLiteral("01,10,02,00,00,0F,1E") + text("MNet_DeviceDescription", m.MNet_DeviceDescription);
    r += Ombrel850Read(0x0200, 0x0F);
    // Models 2-3 take the description only; their other fields are not checked. On models 0-1 the
    // list already holds two requests while the rest is still being taken, but a refusal throws
    // and the list is lost with it.
    if (modelIndex >= 2)
        return r;
    const std::uint16_t language = WordFor(d, QStringLiteral("MNet_Language"), m.MNet_Language);
    const QString password = text("MNet_Password", m.MNet_Password);
    const QString mailTo = text("MNet_MailFrom", m.MNet_MailFrom) + text("MNet_MailTo1", m.MNet_MailTo[0])
        + text("MNet_MailTo2", m.MNet_MailTo[1]) + text("MNet_MailTo3", m.MNet_MailTo[2]);
    const QString subject = text("MNet_MailSubject", m.MNet_MailSubject);
    const std::uint16_t interval = WordFor(d, QStringLiteral("MNet_MailInterval"), m.MNet_MailInterval);
    const QString serverAndUser
        = text("MNet_MailServer", m.MNet_MailServer) + text("MNet_SMTPUserName", m.MNet_SMTPUserName);
    const QList<std::uint16_t> smtpPassword = SettingsField::TakeText(
        Ombrel850::DomainOf(d, QStringLiteral("MNet_SMTPUserPassword")), m.MNet_SMTPUserPassword);
    const bool flags[] = { m.MNet_Mail_RealTimeMetering, m.MNet_Mail_Energy, m.MNet_Mail_Harmonics, m.MNet_Mail_Demand,
        m.MNet_Mail_SystemRecord, m.MNet_Mail_AlarmRecord, m.MNet_Mail_SOERecord, m.MNet_Mail_TOUCurrMonth };
    std::uint16_t content = 0;
    // The eight flags fill the high byte from the top: the first is bit 15, the last bit 8. The
    // three event flags below use bits 3 to 1.
    for (int k = 0; k < 8; ++k)
        if (flags[k])
            content = static_cast<std::uint16_t>(content | 1U << (15 - k));
    if (m.MNet_Mail_SystemEvent)
        content |= 1U << 3;
    if (m.MNet_Mail_AlarmEvent)
        content |= 1U << 2;
    if (m.MNet_Mail_SOEEvent)
        content |= 1U << 1;
    // Seven registers: one for the language and six for the password.
    r += QStringLiteral("01,10,02,0F,00,07,0E") + WordHexFields(language) + password;
    // The sender and three recipients fill 0x4B registers, 0x0216-0x0260, and end right before the
    // mail block at 0x0261.
    r += QStringLiteral("01,10,02,16,00,4B,96") + mailTo;
    r += Ombrel850Read(0x020F, 0x07);
    r += Ombrel850Read(0x0216, 0x4B);
    // The password's first twelve characters come before the interval, the rest after the contents.
    const QString mail
        = subject + serverAndUser + RegisterHexFields(smtpPassword.mid(0, 6)) + Fields({ interval, content });
    // The longer block has 0x49 registers instead of 0x3F; the ten more hold the password words
    // from the seventh on. The first 0x3F registers are laid out alike in both.
    if (longPassword) {
        r += QStringLiteral("01,10,02,61,00,49,92") + mail + RegisterHexFields(smtpPassword.mid(6));
        r += Ombrel850Read(0x0261, 0x49);
    } else {
        r += QStringLiteral("01,10,02,61,00,3F,7E") + mail;
        r += Ombrel850Read(0x0261, 0x3F);
    }
    return r;
}

QString Ombrel850ClearWrite(TOmbrel850Clear clear)
{
    return RegisterWriteRequest(0x0837, { static_cast<std::uint16_t>(clear) });
}

QString Ombrel850EnergyPresetWrite(std::uint16_t reg, std::int32_t value)
{
    // The cast keeps the bit pattern, so a negative preset travels in two's complement: -1 becomes
    // 0xFFFFFFFF.
    return LongWriteRequest(reg, static_cast<std::uint32_t>(value));
}

QString Ombrel850RelayWrite(int relay, bool on)
{
    // Coils count from 0, so relay 1 is coil 0. The relay number must be at least 1: 0 would wrap
    // round to coil 65535.
    return CoilWriteRequest(static_cast<std::uint16_t>(relay - 1), on);
}

QStringList Ombrel850PasswordRequests(std::uint16_t password)
{
    // The read-back of 0x0800-0x080E includes the password register just written.
    return { RegisterWriteRequest(0x0805, { password }), Ombrel850Read(0x0800, 0x0F) };
}

QString Ombrel850CustomClockWrite(const QDate& date, const QTime& time)
{
    // The year in the century: a year of another century would set a wrong one.
    Take(FieldDomain::Whole(QStringLiteral("Device Clock"), 2000, 2099), std::int64_t { date.year() });
    // The check above is made for its exception alone and its result is dropped. An invalid QDate
    // has the year 0 and is refused there too.
    return Ombrel850ClockWrite(date, time);
}

QStringList Ombrel850NetModuleRestoreRequests()
{
    return { RegisterWriteRequest(0x00FF, { 0x0002 }), Ombrel850Read(0x0102, 0x0D) };
}

QString Ombrel850TouRestoreWrite()
{
    return RegisterWriteRequest(0x109E, { 0x0001 });
}

QStringList Ombrel850UserAndCtRestoreRequests()
{
    // The two reads are those that end the User and CT write: names, channel words and wiring,
    // then the CTs.
    return { RegisterWriteRequest(0x08AD, { 0x00AA }), Ombrel850Read(0x083F, 0x4A), Ombrel850Read(0x0889, 0x12) };
}

QString Ombrel850EventSelectWrite(std::uint16_t record)
{
    return RegisterWriteRequest(0x3808, { record });
}

QString Ombrel850EventRecordRead()
{
    return Ombrel850Read(0x3800, 0x09);
}

bool IsOmbrel850EventRequest(const QString& request)
{
    // Chopping six characters removes the record word (",00,00") from a sample select request, and
    // what remains matches a selection of any record. The read has no variable part and is
    // compared whole.
    return request.startsWith(Ombrel850EventSelectWrite(0).chopped(6)) || request == Ombrel850EventRecordRead();
}

QList<TDeviceExchange::TRegisterBits> Ombrel850SettingsFieldBits(int modelIndex)
{
    using D = TDeviceExchange;
    const auto date = D::NoneDate(D::TFieldBits::TDate::Bytes);
    // The masks must follow the builders: the seal mask 0x007F covers the seven bits the General
    // write sets, and 0x03FF the ten channel bits of the Alarm write. A flag added there needs its
    // bit here.
    QList<D::TRegisterBits> bits = {
        { 0x08AF, D::Reserved(0x007F) }, // seals: seven
        { 0x0828, D::Reserved(0x000F), 2 }, // relay types and modes: four relays
        { 0x082B, D::FlagWord() }, // alarms enabled
        { 0x082C, D::Reserved(0x03FF) }, // alarm channels enabled: ten
        { 0x082D, D::Reserved(0x0FFF) }, // event alarms enabled: twelve
        { 0x082F, D::Reserved(0x00FF) }, // relays of event alarms 9-12, two bits each
        { 0x1097, D::Reserved(TouBlocks::WeekendDays) }, // the weekend's days
        { 0x109D, D::FlagWord() }, // TOU enabled
        { 0x4100, D::FlagWord() }, // ten-year holidays enabled
        { 0x0200, D::TextWords(15) }, // the network module's description: the meter's words past its end
        // Each data log's start and end dates.
        { 0x13B3, date, 2, 3 },
        { 0x1473, date, 2, 3 },
        { 0x1533, date, 2, 3 },
    };
    // The DI types, one bit an input: eight, or eighteen over two registers.
    if (modelIndex <= 1)
        bits += { 0x080F, D::Reserved(0x00FF) };
    else
        bits += { 0x08BA, D::Reserved(0x0003) };
    // Of eighteen inputs sixteen fill a whole register, which needs no entry; only the register
    // with the other two bits is listed for models 2-3.
    return bits;
}
