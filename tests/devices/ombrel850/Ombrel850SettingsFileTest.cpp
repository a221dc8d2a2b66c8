/*
 * Checks that a device's settings survive the trip through its ini-style settings file, and that a
 * file with an unacceptable value changes nothing. The first fixture sets form fields directly,
 * exports, imports and, where needed, sends the result to a simulated meter to compare registers.
 * The second types passwords into the real page, so that the widgets take part as well. Questions
 * are answered from a script: the answer is set before the call that asks, and the list of asked
 * questions is cleared where a test counts them. All files live in a temporary directory.
 */
#include "Ombrel850WindowFixture.h"

#include "FormatSettings.h"
#include "IniFile.h"
#include "frmOmb850_NetModuleSettings.h"
#include "glbOmbrel850Settings.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class Ombrel850SettingsFile : public Ombrel850FormFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first. A failed assertion here keeps the test body from
        // running, so no test works with an empty directory path.
        Ombrel850FormFixture::SetUp();
        ASSERT_TRUE(Dir.isValid());
    }

    QString Path(const char* name) const { return Dir.filePath(QLatin1String(name)); }

    // The old content is replaced and the bytes go out untranslated, so line ends must be given as
    // \r\n where wanted. The file is closed on return, so an import may follow at once. A failed
    // assertion leaves only this helper, not the calling test.
    static void WriteFile(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Every "key=value" of the three sections, in file order.
    static QStringList Values(const QString& path)
    {
        const IniFile ini(path);
        return ini.ReadSectionValues("Ombrel850") + ini.ReadSectionValues("Quorva-P5")
            + ini.ReadSectionValues("Ombrel850_PulseInput");
    }

    QTemporaryDir Dir;
};

TEST_F(Ombrel850SettingsFile, EveryModelWritesTheSameKeysInOrder)
{
    QStringList first;
    for (int model : { 0, 2 }) {
        Meter = TOmbrel850Profile::ForModel(model, model == 0 ? "2.20" : "1.10");
        Create(model, 10);
        Identify();
        // One seal is set and the others are left alone, so the file must show 1 for this key and
        // 0 for a neighbour.
        Form->GeneralSettingsSeals.SealsDICounters = true;
        const QString file = Path(model == 0 ? "m0.pmt" : "m2.pmt");
        Form->ExportSettingsFile(file, false);
        const IniFile ini(file);
        EXPECT_EQ(ini.ReadSections(), QStringList({ "Ombrel850", "Quorva-P5", "Ombrel850_PulseInput" }));
        const QStringList keys = ini.ReadSection("Ombrel850");
        // The size is asserted before the keys are indexed below, where the highest index used is
        // 885, the last of 886.
        ASSERT_EQ(keys.size(), 886);
        EXPECT_EQ(ini.ReadSection("Quorva-P5").size(), 150);
        // 72 keys are four for each of the 18 inputs. DI1_Ratio therefore stands at index 54,
        // after three runs of 18.
        ASSERT_EQ(ini.ReadSection("Ombrel850_PulseInput").size(), 72);
        // The first key of each block, where the block sizes put it.
        const std::pair<int, const char*> starts[] = { { 0, "Password" }, { 28, "SealsCommParam" }, { 35, "UserName1" },
            { 109, "DI1Type" }, { 215, "AlarmEnabled" }, { 286, "MNet_AutoIP" }, { 294, "MNet_DeviceDescription" },
            { 317, "Log1_Registers" }, { 332, "Log2_Registers" }, { 362, "YearTimeZoneNo." }, { 539, "DSTEnable" },
            { 563, "HoliSetEnable" }, { 566, "Year0Hiliday1" }, { 885, "HolidayNum10" } };
        // The keys are compared letter by letter, odd spellings included, because they are the
        // format of the file: a corrected spelling would no longer match files already saved.
        for (const auto& [index, key] : starts)
            EXPECT_EQ(keys[index], key);
        EXPECT_EQ(ini.ReadSection("Ombrel850_PulseInput")[54], "DI1_Ratio");
        EXPECT_EQ(ini.ReadString("Ombrel850", "SealsDICounters", ""), "1");
        EXPECT_EQ(ini.ReadString("Ombrel850", "SealsCommParam", ""), "0");
        EXPECT_EQ(ini.ReadString("Ombrel850_PulseInput", "DI18_Ratio", ""), "1");
        EXPECT_EQ(ini.ReadString("Ombrel850", "Log3_StartDate", ""), "2000-01-01");
        // An empty password is stored as the mark alone. The default "x" tells this apart from a
        // key that is not there.
        EXPECT_EQ(ini.ReadString("Ombrel850", "MNet_Password", "x"), "`");
        const QStringList all
            = ini.ReadSection("Ombrel850") + ini.ReadSection("Quorva-P5") + ini.ReadSection("Ombrel850_PulseInput");
        // The first model's list becomes the reference for the next one. The comparison covers
        // order as well as names.
        if (first.isEmpty())
            first = all;
        else
            EXPECT_EQ(all, first);
    }
}

