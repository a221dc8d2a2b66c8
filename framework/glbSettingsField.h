#pragma once

#include "glbMain.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>

// Settings fields turned into register values before anything is written: a write reaches the
// meter whole or not at all. Each conversion names the field the user knows and throws
// ESettingsFieldError (an EConvertError) instead of cutting a value to 16 bits or sending an
// empty list choice as 0xFFFF.
class ESettingsFieldError : public EConvertError {
public:
    ESettingsFieldError(const QString& field, const QString& message);
    QString Field;
};

// The domain of one settings field as its write builder puts it in a register: the caption the
// page shows (a rule or row number included), and what the register takes. Each family declares
// its fields' domains in its field tables; every builder takes its values through SettingsField::Take,
// so no value outside its domain is ever queued, and no value is ever replaced by another.
struct TFieldDomain {
    enum class EKind {
        List, // an item index from 0 to Items - 1
        Whole, // a decimal whole number ("12.7" is refused, never rounded)
        Decimal, // a decimal number times Scale, rounded (halves to even)
        Text, // a text of Registers registers, two 8-bit characters each
    };
    QString Caption;
    EKind Kind = EKind::Whole;
    int Items = 0;
    double Scale = 1;
    // The register's range, in register units (after scaling): its width and signedness.
    std::int64_t Min = 0;
    std::int64_t Max = 0xFFFF;
    // A whole number offered by a list of values (baud rates): only these.
    QList<std::int64_t> Values;
    // A whole number the register counts in steps (a delay in units of 300 ms): only multiples of
    // Step are taken, never rounded to one; Min and Max count steps.
    std::int64_t Step = 1;
    // A text: the registers it fills; Min and Max are the first and the last character code the
    // meter takes. A longer text or another character is refused, never cut or replaced.
    int Registers = 0;
    // A range that leaves out 0 while the meter holds 0 for "not set" (a fresh meter's PT1): an
    // empty text stands for that 0 and goes back as it came; a typed 0 stays refused.
    bool NotSet = false;
    // A list (of items, or of Values such as baud rates) whose register may hold a value with no
    // item, the meter's own (a rate or wiring the meter has that the list lacks): a page shows it
    // until the user picks an item, and it goes back as it came. No user can choose such a value.
    // Every List is so (FieldDomain::List); only a list whose item selects a conversion of another
    // field is closed (FieldDomain::StrictList, with its reason).
    bool Listed = false;
    // The largest value a Listed List field's register holds without an item: its word, or its
    // byte where the list shares the register with another field (a user's channel beside its
    // enable bit).
    std::int64_t HeldMax = 0xFFFF;
    // The register word of a List's first item: 1 for a list the meter counts from 1 (a month, a
    // condition, an input), whose field holds the word less First. A held word below First (the
    // meter's 0) is a field value below 0, and goes back as it came.
    int First = 0;
};

// A settings-file key and the domain of the field it holds.
struct TKeyedDomain {
    QString Key;
    TFieldDomain Domain;
};

