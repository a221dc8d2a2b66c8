#include "FormatSettings.h"
#include "IniFile.h"
#include "glbSettingsField.h"
#include "glbSettingsFileKeys.h"

#include <gtest/gtest.h>

namespace {

using Rule = TSettingsKeyRule;

// One field of every kind and rule a family's table uses.
struct TFields {
    QString Password = QStringLiteral("1234");
    QString Address = QStringLiteral("7");
    QString Typed = QStringLiteral("pw");
    QString Module = QStringLiteral("ab");
    QString Pt = QStringLiteral("400,5");
    QString Ip = QStringLiteral("10.0.0.1");
    QString Name = QStringLiteral("Feeder");
    int Wiring = 3;
    bool Enabled = true;
    TFlagWord Capture { 3 };
    double Ratio = 2.5;
    double Tiny = 0.00002;
    double Start = 45000.0;
    QDate Day { 2024, 2, 29 };
    QTime At { 13, 5, 9 };
    double LogDay = 45351.0;
    double LogTime = 0.5;

    TSettingsFileKeys Keys(TSettingsFloatForm form = TSettingsFloatForm::General)
    {
        TSettingsFileKeys keys;
        TSettingsFileKeyTable t(keys, form);
        t.Section(QStringLiteral("Meter"));
        t.Add("Password", &Password, Rule::NeverStored);
        t.Add("Address", &Address, Rule::NotRead);
        t.Add("Typed", &Typed, Rule::OnlyIfGiven);
        t.Add("Module", &Module, Rule::Scrambled);
        t.Add("PT1", &Pt, Rule::Decimal);
        t.Add("IPAddr", &Ip, Rule::PaddedAddress);
        t.Add("Name", &Name);
        t.Add("Wiring", &Wiring);
        t.Add("Enabled", &Enabled);
        t.Add("Capture", &Capture);
        t.Section(QStringLiteral("Inputs"));
        t.Add("Ratio", &Ratio, Rule::Ratio);
        t.Add("Tiny", &Tiny);
        t.Add("Start.Date", &Start, Rule::NoDate);
        t.Add("Day", &Day);
        t.Add("At", &At);
        t.Add("LogDay", TDayCountDate { &LogDay });
        t.Add("LogTime", TDayCountTime { &LogTime });
        return keys;
    }
};

class SettingsFileKeys : public ::testing::Test {
protected:
    // Files are written in one form whatever the regional settings.
    FormatSettingsOverride Regional { [] {
        FormatSettings s;
        s.DecimalSeparator = QLatin1Char(',');
        return s;
    }() };
};

TEST_F(SettingsFileKeys, EveryRuleWritesItsFormInTableOrder)
{
    TFields f;
    IniFile ini;
    WriteSettingsFileKeys(ini, f.Keys());
    EXPECT_EQ(ini.ToText(),
        "[Meter]\r\nPassword=\r\nAddress=7\r\nTyped=\r\nModule=`9C9D\r\nPT1=400.5\r\nIPAddr=10.0.0.1\r\n"
        "Name=Feeder\r\nWiring=3\r\nEnabled=1\r\nCapture=3\r\n"
        "[Inputs]\r\nRatio=2.5\r\nTiny=0.00002\r\nStart.Date=45000\r\nDay=2024-02-29\r\nAt=13:05:09\r\n"
        "LogDay=2024-02-29\r\nLogTime=12:00:00\r\n");

    // The short float form of the families that keep it.
    IniFile shortForm;
    WriteSettingsFileKeys(shortForm, f.Keys(TSettingsFloatForm::Short));
    EXPECT_EQ(shortForm.ReadString(QStringLiteral("Inputs"), QStringLiteral("Tiny"), QString()), "2e-05");
}

// An empty or unreadable value takes its default; a key the file lacks leaves its field as it was
// and is noted, so that the import can say so.
TEST_F(SettingsFileKeys, ReadTakesEachRuleAndLeavesWhatTheFileLacks)
{
    IniFile ini;
    ini.SetText(QStringLiteral("[Meter]\r\nPassword=9999\r\nAddress=200\r\nTyped=\r\nModule=plain\r\nPT1=230,5\r\n"
                               "IPAddr=10.0.0.1\r\nName=\r\nWiring=0x10\r\n"
                               "[Inputs]\r\nTiny=abc\r\nDay=\r\n"));
    TFields f;
    TSettingsFileKeysMissing missing;
    ReadSettingsFileKeys(ini, f.Keys());
    EXPECT_EQ(missing.Keys, QStringList({ "Enabled", "Capture", "Ratio", "Start.Date", "At", "LogDay", "LogTime" }));
    EXPECT_EQ(f.Password, "1234") << "never read";
    EXPECT_EQ(f.Address, "7") << "never read";
    EXPECT_EQ(f.Typed, "pw") << "an empty value leaves it";
    EXPECT_EQ(f.Module, "plain") << "typed into the file without the mark";
    EXPECT_EQ(f.Pt, "230.5");
    EXPECT_EQ(f.Ip, "       10.0.0.1");
    EXPECT_EQ(f.Name, "");
    EXPECT_EQ(f.Wiring, 16);
    EXPECT_TRUE(f.Enabled) << "missing: as it was";
    EXPECT_EQ(f.Ratio, 2.5);
    EXPECT_EQ(f.Tiny, 0.0) << "unreadable: its default";
    EXPECT_EQ(f.Start, 45000.0);
    EXPECT_EQ(f.Day, QDate(2000, 1, 1)) << "empty: its default";
    EXPECT_EQ(f.At, QTime(13, 5, 9));
    EXPECT_EQ(f.LogDay, 45351.0);
    EXPECT_EQ(f.LogTime, 0.5);
    EXPECT_EQ(SettingsLoadedText({}), "Load the device settings successfully.");
    EXPECT_EQ(SettingsLoadedText(missing.Keys),
        "The device settings were loaded, but the file does not hold 7 of their keys; those settings were left as "
        "they are: Enabled, Capture, Ratio, Start.Date, At, LogDay, LogTime");
    QStringList many;
    for (int k = 1; k <= 25; ++k)
        many << QStringLiteral("K%1").arg(k);
    EXPECT_TRUE(SettingsLoadedText(many).endsWith("K19, K20, and 5 more")) << SettingsLoadedText(many).toStdString();
    // Empty: the rule's default.
    ini.SetText(QStringLiteral("[Inputs]\r\nRatio=\r\nStart.Date=\r\n"));
    ReadSettingsFileKeys(ini, f.Keys());
    EXPECT_EQ(f.Ratio, 1.0);
    EXPECT_EQ(f.Start, 36526.0) << "2000-01-01";

    // What was written comes back: a scrambled password, a typed one, an empty address stays empty.
    TFields out;
    out.Typed.clear();
    out.Ip.clear();
    out.Module = QStringLiteral("p\u00e4ss");
    IniFile written;
    WriteSettingsFileKeys(written, out.Keys());
    written.WriteString(QStringLiteral("Meter"), QStringLiteral("Typed"), QStringLiteral("typed"));
    TFields back;
    ReadSettingsFileKeys(written, back.Keys());
    EXPECT_EQ(back.Module, out.Module);
    EXPECT_EQ(back.Typed, "typed");
    EXPECT_EQ(back.Ip, "");
    EXPECT_EQ(back.Tiny, out.Tiny);
    EXPECT_EQ(back.Day, out.Day);
    EXPECT_EQ(back.At, out.At);
    EXPECT_EQ(back.LogDay, out.LogDay);
    EXPECT_EQ(back.LogTime, out.LogTime);
}

// A value that does not read as its kind is refused naming key and value; keys never read are not
// asked, and a text is any text.
TEST_F(SettingsFileKeys, CheckRefusesAValueNotOfItsKind)
{
    const struct {
        const char* Section;
        const char* Key;
        const char* Value;
        bool Refused;
    } cases[] = {
        { "Meter", "Wiring", "three", true },
        { "Meter", "Enabled", "yes", true },
        // A flag's word: any word of the register, no more.
        { "Meter", "Capture", "yes", true },
        { "Meter", "Capture", "65536", true },
        { "Meter", "Capture", "-1", true },
        { "Meter", "Capture", "65535", false },
        { "Inputs", "Ratio", "2.5x", true },
        { "Inputs", "Start.Date", "soon", true },
        { "Inputs", "Day", "2024-02-30", true },
        { "Inputs", "At", "25:00:00", true },
        { "Inputs", "LogDay", "x", true },
        { "Inputs", "LogTime", "x", true },
        { "Meter", "Name", "anything", false },
        { "Meter", "Wiring", "", false },
        { "Inputs", "Ratio", "2,5", false },
    };
    for (const auto& c : cases) {
        IniFile ini;
        ini.WriteString(QLatin1String(c.Section), QLatin1String(c.Key), QLatin1String(c.Value));
        TFields f;
        try {
            CheckSettingsFileKeys(ini, f.Keys());
            EXPECT_FALSE(c.Refused) << c.Key << "=" << c.Value;
        } catch (const ESettingsFieldError& e) {
            EXPECT_TRUE(c.Refused) << c.Key << "=" << c.Value;
            EXPECT_EQ(e.Field, QLatin1String(c.Key));
            EXPECT_TRUE(QString::fromStdString(e.what()).contains(QStringLiteral("%1=%2").arg(c.Key, c.Value)));
        }
    }
}

// A check box with a register of its own keeps the meter's word through the file: written as the
// word, read back as it; an older file's 0 and 1 read as before, an empty value is off.
TEST_F(SettingsFileKeys, AFlagsWordGoesThroughTheFileAsItIs)
{
    for (const std::uint16_t word : { 0, 1, 2, 3, 10, 0xFFFF }) {
        TFields out;
        out.Capture = TFlagWord(word);
        IniFile ini;
        WriteSettingsFileKeys(ini, out.Keys());
        EXPECT_EQ(ini.ReadString(QStringLiteral("Meter"), QStringLiteral("Capture"), QString()), QString::number(word));
        TFields back;
        back.Capture = TFlagWord(7);
        EXPECT_NO_THROW(CheckSettingsFileKeys(ini, back.Keys()));
        ReadSettingsFileKeys(ini, back.Keys());
        EXPECT_EQ(back.Capture.Word, word);
    }
    IniFile empty;
    empty.WriteString(QStringLiteral("Meter"), QStringLiteral("Capture"), QString());
    TFields f;
    ReadSettingsFileKeys(empty, f.Keys());
    EXPECT_EQ(f.Capture.Word, 0);
}

TEST_F(SettingsFileKeys, DomainsAreCheckedForKeysThatAreRead)
{
    TFields f;
    const QList<TKeyedDomain> domains = { { QStringLiteral("Address"),
                                              FieldDomain::Whole(QStringLiteral("Address"), 1, 247) },
        { QStringLiteral("Wiring"), FieldDomain::StrictList(QStringLiteral("Wiring"), 2, "a test's closed list") },
        { QStringLiteral("Wiring"), FieldDomain::StrictList(QStringLiteral("Wiring"), 4, "a test's closed list") } };
    IniFile ini;
    ini.WriteString(QStringLiteral("Meter"), QStringLiteral("Address"), QStringLiteral("999"));
    ini.WriteString(QStringLiteral("Meter"), QStringLiteral("Wiring"), QStringLiteral("3"));
    // The address is never read, and a key listed twice takes its last domain.
    EXPECT_NO_THROW(CheckSettingsFileKeyDomains(ini, f.Keys(), domains));
    ini.WriteString(QStringLiteral("Meter"), QStringLiteral("Wiring"), QStringLiteral("4"));
    EXPECT_THROW(CheckSettingsFileKeyDomains(ini, f.Keys(), domains), ESettingsFieldError);
}

} // namespace