// A person changes the settings of one meter, sends them, exports the file, imports it into a second
// device and sends it there: both meters then hold the same settings registers.
TEST_F(Ombrel850SettingsFile, EditSendExportImportIntoASecondDevice)
{
    Meter = TOmbrel850Profile::ForModel(2, "1.10");
    Create(2, 10);
    Identify();
    // The registers are read before the edits, so that the settings left alone go back to the
    // meter with its own values.
    Form->QueueRequests({ "01,03,08,3F,00,4A", "01,03,08,89,00,12", "01,03,08,0D,00,01" });
    Drain();
    Form->GeneralSettings.RatingU = "230";
    Form->GeneralSettings.BackLightTime = "7";
    TOmbrel850UserAndCtSettings& u = Form->UserAndCtSettings;
    u.UserName[0] = "Pumps";
    u.UserCh[0] = 3;
    u.EnableUser[0] = true;
    u.ChCCT[2] = "250";
    Form->WriteGeneralSettings();
    Form->WriteUserAndCtSettings();
    Drain();
    EXPECT_EQ(Form->ErrorCount, 0);
    EXPECT_EQ(Form->UserAndCtSettings.UserName[0], "Pumps") << "read back from the meter";
    EXPECT_EQ(Form->GeneralSettings.RatingU, "230");
    // Taken before the second device exists, as the reference for it: 0xF2 = 242 registers, 0x0800
    // to 0x08F1, which include the blocks written above.
    const QVector<std::uint16_t> sent = Sim.Words(5, SimBank::Holding, 0x0800, 0xF2);

    // Fields no page of this meter has sent yet still travel in the file.
    Form->AlarmSettings.AlarmTarget[9] = "-15 %";
    Form->NetModuleSettings.MNet_IPAddr = "192.168.1.20";
    // The equals sign and the semicolon can have a meaning in an ini file, so a password with both
    // tests that the stored form hides them.
    Form->NetModule2Settings.MNet_SMTPUserPassword = "s=cr;t";
    Form->TouSettings.DayTime[7][13] = "23:30 04";
    Form->HolidayCodes.HolidayCode[49] = 7;
    Form->PulseInputSettings.DI_Ratio[4] = 0.125;
    Form->DataLogSettings[1].EndTime = 0.75;
    const QString file = Path("Feeder.pmt");
    // The file already exists, with a known key, an unknown key and a section of its own. The
    // export has to merge into it and not replace it.
    WriteFile(file, "[Ombrel850]\r\nPassword=9\r\nMine=kept\r\n\r\n[Notes]\r\nText=mine\r\n");
    Form->ExportSettingsFile(file, false);
    // The file carries module passwords, so the group may neither read nor write it and others may
    // not read it. It existed before the export, so this also holds for a file that is written
    // over.
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup),
        QFileDevice::Permissions());
    const IniFile written(file);
    EXPECT_EQ(written.ReadString("Notes", "Text", ""), "mine");
    EXPECT_EQ(written.ReadSection("Ombrel850").first(), "Password") << "an existing key keeps its line";
    EXPECT_EQ(written.ReadSection("Ombrel850")[1], "Mine");
    EXPECT_FALSE(written.ReadString("Ombrel850", "MNet_SMTPUserPassword", "").contains("s=cr"));

    // The second device: a meter as it left the factory, at the same address.
    Create(2, 10);
    Identify();
    // The import does not take the address from the file, so it is set by hand here.
    Form->GeneralSettings.Address = "5";
    ASSERT_TRUE(Form->ImportSettingsFile(file));
    EXPECT_EQ(Form->UserAndCtSettings.UserName[0], "Pumps");
    // The import pads the text as a whole: 12 characters get three spaces in front to reach 15.
    // Texts read from the meter are padded octet by octet instead.
    EXPECT_EQ(Form->NetModuleSettings.MNet_IPAddr, "   192.168.1.20");
    EXPECT_EQ(Form->NetModule2Settings.MNet_SMTPUserPassword, "s=cr;t");
    EXPECT_EQ(Form->TouSettings.DayTime[7][13], "23:30 04");
    EXPECT_EQ(Form->HolidayCodes.HolidayCode[49], 7);
    EXPECT_DOUBLE_EQ(Form->PulseInputSettings.DI_Ratio[4], 0.125);
    EXPECT_DOUBLE_EQ(Form->DataLogSettings[1].EndTime, 0.75);
    EXPECT_EQ(Form->PulseInputColumns[4].Ratio, "0.125");
    // The import has only filled the form's fields. These writes bring the values to the second
    // meter, whose registers must then equal those of the first.
    Form->WriteGeneralSettings();
    Form->WriteUserAndCtSettings();
    Drain();
    EXPECT_EQ(Form->ErrorCount, 0);
    EXPECT_EQ(Sim.Words(5, SimBank::Holding, 0x0800, 0xF2), sent);

    // Exported again, the second device's file says what the first one's said.
    const QString again = Path("Second.pmt");
    Form->ExportSettingsFile(again, false);
    QStringList expected = Values(file);
    // The unknown key stayed in the first file only. Password stood first there and is also the
    // first key of a new file, so without Mine both lists have the same order.
    expected.removeAll("Mine=kept");
    EXPECT_EQ(Values(again), expected);
}

