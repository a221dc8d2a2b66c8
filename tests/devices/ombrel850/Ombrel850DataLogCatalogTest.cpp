/*
 * Checks how data-log registers are named, listed, looked up by name and turned into grid text,
 * with plain function calls and no window or meter. The model index matters throughout, since the
 * same address can name different items or none. Names lead from a register to an entry and back
 * again, item lists are packed into one text and unpacked, and raw words become values with units
 * that can be stripped for saving.
 */
#include "glbDataLogWindow.h"
#include "glbOmbrel850DataLog.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Ombrel850;

namespace {

TEST(Ombrel850DataLogCatalog, RegisterNames)
{
    // With Source set, the name carries its block prefix, such as "R1> ", and the "(Incoming)"
    // suffix. Without it both are dropped, but a channel suffix such as "(CH101)" stays.
    struct Case {
        int Model;
        std::uint16_t Reg;
        bool Source;
        const char* Name;
    };
    // Harmonic V A of order n is at 0x3203 + n: 0x3205 is the 2nd and 0x3218 the 21st. The orders
    // chosen cover each ordinal ending, with 13th against 23rd. Register 0x3A10 depends on the
    // model: eight two-word counters end just before it, so it is DI1's value, while with 18
    // inputs it is still DI9's counter and DI18's value is at 0x3A24 + 34 = 0x3A46. An empty name
    // stands for a register that starts no item, such as the second word of a pair.
    const Case cases[] = {
        { 1, 0x2000, true, "R1> Frequency (Incoming)" },
        { 1, 0x2000, false, "Frequency" },
        { 1, 0x2001, true, "" },
        { 1, 0x2106, false, "VA A (CH101)" },
        { 1, 0x210E, false, "Watt A (CH102)" },
        { 1, 0x21D8, false, "Watt Total (CH301/201)" },
        { 1, 0x2212, true, "R2> Load Total (CH306/206)" },
        { 1, 0x2D2D, false, "VAR A" },
        { 1, 0x2D2F, false, "VAR A (Pred.)" },
        { 1, 0x2D31, true, "D1> VAR A (Max.) (Incoming)" },
        { 1, 0x2D32, false, "" },
        { 1, 0x3205, true, "H1> Harmonic V A 2nd (Incoming)" },
        { 1, 0x3222, false, "Harmonic V A 31st" },
        { 1, 0x3217, false, "Harmonic V A 20th" },
        { 1, 0x3218, false, "Harmonic V A 21st" },
        { 1, 0x3219, false, "Harmonic V A 22nd" },
        { 1, 0x321A, false, "Harmonic V A 23rd" },
        { 1, 0x3210, false, "Harmonic V A 13th" },
        { 1, 0x325F, true, "H1> Unbalance I (Incoming)" },
        { 1, 0x326B, false, "Harmonic V C THFF" },
        { 1, 0x3300, false, "THD I A (CH101)" },
        { 1, 0x331F, false, "THD I A (CH102)" },
        { 1, 0x3533, true, "H2> Unbalance I (CH306/206)" },
        { 1, 0x3A10, false, "DI1 Value" },
        { 2, 0x3A10, false, "DI9 Counter" },
        { 2, 0x3A46, false, "DI18 Value" },
        { 1, 0x3A20, false, "" },
        { 0, 0x2B00, false, "" },
        { 0, 0x2500, false, "Ep_a" },
        { 0, 0x3200, false, "" },
        { 0, 0x201A, true, "R1> Watt Total (Incoming)" },
        { 0, 0x2000, false, "" },
        { 1, 0x2600, true, "E2> Ep (Total) (Incoming)" },
        { 1, 0x2926, false, "Ep_c (Normal)" },
        { 1, 0x26DC, true, "E5> Ep (Total) (CH301/201)" },
        { 1, 0x2B64, true, "E4> Es (CH301/201)" },
        { 1, 0x1234, false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.Model << " register " << std::hex << c.Reg);
        EXPECT_EQ(DataLogRegisterName(c.Model, c.Reg, c.Source), QString::fromLatin1(c.Name));
    }
}

TEST(Ombrel850DataLogCatalog, ListsOfEachTypeAndTheirRegisters)
{
    // Names per type with model index 1 (2), and 0.
    const int full[DataLogTypeCount] = { 33, 138, 45, 270, 12, 20, 20, 72, 120, 120, 16, 108, 618 };
    // The last two types have no items for model 0, yet filling them still succeeds and gives an
    // empty list.
    const int power[DataLogTypeCount] = { 4, 24, 12, 72, 4, 20, 20, 24, 120, 120, 16, 0, 0 };
    for (int model = 0; model < 4; ++model)
        for (int type = 0; type < DataLogTypeCount; ++type) {
            SCOPED_TRACE(testing::Message() << "model " << model << " type " << type);
            QStringList items;
            ASSERT_TRUE(FillDataLogParameterList(model, type, items));
            // Type 10 grows with the inputs, two names for each: 8 x 2 = 16, or 18 x 2 = 36 from
            // model 2 on. Model 0 is tested first, so it keeps its own table.
            const int expected = model == 0 ? power[type] : type == 10 && model >= 2 ? 36 : full[type];
            EXPECT_EQ(items.size(), expected);
        }
    QStringList kept = { "x" };
    // Types run from 0 to 12. One outside them is refused and the caller's list is left as it was.
    EXPECT_FALSE(FillDataLogParameterList(1, 13, kept));
    EXPECT_FALSE(FillDataLogParameterList(1, -1, kept));
    EXPECT_EQ(kept, QStringList { "x" });

    // Every named register's entry, bare or as an item-list entry, leads back to the register.
    for (int model = 0; model < 4; ++model)
        for (int reg = 0x2000; reg <= 0x3AFF; ++reg) {
            const auto r = static_cast<std::uint16_t>(reg);
            // Second words and gaps have no entry, so the walk over every address tests just those
            // where an item starts.
            const QString entry = DataLogEntryName(model, r);
            if (entry.isEmpty())
                continue;
            ASSERT_EQ(DataLogNameToRegister(model, entry), r) << model << " " << entry.toStdString();
            // Only the four-digit address is put in upper case, since toUpper applies before the
            // entry is appended. The lookup needs the entry's own spelling, as in "2000: R1>
            // Frequency (Incoming)".
            const QString item = QStringLiteral("%1: ").arg(reg, 4, 16, QLatin1Char('0')).toUpper() + entry;
            ASSERT_EQ(DataLogNameToRegister(model, item), r) << item.toStdString();
            // Entries of the H blocks are single registers; the others take two.
            EXPECT_EQ(RegisterWordCount(model, r), entry.startsWith(QLatin1Char('H')) ? 1 : 2);
        }
    EXPECT_EQ(DataLogNameToRegister(1, QStringLiteral("D2> Watt A (Max.) (CH118)")), 0x2FF8);
    // 0 is the answer for no match. CH118 is still found and CH119 is not, and a bare "Frequency"
    // fails because it lacks its prefix and source.
    EXPECT_EQ(DataLogNameToRegister(1, QStringLiteral("D2> Watt A (Max.) (CH119)")), 0);
    EXPECT_EQ(DataLogNameToRegister(1, QStringLiteral("Frequency")), 0);
    EXPECT_EQ(RegisterWordCount(1, 0x3201), 1);
    EXPECT_EQ(RegisterWordCount(1, 0x2000), 2);
    // A register without a name counts as two words.
    EXPECT_EQ(RegisterWordCount(1, 0x1234), 2);
}

TEST(Ombrel850DataLogCatalog, ItemListText)
{
    const QStringList items = { "2000: R1> Frequency (Incoming)", "3201: H1> THD V A (Incoming)" };
    EXPECT_EQ(ItemListToText(items), "2000: R1> Frequency (Incoming);3201: H1> THD V A (Incoming);");
    EXPECT_EQ(TextToItemList(ItemListToText(items)), items);
    // The semicolon ends an item rather than separating two, so an unended last piece is dropped,
    // while an empty piece between two semicolons is kept as an item.
    EXPECT_EQ(TextToItemList(QStringLiteral("a;b")), QStringList { "a" });
    EXPECT_EQ(TextToItemList(QStringLiteral("a;;b;")), QStringList({ "a", "", "b" }));
    EXPECT_TRUE(TextToItemList(QString()).isEmpty());
    EXPECT_EQ(ItemListToText({}), "");
}

} // namespace

