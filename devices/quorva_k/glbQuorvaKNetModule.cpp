/*
 * Translates between the register blocks of the meter's network modules and the texts, numbers and
 * flags of their settings pages. On reading, a decoder cuts a reply at fixed register offsets and
 * stores the parts in the settings under reply.Fields. A write takes two steps: a Convert function
 * turns the page's fields into words, then a Requests function lays these out as hex texts and
 * adds the reads that fetch the blocks again. Offsets and widths stand in both directions and must
 * change together. Both QEM-Net write steps need the same firmware, because it sets the SMTP
 * password's length.
 */
#include "glbQuorvaKNetModule.h"

#include "QuorvaKReply.h"
#include "glbFieldNone.h"
#include "glbMain.h"
#include "glbNetModule.h"
#include "glbQuorvaKReads.h"
#include "glbQuorvaKWrites.h"

using namespace QuorvaKField;

namespace {

// `first` counts from the start of the reply's block, not from a meter address. Callers keep first
// + count within the length of the block they decode.
QList<std::uint16_t> Words(const TQuorvaKReply& reply, int first, int count)
{
    QList<std::uint16_t> words;
    for (int k = 0; k < count; ++k)
        words += reply.Word(first + k);
    return words;
}

// RegisterText is handed the list's own memory, which stays valid until the call returns.
QString Text(const QList<std::uint16_t>& words)
{
    return RegisterText({ words.constData(), static_cast<std::size_t>(words.size()) });
}

// Each address takes two registers, in the order of `texts`. With first = 1 the third address
// comes from registers 5 and 6, and all five end at register 10.
void DecodeAddresses(const TQuorvaKReply& reply, int first, std::array<QString*, 5> texts)
{
    for (int k = 0; k < 5; ++k)
        *texts[static_cast<std::size_t>(k)]
            = IpRegistersToText(reply.Word(first + 2 * k), reply.Word(first + 2 * k + 1));
}

} // namespace

// "3.18" and "3.31" give the long form, "3.25" the short one. The page 22 rules in
// glbQuorvaKReads.cpp spell out the same limits to choose between 0261/3F and 0261/49, so a change
// here is needed there too.
bool QuorvaKLongMailForm(const QString& firmware)
{
    return (FirmwareFrom(firmware, "3.15") && !FirmwareFrom(firmware, "3.20")) || FirmwareFrom(firmware, "3.31");
}

// ---- Decoding ----

void DecodeQuorvaKNetModule(TQuorvaKReply& reply)
{
    const QList<std::uint16_t> words = Words(reply, 0, 13);
    DecodeNetModuleAddressing(reply.Fields.NetModuleSettings, { words.constData(), 13 });
}

void DecodeQuorvaKNetModuleDescription(TQuorvaKReply& reply)
{
    reply.Fields.NetModule2Settings.DeviceDescription = Text(Words(reply, 0, 15));
}

// Register 0 is the language number and registers 1-6 are the password, twelve characters at two a
// register.
void DecodeQuorvaKNetModuleLanguage(TQuorvaKReply& reply)
{
    TQuorvaKNetModule2Settings& m = reply.Fields.NetModule2Settings;
    m.Language = reply.Word(0);
    m.Password = Text(Words(reply, 1, 6));
}

// Four texts lie back to back, 15 + 3 * 20 = 75 registers, so changing one width moves the texts
// behind it.
void DecodeQuorvaKNetModuleMailTo(TQuorvaKReply& reply)
{
    TQuorvaKNetModule2Settings& m = reply.Fields.NetModule2Settings;
    m.MailFrom = Text(Words(reply, 0, 15));
    m.MailTo1 = Text(Words(reply, 15, 20));
    m.MailTo2 = Text(Words(reply, 35, 20));
    m.MailTo3 = Text(Words(reply, 55, 20));
}

void DecodeQuorvaKNetModuleMail(TQuorvaKReply& reply)
{
    TQuorvaKNetModule2Settings& m = reply.Fields.NetModule2Settings;
    m.MailSubject = Text(Words(reply, 0, 15));
    m.MailServer = Text(Words(reply, 15, 20));
    m.SMTPUserName = Text(Words(reply, 35, 20));
    // The long form's further characters follow the first twelve only when those run on.
    QList<std::uint16_t> password = Words(reply, 55, 6);
    // The reply's length tells the two forms apart, so no firmware is needed here. The long form's
    // other ten registers lie behind the interval (61) and the contents (62), which keep their
    // places in both forms.
    if (reply.Count() == 73)
        password += Words(reply, 63, 10);
    m.SMTPUserPassword = Text(password);
    m.MailInterval = QString::number(reply.Word(61));
    const std::uint16_t contents = reply.Word(62);
    // The shift is done before the &. For bit number 3, contents of 0x0008 give true and 0x0007
    // give false.
    for (int k = 0; k < QuorvaKMailContentCount; ++k)
        m.MailContents[static_cast<std::size_t>(k)] = contents >> QuorvaKMailContentBits[k] & 1;
}