namespace FieldDomain {
inline constexpr std::int64_t Word = 0xFFFF;
inline constexpr std::int64_t Long = 0xFFFFFFFFLL;
inline constexpr std::int64_t SignedWordMin = -0x8000;
inline constexpr std::int64_t SignedWordMax = 0x7FFF;
inline constexpr std::int64_t SignedLongMin = -0x80000000LL;
inline constexpr std::int64_t SignedLongMax = 0x7FFFFFFFLL;

// A register-backed choice (a list box, a radio group or pair, a bit field): the item index, or
// the word the meter holds where no item stands for it (see TFieldDomain::Listed).
inline TFieldDomain List(const QString& caption, int items)
{
    TFieldDomain d { caption, TFieldDomain::EKind::List, items, 1, 0, items - 1, {}, 1, 0 };
    d.Listed = true;
    return d;
}
// A choice whose item selects how another field is converted (an alarm's channel gives its set
// point's unit and scale): a value without an item cannot be built, so only the items are taken.
// `reason` says why, where the list is declared, and no more is made of it.
inline constexpr const char* AlarmChannelReason = "an alarm's channel gives its set point's unit and scale";
inline TFieldDomain StrictList(const QString& caption, int items, const char* reason)
{
    static_cast<void>(reason);
    return { caption, TFieldDomain::EKind::List, items, 1, 0, items - 1, {}, 1, 0 };
}
inline TFieldDomain Whole(const QString& caption, std::int64_t min = 0, std::int64_t max = Word)
{
    return { caption, TFieldDomain::EKind::Whole, 0, 1, min, max, {}, 1, 0 };
}
inline TFieldDomain Decimal(const QString& caption, double scale, std::int64_t min = 0, std::int64_t max = Word)
{
    return { caption, TFieldDomain::EKind::Decimal, 0, scale, min, max, {}, 1, 0 };
}
// A number typed in an edit that takes only these values (a CT secondary of 1 or 5 A).
inline TFieldDomain OneOf(const QString& caption, const QList<std::int64_t>& values)
{
    return { caption, TFieldDomain::EKind::Whole, 0, 1, 0, Word, values, 1, 0 };
}
// A List field whose register may hold the meter's own value without an item (see Listed).
inline TFieldDomain HeldList(const QString& caption, int items)
{
    TFieldDomain d = List(caption, items);
    d.Listed = true;
    return d;
}
// Every List field of a table so.
inline QList<TKeyedDomain> HeldLists(QList<TKeyedDomain> table)
{
    for (TKeyedDomain& field : table)
        if (field.Domain.Kind == TFieldDomain::EKind::List)
            field.Domain.Listed = true;
    return table;
}
// A list the register holds counted from `first` (a month, a condition, an input from 1): the field
// holds the word less `first`, so -1 is the meter's 0 with nothing chosen; every word the register
// holds goes back as it came (see Listed and First).
inline TFieldDomain ListFrom(const QString& caption, int items, int first)
{
    TFieldDomain d = List(caption, items);
    d.First = first;
    return d;
}
inline TFieldDomain ListFromOne(const QString& caption, int items)
{
    return ListFrom(caption, items, 1);
}
// A held List kept in one byte of a register it shares: no value beyond it is taken.
inline TFieldDomain InByte(TFieldDomain domain)
{
    domain.HeldMax = 0xFF;
    return domain;
}
// A held List kept in `bits` bits of a register it shares with other fields (an input's type in
// one bit of a word of flags): its items fill them, so it holds no value without an item.
inline TFieldDomain InBits(TFieldDomain domain, int bits)
{
    domain.HeldMax = (std::int64_t { 1 } << bits) - 1;
    return domain;
}
// A number chosen from a list of these values (a baud rate's combo box); see TFieldDomain::Listed.
inline TFieldDomain ListOf(const QString& caption, const QList<std::int64_t>& values)
{
    TFieldDomain d = OneOf(caption, values);
    d.Listed = true;
    return d;
}
// A whole number in steps of `step`, sent as the count of steps from `min` to `max` steps.
inline TFieldDomain Steps(const QString& caption, std::int64_t step, std::int64_t min, std::int64_t max)
{
    return { caption, TFieldDomain::EKind::Whole, 0, 1, min, max, {}, step, 0 };
}
// A text of `registers` registers: one byte a character, read back as Latin-1 up to the first zero
// byte. It takes the characters from U+0020 to U+00FF: a control character would reach the
// module's pages and mails as nothing a reader could use (and a zero byte would end the text).
inline TFieldDomain Text(const QString& caption, int registers)
{
    return { caption, TFieldDomain::EKind::Text, 0, 1, 0x20, 0xFF, {}, 1, registers };
}
// A text the page asks in ASCII (passwords, names on the meter's display): printable ASCII only,
// so that what is typed at the meter or in a browser is what was sent.
inline TFieldDomain AsciiText(const QString& caption, int registers)
{
    return { caption, TFieldDomain::EKind::Text, 0, 1, 0x20, 0x7E, {}, 1, registers };
}
} // namespace FieldDomain