TEST_F(Ombrel850SettingsFile, AddressIsNeverReadAndAForeignFileChangesNothing)
{
    Create(0, 10);
    const QString file = Path("a.pmt");
    // Address and Address2 are both present, though only the second may be taken. Input 2 has a
    // ratio with a comma, while input 3 has none, so its ratio must stay at the 4.0 set below.
    WriteFile(file,
        "[Ombrel850]\r\nAddress=77\r\nAddress2=3\r\nRatingU=400\r\nDI2Type=0\r\nDI3Type=1\r\n\r\n"
        "[Ombrel850_PulseInput]\r\nDI2_Name=Gas\r\nDI3_Name=Water\r\nDI2_Ratio=2,5\r\n");
    Form->GeneralSettings.Address = "5";
    Form->GeneralSettings.BackLightTime = "9";
    Form->PulseInputSettings.DI_Ratio[2] = 4.0;
    ASSERT_TRUE(Form->ImportSettingsFile(file));
    const TOmbrel850GeneralSettings& g = Form->GeneralSettings;
    EXPECT_EQ(g.Address, "5");
    EXPECT_EQ(g.Address2, "3");
    EXPECT_EQ(g.RatingU, "400");
    EXPECT_EQ(g.BackLightTime, "9") << "a missing key leaves its setting as it was";
    EXPECT_EQ(Form->NetModuleSettings.MNet_DNS2, QString(15, ' '));
    // Dates are day counts in which 36526 is 2000-01-01, the start date of a log the file does not
    // mention.
    EXPECT_DOUBLE_EQ(Form->DataLogSettings[0].StartDate, 36526.0);
    const TOmbrel850PulseInputSettings& p = Form->PulseInputSettings;
    // Keys count inputs from 1 and the arrays from 0, so DI2_Ratio lands in element 1.
    EXPECT_DOUBLE_EQ(p.DI_Ratio[1], 2.5) << "either decimal separator reads";
    EXPECT_DOUBLE_EQ(p.DI_Ratio[2], 4.0);
    EXPECT_DOUBLE_EQ(p.DI_Ratio[3], 1.0);
    ASSERT_EQ(Form->PulseInputColumns.size(), 18);
    EXPECT_EQ(p.DI_Name[1], "Gas");
    EXPECT_EQ(Form->PulseInputColumns[1].Name, "") << "a state input has no log column name";
    // Unlike the name, the ratio is shown in the column for a state input too.
    EXPECT_EQ(Form->PulseInputColumns[1].Ratio, "2.5");
    EXPECT_EQ(Form->PulseInputColumns[2].Name, "Water");
    EXPECT_EQ(Form->PulseInputColumns[2].Ratio, "4");

    // Another family's file, an empty one and no file at all: refused, nothing changed.
    const QString foreign = Path("k.pmt");
    WriteFile(foreign, "[Quorva K]\r\nRatingU=100\r\n");
    const QString empty = Path("e.pmt");
    WriteFile(empty, "");
    // The values checked in this loop come from the good import above, so a refused file that
    // cleared or reset anything would show.
    for (const QString& path : { foreign, empty, Path("missing.pmt") }) {
        Asked->ClearAsked();
        Asked->Answer(PromptAnswer::Ok);
        EXPECT_FALSE(Form->ImportSettingsFile(path));
        ASSERT_EQ(Asked->Asked().size(), 1);
        EXPECT_TRUE(Asked->Asked()[0].Text.contains("nothing was imported"));
        EXPECT_EQ(Form->GeneralSettings.RatingU, "400");
        EXPECT_EQ(Form->PulseInputSettings.DI_Name[1], "Gas");
    }
}

