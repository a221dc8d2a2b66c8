/*
 * Checks that a register map in INI form becomes the contents of one simulated unit, and that a
 * map with an error leaves no unit behind. The good map goes through a real file and is then read
 * back bank by bank. The bad maps go in as text, each paired with the exact message it must give.
 * Two more loads use file paths, where the message must start with the path.
 */
#include "SimMapFile.h"
#include "MeterSim.h"
#include "SimProfiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SimMapFile, LoadsProfileThenRegistersOfEveryKind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("meter.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A key is the first address and a comma list fills the ones after it, so 3=1,0,1 sets coils
    // 3, 4 and 5. The profile name is in lower case because ApplySimProfile compares families
    // without regard to case.
    file.write("; a test meter\r\n[Unit]\r\nProfile=generic\r\nModel=X2\r\n"
               "[Holding]\r\n0x1000=0x1234,5\r\n0x0008=t:2.10\r\n"
               "[Input]\r\n0x0100=f:1.5\r\n0x0200=l:0x10002\r\n"
               "[Coils]\r\n3=1,0,1\r\n[Discrete]\r\n7=1\r\n");
    file.close();
    MeterSim sim;
    QString error;
    ASSERT_TRUE(LoadSimMap(sim, 4, path, &error)) << error.toStdString();
    EXPECT_EQ(sim.Text(4, 0, 8), "Generic X2");
    EXPECT_EQ(sim.Text(4, 8, 2), "2.10"); // the map goes over the profile
    EXPECT_EQ(sim.Words(4, SimBank::Holding, 0x1000, 2), QVector<std::uint16_t>({ 0x1234, 5 }));
    EXPECT_EQ(sim.Float(4, 0x100, SimBank::Input), 1.5f);
    EXPECT_EQ(sim.Long(4, 0x200, SimBank::Input), 0x10002u);
    EXPECT_EQ(sim.Words(4, SimBank::Coils, 3, 3), QVector<std::uint16_t>({ 1, 0, 1 }));
    EXPECT_TRUE(sim.Discrete(4, 7));
    // The map replaced only the float at 0x0100. The profile's seventh reading, at 0x0100 + 2 * 6,
    // must still be there.
    EXPECT_FLOAT_EQ(sim.Float(4, 0x100 + 12, SimBank::Input), 50.0f); // the profile's frequency
}

TEST(SimMapFile, RefusesWhatItCannotUseAndAppliesNothing)
{
    const struct {
        const char* Text;
        const char* Error;
    } cases[] = {
        { "[Holding]\n1000=1,x\n", "line 2: not a value: x" },
        { "[Holding]\n70000=1\n", "line 2: not an address: 70000" },
        { "[Holding]\n0xFFFF=1,2\n", "line 2: the values run past address 65535" },
        { "[Coils]\n0=2\n", "line 2: not a value: 2" },
        { "[Input]\n0=f:abc\n", "line 2: not a number: abc" },
        { "[Input]\n0=q:1\n", "line 2: unknown value kind: q" },
        { "[Registers]\n", "line 1: unknown section [registers]" },
        { "0=1\n", "line 1: expected key=value inside a section" },
        { "[Unit]\nProfile=Nope\n[Holding]\n0=1\n",
            "unknown profile Nope (known: Generic, QuorvaK, QuorvaP, Ferix600, Quorva, Ombrel850)" },
    };
    for (const auto& c : cases) {
        MeterSim sim;
        QString error;
        EXPECT_FALSE(LoadSimMapText(sim, 1, QString::fromLatin1(c.Text), &error)) << c.Text;
        EXPECT_EQ(error, QString::fromLatin1(c.Error)) << c.Text;
        // In the first case the 1 before the x is valid, yet not even the unit may exist
        // afterwards.
        EXPECT_FALSE(sim.HasUnit(1)) << c.Text;
    }
    MeterSim sim;
    QString error;
    EXPECT_FALSE(LoadSimMap(sim, 1, QStringLiteral("/nonexistent/meter.ini"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("/nonexistent/meter.ini: "))) << error.toStdString();

    // A file that opens but does not read names itself once, then the line.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("bad.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Holding]\n0=x\n");
    file.close();
    EXPECT_FALSE(LoadSimMap(sim, 1, path, &error));
    EXPECT_EQ(error, path + QStringLiteral(": line 2: not a value: x"));
}

} // namespace
