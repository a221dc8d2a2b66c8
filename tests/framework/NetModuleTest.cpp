// The network module texts and blocks, and the settings-file key lists the families share.

#include "glbNetModule.h"
#include "glbTouKeys.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

namespace {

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
    const std::vector<std::uint16_t> words
        = { 1, 0xC0A8, 0x0102, 0xFFFF, 0xFF00, 0xC0A8, 0x0101, 0x0808, 0x0808, 0x0A00, 0x0001, 502, 80 };
    TNetModuleSettings n;
    DecodeNetModuleAddressing(n, words);
    EXPECT_TRUE(n.MNet_AutoIP);
    EXPECT_EQ(n.MNet_IPAddr, "192.168.  1.  2");
    EXPECT_EQ(n.MNet_SubnetMask, "255.255.255.  0");
    EXPECT_EQ(n.MNet_DNS2, " 10.  0.  0.  1");
    EXPECT_EQ(n.MNet_ModbusPort, "502");
    EXPECT_EQ(n.MNet_WebPort, "80");
    EXPECT_EQ(MacRegistersText(std::vector<std::uint16_t> { 0x00A1, 0xB2C3, 0x0004 }), "00-A1-B2-C3-00-04");

    QStringList keys;
    ForEachNetModuleKey(n, [&keys](const char* key, auto*) { keys += QString::fromLatin1(key); });
    EXPECT_EQ(keys.join(','),
        "MNet_AutoIP,MNet_IPAddr,MNet_SubnetMask,MNet_Gateway,MNet_DNS1,MNet_DNS2,MNet_ModbusPort,MNet_WebPort");

    // A settings file gives the addresses back without their leading blanks.
    n.MNet_IPAddr = n.MNet_IPAddr.trimmed();
    PadNetModuleAddresses(n);
    EXPECT_EQ(n.MNet_IPAddr, "192.168.  1.  2");
}

// The first start minute's key follows the name of the family's field.
struct TEditMinuteDst {
    bool DSTEnable = false;
    int DSTFormat = 0, DSTStartMonth1 = 0, DSTEndMonth1 = 0, DSTStartMonth2 = 0, DSTStartWeek2 = 0,
        DSTStartWeekNum2 = 0, DSTEndMonth2 = 0, DSTEndWeek2 = 0, DSTEndWeekNum2 = 0;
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

template <class Dst> QStringList DstKeys(Dst& d, QString*& minute)
{
    QStringList keys;
    ForEachTouDstKey(d, [&](const QString& key, auto* field) {
        keys += key;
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
    ASSERT_EQ(editKeys.size(), 24);
    ASSERT_EQ(plainKeys.size(), 24);
    EXPECT_EQ(editKeys[5], "EditDSTStartMinute1");
    EXPECT_EQ(plainKeys[5], "DSTStartMinute1");
    EXPECT_EQ(editMinute, &edit.EditDSTStartMinute1);
    EXPECT_EQ(plainMinute, &plain.DSTStartMinute1);
    EXPECT_EQ(editKeys.last(), "DSTEndAjTime2");
}

} // namespace