// A value that a write would refuse makes the whole file refused, naming key and value: nothing of
// it is taken, so an Update that follows the import has nothing to send.
TEST_F(Ombrel850SettingsFile, AValueOutsideItsFieldRefusesTheWholeFile)
{
    Create(0, 10);
    // Several values lie just past a limit, such as 256 for a byte or 65536 for 16 bits. Others
    // fit a register and are still refused, such as 65535 as a month, so the limits belong to the
    // single settings and not to the register width.
    const std::pair<const char*, const char*> cases[] = { { "User1Ch", "256" }, { "Parity1", "65536" },
        { "Baudrate1", "65536" }, { "EnergyPulseConst", "12.7" }, { "DI2Units", "65535" },
        { "AlarmTarget3", "40000 %" }, { "AlarmOutputRO_1", "65536" }, { "MNet_IPAddr", "10.0.0.300" },
        { "Log2_Sectors", "256" }, { "CTType", "5A" }, { "DSTStartMonth1", "65535" }, { "HolidayNum4", "-1" } };
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        const QString file = Path("bad.pmt");
        // The valid RatingU stands before the bad key. An import that took values while still
        // reading would leave 400 in the form and fail the check below.
        WriteFile(
            file, QStringLiteral("[Ombrel850]\r\nRatingU=400\r\nMine=kept\r\n%1=%2\r\n").arg(key, value).toUtf8());
        // Set again in each round, so that a value taken by one case cannot hide behind the next.
        Form->GeneralSettings.RatingU = "230";
        Form->CommandQueue.clear();
        Asked->ClearAsked();
        Asked->Answer(PromptAnswer::Ok);
        EXPECT_FALSE(Form->ImportSettingsFile(file));
        ASSERT_EQ(Asked->Asked().size(), 1);
        EXPECT_EQ(Asked->Asked()[0].Caption, "Error");
        EXPECT_TRUE(Asked->Asked()[0].Text.contains(QStringLiteral("%1=%2").arg(key, value)))
            << Asked->Asked()[0].Text.toStdString();
        EXPECT_EQ(Form->GeneralSettings.RatingU, "230") << "nothing of a refused file is taken";
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
        EXPECT_EQ(IniFile(file).ReadString("Ombrel850", "Mine", ""), "kept") << "the file is left as it was";
    }
}

