/*
 * Exercises reading, changing and saving an INI file through IniFile. The tests place raw bytes in
 * a temporary folder or set the text directly, change keys in memory, and let UpdateFile write the
 * result to disk. Outcomes are compared as text, as bytes on disk and by reading the file again,
 * so layout and encoding are covered along with the values. The last tests cover writes that fail
 * and the permissions a saved file ends up with.
 */
#include "IniFile.h"

#include "FileSizeLimit.h"
#include "FormatSettings.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

namespace {

// GoogleTest builds a new fixture for each test, so each starts with an empty folder, which
// QTemporaryDir removes at the end.
class IniFileTest : public ::testing::Test {
protected:
    QString Path(const QString& name = "Logrift.ini") const { return Dir.filePath(name); }
    // Writes the bytes unchanged, as the file is not opened in text mode, so mixed line ends and
    // Latin-1 reach the disk as given. A failed ASSERT_TRUE leaves just this helper; the calling
    // test runs on.
    void Put(const QByteArray& bytes, const QString& name = "Logrift.ini") const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray Get(const QString& name = "Logrift.ini") const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir Dir;
};

} // namespace

TEST_F(IniFileTest, KeepsOrderCommentsAndUnknownSectionsAndWritesCrlf)
{
    // The input mixes LF and CRLF and has blanks around a key and its value; the text written back
    // has CRLF throughout and no such blanks. A line is split at its first equals sign, so the
    // value of Anything is goes=here.
    Put("; written by hand\n"
        "[Comm]\r\n"
        "  DeviceAllSaved = 1  \r\n"
        "Vendor=kept\n"
        "\n"
        "; ports follow\r\n"
        "[Unknown]\n"
        "Anything=goes=here\n"
        "[Port_0]\r\n"
        "Name=Line A\r\n");
    IniFile ini(Path());
    ini.WriteString("comm", "devicealLSAVED", "0"); // keeps its line and its spelling
    ini.WriteString("COMM", "ComCount", "1"); // after the last key, before the blank line
    ini.WriteString("Monitoring", "MonCount", "2"); // new section at the end
    // Port_0 is no longer the last section by now, so the key has to be inserted before
    // [Monitoring].
    ini.WriteString("port_0", "Type", "0");
    const QString expected = "; written by hand\r\n"
                             "[Comm]\r\n"
                             "DeviceAllSaved=0\r\n"
                             "Vendor=kept\r\n"
                             "ComCount=1\r\n"
                             "\r\n"
                             "; ports follow\r\n"
                             "[Unknown]\r\n"
                             "Anything=goes=here\r\n"
                             "[Port_0]\r\n"
                             "Name=Line A\r\n"
                             "Type=0\r\n"
                             "[Monitoring]\r\n"
                             "MonCount=2\r\n";
    EXPECT_EQ(ini.ToText(), expected);
    EXPECT_EQ(ini.ReadString("UNKNOWN", "anything", ""), "goes=here");
    EXPECT_EQ(ini.ReadSections(), QStringList({ "Comm", "Unknown", "Port_0", "Monitoring" }));
    EXPECT_EQ(ini.ReadSection("comm"), QStringList({ "DeviceAllSaved", "Vendor", "ComCount" }));
    EXPECT_EQ(ini.ReadSectionValues("Comm"), QStringList({ "DeviceAllSaved=0", "Vendor=kept", "ComCount=1" }));

    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Get(), expected.toUtf8());
    EXPECT_EQ(IniFile(Path()).ToText(), expected); // reads back to the same text
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList({ "Logrift.ini" })); // no temporary left
}

