#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstddef>

namespace {

// A literal with its zero bytes.
template <std::size_t N> QByteArray Bytes(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

QList<int> UnreadNumbers(const IniFile& ini)
{
    QList<int> numbers;
    for (const IniFile::UnreadLine& line : ini.UnreadLines())
        numbers << line.Number;
    return numbers;
}

// Lines that cannot be read are listed by number and never read as keys, least of all as keys of the
// section before a header that was damaged; everything else reads as ever.
TEST(IniFileDamageTest, UnreadLinesAreListedAndNeverReadAsKeys)
{
    struct Case {
        const char* Kind;
        QByteArray Text;
        QList<int> Unread;
        QStringList Port1 = {}; // what is read of [Port_1]; empty: the section is not read
    };
    const QList<Case> cases = {
        { "whole, with comments and blank lines", "; mine\n\n[Comm]\nX=1\n; more\n\n[Port_0]\nName=A\n", {} },
        // Listed, but plainly the header it names: read as that, with its keys.
        { "header without ]", "[Comm]\nX=1\n[Port_1 \nName=B\nHost=h\n\n[Port_0]\nName=A\n", { 3 },
            { "Name=B", "Host=h" } },
        { "text after the ]", "[Comm]\nX=1\n[Port_1] ; second\nName=B\n[Port_0]\nName=A\n", { 3 }, { "Name=B" } },
        { "no name before the ]", "[Comm]\nX=1\n[ ] Port_1\nName=B\n[Port_0]\nName=A\n", { 3, 4 } },
        { "key before any section", "X=2\n[Comm]\nX=1\n[Port_0]\nName=A\n", { 1 } },
        { "line without =", "[Comm]\ngarbage\nX=1\n=1\n[Port_0]\nName=A\n", { 2, 4 } },
        { "control bytes", Bytes("[Comm]\nX=1\n\x01\x02=\x00\n[Port_0]\nName=A\n"), { 3 } },
        { "control bytes in a header", Bytes("[Comm]\nX=1\n[Port\x00_1]\nName=B\n[Port_0]\nName=A\n"), { 3, 4 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        IniFile ini;
        ini.SetText(QString::fromLatin1(c.Text));
        EXPECT_EQ(UnreadNumbers(ini), c.Unread);
        EXPECT_EQ(ini.ReadString("Comm", "X", ""), "1");
        EXPECT_EQ(ini.ReadSectionValues("Comm"), QStringList({ "X=1" }));
        EXPECT_EQ(ini.ReadSectionValues("Port_0"), QStringList({ "Name=A" }));
        EXPECT_EQ(ini.SectionExists("Port_1"), !c.Port1.isEmpty());
        EXPECT_EQ(ini.ReadSectionValues("Port_1"), c.Port1);
        EXPECT_EQ(ini.LineNumber("Port_0", "Name"), c.Text.count('\n'));
        EXPECT_EQ(ini.UnendedLastLine(), 0);

        // Written back as they stood (a settings file is not the place to drop a user's lines) ...
        IniFile again;
        again.SetText(ini.ToText());
        EXPECT_EQ(again.ToText(), ini.ToText());
        // (the header read without its "]", or without the text after it, is written whole)
        EXPECT_EQ(UnreadNumbers(again), c.Port1.isEmpty() ? c.Unread : QList<int>());
        // ... unless asked to drop them: then what is left is read whole, and reads the same.
        ini.DropUnreadLines();
        again.SetText(ini.ToText());
        EXPECT_TRUE(again.UnreadLines().isEmpty()) << ini.ToText().toStdString();
        EXPECT_EQ(again.ReadSectionValues("Port_1"), c.Port1);
        EXPECT_EQ(again.ReadSectionValues("Port_0"), QStringList({ "Name=A" }));
        EXPECT_EQ(again.ReadString("Comm", "X", ""), "1");
    }
}

// A few damaged bytes in a UTF-8 file spoil only their own line, not every name in the file; a line
// that is not UTF-8 is still read as Latin-1. Line numbers count CRLF, LF and CR as one break each.
TEST(IniFileDamageTest, DamagedBytesSpoilOnlyTheirOwnLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Logrift.ini");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Meter_0]\r\nDevMemo=Z\xc3\xa4hler\r\n\xff\xfe\x01\r[Meter_1]\nDevMemo=M\xfcller\r\n"
                   "PortID=Caf\xe9\r\nDevTypeName=\xe9");
    }
    const IniFile ini(path);
    EXPECT_EQ(ini.ReadString("Meter_0", "DevMemo", ""), QString::fromUtf8("Z\xc3\xa4hler"));
    EXPECT_EQ(ini.ReadString("Meter_1", "DevMemo", ""), QString::fromUtf8("M\xc3\xbcller"));
    // A Latin-1 letter that ends a line, or the file, is a letter, not half of one.
    EXPECT_EQ(ini.ReadString("Meter_1", "PortID", ""), QString::fromUtf8("Caf\xc3\xa9"));
    EXPECT_EQ(ini.ReadString("Meter_1", "DevTypeName", ""), QString::fromUtf8("\xc3\xa9"));
    EXPECT_EQ(UnreadNumbers(ini), QList<int>({ 3 }));
    EXPECT_EQ(ini.LineNumber("Meter_1", "DevMemo"), 5);
    EXPECT_EQ(ini.UnendedLastLine(), 7); // no line break after the last line
    EXPECT_TRUE(ini.ReadError().isEmpty());
}

// A value that is not text is still the key's value: the key's own check must see it and refuse it by
// name and value (a default in its place would pass unnoticed). The line is listed, and dropped with
// the other unread lines.
TEST(IniFileDamageTest, AValueThatIsNotTextIsReadAsItStandsAndListed)
{
    IniFile ini;
    ini.SetText(QString::fromLatin1(Bytes("[Settings]\nUserName1=a\x01\nUserName2=b\n")));
    EXPECT_EQ(ini.ReadString("Settings", "UserName1", "default"), QStringLiteral("a") + QChar(1));
    EXPECT_EQ(UnreadNumbers(ini), QList<int>({ 2 }));
    IniFile again;
    again.SetText(ini.ToText());
    EXPECT_EQ(again.ToText(), ini.ToText());
    ini.DropUnreadLines();
    EXPECT_FALSE(ini.ValueExists("Settings", "UserName1"));
    EXPECT_EQ(ini.ReadString("Settings", "UserName2", ""), "b");
}

// What the program writes is never what it cannot read back.
TEST(IniFileDamageTest, AWrittenValueIsAlwaysReadBack)
{
    IniFile ini;
    ini.WriteString("Meter_0", "DevMemo", QStringLiteral("a") + QChar(1) + QStringLiteral("b") + QChar(0x7F) + "c");
    IniFile back;
    back.SetText(ini.ToText());
    EXPECT_TRUE(back.UnreadLines().isEmpty());
    EXPECT_EQ(back.ReadString("Meter_0", "DevMemo", ""), "a b c");
}

} // namespace