TEST_F(Ombrel850SettingsFile, ModulePasswords)
{
    using Ombrel850::ScrambleSettingText;
    using Ombrel850::UnscrambleSettingText;
    const QString high = QString::fromUtf8("\xc3\xa9\xc3\xbf"); // code points 233 and 255 wrap both ways
    EXPECT_EQ(UnscrambleSettingText(ScrambleSettingText(high)), high);
    // Each character becomes two hex digits. They are written in upper case, but lower case is
    // read as well.
    EXPECT_EQ(ScrambleSettingText("ab").size(), 4);
    EXPECT_EQ(ScrambleSettingText("ab"), ScrambleSettingText("ab").toUpper());
    EXPECT_TRUE(ScrambleSettingText("").isEmpty());
    EXPECT_EQ(UnscrambleSettingText(ScrambleSettingText("pw").toLower()), "pw");

    // Not hex: read as "00", which is no password character, so such a file is refused.
    EXPECT_EQ(UnscrambleSettingText(ScrambleSettingText("a") + "zz"), "a" + UnscrambleSettingText("00"));
    // Text without the mark is read as it stands, and the mark alone is an empty password. After
    // the mark, a single digit left over at the end is dropped, so the 7 does not count.
    const struct {
        QString Stored;
        QString Password;
    } cases[] = {
        { "plain", "plain" },
        { "`", "" },
        { "`" + ScrambleSettingText("pw") + "7", "pw" },
    };
    Create(0, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored.toStdString());
        const QString file = Path("p.pmt");
        WriteFile(file, ("[Ombrel850]\r\nMNet_Password=" + c.Stored + "\r\n").toUtf8());
        ASSERT_TRUE(Form->ImportSettingsFile(file));
        EXPECT_EQ(Form->NetModule2Settings.MNet_Password, c.Password);
    }
    const QString file = Path("p.pmt");
    // The a reads well, but zz reads as the character 0, which the check of the password then
    // refuses.
    const QString stored = "`" + ScrambleSettingText("a") + "zz";
    WriteFile(file, ("[Ombrel850]\r\nMNet_Password=" + stored + "\r\n").toUtf8());
    Asked->Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Form->ImportSettingsFile(file));
    // The message quotes the text as stored in the file, not the password behind it. The last
    // question is taken because the list is not cleared in this test.
    EXPECT_TRUE(Asked->Asked().last().Text.contains("MNet_Password=" + stored))
        << Asked->Asked().last().Text.toStdString();
    // This is what the last of the accepted cases left in the form, so that case has to stay last
    // or this value has to change with it.
    EXPECT_EQ(Form->NetModule2Settings.MNet_Password, "pw");
}

