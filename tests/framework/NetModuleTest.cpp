// The network module texts and blocks, and the settings-file key lists the families share.

#include "IniFile.h"
#include "glbNetModule.h"
#include "glbTouKeys.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Each register gives its high byte first, then its low byte. The 0x4445 after the zero shows that
// the text ends there: later characters are dropped, not joined on.
TEST(RegisterText, TwoCharactersARegisterUpToTheFirstZeroByte)
{
    const struct {
        std::vector<std::uint16_t> Words;
        QString Expected;
    } cases[] = {
        { { 0x4142, 0x4344 }, "ABCD" }, { { 0x4142, 0x4300, 0x4445 }, "ABC" }, // a zero low byte ends it
        { { 0x4142, 0x0043 }, "AB" }, // so does a zero high byte
        { {}, "" }, { { 0xE94F }, QString::fromLatin1("\xE9O") }, // bytes above 127 are Latin-1
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegisterText(c.Words), c.Expected) << c.Expected.toStdString();
}

TEST(NetModule, AddressBlockDecodesToPaddedTextsAndItsKeysRoundTrip)
{
    // One flag, five addresses of two registers each, then two ports: 13 words. An address keeps
    // one part per byte, so 0xC0A8, 0x0102 reads 192, 168, 1, 2.
    const std::vector<std::uint16_t> words
        = { 1, 0xC0A8, 0x0102, 0xFFFF, 0xFF00, 0xC0A8, 0x0101, 0x0808, 0x0808, 0x0A00, 0x0001, 502, 80 };
    TNetModuleSettings n;
    DecodeNetModuleAddressing(n, words);
    EXPECT_TRUE(n.MNet_AutoIP);
    // Each part is padded on the left with blanks to three characters, the form a masked edit
    // shows.
    EXPECT_EQ(n.MNet_IPAddr, "192.168.  1.  2");
    EXPECT_EQ(n.MNet_SubnetMask, "255.255.255.  0");
    EXPECT_EQ(n.MNet_DNS2, " 10.  0.  0.  1");
    EXPECT_EQ(n.MNet_ModbusPort, "502");
    EXPECT_EQ(n.MNet_WebPort, "80");
    // Every byte prints as two hex digits, so 0x0004 becomes 00-04 and leading zeros stay.
    EXPECT_EQ(MacRegistersText(std::vector<std::uint16_t> { 0x00A1, 0xB2C3, 0x0004 }), "00-A1-B2-C3-00-04");

    QStringList keys;
    // The visitor is generic because the fields differ in type: the flag is a bool, the addresses
    // and ports are texts. The joined list pins both the key names and their order.
    ForEachNetModuleKey(n, [&keys](const char* key, auto*) { keys += QString::fromLatin1(key); });
    EXPECT_EQ(keys.join(','),
        "MNet_AutoIP,MNet_IPAddr,MNet_SubnetMask,MNet_Gateway,MNet_DNS1,MNet_DNS2,MNet_ModbusPort,MNet_WebPort");

    // A settings file gives the addresses back without their leading blanks.
    n.MNet_IPAddr = n.MNet_IPAddr.trimmed();
    PadNetModuleAddresses(n);
    EXPECT_EQ(n.MNet_IPAddr, "192.168.  1.  2");
}

