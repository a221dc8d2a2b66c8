// The Quorva K device-settings file (export, import, refusal, file mode, fixed number form) and
// Send All Settings against the simulated meter.

#include "QuorvaKWindowFixture.h"

#include "FormatSettings.h"
#include "IniFile.h"
#include "MeterSim.h"
#include "frmPassword.h"
#include "glbQuorvaKReads.h"
#include "glbQuorvaKSettingsFile.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

int FileMode(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

class QuorvaKSettingsFile : public QuorvaKFormFixture {
protected:
    QString Path(const char* name) const { return Dir.filePath(QString::fromLatin1(name)); }

    // A value of its own in every field of the table (and a few of the TOU groups); one inside its
    // domain where a write builder takes the field.
    static void FillEveryField(TFormQuorvaKForm& form)
    {
        QHash<QString, TFieldDomain> domains;
        // (The rated voltage within 400 V, which every wiring takes.)
        constexpr int FourLineWye = 0;
        for (const TKeyedDomain& d : QuorvaKSettingsFileDomains(form.ModelIndex, QString(), 0, FourLineWye))
            domains.insert(d.Key, d.Domain);
        int n = 0;
        bool inTou = false;
        for (const TSettingsFileKey& k : QuorvaKSettingsFileKeys(form, form.ModelIndex)) {
            // The TOU groups (one step of the count) take their few values below.
            const bool tou = k.Section == QLatin1String(QuorvaKTSection) || k.Section == QLatin1String("Quorva-P5");
            if (tou && inTou)
                continue;
            inTou = tou;
            ++n;
            if (tou)
                continue;
            // (An address's domain is that of each of its parts.)
            if (domains.contains(k.Key) && k.Rule != TSettingsKeyRule::NotRead
                && k.Rule != TSettingsKeyRule::PaddedAddress) {
                const TFieldDomain& d = domains.value(k.Key);
                const std::int64_t value
                    = d.Values.isEmpty() ? d.Min + n % (d.Max - d.Min + 1) : d.Values.at(n % d.Values.size());
                if (auto* s = std::get_if<QString*>(&k.Field))
                    **s = QString::number(static_cast<double>(value) / d.Scale, 'g', 15);
                else if (auto* i = std::get_if<int*>(&k.Field))
                    **i = static_cast<int>(value);
                continue;
            }
            if (auto* s = std::get_if<QString*>(&k.Field))
                **s = k.Rule == TSettingsKeyRule::Decimal       ? QStringLiteral("%1.5").arg(n)
                    : k.Rule == TSettingsKeyRule::PaddedAddress ? QStringLiteral("192.168.  1.%1").arg(n % 256, 3)
                                                                : QStringLiteral("text %1").arg(n);
            else if (auto* b = std::get_if<bool*>(&k.Field))
                **b = n % 2 == 1;
            else if (auto* flag = std::get_if<TFlagWord*>(&k.Field))
                **flag = TFlagWord(static_cast<std::uint16_t>(n % 4)); // a meter's 2 and 3 as well
            else if (auto* i = std::get_if<int*>(&k.Field))
                **i = n % 7;
            else if (auto* d = std::get_if<double*>(&k.Field))
                **d = n / 4.0;
            else if (auto* date = std::get_if<QDate*>(&k.Field))
                **date = QDate(2020, 1, 1).addDays(n);
            else if (auto* time = std::get_if<QTime*>(&k.Field))
                **time = QTime(0, 0).addSecs(n * 61);
        }
        // The demand type and the demand are two views of one word (the type is the word less one):
        // they agree, as a meter's read gives them, and the type is a word past its two items (3).
        form.GeneralSettings.DemandAlgorithmic = 3;
        form.GeneralSettings.DemandCalculationMethod = 2;
        form.TouSettings.YearTimeZoneNo = "3";
        form.TouDstSettings.EditDSTStartMinute1 = "45";
        form.TouHolidaySettings.Hiliday[0][0] = "01-01 01";
    }

    QTemporaryDir Dir;
    FormatSettingsOverride Neutral { FormatSettings() };
};

TEST_F(QuorvaKSettingsFile, ExportImportExportGivesTheSameBytesWithoutThePassword)
{
    Create(4);
    FillEveryField(*Form);
    Form->GeneralSettings.Password = "1234";
    Form->GeneralSettings.Address = "9";
    Form->ExportSettingsFile(Path("a.pmt"), false);
    const IniFile a(Path("a.pmt"));
    EXPECT_EQ(a.ReadSections(),
        (QStringList { "QuorvaKD", "QuorvaKT", "Quorva-P5", "QuorvaKV", "QuorvaK_PulseInput", "QuorvaK_AnalogInput" }));
    EXPECT_EQ(a.ReadSection("QuorvaKD").size(), 47 + 101 + 170 + 8 + 23 + 10 + 3 + 3 + 60);
    EXPECT_EQ(a.ReadSection("QuorvaKT").size(), 298 + 323);
    EXPECT_EQ(a.ReadSection("Quorva-P5").size(), 150);
    EXPECT_EQ(a.ReadSection("QuorvaKV").size(), 24);
    EXPECT_EQ(a.ReadSection("QuorvaK_PulseInput").size(), 112);
    EXPECT_EQ(a.ReadSection("QuorvaK_AnalogInput").size(), 20);
    EXPECT_EQ(a.ReadSection("QuorvaKD").first(), "Password");
    EXPECT_EQ(a.ReadString("QuorvaKD", "Password", "?"), "") << "the device password never goes to a file";
    EXPECT_EQ(a.ReadString("QuorvaKD", "DemandCalculationMethod", "?"), "2") << "the word less one, as files hold it";
    for (const char* key : { "YearTimeZoneNo.", "EditDSTStartMinute1", "Year0Hiliday1" })
        EXPECT_TRUE(a.ValueExists("QuorvaKT", key)) << key;
    EXPECT_EQ(a.ReadSection("QuorvaKD").value(361), "WTAlarmTemp");
    EXPECT_EQ(a.ReadSection("QuorvaKD").last(), "Log4_DataLogSet");
    EXPECT_EQ(a.ReadSection("QuorvaK_PulseInput").value(28), "DI111_Category");
    EXPECT_EQ(a.ReadSection("QuorvaK_AnalogInput").last(), "AI322_Offset");
    EXPECT_EQ(FileMode(Path("a.pmt")), 0600);

    // An import takes the address the device is polled at: the second device is polled at the file's.
    Create(4);
    Form->DeviceAddress = 9;
    Form->GeneralSettings.Password = "1234";
    ASSERT_TRUE(Form->ImportSettingsFile(Path("a.pmt")));
    EXPECT_EQ(Form->TouDstSettings.EditDSTStartMinute1, "45");
    EXPECT_EQ(Form->GeneralSettings.Password, "1234") << "not taken from the file";
    Form->ExportSettingsFile(Path("b.pmt"), false);
    EXPECT_EQ(FileBytes(Path("b.pmt")), FileBytes(Path("a.pmt")));
}

TEST_F(QuorvaKSettingsFile, TheModelsSectionOtherFamiliesAndTheInputColumns)
{
    Create(0);
    FillEveryField(*Form);
    Form->GeneralSettings.Address = "7";
    Form->PulseInputSettings[0].Name = "Gas";
    Form->PulseInputSettings[0].Ratio = 0.5;
    WriteText(Path("k.pmt"), "[Ombrel850]\r\nAddress=3\r\n");
    Form->ExportSettingsFile(Path("k.pmt"), false);
    IniFile k(Path("k.pmt"));
    EXPECT_EQ(k.ReadString("Ombrel850", "Address", ""), "3") << "a section of another family is kept";
    EXPECT_EQ(k.ReadString("QuorvaK", "Address", ""), "7");
    EXPECT_EQ(k.ReadString("QuorvaKD", "Log1_DataLogSet", "?"), Form->DataLogSettings[0].DataLogSet);
    k.WriteString("QuorvaK_PulseInput", "DI224_Unit", "kWh");
    k.WriteString("QuorvaK_PulseInput", "DI324_Unit", "m3");
    k.DeleteKey("QuorvaK_PulseInput", "DI112_Ratio");
    k.WriteString("QuorvaK_PulseInput", "DI113_Name", "Steam");
    ASSERT_TRUE(k.UpdateFile());

    // Into a Quorva KD: the General to module groups are the Quorva K's; the file holds none of the
    // KD's, which stay as they were.
    Create(1);
    Form->GeneralSettings.Address = "9";
    Form->DeviceAddress = 11;
    Form->ModulePresent[qkModule11] = true;
    Form->IOModuleSettings.Sets[0].A.DIType = { 1, 1, 1, 1, 1, 1 };
    ASSERT_TRUE(Form->ImportSettingsFile(Path("k.pmt")));
    EXPECT_EQ(Form->GeneralSettings.Address, "11") << "the address the device is polled at, never the file's";
    EXPECT_EQ(Form->GeneralSettings.Baudrate, "");
    EXPECT_EQ(Form->IOModuleSettings.Sets[0].A.DIType[0], 1);
    EXPECT_FALSE(Form->AlarmSettings.AlarmEnabled.On());
    EXPECT_EQ(Form->NetModuleSettings.MNet_ModbusPort, "");
    EXPECT_EQ(Form->DataLogItems[0], TextToItemList(Form->DataLogSettings[0].DataLogSet)) << "log groups are taken";
    EXPECT_EQ(Form->TouSettings.YearTimeZoneNo, "3");
    EXPECT_EQ(Form->PulseInputSettings[0].Name, "Gas");
    EXPECT_DOUBLE_EQ(Form->PulseInputSettings[0].Ratio, 0.5);
    EXPECT_EQ(Form->PulseInputColumns[0].Ratio, "0.5");
    EXPECT_DOUBLE_EQ(Form->PulseInputSettings[1].Ratio, 1.0) << "a missing ratio";
    EXPECT_EQ(Form->PulseInputColumns[1].Ratio, "1");
    EXPECT_EQ(Form->PulseInputSettings[21 + 2].Unit, "kWh"); // DI224
    EXPECT_EQ(Form->PulseInputSettings[27].Unit, "m3"); // DI324
    EXPECT_EQ(Form->PulseInputColumns[0].Name, "Gas") << "the DI types kept are counters";
    Form->IOModuleSettings.Sets[0].A.DIType = { 0, 1, 0, 1, 1, 1 };
    Form->RebuildInputColumns();
    EXPECT_EQ(Form->PulseInputColumns[0].Name, "") << "a state input";
    Form->IOModuleSettings.Sets[0].A.DIType = { 1, 1, 0, 1, 1, 1 };
    Form->RebuildInputColumns();
    EXPECT_EQ(Form->PulseInputColumns[0].Name, "Gas");
    EXPECT_EQ(Form->PulseInputColumns[2].Name, "") << "a state input";
    EXPECT_EQ(Form->PulseInputSettings[2].Name, "Steam") << "kept in its field";
    EXPECT_EQ(Form->PulseInputColumns[6].Name, "") << "module 21 is absent";
    Form->ExportSettingsFile(Path("kd.pmt"), false);
    const IniFile kd(Path("kd.pmt"));
    EXPECT_EQ(kd.ReadString("QuorvaK_PulseInput", "DI224_Unit", ""), "kWh");
    EXPECT_EQ(kd.ReadString("QuorvaK_PulseInput", "DI324_Unit", ""), "m3");

    // A file of another family, or no file, changes nothing.
    WriteText(Path("p.pmt"), "[Quorva-P5]\r\nActualDate1=2024-01-01\r\n[QuorvaP]\r\nBaudrate=9600\r\n");
    for (const char* name : { "p.pmt", "missing.pmt" }) {
        Asked->Answer(PromptAnswer::Ok);
        EXPECT_FALSE(Form->ImportSettingsFile(Path(name))) << name;
        EXPECT_EQ(Asked->Asked().last().Caption, "Error");
        EXPECT_EQ(Form->PulseInputSettings[0].Name, "Gas");
        EXPECT_EQ(Form->TouSettings.YearTimeZoneNo, "3");
    }
}

TEST_F(QuorvaKSettingsFile, NumbersAndDatesInOneFormReadInEither)
{
    Create(1);
    Form->PulseInputSettings[0].Ratio = 0.25;
    Form->WaveformSettings.RatedIWave = "2,5";
    Form->DataLogSettings[0].StartDate = QDate(2024, 3, 9);
    Form->DataLogSettings[0].StartTime = QTime(7, 5, 3);
    {
        FormatSettings comma;
        comma.DecimalSeparator = ',';
        comma.DateSeparator = '.';
        comma.ShortDateFormat = "dd/mm/yyyy";
        const FormatSettingsOverride regional(comma);
        Form->ExportSettingsFile(Path("fixed.pmt"), false);
    }
    const IniFile fixed(Path("fixed.pmt"));
    EXPECT_EQ(fixed.ReadString("QuorvaK_PulseInput", "DI111_Ratio", ""), "0.25");
    EXPECT_EQ(fixed.ReadString("QuorvaKV", "RatedIWave", ""), "2.5");
    EXPECT_EQ(fixed.ReadString("QuorvaKD", "Log1_StartDate", ""), "2024-03-09");
    EXPECT_EQ(fixed.ReadString("QuorvaKD", "Log1_StartTime", ""), "07:05:03");

    // A file written under regional settings with a decimal comma and another date form.
    WriteText(Path("regional.pmt"),
        "[QuorvaK_PulseInput]\r\nDI111_Ratio=0,5\r\n[QuorvaK_AnalogInput]\r\nAI311_Offset=-1,75\r\n"
        "[QuorvaKD]\r\nLog1_StartDate=09.03.2024\r\n[QuorvaKV]\r\nRatedIWave=1,5\r\n");
    FormatSettings comma;
    comma.DecimalSeparator = ',';
    comma.DateSeparator = '.';
    comma.ShortDateFormat = "dd/mm/yyyy";
    const FormatSettingsOverride regional(comma);
    Create(1);
    ASSERT_TRUE(Form->ImportSettingsFile(Path("regional.pmt")));
    EXPECT_DOUBLE_EQ(Form->PulseInputSettings[0].Ratio, 0.5);
    EXPECT_DOUBLE_EQ(Form->AnalogInputSettings[0].Offset, -1.75);
    EXPECT_EQ(Form->DataLogSettings[0].StartDate, QDate(2024, 3, 9));
    EXPECT_EQ(Form->WaveformSettings.RatedIWave, "1.5");
}

TEST_F(QuorvaKSettingsFile, OwnerOnlyAlsoWhenReplacingAWiderFile)
{
    Create(1);
    Form->NetModule2Settings.SMTPUserPassword = "secret";
    WriteText(Path("wide.pmt"), "[Other]\r\nKey=1\r\n");
    ASSERT_TRUE(QFile::setPermissions(Path("wide.pmt"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    Form->ExportSettingsFile(Path("wide.pmt"), false);
    EXPECT_EQ(FileMode(Path("wide.pmt")), 0600);
    EXPECT_EQ(IniFile(Path("wide.pmt")).ReadString("Other", "Key", ""), "1");
}

// ---- Send All Settings ----

class QuorvaKSendAll : public QuorvaKFormFixture {
protected:
    // A meter identified and every settings group read from it, as the pages would.
    void Connect(int model, const char* profile)
    {
        Meter = TQuorvaKProfile::FromModelText(QString::fromLatin1(profile));
        Create(model);
        Form->QueueIdentifyAndPageReads();
        Drain();
        for (int page : { 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 32, 33, 34, 35 })
            Form->CommandQueue += QuorvaKPageReads(page, Form->PollState());
        Drain(500);
        // Values the meter's zeros would not pass.
        Form->WaveformSettings.RatedUWave = "220";
        Form->WaveformSettings.RatedIWave = "5";
        Sent.clear();
    }
    // Which steps reached the meter, by the writes of each (the General layout follows the firmware).
    QStringList Steps() const
    {
        static const std::pair<const char*, QStringList> Writes[]
            = { { "General", { "10,0F,FE", "10,0F,FF", "10,10,00" } }, { "I/O Modules *1", { "10,10,9E" } },
                  { "I/O Modules *2", { "10,10,B0" } }, { "Alarm", { "10,10,46" } }, { "Net Module", { "10,01,02" } },
                  { "Net Module 2", { "10,02,00", "B0,02,00" } }, { "BACnet Module", { "10,04,00" } },
                  { "Custom Read", { "10,6B,00" } }, { "Data Log 1", { "10,11,00" } }, { "Data Log 2", { "10,11,C0" } },
                  { "Data Log 3", { "10,12,80" } }, { "Data Log 4", { "10,15,00" } }, { "TOU", { "10,78,00" } },
                  { "Ten Years Holiday", { "10,10,39" } }, { "Waveform", { "10,80,01" } } };
        QStringList steps;
        for (const auto& [step, writes] : Writes) {
            bool sent = false;
            for (const QString& request : Sent)
                for (const QString& write : writes)
                    sent = sent || request.mid(3).startsWith(write);
            if (sent)
                steps += QString::fromLatin1(step);
        }
        return steps;
    }
    void AnswerRestarts(int count)
    {
        for (int k = 0; k < count; ++k)
            Asked->Answer(PromptAnswer::No);
    }
};

TEST_F(QuorvaKSendAll, StepsByModelAndFirmware)
{
    const QStringList all { "General", "I/O Modules *1", "I/O Modules *2", "Alarm", "Net Module", "Net Module 2",
        "BACnet Module", "Custom Read", "Data Log 1", "Data Log 2", "Data Log 3", "Data Log 4", "TOU",
        "Ten Years Holiday", "Waveform" };
    struct Case {
        int Model;
        const char* Profile;
        int Restarts;
        QStringList Steps;
    };
    const Case cases[] = {
        { 0, "K:1.50", 1, all.mid(0, 5) },
        { 1, "KD:3.53", 3, all.mid(0, 11) },
        { 4, "KZ:1.01", 3, all },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Profile);
        Connect(c.Model, c.Profile);
        AnswerRestarts(c.Restarts);
        Form->SendAllSettings();
        EXPECT_EQ(Asked->Pending(), 0) << "one restart question per network module";
        Drain(600);
        EXPECT_EQ(Steps(), c.Steps);
        EXPECT_EQ(Form->SendStepPath, "Power Meter > " + c.Steps.last());
        EXPECT_EQ(Form->ErrorCount, 0);
    }
}

class QuorvaKSendAllWindow : public QuorvaKWindowFixture {
protected:
    void EnterPassword(const QString& text)
    {
        Asked->OnDialog([text](QDialog& dialog) {
            auto& prompt = static_cast<TFormPassword&>(dialog);
            prompt.EditPasswordInput->setText(text);
            prompt.accept();
        });
    }
};

TEST_F(QuorvaKSendAllWindow, AWrongPasswordSendsNothingAndARefusedStepShowsItsPage)
{
    CreateWindowed(1, "KD:3.53");
    Start();
    Form->CommandQueue << "01,03,10,00,00,1D";
    Drain();
    ASSERT_EQ(Form->DevicePassword, "0000");
    // On a network connection the password is asked once, before the first step.
    Connection.Network = true;
    EnterPassword("1111");
    Asked->Answer(PromptAnswer::Ok);
    Form->SendAllSettings();
    EXPECT_EQ(Asked->Pending(), 0);
    EXPECT_TRUE(Form->CommandQueue.isEmpty());

    // A baud rate that is no number: the General page, its message, nothing of that step queued.
    Form->GeneralSettings.Baudrate = "fast";
    EnterPassword("0000");
    Asked->Answer(PromptAnswer::Ok);
    Form->SendAllSettings();
    EXPECT_EQ(Asked->Pending(), 0);
    EXPECT_EQ(Asked->Asked().last().Text, "Baud Rate: 'fast' is not a valid number");
    ASSERT_TRUE(Win()->TreeViewSettings->currentItem());
    EXPECT_EQ(TFormDeviceUI::NodePath(Win()->TreeViewSettings->currentItem()), "Power Meter > General");
    EXPECT_EQ(Win()->PageControlIndex->currentWidget(), Win()->TabSheetParaSet);
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
}

TEST_F(QuorvaKSendAll, AStepThatCannotBeBuiltEndsTheRunAndNothingOfItGoes)
{
    Connect(1, "KD:3.53");
    Form->IOModuleSettings.Sets[1].A.DIPulseConst = "many";
    Asked->Answer(PromptAnswer::Ok);
    Form->SendAllSettings();
    EXPECT_EQ(Asked->Asked().last().Caption, "Error");
    EXPECT_EQ(Form->SendStepPath, "Power Meter > I/O Modules *2");
    Drain(600);
    EXPECT_EQ(Steps(), QStringList()) << "the steps before the refused one stay too";
}

// An alarm channel the meter holds that no type stands for (200): the channel gives the set
// point's unit, so the set point is exported as its raw word, and Send All of the meter's own file
// restores the rule as it was.
TEST_F(QuorvaKSendAll, AnAlarmChannelWithoutATypeIsRestoredFromTheMetersOwnFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("k.pmt");
    Connect(0, "K:1.50");
    const QList<std::uint16_t> rule3 { 200, 2, 1234, 5, 1 };
    Sim.SetHolding(5, 0x104E + 10, rule3);
    Form->CommandQueue += "01,03,10,46,00,58";
    Drain();
    ASSERT_EQ(Form->AlarmSettings.Rules[2].Items, 200);
    EXPECT_EQ(Form->AlarmSettings.Rules[2].TargetValue, "1234");

    Form->ExportSettingsFile(file, false);
    EXPECT_TRUE(Asked->Asked().isEmpty()) << Asked->Asked().value(0).Text.toStdString();
    const IniFile exported(file);
    EXPECT_EQ(exported.ReadString(QuorvaKMainSection(0), "AlarmRule3Items", "none"), "200");
    EXPECT_EQ(exported.ReadString(QuorvaKMainSection(0), "AlarmRule3TargetValue", "none"), "1234");

    // The rule changed at the meter meanwhile; the file puts it back word for word.
    Sim.SetHolding(5, 0x104E + 10, { 1, 1, 0, 0, 0 });
    ASSERT_TRUE(Form->ImportSettingsFile(file)) << Asked->Asked().value(0).Text.toStdString();
    AnswerRestarts(1);
    Form->SendAllSettings();
    EXPECT_EQ(Asked->Pending(), 0);
    Drain(600);
    EXPECT_TRUE(Steps().contains("Alarm")) << Steps().join(", ").toStdString();
    for (int k = 0; k < rule3.size(); ++k)
        EXPECT_EQ(Sim.Holding(5, 0x104E + 10 + k), rule3[k]) << "word " << k;

    // A typed set point for such a channel is a raw word too: a fraction is refused by its name.
    IniFile typed(file);
    typed.WriteString(QuorvaKMainSection(0), "AlarmRule3TargetValue", "12.5");
    typed.SetFileName(dir.filePath("typed.pmt"));
    ASSERT_TRUE(typed.UpdateFile());
    Asked->ClearAsked();
    Asked->Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Form->ImportSettingsFile(dir.filePath("typed.pmt")));
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_TRUE(Asked->Asked()[0].Text.contains("AlarmRule3TargetValue=12.5")) << Asked->Asked()[0].Text.toStdString();
}

TEST_F(QuorvaKSendAll, OnlyAnImportOfThisModelIsSent)
{
    QTemporaryDir dir;
    Connect(0, "K:1.50");
    Form->ExportSettingsFile(dir.filePath("k.pmt"), false);
    Connect(1, "KD:3.53");
    Form->ExportSettingsFile(dir.filePath("kd.pmt"), false);

    // A Quorva K file into the KD: the file holds none of the General to module groups, which stay as
    // they were, and are not sent.
    const QString baud = Form->GeneralSettings.Baudrate;
    ASSERT_TRUE(Form->ImportSettingsFile(dir.filePath("k.pmt")));
    EXPECT_EQ(Form->GeneralSettings.Baudrate, baud);
    Asked->Answer(PromptAnswer::Ok);
    Form->SendAllSettings();
    EXPECT_EQ(Asked->Asked().last().Caption, "Prompt");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());

    // A failed import leaves it so; an import of the KD's own file is sent.
    Asked->Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Form->ImportSettingsFile(dir.filePath("missing.pmt")));
    ASSERT_TRUE(Form->ImportSettingsFile(dir.filePath("kd.pmt")));
    EXPECT_EQ(Form->GeneralSettings.Baudrate, "9600");
    AnswerRestarts(3);
    Form->SendAllSettings();
    EXPECT_EQ(Asked->Pending(), 0);
    Drain(600);
    EXPECT_EQ(Steps().size(), 11);
}

} // namespace
