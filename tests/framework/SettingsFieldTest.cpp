// The domain rule's text and stepped fields: what fits goes out as the meter reads it back, what
// does not is refused by its caption, never cut, replaced or rounded.

#include "glbNetModule.h"
#include "glbSettingsField.h"

#include <gtest/gtest.h>

namespace {

QString Refusal(const std::function<void()>& take)
{
    try {
        take();
    } catch (const ESettingsFieldError& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

TEST(SettingsFieldText, EveryCharacterItTakesIsReadBackAsSent)
{
    const TFieldDomain from = FieldDomain::Text(QStringLiteral("Mail From"), 15);
    QString all;
    for (char32_t c = 0x20; c <= 0xFF; ++c)
        all += QString::fromUcs4(&c, 1);
    for (qsizetype k = 0; k < all.size(); k += 30) {
        const QString text = all.mid(k, 30);
        const QList<std::uint16_t> words = SettingsField::TakeText(from, text);
        ASSERT_EQ(words.size(), 15);
        EXPECT_EQ(RegisterText(std::span<const std::uint16_t>(words.constData(), 15)), text);
    }
    // A shorter text is filled with zero bytes.
    EXPECT_EQ(SettingsField::TakeText(FieldDomain::AsciiText(QStringLiteral("Password"), 2), QStringLiteral("abc")),
        (QList<std::uint16_t> { 0x6162, 0x6300 }));
}

TEST(SettingsFieldText, WhatTheRegistersCannotHoldIsRefusedByCaption)
{
    const TFieldDomain description = FieldDomain::Text(QStringLiteral("Device Description"), 15);
    const TFieldDomain password = FieldDomain::AsciiText(QStringLiteral("Password"), 6);
    const char32_t clef[] = { 0x1D11E };
    const struct {
        const TFieldDomain& Domain;
        QString Text;
        const char* Refusal;
    } cases[] = {
        { description, QString(31, QLatin1Char('d')),
            "Device Description: the text has 31 characters; the meter takes at most 30" },
        { description, QStringLiteral("Feeder \u20AC"),
            "Device Description: the character '\u20AC' cannot be sent to the meter" },
        { description, QStringLiteral("a\tb"), "Device Description: the character U+0009 cannot be sent to the meter" },
        // A character beyond U+FFFF is one character, and refused as one.
        { description, QString(29, QLatin1Char('d')) + QString::fromUcs4(clef, 1),
            "Device Description: the character '\U0001D11E' cannot be sent to the meter" },
        { password, QStringLiteral("p\u00E4ss"), "Password: the character '\u00E4' is not printable ASCII" },
        { password, QStringLiteral("abc\x7F"), "Password: the character U+007F is not printable ASCII" },
        { password, QStringLiteral("0123456789abc"),
            "Password: the text has 13 characters; the meter takes at most 12" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Refusal([&c] { SettingsField::TakeText(c.Domain, c.Text); }), QString::fromUtf8(c.Refusal))
            << c.Text.toStdString();

    // A file's text is refused naming key and value before anything is taken.
    EXPECT_EQ(Refusal([&] {
        SettingsField::CheckFileValue(password, QStringLiteral("MNet_Password"), QStringLiteral("0123456789abc"));
    }),
        "The settings file's value MNet_Password=0123456789abc is refused: Password: the text has 13 characters; the "
        "meter takes at most 12");
    EXPECT_EQ(Refusal([&] {
        SettingsField::CheckFileValue(password, QStringLiteral("MNet_Password"), QStringLiteral("0123456789ab"));
    }),
        QString());

    // A builder's text field is seen by the table test.
    SettingsField::TDomainProbe probe;
    SettingsField::TakeText(description, QString());
    ASSERT_EQ(probe.Seen.size(), 1);
    EXPECT_EQ(probe.Seen[0].Caption, "Device Description");
}

TEST(SettingsFieldSteps, OnlyWholeStepsAreTaken)
{
    const TFieldDomain delay = FieldDomain::Steps(QStringLiteral("Delay (ms)"), 300, 0, 255);
    EXPECT_EQ(SettingsField::Take(delay, QStringLiteral("0")), 0);
    EXPECT_EQ(SettingsField::Take(delay, QStringLiteral("600")), 2);
    EXPECT_EQ(SettingsField::Take(delay, QStringLiteral("76500")), 255);
    const std::pair<const char*, const char*> refused[] = {
        { "-1", "Delay (ms): '-1' is not a multiple of 300" },
        { "700", "Delay (ms): '700' is not a multiple of 300" },
        { "300.5", "Delay (ms): '300.5' is not a whole number" },
        { "-300", "Delay (ms): '-300' is out of range (0~76500)" },
        { "76800", "Delay (ms): '76800' is out of range (0~76500)" },
    };
    for (const auto& [text, refusal] : refused)
        EXPECT_EQ(Refusal([&] { SettingsField::Take(delay, QString::fromLatin1(text)); }), refusal) << text;
}

// A decimal just outside its range is refused as typed, not rounded into it; the ends are taken
// although their products with the scale are not exact.
TEST(SettingsFieldDecimals, AValueJustOutsideIsNotRoundedIn)
{
    const TFieldDomain pt1 = FieldDomain::Decimal(QStringLiteral("PT1"), 10, 500, 10000000);
    const TFieldDomain current = FieldDomain::Decimal(QStringLiteral("Rated I"), 1000, 500, 5000);
    const TFieldDomain hundredths = FieldDomain::Decimal(QStringLiteral("Limit"), 100, 0, 65535);
    EXPECT_EQ(SettingsField::Take(pt1, QStringLiteral("50")), 500);
    EXPECT_EQ(SettingsField::Take(current, QStringLiteral("0.5")), 500);
    EXPECT_EQ(SettingsField::Take(hundredths, QStringLiteral("655.35")), 65535);
    EXPECT_EQ(SettingsField::Scaled(QStringLiteral("655.35"), QStringLiteral("Limit"), 100, 0, 65535), 65535);
    const std::pair<const TFieldDomain*, const char*> refused[] = {
        { &pt1, "49.96" },
        { &pt1, "1000000.04" },
        { &current, "0.4996" },
        { &hundredths, "655.354" },
    };
    for (const auto& [domain, text] : refused)
        EXPECT_NE(Refusal([&] { SettingsField::Take(*domain, QString::fromLatin1(text)); }), QString()) << text;
    EXPECT_NE(Refusal([] { SettingsField::Scaled(QStringLiteral("49.96"), QStringLiteral("PT1"), 10, 500, 10000000); }),
        QString());
}

// A list's value without an item (a rate, wiring or energy type the meter has that the list lacks)
// is the meter's own: every list takes it as far as its register holds it, so it goes back as it
// came. Nothing chosen, a value the register cannot hold, a strict list's item beyond it (its item
// selects a conversion), and a number typed in an edit outside its values stay refused.
TEST(SettingsFieldLists, AValueWithoutAnItemGoesBackAsItCame)
{
    const TFieldDomain channel = FieldDomain::HeldList(QStringLiteral("User #4 Channel"), 25);
    const TFieldDomain alarm
        = FieldDomain::StrictList(QStringLiteral("Alarm #5 Alarm Channel"), 80, FieldDomain::AlarmChannelReason);
    const TFieldDomain energy = FieldDomain::List(QStringLiteral("Energy Type"), 2);
    const TFieldDomain baud = FieldDomain::ListOf(QStringLiteral("Baud Rate"), { 1200, 2400, 9600, 38400 });
    const TFieldDomain secondary = FieldDomain::OneOf(QStringLiteral("CT2"), { 1, 5 });
    const TFieldDomain shared = FieldDomain::InByte(channel);
    EXPECT_EQ(SettingsField::Take(channel, std::int64_t { 25 }), 25);
    EXPECT_EQ(SettingsField::Take(energy, std::int64_t { 2 }), 2);
    EXPECT_EQ(SettingsField::Take(energy, QStringLiteral("65535")), 65535);
    EXPECT_FALSE(SettingsField::IsListItem(energy, 2));
    EXPECT_EQ(SettingsField::Take(channel, QStringLiteral("25")), 25);
    EXPECT_EQ(SettingsField::Take(channel, std::int64_t { 65535 }), 65535);
    EXPECT_EQ(SettingsField::Take(shared, std::int64_t { 255 }), 255);
    EXPECT_EQ(SettingsField::Take(baud, QStringLiteral("57600")), 57600);
    EXPECT_EQ(SettingsField::Take(baud, QStringLiteral("0")), 0);
    EXPECT_FALSE(SettingsField::IsListItem(channel, 25));
    EXPECT_TRUE(SettingsField::IsListItem(baud, 9600));
    const std::pair<std::function<void()>, const char*> refused[] = {
        { [&] { SettingsField::Take(channel, std::int64_t { -1 }); }, "User #4 Channel: no item is selected" },
        { [&] { SettingsField::Take(channel, std::int64_t { 65536 }); },
            "User #4 Channel: item 65536 is not in the list (0~24)" },
        { [&] { SettingsField::Take(channel, QStringLiteral("")); }, "User #4 Channel: no item is selected" },
        { [&] { SettingsField::Take(shared, std::int64_t { 256 }); },
            "User #4 Channel: item 256 is not in the list (0~24)" },
        { [&] { SettingsField::Take(baud, QStringLiteral("115200")); },
            "Baud Rate: '115200' is not an item of the list" },
        { [&] { SettingsField::Take(baud, QStringLiteral("-1")); }, "Baud Rate: '-1' is not an item of the list" },
        { [&] { SettingsField::Take(baud, QStringLiteral("9600.5")); }, "Baud Rate: '9600.5' is not a whole number" },
        { [&] { SettingsField::Take(baud, QStringLiteral(" ")); }, "Baud Rate: no item is selected" },
        { [&] { SettingsField::Take(secondary, QStringLiteral("2")); }, "CT2: '2' is not an item of the list" },
        { [&] { SettingsField::Take(energy, std::int64_t { 65536 }); },
            "Energy Type: item 65536 is not in the list (0~1)" },
        // A list whose item selects a conversion takes only its items.
        { [&] { SettingsField::Take(alarm, std::int64_t { 80 }); },
            "Alarm #5 Alarm Channel: item 80 is not in the list (0~79)" },
    };
    for (const auto& [take, refusal] : refused)
        EXPECT_EQ(Refusal(take), QLatin1String(refusal));
}

// An empty number says what the field takes, not that a list has no choice.
TEST(SettingsFieldNumbers, AnEmptyValueNamesWhatTheFieldTakes)
{
    const std::pair<TFieldDomain, const char*> cases[] = {
        { NetModuleMailIntervalDomain(QStringLiteral("Mail Sending Interval")),
            "Mail Sending Interval: no value is given (0, 5~1440)" },
        { FieldDomain::Whole(QStringLiteral("Address"), 1, 247), "Address: no value is given (1~247)" },
        { FieldDomain::Decimal(QStringLiteral("PT2"), 10, 500, 4000), "PT2: no value is given (50~400)" },
        { FieldDomain::OneOf(QStringLiteral("CT2"), { 1, 5 }), "CT2: no value is given (1, 5)" },
    };
    for (const auto& [domain, refusal] : cases)
        EXPECT_EQ(Refusal([&] { SettingsField::Take(domain, QString()); }), QLatin1String(refusal));
}

} // namespace