// The one builder of the block that the Quorva K, Quorva-P and Ombrel 850 write: every part of an
// address through its domain under the page's caption, nothing built from a refused field.
TEST(NetModule, AddressTextsAreTakenPartByPartNamingTheCaption)
{
    // The domains are picked by position, so the caption is checked first: every message expected
    // below starts with it.
    const TFieldDomain gateway = NetModuleAddressDomains()[2].Domain;
    EXPECT_EQ(gateway.Caption, "Default Gateway");
    // The masked edit's blank-padded text and a plain dotted one give the same registers.
    EXPECT_EQ(TakeIpAddress(gateway, "192.168.  1.  2"), (std::array<std::uint16_t, 2> { 0xC0A8, 0x0102 }));
    EXPECT_EQ(TakeIpAddress(gateway, "192.168.1.2"), (std::array<std::uint16_t, 2> { 0xC0A8, 0x0102 }));
    EXPECT_EQ(TakeIpAddress(gateway, "255.255.255.255"), (std::array<std::uint16_t, 2> { 0xFFFF, 0xFFFF }));
    // A wrong count of parts or a blank part quotes the whole address; a part that fails on its
    // own is quoted alone, with its padding, as in ' -1'.
    const std::pair<const char*, const char*> refused[] = {
        { "192.168.256.  1", "Default Gateway: '256' is out of range (0~255)" },
        { "192.168.   .  1", "Default Gateway: '192.168.   .  1' is not a valid IP address" },
        { " -1.  0.  0.  1", "Default Gateway: ' -1' is out of range (0~255)" },
        { "10.0.0.1.5", "Default Gateway: '10.0.0.1.5' is not a valid IP address" },
        { "1.2.3", "Default Gateway: '1.2.3' is not a valid IP address" },
        { "a.b.c.d", "Default Gateway: 'a' is not a valid number" },
    };
    for (const auto& [text, message] : refused) {
        try {
            TakeIpAddress(gateway, QString::fromLatin1(text));
            ADD_FAILURE() << text;
        } catch (const ESettingsFieldError& e) {
            // Field carries the caption alone, while what() carries the full sentence.
            EXPECT_EQ(e.Field, "Default Gateway");
            EXPECT_STREQ(e.what(), message);
        }
    }

    TNetModuleSettings n;
    n.MNet_IPAddr = "192.168.  1.  2";
    n.MNet_SubnetMask = "255.255.255.  0";
    n.MNet_Gateway = n.MNet_DNS1 = "192.168.  1.  1";
    n.MNet_DNS2 = "  8.  8.  8.  8";
    n.MNet_ModbusPort = "502";
    n.MNet_WebPort = "80";
    // The first request writes 0x0B = 11 registers (0x16 = 22 bytes) from 0x0102: the flag, then
    // the addresses. The ports follow at 0x0102 + 11 = 0x010D, with 502 as 01,F6 and 80 as 00,50.
    // The last request reads all 13 registers back.
    EXPECT_EQ(NetModuleBlockRequests(0x0102, TakeNetModuleSettings(n)),
        QStringList({ "01,10,01,02,00,0B,16,00,00,C0,A8,01,02,FF,FF,FF,00,C0,A8,01,01,C0,A8,01,01,08,08,08,08",
            "01,10,01,0D,00,02,04,01,F6,00,50", "01,03,01,02,00,0D" }));
    // With the automatic flag the meter gets the flag alone, and the addresses are not looked at.
    n.MNet_AutoIP = true;
    n.MNet_DNS2 = "junk";
    // The ports keep their place, 0x1C03 + 11 = 0x1C0E, although the ten address registers before
    // them are not written.
    EXPECT_EQ(NetModuleBlockRequests(0x1C03, TakeNetModuleSettings(n)),
        QStringList({ "01,10,1C,03,00,01,02,00,01", "01,10,1C,0E,00,02,04,01,F6,00,50", "01,03,1C,03,00,0D" }));
    // The automatic flag is still set, so this shows that it does not exempt the ports; 65536 is
    // one more than a register holds.
    n.MNet_WebPort = "65536";
    EXPECT_THROW(TakeNetModuleSettings(n), ESettingsFieldError);
}

TEST(NetModule, SettingsFileAddressesAreCheckedBeforeAnythingIsTaken)
{
    // Declared before the ini so that it is destroyed after it; the directory is deleted with this
    // object.
    QTemporaryDir dir;
    IniFile ini(dir.filePath("s.ini"));
    ini.WriteString("QuorvaK", "MNet_IPAddr", "192.168.1.2");
    ini.WriteString("QuorvaK", "MNet_Gateway", "");
    ini.WriteString("QuorvaK", "MNet_DNS1", ".   .   .");
    // 300 is out of range, but the key has the other prefix, so the check without a prefix passes
    // over it.
    ini.WriteString("QuorvaK", "MBACnet_DNS1", "10.0.300.1");
    // An address never typed, and one that is out of its parts' domain under automatic IP settings.
    EXPECT_NO_THROW(CheckNetModuleAddressFile(ini, "QuorvaK"));
    // Only this flag changes between the two MBACnet_ checks: with 1 the bad address is let
    // through, with 0 it is refused.
    ini.WriteString("QuorvaK", "MBACnet_AutoIP", "1");
    EXPECT_NO_THROW(CheckNetModuleAddressFile(ini, "QuorvaK", "MBACnet_"));
    ini.WriteString("QuorvaK", "MBACnet_AutoIP", "0");
    try {
        CheckNetModuleAddressFile(ini, "QuorvaK", "MBACnet_");
        ADD_FAILURE() << "taken";
    } catch (const ESettingsFieldError& e) {
        // The field's own message, with caption and failing part, is wrapped in one that names the
        // key and the whole value from the file.
        EXPECT_STREQ(e.what(),
            "The settings file's value MBACnet_DNS1=10.0.300.1 is refused: Preferred DNS Server: '300' is out of "
            "range (0~255)");
    }
}