TEST_F(Ombrel850SettingsFile, DatesAndNumbersWhateverTheRegionalSettings)
{
    FormatSettings german;
    german.DecimalSeparator = ',';
    german.DateSeparator = '.';
    german.ShortDateFormat = "dd.mm.yyyy";
    FormatSettings american;
    american.DateSeparator = '/';
    american.ShortDateFormat = "m/d/yyyy";
    american.LongTimeFormat = "h:nn:ss AMPM";

    Create(0, 10);
    Form->DataLogSettings[0].StartDate = 46369.0; // 2026-12-13
    Form->DataLogSettings[0].StartTime = 0.5;
    Form->PulseInputSettings.DI_Ratio[0] = 1.5;
    const QString file = Path("r.pmt");
    {
        // The override has a block of its own, so it covers the export alone. The file must come
        // out the same as with a point for decimals and the date as year, month and day.
        FormatSettingsOverride scope(german);
        Form->ExportSettingsFile(file, false);
    }
    const IniFile ini(file);
    EXPECT_EQ(ini.ReadString("Ombrel850", "Log1_StartDate", ""), "2026-12-13");
    EXPECT_EQ(ini.ReadString("Ombrel850", "Log1_StartTime", ""), "12:00:00");
    EXPECT_EQ(ini.ReadString("Ombrel850_PulseInput", "DI1_Ratio", ""), "1.5");
    for (const FormatSettings& settings : { german, american }) {
        FormatSettingsOverride scope(settings);
        // Cleared before each import, so that values left from the round before cannot pass for
        // ones that were read.
        Form->DataLogSettings[0] = {};
        Form->PulseInputSettings.DI_Ratio[0] = 0;
        ASSERT_TRUE(Form->ImportSettingsFile(file));
        EXPECT_DOUBLE_EQ(Form->DataLogSettings[0].StartDate, 46369.0);
        EXPECT_DOUBLE_EQ(Form->DataLogSettings[0].StartTime, 0.5);
        EXPECT_DOUBLE_EQ(Form->PulseInputSettings.DI_Ratio[0], 1.5);
    }

    // A file in a regional form reads under that form; under one that does not take it the value is
    // refused by key and value, never read as a default.
    WriteFile(file, "[Ombrel850]\r\nLog1_StartDate=13.12.2026\r\n");
    {
        FormatSettingsOverride scope(german);
        ASSERT_TRUE(Form->ImportSettingsFile(file));
        EXPECT_DOUBLE_EQ(Form->DataLogSettings[0].StartDate, 46369.0);
    }
    {
        FormatSettingsOverride scope(american);
        Asked->Answer(PromptAnswer::Ok);
        EXPECT_FALSE(Form->ImportSettingsFile(file));
        EXPECT_TRUE(Asked->Asked().last().Text.contains("Log1_StartDate=13.12.2026"));
        // The date is still the one from the import under the German settings, as the refused
        // import did not touch it.
        EXPECT_DOUBLE_EQ(Form->DataLogSettings[0].StartDate, 46369.0);
    }
    // Six in the evening is 18 of 24 hours, a day fraction of 0.75.
    WriteFile(file, "[Ombrel850]\r\nLog1_StartTime=6:00:00 PM\r\n");
    {
        FormatSettingsOverride scope(american);
        ASSERT_TRUE(Form->ImportSettingsFile(file));
        EXPECT_DOUBLE_EQ(Form->DataLogSettings[0].StartTime, 0.75);
    }
}

// The module passwords as a person types them on the Net Module 2 page and saves the device's
// settings file (the page's values taken first, as the export action does).
class Ombrel850PasswordSave : public Ombrel850Window {
protected:
    TFrameOmb850_NetModuleSettings2* OpenNetModule2()
    {
        OpenPage(0, "Power Meter > Net Module 2", true);
        // The cast gives null if another page is open, so callers check the result before they use
        // the edits.
        return dynamic_cast<TFrameOmb850_NetModuleSettings2*>(Win()->PageFrame);
    }
    // Typed key by key, each key carrying its character (as a keyboard layout or compose key gives it).
    static void Type(QLineEdit* edit, const QString& text)
    {
        // The old text is removed first, so an empty text simply clears the field.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        for (qsizetype k = 0; k < text.size();) {
            // A character above U+FFFF takes two QChars. Both go in one key event, as half a pair
            // is no character, and the loop then steps over both.
            const qsizetype n = text[k].isHighSurrogate() ? 2 : 1;
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text.mid(k, n), Qt::NoModifier);
            k += n;
        }
        // Shows that the edit took every character, so that a later refusal comes from the save
        // and not from a filter in the field.
        ASSERT_EQ(edit->text(), text);
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened gives an empty array, the same as an empty file. The caller
        // therefore checks that the reference copy is not empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir Dir;
};