TEST_F(IniFileTest, NamesMatchWithoutCaseAndTheFirstDuplicateWins)
{
    IniFile ini;
    ini.SetText("[Meter_0]\nDevAddr=5\ndevaddr=6\n[METER_0]\nDevAddr=7\nOther=x\n");
    EXPECT_EQ(ini.ReadInteger("meter_0", "DEVADDR", 0), 5);
    EXPECT_TRUE(ini.SectionExists("mEtEr_0"));
    EXPECT_TRUE(ini.ValueExists("Meter_0", "devADDR"));
    EXPECT_FALSE(ini.ValueExists("Meter_0", "Other")); // only in the second copy
    EXPECT_FALSE(ini.ValueExists("Meter_1", "DevAddr"));

    // Deleting takes away the first match alone, which uncovers the next: DevAddr reads 5, then 6
    // after DeleteKey, then 7 once the first copy of the section is erased.
    ini.DeleteKey("METER_0", "devaddr");
    EXPECT_EQ(ini.ReadInteger("Meter_0", "DevAddr", 0), 6);
    ini.EraseSection("meter_0");
    EXPECT_EQ(ini.ReadInteger("Meter_0", "DevAddr", 0), 7);
    ini.Clear();
    EXPECT_EQ(ini.ToText(), "");

    // Keys written after a look-up are found, in any case, and go after the section's last key.
    ini.SetText("[A]\nK1=1\n; note\n\n[B]\n");
    // This read comes before the writes, so whatever a look-up remembers has to take in the keys
    // added below.
    EXPECT_EQ(ini.ReadString("A", "k1", ""), "1");
    ini.WriteString("A", "K2", "2");
    ini.WriteString("a", "k2", "3");
    ini.WriteString("A", "K3", "4");
    EXPECT_EQ(ini.ReadString("A", "K2", ""), "3");
    EXPECT_EQ(ini.ReadString("A", "k3", ""), "4");
    EXPECT_EQ(ini.ToText(), "[A]\r\nK1=1\r\nK2=3\r\nK3=4\r\n; note\r\n\r\n[B]\r\n");
    // The lines after K1 move up when it goes, and K3 must still be found.
    ini.DeleteKey("A", "K1");
    EXPECT_EQ(ini.ReadString("A", "K3", ""), "4");
    EXPECT_FALSE(ini.ValueExists("A", "K1"));
}

TEST_F(IniFileTest, TypedReadsGiveTheDefaultForWhatDoesNotRead)
{
    // ReadFloat and WriteFloat follow the settings in force, so the decimal comma is set for the
    // length of this test.
    FormatSettingsOverride comma([] {
        FormatSettings fs;
        fs.DecimalSeparator = ',';
        return fs;
    }());
    // Hex is taken as a 32-bit pattern, so $FFFFFFFF is -1, while decimal 2147483648 is one above
    // the largest int and gives the default. ReadFloat takes no hex.
    const struct {
        const char* Value;
        int Integer; // default -7
        bool Bool; // default true: unreadable shows as true
        double Float; // default -1
    } cases[] = {
        { "12", 12, true, 12 },
        { "0", 0, false, 0 },
        { "-5", -5, true, -5 },
        { "$1F", 31, true, -1 },
        { "0x10", 16, true, -1 },
        { "$FFFFFFFF", -1, true, -1 },
        { "-2147483648", INT32_MIN, true, -2147483648.0 },
        { "2147483648", -7, true, 2147483648.0 },
        { "1,5", -7, true, 1.5 },
        { "1.5", -7, true, 1.5 },
        { "true", -7, true, -1 },
        { "", -7, true, -1 },
        { "12abc", -7, true, -1 },
    };
    IniFile ini;
    for (const auto& c : cases) {
        ini.WriteString("S", "K", c.Value);
        EXPECT_EQ(ini.ReadInteger("S", "K", -7), c.Integer) << c.Value;
        EXPECT_EQ(ini.ReadBool("S", "K", true), c.Bool) << c.Value;
        // In the table -7 marks a value that does not read as an integer, so the default false is
        // expected for it; otherwise anything but 0 is true.
        EXPECT_EQ(ini.ReadBool("S", "K", false), c.Integer != -7 ? c.Integer != 0 : false) << c.Value;
        EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "K", -1), c.Float) << c.Value;
    }
    EXPECT_EQ(ini.ReadString("S", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadInteger("S", "Missing", 4), 4);
    // K still holds 12abc from the last row, which is no date.
    EXPECT_EQ(ini.ReadDate("S", "K", QDate(2000, 1, 1)), QDate(2000, 1, 1));

    ini.WriteBool("S", "B", true);
    ini.WriteFloat("S", "F", 2.25);
    ini.WriteDateTime("S", "D", QDateTime(QDate(2026, 12, 13), QTime(10, 20, 30)));
    EXPECT_EQ(ini.ReadString("S", "B", ""), "1");
    EXPECT_EQ(ini.ReadString("S", "F", ""), "2,25");
    EXPECT_EQ(ini.ReadDateTime("S", "D", {}), QDateTime(QDate(2026, 12, 13), QTime(10, 20, 30)));
    ini.WriteDate("S", "D", QDate(2026, 12, 13));
    ini.WriteTime("S", "T", QTime(7, 8, 9));
    EXPECT_EQ(ini.ReadDate("S", "D", {}), QDate(2026, 12, 13));
    EXPECT_EQ(ini.ReadTime("S", "T", {}), QTime(7, 8, 9));
}