namespace SettingsField {
// The domain of a key in a family's table; a key missing from it is a fault of the program
// (std::logic_error), never of the user's input.
const TFieldDomain& DomainOf(const QList<TKeyedDomain>& domains, const QString& key);
// The register value of a field's text (a whole number, or a scaled decimal); a List field takes
// the item index as text (as files hold it). Throws ESettingsFieldError naming the caption. A Text
// field is taken by TakeText (here a fault of the program: std::logic_error).
std::int64_t Take(const TFieldDomain& domain, const QString& text);
// The register words of a Text field: two characters a register, high byte first, filled with
// zero bytes. A text longer than the registers hold, or with a character the meter does not
// take, throws ESettingsFieldError naming the caption.
QList<std::uint16_t> TakeText(const TFieldDomain& domain, const QString& text);
// The register value of a list's item index (-1, nothing chosen, is refused) or of a number.
// A Listed list takes any other value its register holds (up to HeldMax, or the domain's range):
// it has no item, so no user chose it; it is the meter's own and goes back as it came.
std::int64_t Take(const TFieldDomain& domain, std::int64_t value);
// Whether `value` is one of a List or Listed field's items (false for a value it holds without one).
bool IsListItem(const TFieldDomain& domain, std::int64_t value);
// The word a List field's `value` is held as in its register (value + First).
inline std::int64_t ListWord(const TFieldDomain& domain, std::int64_t value)
{
    return value + domain.First;
}
// A value already in register units (made by a family's converter) checked against the register.
// `text` is what the user typed, for the message.
std::int64_t TakeRegister(const TFieldDomain& domain, std::int64_t value, const QString& text);
// The word sent for a value from Take (two's complement for a negative one).
inline std::uint16_t WordOf(std::int64_t value)
{
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

// A value made by one of a family's converters from the user's `text` (a set point scaled by the
// ratios), checked against the register; the converter's own refusal is named by the caption.
template <class F> std::int64_t TakeConverted(const TFieldDomain& domain, const QString& text, F convert)
{
    std::int64_t value = 0;
    try {
        value = convert();
    } catch (const ESettingsFieldError&) {
        throw;
    } catch (const EConvertError& e) {
        throw ESettingsFieldError(
            domain.Caption, domain.Caption + QStringLiteral(": ") + QString::fromStdString(e.what()));
    }
    return TakeRegister(domain, value, text);
}

// A number in the domain's own unit (before its scale), refused by the domain's range or values
// naming `text`.
std::int64_t TakeInDomain(const TFieldDomain& domain, std::int64_t value, const QString& text);
// A number one of a family's parsers reads from the user's `text` in the unit the page hints (a
// delay typed with its unit): checked against the domain as a typed number is, so that a value
// outside it is refused by the range the hint gives; the parser's own refusal is named by the caption.
template <class F> std::int64_t TakeParsed(const TFieldDomain& domain, const QString& text, F parse)
{
    std::int64_t value = 0;
    try {
        value = parse();
    } catch (const ESettingsFieldError&) {
        throw;
    } catch (const EConvertError& e) {
        throw ESettingsFieldError(
            domain.Caption, domain.Caption + QStringLiteral(": ") + QString::fromStdString(e.what()));
    }
    return TakeInDomain(domain, value, text);
}

// A refusal whose own text does not say which field it is about ("Invalid device address" of a
// meter with two channels): that text as it stands, and on a second line the field's caption.
QString RefusalNaming(const QString& text, const QString& field);

// A settings-file value checked against its field's domain before anything uses it (a text of a
// Text field as TakeText takes it): refused naming the file key and the value.
void CheckFileValue(const TFieldDomain& domain, const QString& key, const QString& value);
// The same for a value its builder takes through one of the family's converters (a number followed
// by its unit, a set point): `convert` gives the register value of `value`.
void CheckFileValue(
    const TFieldDomain& domain, const QString& key, const QString& value, const std::function<std::int64_t()>& convert);

// While one lives on a thread, every domain a builder takes a value through is recorded (the
// table test checks that each field of a builder has a domain and a row), and every settings-file
// key checked against a domain with it (the held-value table walks every choice a file holds).
class TDomainProbe {
public:
    TDomainProbe();
    ~TDomainProbe();
    TDomainProbe(const TDomainProbe&) = delete;
    TDomainProbe& operator=(const TDomainProbe&) = delete;
    QList<TFieldDomain> Seen;
    QList<TKeyedDomain> FileKeys;
    static void Record(const TFieldDomain& domain);
    static void RecordFileKey(const QString& key, const TFieldDomain& domain);

private:
    TDomainProbe* Outer;
};

// A decimal whole number from `min` to `max` (the text trimmed).
std::int64_t Integer(const QString& text, const QString& field, std::int64_t min, std::int64_t max);
std::uint16_t Word(const QString& text, const QString& field, std::uint16_t max = 0xFFFF);
// A decimal number (regional separator or ".") times `scale`, rounded to the nearest integer with
// halves to even, from `min` to `max` (given in register units).
std::int64_t Scaled(const QString& text, const QString& field, double scale, std::int64_t min, std::int64_t max);
// The item index of a list or radio group: -1 (nothing chosen) is refused.
std::uint16_t Choice(int index, const QString& field);
// A value already in register units (a set-point made by a family's converter) checked against
// its register.
std::int64_t Checked(std::int64_t value, const QString& field, std::int64_t min, std::int64_t max);
} // namespace SettingsField

// ",HH,HH" per register word, high byte first, as a request text carries them.
QString RegisterHexFields(const QList<std::uint16_t>& words);
// "01,10,SSSS,CCCC,BB" and the data words: a write of registers, address placeholder first.
QString RegisterWriteRequest(std::uint16_t start, const QList<std::uint16_t>& words);
// The same laid out for the vendor table write (function 0x6A) of the holiday-code tables.
QString TableWriteRequest(std::uint16_t start, const QList<std::uint16_t>& words);
// "01,03,SSSS,CCCC": a read of holding registers, address placeholder first.
QString RegisterReadRequest(std::uint16_t start, std::uint16_t count);
// The data word `word` of a function-16 request text (as queued or sent) that writes `count`
// registers from `start`; -1 when the request is another one.
int RequestDataWord(const QString& request, std::uint16_t start, std::uint16_t count, int word);
// A text field of `registers` registers, two 8-bit characters each, high byte first: longer texts
// are cut, shorter ones filled with zero bytes. For texts the program makes itself; a user's text
// goes through SettingsField::TakeText.
QList<std::uint16_t> TextRegisterWords(const QString& text, int registers);