// A password the file's own load would refuse is not saved: two hex digits keep one byte (a
// character above U+00FF would come back as another), and the load takes only what the meter takes.
// Such a save writes nothing and names the setting; the file there keeps every byte.
TEST_F(Ombrel850PasswordSave, APasswordTheLoadWouldRefuseSavesNothing)
{
    TFrameOmb850_NetModuleSettings2* page = OpenNetModule2();
    ASSERT_TRUE(page);
    const QString file = Dir.filePath(QStringLiteral("Feeder.pmt"));
    Type(page->EditPassword, QStringLiteral("old"));
    Form->ExportSettingsFile(file, true);
    const QByteArray saved = Bytes(file);
    ASSERT_FALSE(saved.isEmpty());

    // In the first text three characters are refusable and the message names the first, U+00E4,
    // which would even fit in one byte. The second text has a character outside the 16-bit range,
    // which must be named whole. Its literal is split because the hex escape would otherwise take
    // the c of "cret" as another digit.
    const struct {
        QLineEdit* Edit;
        QString Typed;
        const char* Named;
    } cases[] = {
        { page->EditPassword, QString::fromUtf8("p\xc3\xa4sswr\xc3\xb6\xc4\x91"),
            "Password: the character '\xc3\xa4' is not printable ASCII" },
        { page->EditSMTPUserPassword,
            QString::fromUtf8("s\xf0\x9f\x94\x91"
                              "cret"),
            "SMTP User Password: the character '\xf0\x9f\x94\x91' is not printable ASCII" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Named);
        Type(c.Edit, c.Typed);
        Asked->ClearAsked();
        Asked->Answer(PromptAnswer::Ok);
        Form->ExportSettingsFile(file, true);
        ASSERT_EQ(Asked->Asked().size(), 1);
        EXPECT_EQ(Asked->Asked()[0].Caption, "Error");
        const QString text = Asked->Asked()[0].Text;
        EXPECT_TRUE(text.startsWith("Nothing was saved to '" + file + "': " + QString::fromUtf8(c.Named)))
            << text.toStdString();
        EXPECT_FALSE(text.contains(c.Typed)) << "a password is not shown";
        EXPECT_EQ(Bytes(file), saved);
        // A file not there yet is not made either.
        const QString fresh = Dir.filePath(QStringLiteral("New.pmt"));
        // The second save asks again, so it needs an answer of its own.
        Asked->Answer(PromptAnswer::Ok);
        Form->ExportSettingsFile(fresh, true);
        EXPECT_FALSE(QFile::exists(fresh));
        // The field is emptied so that the next case is refused for its own field and not for this
        // one.
        Type(c.Edit, QString());
    }
}

// A password the meter takes comes back from the file unchanged, the mark and the file's own
// separators included, and the page shows it.
TEST_F(Ombrel850PasswordSave, APasswordTheMeterTakesComesBack)
{
    TFrameOmb850_NetModuleSettings2* page = OpenNetModule2();
    ASSERT_TRUE(page);
    const QString file = Dir.filePath(QStringLiteral("Feeder.pmt"));
    // The password starts with the mark itself and ends with a space, which a reader that trims
    // values would lose if it were stored as plain text.
    const QString password = QStringLiteral("`a=b;c #[]~ ");
    Type(page->EditPassword, password);
    Type(page->EditSMTPUserPassword, password);
    Asked->ClearAsked();
    Form->ExportSettingsFile(file, true);
    EXPECT_TRUE(Asked->Asked().isEmpty());
    const IniFile ini(file);
    for (const char* key : { "MNet_Password", "MNet_SMTPUserPassword" })
        EXPECT_EQ(ReadScrambledSetting(ini.ReadString("Ombrel850", key, "")), password) << key;
    // The page and the settings get other contents first, so that the password can only come back
    // from the file.
    Type(page->EditPassword, QStringLiteral("other"));
    Form->NetModule2Settings.MNet_Password.clear();
    Form->NetModule2Settings.MNet_SMTPUserPassword.clear();
    ASSERT_TRUE(Form->ImportSettingsFile(file)) << Asked->Asked().value(0).Text.toStdString();
    EXPECT_EQ(Form->NetModule2Settings.MNet_Password, password);
    EXPECT_EQ(Form->NetModule2Settings.MNet_SMTPUserPassword, password);
    EXPECT_EQ(page->EditPassword->text(), password) << "the page shows what was loaded";
}

} // namespace