TEST_F(IniFileTest, Latin1WhenNotUtf8AndAlwaysWrittenAsUtf8)
{
    // The byte FC is not valid UTF-8, so the file is read as Latin-1. After saving, the letter is
    // the two bytes C3 BC, and the second read takes them as UTF-8.
    Put("[Meter_0]\r\nDevMemo=M\xfcller\r\n");
    IniFile latin(Path());
    EXPECT_EQ(latin.ReadString("Meter_0", "DevMemo", ""), QString::fromUtf8("M\xc3\xbcller"));
    ASSERT_TRUE(latin.UpdateFile());
    EXPECT_EQ(Get(), "[Meter_0]\r\nDevMemo=M\xc3\xbcller\r\n");
    EXPECT_EQ(IniFile(Path()).ReadString("Meter_0", "DevMemo", ""), QString::fromUtf8("M\xc3\xbcller"));
}

TEST_F(IniFileTest, AValueCannotAddLinesToTheFile)
{
    IniFile ini(Path());
    // Written as it stands, this value would end its own line and start a [Comm] section with a
    // key.
    ini.WriteString("Meter_0", "DevMemo", "a\r\n[Comm]\nDeviceAllSaved=1");
    ASSERT_TRUE(ini.UpdateFile());
    const IniFile back(Path());
    EXPECT_EQ(back.ReadSections(), QStringList({ "Meter_0" }));
    EXPECT_EQ(back.ReadSection("Meter_0"), QStringList({ "DevMemo" }));
}

TEST_F(IniFileTest, MissingFileIsEmptyAndIsCreatedOnUpdate)
{
    IniFile ini(Path());
    EXPECT_EQ(ini.ToText(), "");
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    ini.WriteInteger("Comm", "ComCount", 0);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Get(), "[Comm]\r\nComCount=0\r\n");
}

TEST_F(IniFileTest, AFailedWriteReturnsFalseAndLeavesTheOldFile)
{
    Put("[Comm]\r\nComCount=1\r\n");
    IniFile ini(Path());
    // Each section takes at least 57 bytes, so 200 of them come to over 11,000 bytes and cannot
    // fit under the 1024-byte limit set below.
    for (int i = 0; i < 200; ++i)
        ini.WriteString("Port_" + QString::number(i), "Name", QString(40, 'x'));

    // A folder that does not exist.
    IniFile elsewhere(Path("missing/Logrift.ini"));
    elsewhere.WriteString("Comm", "ComCount", "1");
    EXPECT_FALSE(elsewhere.UpdateFile());

    // A disk that fills up part way.
    bool written = true;
    {
        TFileSizeLimit full(1024);
        ASSERT_TRUE(full.Active);
        written = ini.UpdateFile();
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(Get(), "[Comm]\r\nComCount=1\r\n");
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList({ "Logrift.ini" }));
}

// A file holding passwords is readable by its owner only, also when it replaces one that others could
// read; any other file keeps the mode it had, and a new one gets the umask's.
TEST_F(IniFileTest, OwnerOnlyFilesAreTheOwnersAloneAndOthersKeepTheirMode)
{
    // A fixed mask of 022 makes a new shared file 0644 wherever the test runs; the old mask is put
    // back at the end.
    const mode_t savedMask = ::umask(022);
    struct Case {
        const char* Name;
        IniFile::TFileAccess Access;
        std::optional<QFile::Permissions> Before;
        QFile::Permissions After;
    };
    // Qt reports the owner's rights a second time as the current user's, so both sets belong in
    // the expected value.
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    const QFile::Permissions shared = owner | QFile::ReadGroup | QFile::ReadOther;
    // The last row starts at 0640, which differs from the 0644 a new file would get, so a lost
    // mode would show.
    for (const Case& c : { Case { "new.pmt", IniFile::OwnerOnly, std::nullopt, owner },
             Case { "old.pmt", IniFile::OwnerOnly, shared, owner },
             Case { "new.ini", IniFile::Shared, std::nullopt, shared },
             Case { "group.ini", IniFile::Shared, owner | QFile::ReadGroup, owner | QFile::ReadGroup } }) {
        SCOPED_TRACE(c.Name);
        if (c.Before) {
            Put("[Old]\r\n", c.Name);
            ASSERT_TRUE(QFile::setPermissions(Path(c.Name), *c.Before));
        }
        IniFile ini(Path(c.Name));
        ini.WriteString("Device", "Password", "1234");
        ASSERT_TRUE(ini.UpdateFile(c.Access));
        EXPECT_EQ(QFile::permissions(Path(c.Name)), c.After);
        // A file that existed before still has its [Old] section first, so just the end is
        // compared.
        EXPECT_TRUE(Get(c.Name).endsWith("[Device]\r\nPassword=1234\r\n"));
    }
    ::umask(savedMask);
}