// The first start minute's key follows the name of the family's field.
struct TEditMinuteDst {
    bool DSTEnable = false;
    int DSTFormat = 0, DSTStartMonth1 = 0, DSTEndMonth1 = 0, DSTStartMonth2 = 0, DSTStartWeek2 = 0,
        DSTStartWeekNum2 = 0, DSTEndMonth2 = 0, DSTEndWeek2 = 0, DSTEndWeekNum2 = 0;
    // EditDSTStartMinute1 is the one name that differs from TPlainMinuteDst; the rest must stay
    // alike for the comparison to mean anything.
    QString DSTStartDay1, DSTStartHour1, EditDSTStartMinute1, DSTStartAjTime1, DSTEndDay1, DSTEndHour1, DSTEndMinute1,
        DSTEndAjTime1, DSTStartHour2, DSTStartMinute2, DSTStartAjTime2, DSTEndHour2, DSTEndMinute2, DSTEndAjTime2;
};
struct TPlainMinuteDst {
    bool DSTEnable = false;
    int DSTFormat = 0, DSTStartMonth1 = 0, DSTEndMonth1 = 0, DSTStartMonth2 = 0, DSTStartWeek2 = 0,
        DSTStartWeekNum2 = 0, DSTEndMonth2 = 0, DSTEndWeek2 = 0, DSTEndWeekNum2 = 0;
    QString DSTStartDay1, DSTStartHour1, DSTStartMinute1, DSTStartAjTime1, DSTEndDay1, DSTEndHour1, DSTEndMinute1,
        DSTEndAjTime1, DSTStartHour2, DSTStartMinute2, DSTStartAjTime2, DSTEndHour2, DSTEndMinute2, DSTEndAjTime2;
};

// Returns the keys in visiting order and points minute at the field visited under the first start
// minute's key. The suffix matches both spellings. If no key matches, minute is left as it was, so
// callers start it at nullptr.
template <class Dst> QStringList DstKeys(Dst& d, QString*& minute)
{
    QStringList keys;
    ForEachTouDstKey(d, [&](const QString& key, auto* field) {
        keys += key;
        // The field may also be a bool or an int, for which the assignment to minute would not
        // compile; the constexpr test drops it there.
        if constexpr (std::is_same_v<decltype(field), QString*>)
            if (key.endsWith(QLatin1String("StartMinute1")))
                minute = field;
    });
    return keys;
}

TEST(TouKeys, DaylightSavingKeysFollowTheFieldNames)
{
    TEditMinuteDst edit;
    TPlainMinuteDst plain;
    QString* editMinute = nullptr;
    QString* plainMinute = nullptr;
    const QStringList editKeys = DstKeys(edit, editMinute);
    const QStringList plainKeys = DstKeys(plain, plainMinute);
    // One flag, nine numbers and fourteen texts make 24. The assertion stops the test here, before
    // a short list is indexed below.
    ASSERT_EQ(editKeys.size(), 24);
    ASSERT_EQ(plainKeys.size(), 24);
    EXPECT_EQ(editKeys[5], "EditDSTStartMinute1");
    EXPECT_EQ(plainKeys[5], "DSTStartMinute1");
    // Comparing addresses proves that the key is tied to the member of this very object, not to a
    // copy or a neighbouring field.
    EXPECT_EQ(editMinute, &edit.EditDSTStartMinute1);
    EXPECT_EQ(plainMinute, &plain.DSTStartMinute1);
    EXPECT_EQ(editKeys.last(), "DSTEndAjTime2");
}

} // namespace
