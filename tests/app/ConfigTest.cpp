/*
 * Checks the settings file by writing raw INI text into a temporary folder, reading it through
 * TConfigFile and comparing the resulting values and the text saved back. The tests hold it to a
 * few rules: missing or out-of-range values become usable ones, a save without changes leaves the
 * bytes alone, and keys the program does not write survive a save that changes others. Sections
 * are renumbered on saving, with the counts telling which are in use. Files are often reopened
 * through a new TConfigFile or IniFile, so that what is checked comes from disk.
 */
#include "Config.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so each gets its own empty folder and no INI text
// carries over.
class ConfigTest : public ::testing::Test {
protected:
    QString Home() const { return Dir.path() + QLatin1Char('/'); }
    QString IniPath() const { return Home() + QStringLiteral("Logrift.ini"); }
    void WriteIni(const QByteArray& text)
    {
        QFile f(IniPath());
        // No Text flag, so CR LF reaches the disk as given and the byte comparisons hold on any
        // platform.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QByteArray ReadIni() const
    {
        QFile f(IniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Reads everything and writes it back unchanged, as a run without changes does.
    static TConfigSaveResult ReadAndSave(TConfigFile& config, const QString& home)
    {
        QList<TDeviceSettings> devices = config.ReadDevices(home);
        // ReadDevices returns the highest section first, while Save numbers the list from 0.
        // Without the reversal two differing devices would swap sections and count as a change.
        std::reverse(devices.begin(), devices.end());
        return config.Save(config.ReadOptions(), config.ReadConnections(), devices);
    }

    QTemporaryDir Dir;
};

TEST_F(ConfigTest, MissingFileGivesDefaultsAndTheFirstSaveCreatesIt)
{
    TConfigFile config(IniPath());
    const TProgramOptions o = config.ReadOptions();
    EXPECT_FALSE(o.DeviceAllSaved);
    EXPECT_TRUE(o.MultiwindowRefresh);
    EXPECT_EQ(o.MaxMDIChildCount, 12);
    EXPECT_TRUE(o.PasswordAlways);
    EXPECT_EQ(o.MonDataStartRow, 2);
    EXPECT_TRUE(o.InsertEmptyRow);
    EXPECT_TRUE(o.AutoTime);
    EXPECT_EQ(config.ReadExcelSheetMaxRow(), 64800);
    EXPECT_EQ(o.PulseCategories, DefaultPulseCategories());
    EXPECT_EQ(o.PulseUnits.size(), 13);
    EXPECT_EQ(o.AnalogUnits.first(), QString());
    EXPECT_TRUE(config.ReadConnections().isEmpty());

    EXPECT_EQ(config.Save(o, {}, {}), TConfigSaveResult::Written);
    const QString text = QString::fromUtf8(ReadIni());
    // Section order, key order and line ends are checked as text, since a reader by key would not
    // notice a change in them.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Monitoring]\r\nMonSumEnabled=0\r\nAutoTime=1\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[Comm]\r\nComCount=0\r\nOnlyIdlePort=0\r\nPasswordAlways=1\r\n")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("[PulseInput]\r\nCategoryCount=3\r\nUnitCount=13\r\nCategory0=Energy\r\n")));
    // This key is read with a default of 64800 but not written by Save.
    EXPECT_FALSE(text.contains(QStringLiteral("ExcelSheetMaxRow")));

    TConfigFile again(IniPath());
    // Defaults written out must read back as the same settings, or the next run would rewrite the
    // file.
    EXPECT_EQ(ReadAndSave(again, Home()), TConfigSaveResult::Unchanged);
}

// What the program writes, read and written back unchanged, leaves the file alone; comments, blank
// lines, blanks around "=" and sections of others ([SerialPorts]) do not count as changes.
TEST_F(ConfigTest, UnchangedTextIsNotRewrittenAndOtherKeysStay)
{
    const QByteArray original
        = "; Logrift settings\r\n"
          "[SerialPorts]\r\nCOM3=/dev/ttyUSB0\r\ncom3=/dev/other\r\nCOM0=/dev/x\r\nCOMx=/dev/y\r\nCOM9=\r\n\r\n"
          "[Monitoring]\r\nMonSumEnabled=0\r\nAutoTime = 1\r\nInsertEmptyRow=1\r\n"
          "AppendEOFLine=1\r\nOnlyLogTHD=0\r\nMonCount=0\r\nExcelSheetMaxRow=1000\r\n"
          "[Port_0]\r\nName=Line 1\r\nType=0\r\nPortNum=3\r\nBaudrate=9600\r\n"
          "QueryInterval=200\r\nParity=None 1\r\nHost=10.0.0.9\r\n"
          "[Comm]\r\nComCount=1\r\nOnlyIdlePort=0\r\nPasswordAlways=1\r\nMaxMDIChildCount=12\r\n"
          "DeviceAllSaved=0\r\nNoWindowRefresh=0\r\nMultiwindowRefresh=1\r\nMyOwnKey=7\r\n"
          "[PulseInput]\r\nCategoryCount=1\r\nUnitCount=1\r\nCategory0=Steam\r\nUnit0=kg\r\n"
          "[AnalogInput]\r\nCategoryCount=1\r\nUnitCount=2\r\nCategory0=Flow\r\nUnit0=\r\nUnit1=V\r\n";
    WriteIni(original);
    {
        TConfigFile config(IniPath());
        EXPECT_EQ(config.ReadExcelSheetMaxRow(), 1000);
        // An empty unit is a real entry: Unit0 stays as an empty string, so V keeps index 1.
        EXPECT_EQ(config.ReadOptions().AnalogUnits, QStringList({ QString(), QStringLiteral("V") }));
        EXPECT_EQ(ReadAndSave(config, Home()), TConfigSaveResult::Unchanged);
    }
    EXPECT_EQ(ReadIni(), original);
    // One of five entries is left: the first COM3 wins over the later com3, and port 0, a name
    // without a number and an empty path are dropped.
    EXPECT_EQ(TConfigFile(IniPath()).ReadSerialPortPaths(), TPortPathMap({ { 3, "/dev/ttyUSB0" } }));

    TConfigFile config(IniPath());
    TProgramOptions o = config.ReadOptions();
    // One changed option makes Save write, and the checks below look at what it must carry over.
    o.AutoTime = false;
    EXPECT_EQ(config.Save(o, config.ReadConnections(), {}), TConfigSaveResult::Written);
    IniFile written(IniPath());
    EXPECT_EQ(written.ReadString("Monitoring", "AutoTime", "?"), "0");
    EXPECT_EQ(written.ReadString("SerialPorts", "COM3", "?"), "/dev/ttyUSB0");
    EXPECT_EQ(written.ReadString("Comm", "MyOwnKey", "?"), "7");
    EXPECT_EQ(written.ReadString("Port_0", "Host", "?"), "10.0.0.9"); // the other type's key stays
    EXPECT_EQ(written.ReadString("Monitoring", "ExcelSheetMaxRow", "?"), "1000");
}

TEST_F(ConfigTest, OptionsAreBroughtIntoRange)
{
    struct Case {
        const char* Value;
        int MaxMDIChildCount;
        int MonDataStartRow;
    };
    // Columns are the text and the two expected values. For the window count, 0 and -4 rise to 1,
    // 99 drops to 20 and abc falls back to 12; the start row does not go below 2, and 99 passes.
    const Case cases[] = { { "0", 1, 2 }, { "99", 20, 99 }, { "abc", 12, 2 }, { "-4", 1, 2 }, { "7", 7, 7 } };
    for (const Case& c : cases) {
        WriteIni(QByteArray("[Comm]\r\nMaxMDIChildCount=") + c.Value + "\r\n[Monitoring]\r\nMonDataStartRow=" + c.Value
            + "\r\n");
        const TProgramOptions o = TConfigFile(IniPath()).ReadOptions();
        EXPECT_EQ(o.MaxMDIChildCount, c.MaxMDIChildCount) << c.Value;
        EXPECT_EQ(o.MonDataStartRow, c.MonDataStartRow) << c.Value;
    }
}

TEST_F(ConfigTest, ConnectionsAreCleanedLimitedAndRenumbered)
{
    // ComCount is 3 but there is no Port_1, so two connections come back and Port_2 becomes list
    // entry 1.
    WriteIni("[Comm]\r\nComCount=3\r\n"
             "[Port_0]\r\nName= Line(1) \r\nType=0\r\nPortNum=0\r\nBaudrate=0\r\nQueryInterval=-5\r\nParity=Odd\r\n"
             "[Port_2]\r\nName=Plant\r\nType=2\r\nHost=10.0.0.7; rm -rf\r\nPort=-1\r\nQueryInterval=70000\r\n"
             "PortNum=9\r\n");
    TConfigFile config(IniPath());
    const QList<TConnectionSettings> list = config.ReadConnections();
    ASSERT_EQ(list.size(), 2);
    // Parentheses and outer blanks are removed; in the host below, the semicolon and the blanks go
    // too.
    EXPECT_EQ(list[0].Name, "Line1");
    EXPECT_FALSE(list[0].Network);
    EXPECT_EQ(list[0].PortNum, 1);
    EXPECT_EQ(list[0].Baudrate, 19200);
    EXPECT_EQ(list[0].QueryInterval, 0);
    EXPECT_EQ(list[0].Parity, "Odd");
    EXPECT_TRUE(list[1].Network);
    EXPECT_EQ(list[1].Host, "10.0.0.7rm-rf");
    // -1 is no port, so 502 takes its place, while 70000 is cut to the limit of 60000.
    EXPECT_EQ(list[1].Port, 502);
    EXPECT_EQ(list[1].QueryInterval, 60000);

    ASSERT_EQ(config.Save(config.ReadOptions(), list, {}), TConfigSaveResult::Written);
    IniFile written(IniPath());
    EXPECT_EQ(written.ReadInteger("Comm", "ComCount", -1), 2);
    // Port_1 is new in the file, so it holds just the keys of a network connection; PortNum=9
    // stays behind in Port_2. Type 2 was read as network and is written as 1.
    EXPECT_EQ(written.ReadSectionValues("Port_1"),
        QStringList({ "Name=Plant", "Type=1", "Host=10.0.0.7rm-rf", "Port=502", "QueryInterval=60000" }));
    // The old section stays, unread, with its serial key kept.
    EXPECT_EQ(written.ReadString("Port_2", "Host", "?"), "10.0.0.7; rm -rf");
    // Cleaning must be stable: reading the cleaned values again changes nothing.
    EXPECT_EQ(TConfigFile(IniPath()).ReadConnections(), list);

    // A count the program cannot have written is taken from the sections, and the file is not whole.
    WriteIni("[Comm]\r\nComCount=-1\r\n[Port_0]\r\nName=A\r\n");
    const TConfigFile damaged(IniPath());
    ASSERT_EQ(damaged.ReadConnections().size(), 1);
    EXPECT_EQ(damaged.ReadConnections().first().Name, "A");
    EXPECT_FALSE(damaged.ReadWhole());
}

TEST_F(ConfigTest, CategoryListsFallBackToDefaultsAndAreWrittenWithTheirCounts)
{
    WriteIni("[PulseInput]\r\nCategoryCount=0\r\nUnitCount=2000000000\r\nUnit0=kg\r\n"
             "[AnalogInput]\r\nCategoryCount=2\r\nCategory1=Flow\r\n");
    TConfigFile config(IniPath());
    const TProgramOptions o = config.ReadOptions();
    EXPECT_EQ(o.PulseCategories, DefaultPulseCategories());
    // A count nobody could have written is not believed (it would exhaust memory).
    EXPECT_EQ(o.PulseUnits.size(), MaxConfigListEntries);
    EXPECT_EQ(o.PulseUnits.first(), "kg");
    // The missing Category0 becomes an empty entry, so Flow keeps index 1.
    EXPECT_EQ(o.AnalogCategories, QStringList({ QString(), QStringLiteral("Flow") }));
    EXPECT_EQ(o.AnalogUnits, DefaultAnalogUnits());

    config.Save(o, {}, {});
    IniFile written(IniPath());
    EXPECT_EQ(written.ReadInteger("PulseInput", "CategoryCount", -1), 3);
    EXPECT_EQ(written.ReadString("PulseInput", "Category2", "?"), "Gas");
    EXPECT_EQ(written.ReadInteger("AnalogInput", "UnitCount", -1), 6);
}

// A device at address 0 would be a broadcast that every meter on the line obeys; a hand-edited log
// name or folder must not lead log files out of the folder the user chose.
TEST_F(ConfigTest, DevicesWithoutAValidAddressAreKeptNotRestoredAndLogNamesAreCleaned)
{
    const QString logs = Home() + QStringLiteral("logs");
    ASSERT_TRUE(QDir().mkpath(logs));
    WriteIni(QStringLiteral("[Monitoring]\r\nMonCount=7\r\n"
                            "[Meter_0]\r\nPortID=Line 1\r\nDevTypeName=Quorva K\r\nDevAddr=5\r\nDevMemo=Feeder\r\n"
                            "LogFileName=\r\nLogFilePath=%1/\r\nMonItems=1,0,1\r\nMonIntervalMin=0\r\nMonDays=99\r\n"
                            "[Meter_1]\r\nPortID=Line 1\r\nDevMemo=NoAddress\r\n"
                            "[Meter_2]\r\nPortID=Line 1\r\nDevAddr=0\r\n"
                            "[Meter_3]\r\nPortID=Line 1\r\nDevAddr=248\r\n"
                            "[Meter_4]\r\nPortID=Line,2\r\nDevTypeName=Ferix 620\r\nDevAddr=247\r\nDevMemo=M(a)in\r\n"
                            "LogFileName=../../etc/cron.d/x\r\nLogFilePath=../outside\r\nMonIntervalMin=2000\r\n"
                            "[Meter_6]\r\nPortID=Line 1\r\nDevAddr=12\r\nLogFilePath=/no/such/folder\r\n")
                 .arg(logs)
                 .toUtf8());
    TConfigFile config(IniPath());
    const QList<TDeviceSettings> all = config.ReadDevices(Home());
    // MonCount is 7, but Meter_5 does not exist.
    ASSERT_EQ(all.size(), 6);
    // Without an address that may go into a request, a section is kept as read, never restored.
    QList<TDeviceSettings> devices;
    // Meter_1 has no address, Meter_2 has 0 and Meter_3 has 248, so these three are kept; 12, 247
    // and 5 remain as devices.
    for (const TDeviceSettings& d : all) {
        if (d.Kept)
            EXPECT_EQ(d.KeptSection, config.ConfigIni().ReadSectionValues(QStringLiteral("Meter_%1").arg(d.Section)));
        else
            devices.append(d);
    }
    ASSERT_EQ(devices.size(), 3);
    // Highest section first gives 6, 4, 3, 2, 1, 0, so index 2 is section 3.
    EXPECT_EQ(all[2].Section, 3);
    EXPECT_TRUE(all[2].Kept);
    EXPECT_EQ(devices[0].DevAddr, 12); // highest section first
    // A folder that is not there now (a share not mounted yet) stays the user's.
    EXPECT_EQ(devices[0].LogFilePath, "/no/such/folder");

    const TDeviceSettings& main = devices[1];
    EXPECT_EQ(main.DevAddr, 247);
    // Line,2 and M(a)in lose their punctuation, and the default log name is built from the cleaned
    // parts.
    EXPECT_EQ(main.PortID, "Line2");
    EXPECT_EQ(main.DevMemo, "Main");
    EXPECT_EQ(main.LogFileName, "Main (Ferix 620,Line2,247)") << "the cleaned name would be hidden: the default";
    EXPECT_EQ(main.LogFilePath, QDir::cleanPath(Home() + QStringLiteral("../outside"))) << "from the program folder";
    // 2000 is cut to 1440; for the other device 0 is raised to 1, and 99 days are cut to 46.
    EXPECT_EQ(main.MonIntervalMin, 1440);

    const TDeviceSettings& feeder = devices[2];
    EXPECT_EQ(feeder.LogFileName, "Feeder (Quorva K,Line 1,5)");
    EXPECT_EQ(feeder.DefaultLogFileName, feeder.LogFileName);
    EXPECT_EQ(feeder.LogFilePath, logs);
    EXPECT_EQ(feeder.MonIntervalMin, 1);
    EXPECT_EQ(feeder.MonDays, 46);
    // Meter_0 has no MonEnabled or LogColumnName key, so the reader fills these in.
    EXPECT_TRUE(feeder.MonEnabled);
    EXPECT_EQ(feeder.LogColumnName, 1);

    // Written back in child order: renumbered, the default log name saved empty, "MonItems" last
    // (right after "MonEnabled" for the X-series form).
    TDeviceSettings xseries = main;
    xseries.XSeries = true;
    QList<int> sectionsWritten;
    config.Save(config.ReadOptions(), {}, { feeder, xseries }, [&](int k) { sectionsWritten.append(k); });
    EXPECT_EQ(sectionsWritten, QList<int>({ 0, 1 }));
    IniFile written(IniPath());
    EXPECT_EQ(written.ReadInteger("Monitoring", "MonCount", -1), 2);
    // Empty stands for the default name, which is rebuilt from memo, type, port and address on
    // reading.
    EXPECT_EQ(written.ReadString("Meter_0", "LogFileName", "?"), "");
    EXPECT_EQ(written.ReadString("Meter_0", "DevAddr", "?"), "5");
    EXPECT_EQ(written.ReadString("Meter_1", "LogFileName", "?"), "");
    EXPECT_EQ(written.ReadString("Meter_6", "DevAddr", "?"), "12"); // beyond the count: kept, unread

    // A new file, so the key order seen comes from Save and not from text already there.
    TConfigFile fresh(Home() + QStringLiteral("fresh.ini"));
    fresh.Save(fresh.ReadOptions(), {}, { feeder, xseries });
    const QStringList order = { "PortID", "DevTypeIndex", "DevTypeName", "DevAddr", "DevMemo", "MonEnabled",
        "MonIntervalMin", "MonUnitIsSec", "LogFileDurationFlag", "MonDays", "LogFileFormat", "LogColumnName",
        "LogFileName", "LogFilePath" };
    EXPECT_EQ(fresh.ConfigIni().ReadSection("Meter_0"), order + QStringList({ "MonItems" }));
    QStringList xorder = order;
    // MonEnabled is at index 5, so the insertion at 6 lands right after it.
    xorder.insert(6, "MonItems");
    EXPECT_EQ(fresh.ConfigIni().ReadSection("Meter_1"), xorder);
}

TEST_F(ConfigTest, AFileThatCannotBeWrittenIsReported)
{
    // The configuration's name is taken by a folder: the save cannot replace it.
    ASSERT_TRUE(QDir().mkpath(IniPath()));
    TConfigFile config(IniPath());
    // Reading from the folder must still yield options, and the failure shows in Save's result.
    EXPECT_EQ(config.Save(config.ReadOptions(), {}, {}), TConfigSaveResult::Failed);
}

} // namespace
