/*
 * Saves a device's settings to an INI file and loads them back, checking which keys are written,
 * which values are accepted and what stays untouched. Firmware and model choose one of three file
 * forms, and the form decides the section and its key list. Most tests set fields on the form,
 * export to a temporary directory, then import into the same or a newly made device; others write
 * the file by hand to try odd spellings and bad values. Refusals are seen through the recorded
 * prompts, so an answer is queued before an import that must fail.
 */
#include "FormatSettings.h"
#include "IniFile.h"
#include "QuorvaPFormFixture.h"
#include "glbQuorvaPSettingsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace QuorvaP;

namespace {

class QuorvaPSettingsFile : public QuorvaPFormFixture {
protected:
    // Starts a test from a device of the given model. The firmware is set straight on the form, so
    // no meter has to identify itself, and prompts recorded so far are dropped. Files in Dir
    // outlive a second call, which is how one device reads what another wrote.
    void Make(int model, const QString& firmware)
    {
        Create(model, 8);
        Form->FirmwareVersion = firmware;
        Asked->ClearAsked();
    }
    QString Path(const char* name) const { return Dir.filePath(QLatin1String(name)); }
    // Opened without text translation, so the line ends come back as stored and a test can check
    // for CR LF. A file that cannot be opened reads as an empty string.
    static QString Text(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static void Put(const QString& path, const QString& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    // A new directory for each test, removed with its contents when the fixture is destroyed.
    QTemporaryDir Dir;
};

TEST_F(QuorvaPSettingsFile, FormsByFirmwareAndModel)
{
    struct TCase {
        const char* Firmware;
        int Model;
        TSettingsFileForm Form;
    };
    // A known firmware decides by itself: "2.00" is still the old form, "2.01" the new one, even
    // on model 0. With no firmware yet the model decides, and model 0 falls to the old form while
    // 2 and 3 get the new. A version that starts with a letter counts as New3.
    const TCase cases[] = { { "3.12", 0, TSettingsFileForm::New3 }, { "2.00", 1, TSettingsFileForm::Old },
        { "", 3, TSettingsFileForm::New }, { "", 2, TSettingsFileForm::New }, { "", 0, TSettingsFileForm::Old },
        { "A.01", 1, TSettingsFileForm::New3 }, { "2.01", 0, TSettingsFileForm::New } };
    for (const TCase& c : cases)
        EXPECT_EQ(SettingsFileForm(c.Firmware, c.Model), c.Form) << c.Firmware << " " << c.Model;
}

TEST_F(QuorvaPSettingsFile, AFreshDeviceWritesEveryKeyOfItsForm)
{
    // A P5 not yet identified: the new form without the firmware-3 keys, owner-only.
    Make(2, "");
    Form->ExportSettingsFile(Path("p5.pmt"), false);
    const IniFile p5(Path("p5.pmt"));
    EXPECT_EQ(p5.ReadSections(), (QStringList { "Quorva-P5", "QuorvaP5_PulseInput" }));
    const QStringList keys = p5.ReadSection("Quorva-P5");
    EXPECT_EQ(keys.size(), 812);
    EXPECT_EQ(keys.mid(0, 5), (QStringList { "Password", "Address", "Baudrate", "Parity", "VoltageWiring" }));
    EXPECT_FALSE(keys.contains("CT41"));
    // The two keys must be neighbours in this order. If both were missing, the left side would be
    // 0 and the right -1, so the check would still fail.
    EXPECT_EQ(keys.indexOf("BalanceType") + 1, keys.indexOf("BalanceTime"));
    EXPECT_EQ(keys.last(), "Sched50");
    EXPECT_EQ(p5.ReadSection("QuorvaP5_PulseInput").size(), 16);
    EXPECT_EQ(p5.ReadSection("QuorvaP5_PulseInput").last(), "DI4_Ratio");
    EXPECT_EQ(p5.ReadString("QuorvaP5_PulseInput", "DI2_Ratio", ""), "1");
    EXPECT_EQ(p5.ReadString("Quorva-P5", "TOUEnable", ""), "0");
    EXPECT_EQ(p5.ReadString("Quorva-P5", "VoltageWiring", ""), "0");
    EXPECT_EQ(QFile::permissions(Path("p5.pmt")) & (QFile::ReadGroup | QFile::ReadOther), 0);
    // Settings never read from a meter are written as empty values, not left out, and the lines
    // end in CR LF.
    EXPECT_TRUE(Text(Path("p5.pmt")).contains("[Quorva-P5]\r\nPassword=\r\nAddress=\r\n"));

    // From "3.01" the 25 firmware-3 keys join: 837.
    Make(2, "3.01");
    Form->ExportSettingsFile(Path("p5-3.pmt"), false);
    EXPECT_EQ(IniFile(Path("p5-3.pmt")).ReadSection("Quorva-P5").size(), 837);

    // A fresh P3: the old form's 26 keys.
    Make(0, "");
    Form->ExportSettingsFile(Path("p3.pmt"), false);
    const IniFile p3(Path("p3.pmt"));
    EXPECT_EQ(p3.ReadSections(), QStringList { "Quorva-P" });
    EXPECT_EQ(p3.ReadSection("Quorva-P").size(), 26);
    EXPECT_EQ(p3.ReadSection("Quorva-P").last(), "Baudrate2");
}

TEST_F(QuorvaPSettingsFile, ARoundTripKeepsTheAddressAndNumbersInOneForm)
{
    // A comma as the regional decimal separator changes nothing in the file.
    FormatSettings comma;
    // Numbers in the file keep the point whatever the regional separator is, while texts meant for
    // display follow it: the same ratio is "2.5" in the file and "2,5" in the log column checked
    // at the end.
    comma.DecimalSeparator = ',';
    const FormatSettingsOverride regional(comma);
    Make(1, "3.01");
    Form->GeneralSettings.Address = "5";
    Form->GeneralSettings.Password = "0042";
    Form->GeneralSettings.PT1 = "400.0";
    Form->GeneralSettings3.RatedI = "2.5";
    Form->GeneralSettings3.SealsDICounters = true;
    Form->OutputSettings.DO1AlarmItems = 3;
    // Type 0 is a State input, which carries no pulse count. DI3 is index 2 of the arrays, so its
    // name "Steam" is the one that must vanish from the log columns, while DI1 keeps "Gas".
    Form->OutputSettings.DI3Type = 0;
    Form->OutputSettings.DI1Type = 1;
    Form->NetModuleSettings.MNet_IPAddr = "192.168.  1. 10";
    Form->PulseInputSettings.Name = { "Gas", "", "Steam", "" };
    Form->PulseInputSettings.Ratio = { 2.5, 1, 0.125, 1 };
    Form->TouSettings.DayTime[13][13] = "23:59 3";
    Form->ExportSettingsFile(Path("rt.pmt"), false);
    EXPECT_EQ(IniFile(Path("rt.pmt")).ReadString("QuorvaP5_PulseInput", "DI1_Ratio", ""), "2.5");

    Make(1, "3.01");
    // Three different addresses are in play: 5 in the file, 7 in the settings and 9 for the polled
    // device. The result therefore tells which one won.
    Form->GeneralSettings.Address = "7";
    Form->DeviceAddress = 9;
    EXPECT_TRUE(Form->ImportSettingsFile(Path("rt.pmt")));
    EXPECT_EQ(Form->GeneralSettings.Address, "9") << "the address the device is polled at, never the file's";
    EXPECT_EQ(Form->GeneralSettings.Password, "0042");
    EXPECT_EQ(Form->GeneralSettings.PT1, "400.0");
    EXPECT_EQ(Form->GeneralSettings3.RatedI, "2.5");
    EXPECT_TRUE(Form->GeneralSettings3.SealsDICounters);
    EXPECT_EQ(Form->OutputSettings.DO1AlarmItems, 3);
    EXPECT_EQ(Form->NetModuleSettings.MNet_IPAddr, "192.168.  1. 10");
    // The gateway was never set before the export, so an empty address comes back as 15 spaces,
    // the width of four three-digit groups with their dots.
    EXPECT_EQ(Form->NetModuleSettings.MNet_Gateway, QString(15, ' ')) << "padded to the mask's width";
    EXPECT_DOUBLE_EQ(Form->PulseInputSettings.Ratio[0], 2.5);
    EXPECT_DOUBLE_EQ(Form->PulseInputSettings.Ratio[2], 0.125);
    EXPECT_EQ(Form->TouSettings.DayTime[13][13], "23:59 3");
    // The log columns follow: a State input keeps its name in the settings but not in the log.
    EXPECT_EQ(Form->PulseInputColumns[0].Name, "Gas");
    EXPECT_EQ(Form->PulseInputSettings.Name[2], "Steam");
    EXPECT_EQ(Form->PulseInputColumns[2].Name, "");
    EXPECT_EQ(Form->PulseInputColumns[0].Ratio, "2,5");
}

TEST_F(QuorvaPSettingsFile, LoadingRules)
{
    // The hand-written file mixes spellings the reader must take: a comment line, section and key
    // names in another case, spaces around a value, hexadecimal as 0x4 and $3, a flag of 2 that
    // counts as true, and a line with no equals sign that is passed over.
    Put(Path("rules.pmt"),
        "; a comment\r\n[quorva-p5]\r\npt1 =  400.0 \r\nVoltageWiring=0x4\r\nCurrentWiring=2\r\n"
        "TOUEnable=\r\nDSTEnable=2\r\nParity=$3\r\nMNet_AutoIP=1\r\nMNet_IPAddr=1.2.3.4\r\n"
        "MNet_SubnetMask=255.255.255.255.0\r\nnovalue\r\n"
        "[QuorvaP5_PulseInput]\r\nDI2_Ratio=0\r\nDI3_Ratio=\r\n");
    Make(2, "");
    Form->GeneralSettings.CT1 = "200";
    // A ratio of 5 differs from every value the file can give, so an input left alone can be told
    // from one reset to the default of 1.
    Form->PulseInputSettings.Ratio = { 5, 5, 5, 5 };
    EXPECT_TRUE(Form->ImportSettingsFile(Path("rules.pmt")));
    EXPECT_EQ(Form->GeneralSettings.PT1, "400.0");
    EXPECT_EQ(Form->GeneralSettings.VoltageWiring, 4);
    EXPECT_EQ(Form->GeneralSettings.CurrentWiring, 2);
    EXPECT_EQ(Form->GeneralSettings.Parity, 3);
    EXPECT_FALSE(Form->TouSettings.TOUEnable.On()) << "an empty flag reads as false";
    EXPECT_TRUE(Form->TouDstSettings.DSTEnable);
    EXPECT_EQ(Form->GeneralSettings.CT1, "200") << "a missing key leaves its setting as it was";
    // Seven characters are padded on the left with eight spaces to reach 15.
    EXPECT_EQ(Form->NetModuleSettings.MNet_IPAddr, "        1.2.3.4");
    EXPECT_EQ(Form->NetModuleSettings.MNet_SubnetMask, "255.255.255.255.0");
    // DI2 takes its explicit 0, DI3 has an empty value and becomes 1, and DI1 and DI4 have no key
    // and stay 5.
    EXPECT_EQ(Form->PulseInputSettings.Ratio, (std::array<double, 4> { 5, 0, 1, 5 })) << "empty: 1; missing: as it was";
}

TEST_F(QuorvaPSettingsFile, AnOldFormFileIsKeptBesideTheNewForm)
{
    // A P3 saved before its meter identified itself, then again once it is known as "2.01".
    Make(0, "");
    Form->GeneralSettings.CT1 = "100";
    Form->ExportSettingsFile(Path("p3.pmt"), false);
    // Model 0 moves from the old form to the new one as soon as this firmware is known, so the
    // second export goes to other sections and must leave [Quorva-P] in the file.
    Form->FirmwareVersion = "2.01";
    Form->GeneralSettings.CT1 = "300";
    Form->ExportSettingsFile(Path("p3.pmt"), false);
    const IniFile both(Path("p3.pmt"));
    EXPECT_EQ(both.ReadSections(), (QStringList { "Quorva-P", "Quorva-P5", "QuorvaP5_PulseInput" }));

    // Each form reads its own section.
    Form->ImportSettingsFile(Path("p3.pmt"));
    EXPECT_EQ(Form->GeneralSettings.CT1, "300");
    // Clearing the firmware brings the old form back, and with it the CT1 of 100 saved first.
    Form->FirmwareVersion = "";
    Form->ImportSettingsFile(Path("p3.pmt"));
    EXPECT_EQ(Form->GeneralSettings.CT1, "100");

    // A file of the other form alone gives the keys both forms share (a restart before the meter
    // has identified itself again).
    Make(0, "3.12");
    Form->GeneralSettings.CT1 = "400";
    Form->OutputSettings.DIPulseConst = "7";
    Form->ExportSettingsFile(Path("new.pmt"), false);
    // This device expects [Quorva-P], but the file has the newer section alone. The import falls
    // back to that section without a prompt, and takes just the keys the old form knows.
    Make(0, "");
    Form->OutputSettings.DIPulseConst = "9";
    EXPECT_TRUE(Form->ImportSettingsFile(Path("new.pmt")));
    EXPECT_EQ(Form->GeneralSettings.CT1, "400");
    EXPECT_EQ(Form->OutputSettings.DIPulseConst, "9") << "not a key of the old form";
    EXPECT_TRUE(Asked->Asked().isEmpty());
}

TEST_F(QuorvaPSettingsFile, AValueOutsideItsDomainRefusesTheWholeFile)
{
    Make(2, "3.01");
    // Each bad line is paired with the text the error message must contain, so that the user can
    // find the entry. 65536 and $10000 are the same value, one past the largest 16-bit word.
    struct TCase {
        const char* Line;
        const char* Named;
    };
    // A list word past what its register holds (a word without an item is the meter's own and is
    // held), one the reader cannot read (never taken as item 0), a fraction for a whole number, an
    // address no meter takes.
    for (const TCase& c : { TCase { "DO1Output=65536", "DO1Output=65536" },
             TCase { "VoltageWiring=$10000", "VoltageWiring=$10000" }, TCase { "Parity=odd", "Parity=odd" },
             TCase { "CT1=12.7", "CT1=12.7" }, TCase { "MNet_IPAddr=1.2.3.400", "MNet_IPAddr=1.2.3.400" } }) {
        SCOPED_TRACE(c.Line);
        // CT2 stands before the bad line on purpose: a loader that applied values as it read them
        // would already have changed it to 5 when it met the error.
        Put(Path("bad.pmt"), QStringLiteral("[Quorva-P5]\r\nCT2=5\r\nUnknownKey=kept\r\n%1\r\n").arg(c.Line));
        Form->GeneralSettings.CT2 = "1";
        Asked->ClearAsked();
        // The prompt list was emptied above, so the size check below counts the single message of
        // this pass.
        Asked->Answer(PromptAnswer::Ok);
        EXPECT_FALSE(Form->ImportSettingsFile(Path("bad.pmt")));
        EXPECT_EQ(Form->GeneralSettings.CT2, "1") << "nothing of the file is taken";
        ASSERT_EQ(Asked->Asked().size(), 1);
        EXPECT_EQ(Asked->Asked()[0].Caption, "Error");
        EXPECT_TRUE(Asked->Asked()[0].Text.contains(QLatin1String(c.Named))) << Asked->Asked()[0].Text.toStdString();
    }
    // Exporting keeps the key the program does not know.
    Form->ExportSettingsFile(Path("bad.pmt"), false);
    EXPECT_EQ(IniFile(Path("bad.pmt")).ReadString("Quorva-P5", "UnknownKey", ""), "kept");
}

TEST_F(QuorvaPSettingsFile, AForeignFileIsRefusedAndAHolidayCodeFileIsTaken)
{
    // The section [Quorva] belongs to none of the forms, so the file is refused as a whole even
    // though it has a CT1 key the settings know.
    Put(Path("classic.pmt"), "[Quorva]\r\nCT1=100\r\n");
    Make(2, "3.01");
    Form->GeneralSettings.CT1 = "200";
    Asked->Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Form->ImportSettingsFile(Path("classic.pmt")));
    EXPECT_EQ(Form->GeneralSettings.CT1, "200") << "nothing changed";
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked()[0].Caption, "Error");
    EXPECT_TRUE(Asked->Asked()[0].Text.contains("[Quorva-P5]"));