void DecodeQuorvaKBACnetModule(TQuorvaKReply& reply)
{
    TQuorvaKBACnetModuleSettings& b = reply.Fields.BACnetModuleSettings;
    b.AutoIP = reply.Word(0) == 1;
    DecodeAddresses(reply, 1, { &b.IPAddr, &b.SubnetMask, &b.Gateway, &b.DNS1, &b.DNS2 });
    b.BACnetPort = QString::number(reply.Word(11));
    b.NodeAddr = QString::number(reply.Word(12));
    const std::uint16_t baud = reply.Word(13);
    // The register holds a place in the list of rates: 2 gives "38400", while 4 or more leaves the
    // text empty instead of reading past the list.
    b.Baudrate = baud < QuorvaKBACnetBaudRates.size() ? QuorvaKBACnetBaudRates[baud] : QString();
    b.MaxInfoFrames = FieldNone::Text(reply.Word(14));
    QStringList pairs;
    for (int k = 17; k < 20; ++k) {
        const std::uint16_t w = reply.Word(k);
        // High byte first, padded to two digits: a word of 0x0A1B adds "0A" and "1B". Three words
        // make the six pairs of the address.
        pairs += QStringLiteral("%1").arg(w >> 8, 2, 16, QLatin1Char('0')).toUpper();
        pairs += QStringLiteral("%1").arg(w & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    }
    b.BacnetMacAddressText = pairs.join(QLatin1Char('-'));
}

// ---- Writes ----

QList<TKeyedDomain> QuorvaKNetModuleDomains(bool longMailForm)
{
    using FieldDomain::List;
    using FieldDomain::OneOf;
    using FieldDomain::Whole;
    // The address domains are added a second time under "MBACnet_", so the two modules' address
    // fields have keys of their own. The mail form affects the text domains alone.
    return NetModuleAddressDomains() + NetModulePortDomains() + NetModuleAddressDomains(QStringLiteral("MBACnet_"))
        + QList<TKeyedDomain> { { QStringLiteral("MNet2_Language"), List(QStringLiteral("Language"), 2) },
              { QStringLiteral("MNet2_MailInterval"), NetModuleMailIntervalDomain() },
              { QStringLiteral("MBACnet_BACnetPort"), Whole(QStringLiteral("BACnet Port")) },
              { QStringLiteral("MBACnet_NodeAddr"), Whole(QStringLiteral("Node Address"), 0, 127) },
              { QStringLiteral("MBACnet_Baudrate"), OneOf(QStringLiteral("Baud Rate"), { 9600, 19200, 38400, 76800 }) },
              // A module's 0 is "not set".
              { QStringLiteral("MBACnet_MaxInfoFrames"),
                  FieldDomain::OrNotSet(Whole(QStringLiteral("Max Info Frames"), 1, 255)) } }
    + NetModuleTextDomains(QStringLiteral("MNet2_"), longMailForm);
}

namespace {

// Uses the default domains, those of the long mail form. That suits the number fields converted
// here, since the form changes text lengths only.
std::uint16_t TakeWord(const char* key, const QString& text)
{
    return SettingsField::WordOf(Take(QuorvaKNetModuleDomains(), QLatin1String(key), text));
}

} // namespace

// Builds words and sends nothing, so a field that cannot be converted is found before any request
// exists.
TQuorvaKNetModule2Words ConvertQuorvaKNetModule2Settings(const TQuorvaKNetModule2Settings& s, const QString& firmware)
{
    const QList<TKeyedDomain> domains = QuorvaKNetModuleDomains(QuorvaKLongMailForm(firmware));
    const auto text = [&domains](const char* key, const QString& value) {
        return SettingsField::TakeText(DomainOf(domains, QLatin1String(key)), value);
    };
    TQuorvaKNetModule2Words w;
    w.DeviceDescription = text("MNet2_DeviceDescription", s.DeviceDescription);
    w.Language = static_cast<std::uint16_t>(Take(domains, QStringLiteral("MNet2_Language"), s.Language));
    w.Password = text("MNet2_Password", s.Password);
    // The order and the widths must match the 75 registers that the write at 0216 announces.
    w.MailTo = text("MNet2_MailFrom", s.MailFrom) + text("MNet2_MailTo1", s.MailTo1) + text("MNet2_MailTo2", s.MailTo2)
        + text("MNet2_MailTo3", s.MailTo3);
    w.MailSubjectServerUser = text("MNet2_MailSubject", s.MailSubject);
    // Converted between the subject and the server, so a bad interval is met before a bad server
    // or user name.
    w.MailInterval = TakeWord("MNet2_MailInterval", s.MailInterval);
    w.MailSubjectServerUser += text("MNet2_MailServer", s.MailServer) + text("MNet2_SMTPUserName", s.SMTPUserName);
    w.SMTPUserPassword = text("MNet2_SMTPUserPassword", s.SMTPUserPassword);
    // Each ticked item sets its own bit: bit numbers 0 and 2 together give 0x0005. Bits outside
    // the list are written as 0.
    for (int k = 0; k < QuorvaKMailContentCount; ++k)
        if (s.MailContents[static_cast<std::size_t>(k)])
            w.MailContents = static_cast<std::uint16_t>(w.MailContents | 1u << QuorvaKMailContentBits[k]);
    return w;
}

QStringList QuorvaKNetModule2Requests(const TQuorvaKNetModule2Words& w, const QString& firmware)
{
    const QString function = FirmwareFrom(firmware, "2.10") ? QStringLiteral("01,10") : QStringLiteral("01,B0");
    // Each write head gives start, register count and byte count. The short mail block has 55 + 6
    // + 2 = 63 registers (3F) and 126 bytes (7E), the long one ten more: 73 (49) and 146 (92).
    const bool longForm = QuorvaKLongMailForm(firmware);
    // The password's first twelve characters come before the interval, the long form's rest after
    // the mail contents.
    QString mail = function + (longForm ? QStringLiteral(",02,61,00,49,92") : QStringLiteral(",02,61,00,3F,7E"))
        + RegisterHexFields(w.MailSubjectServerUser) + RegisterHexFields(w.SMTPUserPassword.mid(0, 6))
        + WordHexFields(w.MailInterval) + WordHexFields(w.MailContents);
    if (longForm)
        mail += RegisterHexFields(w.SMTPUserPassword.mid(6));
    // The four writes come first and the reads of the same four blocks after them, so the replies
    // show what the module holds after the writes.
    return { function + QStringLiteral(",02,00,00,0F,1E") + RegisterHexFields(w.DeviceDescription),
        function + QStringLiteral(",02,0F,00,07,0E") + WordHexFields(w.Language) + RegisterHexFields(w.Password),
        function + QStringLiteral(",02,16,00,4B,96") + RegisterHexFields(w.MailTo), mail, QuorvaKRead(0x0200, 15),
        QuorvaKRead(0x020F, 7), QuorvaKRead(0x0216, 75), QuorvaKRead(0x0261, longForm ? 73 : 63) };
}

TQuorvaKBACnetModuleWords ConvertQuorvaKBACnetModuleSettings(const TQuorvaKBACnetModuleSettings& s)
{
    TQuorvaKBACnetModuleWords w;
    w.AutoIP = s.AutoIP;
    // With automatic addressing the address texts are not converted, so unusable ones do not stop
    // the write, and the ten words stay 0.
    if (!s.AutoIP)
        w.Addresses = TakeNetModuleAddresses({ &s.IPAddr, &s.SubnetMask, &s.Gateway, &s.DNS1, &s.DNS2 });
    w.BACnetPort = TakeWord("MBACnet_BACnetPort", s.BACnetPort);
    w.NodeAddr = TakeWord("MBACnet_NodeAddr", s.NodeAddr);
    // The rate is sent as its place in the list.
    const std::int64_t baud = TakeChoiceText(QuorvaKNetModuleDomains(), QStringLiteral("MBACnet_Baudrate"), s.Baudrate);
    // "38400" gives 2. The rates of the domain and of this list must agree: one missing here would
    // give index -1, sent as 65535.
    w.BaudCode = static_cast<std::uint16_t>(QuorvaKBACnetBaudRates.indexOf(QString::number(baud)));
    w.MaxInfoFrames = TakeWord("MBACnet_MaxInfoFrames", s.MaxInfoFrames);
    return w;
}

QStringList QuorvaKBACnetModuleRequests(const TQuorvaKBACnetModuleWords& w)
{
    QStringList requests { NetModuleAddressRequest(0x0400, w.AutoIP, w.Addresses) };
    // Continues behind the AutoIP word and the ten address words: 0400 + 0B is the port, followed
    // by node address, baud code and frames, four registers in eight bytes.
    requests += QStringLiteral("01,10,04,0B,00,04,08") + WordHexFields(w.BACnetPort) + WordHexFields(w.NodeAddr)
        + WordHexFields(w.BaudCode) + WordHexFields(w.MaxInfoFrames);
    requests += QString::fromLatin1(QuorvaKBACnetModuleRead);
    return requests;
}