namespace {

TEST(Ombrel850DataLogCatalog, GridValueTexts)
{
    TOmbrel850LogValueFormat f;
    // Holds f by reference, so the unit and state flag set further down take effect in later
    // calls.
    const auto text
        = [&f](std::uint16_t reg, std::vector<std::uint16_t> words) { return FormatLogItemValue(reg, words, f); };
    EXPECT_EQ(text(0x2500, { 0, 1234 }), "123.4 kWh");
    EXPECT_EQ(StripUnitText(text(0x2500, { 0, 1234 })), "123.4");
    // The two words are one signed 32-bit number in tenths: 0xFFFFFFFB is -5, shown as -0.5.
    EXPECT_EQ(StripUnitText(text(0x2500, { 0xFFFF, 0xFFFB })), "-0.5") << "a negative energy keeps its sign";
    // The scale goes with the register: 1234 reads as 12.34 in hundredths here and as 1.234 in
    // thousandths at 0x3262.
    EXPECT_EQ(text(0x3201, { 1234 }), "12.34 %");
    EXPECT_EQ(text(0x3262, { 1234 }), "1.234");
    EXPECT_EQ(text(0x32A2, { 15 }), "1.5");
    EXPECT_EQ(text(0x352E, { 25 }), "2.5 %");
    EXPECT_EQ(text(0x2001, { 0, 0 }), "");
    EXPECT_EQ(text(0x1000, { 0, 0 }), "");
    EXPECT_EQ(text(0x2102, {}), "");
    EXPECT_EQ(text(0x2D02, { 0x4120, 0 }), text(0x201A, { 0x4120, 0 })) << "Watt Total (Pred.) as a power";
    EXPECT_EQ(text(0x2D01, { 0x4120, 0 }), "");

    // DI3 counter and value; a state input shows neither.
    f.DiCounterUnit[2] = QStringLiteral("m3");
    // A count is signed as well, 0xFFFFFFFE being -2, and it is shown without the unit, which
    // belongs to the value at 0x3A14.
    EXPECT_EQ(text(0x3A04, { 0xFFFF, 0xFFFE }), "-2");
    const QString pulses = text(0x3A14, { 0x4120, 0 });
    EXPECT_TRUE(pulses.endsWith(QLatin1String(" m3"))) << pulses.toStdString();
    EXPECT_TRUE(StripUnitText(pulses).endsWith(QLatin1String("m3"))) << "a unit ending in a digit stays";
    f.DiIsState[2] = true;
    EXPECT_EQ(text(0x3A04, { 0, 5 }), "");
    EXPECT_EQ(text(0x3A14, { 0x4120, 0 }), "");
    // A text with no number in front, such as a load type, must not be taken for a unit and
    // emptied.
    EXPECT_EQ(StripUnitText(QStringLiteral("R")), "R");
    EXPECT_EQ(StripUnitText(QString()), "");
}

} // namespace