    // A holiday-code file is a file of the section: its rows are taken, the rest left as it was (no
    // default written over the meter by a Send All after it).
    Put(Path("codes.txt"), "[Quorva-P5]\r\nActualDate1=01/01/2025\r\nHolidayCode1=3\r\nSched1=2\r\n");
    Form->GeneralSettings.Address = "5";
    Form->PulseInputSettings.Name[0] = "Gas";
    EXPECT_TRUE(Form->ImportSettingsFile(Path("codes.txt")));
    // Keys count from 1 and the arrays from 0, so ActualDate1 lands in row 0.
    EXPECT_EQ(Form->HolidayCodes.ActualDate[0], "01/01/2025");
    EXPECT_EQ(Form->HolidayCodes.HolidayCode[0], 3);
    EXPECT_EQ(Form->HolidayCodes.Sched[0], 2);
    EXPECT_EQ(Form->GeneralSettings.CT1, "200");
    EXPECT_EQ(Form->GeneralSettings.Address, "5");
    EXPECT_EQ(Form->PulseInputSettings.Name[0], "Gas");
    // The file has no pulse-input section, and the ratio keeps the 1 it started with.
    EXPECT_DOUBLE_EQ(Form->PulseInputSettings.Ratio[0], 1.0);
}

} // namespace
