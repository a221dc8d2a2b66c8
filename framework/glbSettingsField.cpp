/*
 * Turns what a settings field holds into register values, and register values into request texts.
 * Take parses its input by the domain's Kind; numbers then meet in InDomain, which checks steps,
 * listed values and range, while list items are checked in Take itself and texts in TakeText. A
 * refused value leaves as ESettingsFieldError, and CheckFileValue rethrows it under the
 * settings-file key. Integer, Word, Scaled, Choice and Checked work from limits passed by the
 * caller instead of a domain. The request builders at the end check nothing, so values have to be
 * taken before they get there.
 */
#include "glbSettingsField.h"

#include "FormatSettings.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

[[noreturn]] void NotNumber(const QString& field, const QString& text)
{
    throw ESettingsFieldError(field, QStringLiteral("%1: '%2' is not a valid number").arg(field, text));
}

[[noreturn]] void OutOfRange(const QString& field, const QString& text, std::int64_t min, std::int64_t max)
{
    throw ESettingsFieldError(
        field, QStringLiteral("%1: '%2' is out of range (%3~%4)").arg(field, text).arg(min).arg(max));
}

// The innermost probe living on this thread, or null when nothing records; being thread_local, it
// needs no lock.
thread_local SettingsField::TDomainProbe* CurrentProbe = nullptr;

const QString& Caption(const TFieldDomain& d)
{
    return d.Caption;
}

// A register limit as the user writes the value: scaled back for a decimal field, in steps.
QString Limit(const TFieldDomain& d, std::int64_t limit)
{
    // Min and Max count steps, so they are multiplied back for the message: 1 to 10 steps of 300
    // read as 300~3000.
    if (d.Kind != TFieldDomain::EKind::Decimal || d.Scale == 1)
        return QString::number(limit * d.Step);
    // Fifteen significant digits hide the binary error of the division: 65535 at scale 100 reads
    // as 655.35.
    return QString::number(static_cast<double>(limit) / d.Scale, 'g', 15);
}

// What a field takes, as the user writes it: "0, 5~1440", "0~65535", "1.5~100".
QString Wanted(const TFieldDomain& d)
{
    if (d.Values.isEmpty())
        return Limit(d, d.Min) + QLatin1Char('~') + Limit(d, d.Max);
    // A sorted copy is needed because runs are found by comparing neighbours; the domain keeps its
    // own order.
    QList<std::int64_t> values = d.Values;
    std::sort(values.begin(), values.end());
    QStringList runs;
    for (qsizetype k = 0; k < values.size();) {
        qsizetype end = k;
        while (end + 1 < values.size() && values.at(end + 1) == values.at(end) + 1)
            ++end;
        // Three or more consecutive values become one range, so 0, 5, 6, 7 reads as "0, 5~7".
        runs << (end > k + 1 ? QStringLiteral("%1~%2").arg(values.at(k)).arg(values.at(end))
                             : QString::number(values.at(k)));
        // A run of exactly two is written as two separate values, "1, 2" rather than "1~2".
        if (end == k + 1)
            runs << QString::number(values.at(end));
        k = end + 1;
    }
    return runs.join(QStringLiteral(", "));
}

[[noreturn]] void DomainOutOfRange(const TFieldDomain& d, const QString& text)
{
    throw ESettingsFieldError(Caption(d),
        QStringLiteral("%1: '%2' is out of range (%3~%4)").arg(Caption(d), text, Limit(d, d.Min), Limit(d, d.Max)));
}

// `scaled` (a typed value times its field's scale) below `min` or above `max` by more than the
// error of the multiplication ("655.35" times 100 is not exactly 65535).
bool OutsideBeforeRounding(double scaled, std::int64_t min, std::int64_t max)
{
    // The slack grows with the value because floating-point error does; near 65535 it is about
    // 0.00007, far less than one register unit.
    const double slack = 1e-9 * std::max(1.0, std::fabs(scaled));
    return scaled < static_cast<double>(min) - slack || scaled > static_cast<double>(max) + slack;
}

bool ParseDecimal(const QString& text, double& value)
{
    const QString t = text.trimmed();
    bool ok = FormatSettings::Current().TryStrToFloat(t, value);
    if (!ok) {
        // The neutral form too, as files written elsewhere hold it.
        value = t.toDouble(&ok);
    }
    // Infinity and NaN can come out of a successful parse and are refused here, before any
    // rounding or integer conversion.
    return ok && std::isfinite(value);
}

// The last check of a number already in register units. `text` serves only the messages, so the
// user sees what was typed and not the scaled value.
std::int64_t InDomain(const TFieldDomain& d, double registerValue, const QString& text)
{
    // With Step 300, 900 goes on as 3 and 1000 is refused. From here on the value is a step count,
    // which is what Min and Max are compared with.
    if (d.Step != 1) {
        // A whole number the register counts in steps: another value would be rounded to a step.
        const double steps = registerValue / static_cast<double>(d.Step);
        if (steps != std::trunc(steps))
            throw ESettingsFieldError(
                Caption(d), QStringLiteral("%1: '%2' is not a multiple of %3").arg(Caption(d), text).arg(d.Step));
        registerValue = steps;
    }
    // Listed values replace the plain range check. With values 1 and 5, a 3 is refused; if the
    // domain is Listed, the same 3 passes as long as it is whole and within Min and Max.
    if (!d.Values.isEmpty()) {
        const auto value = static_cast<std::int64_t>(registerValue);
        // A listed field's value without an item is the meter's own, as long as its register holds it.
        const bool held = d.Listed && registerValue == std::trunc(registerValue) && value >= d.Min && value <= d.Max;
        if (!d.Values.contains(value) && !held)
            throw ESettingsFieldError(
                Caption(d), QStringLiteral("%1: '%2' is not an item of the list").arg(Caption(d), text));
        return value;
    }
    // Still needed after the check on the unrounded value in Take: that one allows some slack, and
    // whole numbers reach this point without it.
    if (registerValue < static_cast<double>(d.Min) || registerValue > static_cast<double>(d.Max))
        DomainOutOfRange(d, text);
    return static_cast<std::int64_t>(registerValue);
}

// A List field's value its register holds without an item: the meter's own word.
bool HeldWord(const TFieldDomain& d, std::int64_t value)
{
    // The test is made on the register word, not the field value: with First 1, a field value of
    // -1 is word 0 and is held, while with First 0 it is word -1 and is not.
    const std::int64_t word = SettingsField::ListWord(d, value);
    return d.Listed && word >= 0 && word <= d.HeldMax;
}

} // namespace

ESettingsFieldError::ESettingsFieldError(const QString& field, const QString& message)
    : EConvertError(message.toStdString())
    , Field(field)
{
}

namespace SettingsField {

const TFieldDomain& DomainOf(const QList<TKeyedDomain>& domains, const QString& key)
{
    for (const TKeyedDomain& d : domains) {
        if (d.Key == key)
            return d.Domain;
    }
    // A logic_error is not an ESettingsFieldError, so handlers that report refused user input do
    // not swallow a key missing from a table.
    throw std::logic_error("no domain for settings key " + key.toStdString());
}

TDomainProbe::TDomainProbe()
    : Outer(CurrentProbe)
{
    // Probes nest: the new one takes over and remembers the previous one in Outer. They must be
    // destroyed in reverse order on the thread that made them, as scoped objects are, or
    // CurrentProbe would point to a dead probe.
    CurrentProbe = this;
}

TDomainProbe::~TDomainProbe()
{
    CurrentProbe = Outer;
}

void TDomainProbe::Record(const TFieldDomain& domain)
{
    // Only the innermost probe gets the entry; an outer one sees nothing until it is current
    // again.
    if (CurrentProbe)
        CurrentProbe->Seen.append(domain);
}

void TDomainProbe::RecordFileKey(const QString& key, const TFieldDomain& domain)
{
    if (CurrentProbe)
        CurrentProbe->FileKeys.append({ key, domain });
}

std::int64_t Take(const TFieldDomain& d, const QString& text)
{
    if (d.Kind == TFieldDomain::EKind::Text)
        throw std::logic_error("a text field taken as a number: " + d.Caption.toStdString());
    // Recorded before any check, so a field whose value is then refused still counts as seen.
    TDomainProbe::Record(d);
    const QString t = text.trimmed();
    // Returns before InDomain, so this 0 passes even where Min is 1; a typed "0" goes on and is
    // refused there.
    if (d.NotSet && t.isEmpty())
        return 0;
    // A choice has nothing to type, so its message only says that no item is selected; a number's
    // message adds the accepted values from Wanted.
    if (t.isEmpty()) {
        if (d.Kind == TFieldDomain::EKind::List || d.Listed)
            throw ESettingsFieldError(Caption(d), QStringLiteral("%1: no item is selected").arg(Caption(d)));
        throw ESettingsFieldError(Caption(d), QStringLiteral("%1: no value is given (%2)").arg(Caption(d), Wanted(d)));
    }
    // The index goes on to the numeric overload, which applies the item and held-word rules. That
    // overload records the domain too, so a List given as text appears twice in a probe's Seen.
    if (d.Kind == TFieldDomain::EKind::List) {
        bool ok = false;
        const qlonglong index = t.toLongLong(&ok, 10);
        if (!ok)
            throw ESettingsFieldError(
                Caption(d), QStringLiteral("%1: '%2' is not an item of the list").arg(Caption(d), text));
        return Take(d, static_cast<std::int64_t>(index));
    }
    // Plain integers are tried first. The decimal parse behind it lets a whole number written with
    // a fraction through, so "12.0" gives 12, and lets "12.7" be refused as not whole instead of
    // as not a number.
    if (d.Kind == TFieldDomain::EKind::Whole) {
        bool ok = false;
        const qlonglong value = t.toLongLong(&ok, 10);
        if (ok)
            return InDomain(d, static_cast<double>(value), text);
        double decimal = 0;
        if (!ParseDecimal(t, decimal))
            throw ESettingsFieldError(
                Caption(d), QStringLiteral("%1: '%2' is not a valid number").arg(Caption(d), text));
        if (decimal != std::trunc(decimal))
            throw ESettingsFieldError(
                Caption(d), QStringLiteral("%1: '%2' is not a whole number").arg(Caption(d), text));
        return InDomain(d, decimal, text);
    }
    // Only Decimal is left here. With scale 100, "1.5" gives 150. With scale 1 and Max 100,
    // "100.4" is refused although it would round to 100.
    double value = 0;
    if (!ParseDecimal(t, value))
        throw ESettingsFieldError(Caption(d), QStringLiteral("%1: '%2' is not a valid number").arg(Caption(d), text));
    // A value outside the range is refused as typed, before rounding could carry it inside.
    if (d.Values.isEmpty() && OutsideBeforeRounding(value * d.Scale, d.Min, d.Max))
        DomainOutOfRange(d, text);
    // The current rounding mode is to nearest with halves to even.
    return InDomain(d, std::nearbyint(value * d.Scale), text);
}

std::int64_t Take(const TFieldDomain& d, std::int64_t value)
{
    if (d.Kind == TFieldDomain::EKind::Text)
        throw std::logic_error("a text field taken as a number: " + d.Caption.toStdString());
    TDomainProbe::Record(d);
    if (d.Kind == TFieldDomain::EKind::List) {
        // A value its register holds without an item is the meter's own (see the header).
        if (IsListItem(d, value) || HeldWord(d, value))
            return value;
        // A negative value gets here only when its word is not held, so -1 means "nothing chosen"
        // for a list with First 0 but is returned above for a held list with First 1.
        if (value < 0)
            throw ESettingsFieldError(Caption(d), QStringLiteral("%1: no item is selected").arg(Caption(d)));
        throw ESettingsFieldError(Caption(d),
            QStringLiteral("%1: item %2 is not in the list (0~%3)").arg(Caption(d)).arg(value).arg(d.Items - 1));
    }
    // A Decimal value is in the unit the user sees and is scaled here; a caller that already has
    // register units needs TakeRegister, or the scale would be applied twice.
    return InDomain(
        d, static_cast<double>(value) * (d.Kind == TFieldDomain::EKind::Decimal ? d.Scale : 1), QString::number(value));
}

bool IsListItem(const TFieldDomain& d, std::int64_t value)
{
    if (d.Kind == TFieldDomain::EKind::List)
        return value >= 0 && value < d.Items;
    return d.Values.contains(value);
}

QList<std::uint16_t> TakeText(const TFieldDomain& d, const QString& text)
{
    if (d.Kind != TFieldDomain::EKind::Text)
        throw std::logic_error("a number field taken as a text: " + d.Caption.toStdString());
    TDomainProbe::Record(d);
    // Counted in characters, as the user sees them (a character beyond U+FFFF is one).
    const QList<uint> codes = text.toUcs4();
    // Each register holds two characters, so 15 registers take 30. The length is checked before
    // the characters, so a text wrong in both ways is refused for its length.
    if (codes.size() > 2 * d.Registers)
        throw ESettingsFieldError(Caption(d),
            QStringLiteral("%1: the text has %2 characters; the meter takes at most %3")
                .arg(Caption(d))
                .arg(codes.size())
                .arg(2 * d.Registers));
    for (uint code : codes) {
        if (code < d.Min || code > d.Max) {
            // A control character is named by its code: shown as itself it would not be seen.
            const char32_t c = code;
            // Covers both control ranges, below 0x20 and from 0x7F to 0x9F; a tab is shown as
            // U+0009.
            const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
            const QString character = control ? QStringLiteral("U+%1").arg(code, 4, 16, QLatin1Char('0')).toUpper()
                                              : QStringLiteral("'%1'").arg(QString::fromUcs4(&c, 1));
            throw ESettingsFieldError(Caption(d),
                d.Max <= 0x7F
                    ? QStringLiteral("%1: the character %2 is not printable ASCII").arg(Caption(d), character)
                    : QStringLiteral("%1: the character %2 cannot be sent to the meter").arg(Caption(d), character));
        }
    }
    // With Max at 0xFF or below, each accepted character is one Latin-1 byte, so the conversion
    // neither cuts nor replaces anything.
    return TextRegisterWords(text, d.Registers);
}

// Unlike Take with a number, it reports the user's own `text`, which may carry a unit, and always
// goes through InDomain.
std::int64_t TakeInDomain(const TFieldDomain& d, std::int64_t value, const QString& text)
{
    if (d.Kind == TFieldDomain::EKind::Text)
        throw std::logic_error("a text field taken as a number: " + d.Caption.toStdString());
    TDomainProbe::Record(d);
    const double scaled = static_cast<double>(value) * (d.Kind == TFieldDomain::EKind::Decimal ? d.Scale : 1);
    return InDomain(d, scaled, text);
}

std::int64_t TakeRegister(const TFieldDomain& d, std::int64_t value, const QString& text)
{
    // The value is compared with Min and Max as it stands: Scale, Step and Values are not applied,
    // since the converter has already produced register units.
    TDomainProbe::Record(d);
    // A held list's value without an item, as its register holds it.
    const bool held = d.Kind == TFieldDomain::EKind::List && HeldWord(d, value);
    if (!held && (value < d.Min || value > d.Max))
        throw ESettingsFieldError(
            Caption(d), QStringLiteral("%1: '%2' does not fit the meter's register").arg(Caption(d), text));
    return value;
}

namespace {
[[noreturn]] void RefuseFileValue(const QString& key, const QString& value, const ESettingsFieldError& e)
{
    // Field becomes the file key instead of the caption; the caption survives inside the quoted
    // message.
    throw ESettingsFieldError(key,
        QStringLiteral("The settings file's value %1=%2 is refused: %3")
            .arg(key, value, QString::fromStdString(e.what())));
}
} // namespace

QString RefusalNaming(const QString& text, const QString& field)
{
    return text + QLatin1Char('\n') + field;
}

void CheckFileValue(const TFieldDomain& d, const QString& key, const QString& value)
{
    // The key is recorded before the check, so a refused value's key is listed as well.
    TDomainProbe::RecordFileKey(key, d);
    try {
        // The result is dropped because only the refusal matters here. A logic_error from a wrong
        // Kind is not caught and passes through.
        if (d.Kind == TFieldDomain::EKind::Text)
            TakeText(d, value);
        else
            Take(d, value);
    } catch (const ESettingsFieldError& e) {
        RefuseFileValue(key, value, e);
    }
}

void CheckFileValue(
    const TFieldDomain& d, const QString& key, const QString& value, const std::function<std::int64_t()>& convert)
{
    TDomainProbe::RecordFileKey(key, d);
    try {
        // TakeConverted turns the converter's own EConvertError into an ESettingsFieldError, so
        // that failure is also reported under the file key.
        TakeConverted(d, value, convert);
    } catch (const ESettingsFieldError& e) {
        RefuseFileValue(key, value, e);
    }
}

std::int64_t Integer(const QString& text, const QString& field, std::int64_t min, std::int64_t max)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        NotNumber(field, text);
    if (value < min || value > max)
        OutOfRange(field, text, min, max);
    return value;
}

std::uint16_t Word(const QString& text, const QString& field, std::uint16_t max)
{
    // The cast cannot lose bits: Integer has already held the value between 0 and a 16-bit
    // maximum.
    return static_cast<std::uint16_t>(Integer(text, field, 0, max));
}

std::int64_t Scaled(const QString& text, const QString& field, double scale, std::int64_t min, std::int64_t max)
{
    double value = 0;
    const QString t = text.trimmed();
    bool ok = FormatSettings::Current().TryStrToFloat(t, value);
    if (!ok) {
        // The neutral form too, as files written elsewhere hold it.
        value = t.toDouble(&ok);
    }
    if (!ok || !std::isfinite(value))
        NotNumber(field, text);
    // Refused as typed too, before rounding could carry it inside the range.
    if (OutsideBeforeRounding(value * scale, min, max))
        OutOfRange(field, text, min, max);
    // The current rounding mode is to nearest with halves to even.
    const double scaled = std::nearbyint(value * scale);
    // The slack of the first check can exceed a whole unit for large numbers: 2147483649 against a
    // maximum of 2147483647 passes there and is refused here.
    if (scaled < static_cast<double>(min) || scaled > static_cast<double>(max))
        OutOfRange(field, text, min, max);
    return static_cast<std::int64_t>(scaled);
}

std::uint16_t Choice(int index, const QString& field)
{
    if (index < 0)
        throw ESettingsFieldError(field, QStringLiteral("%1: no item is selected").arg(field));
    // Without this limit the cast would wrap, and index 65536 would be sent as item 0.
    if (index > 0xFFFF)
        OutOfRange(field, QString::number(index), 0, 0xFFFF);
    return static_cast<std::uint16_t>(index);
}

std::int64_t Checked(std::int64_t value, const QString& field, std::int64_t min, std::int64_t max)
{
    if (value < min || value > max)
        OutOfRange(field, QString::number(value), min, max);
    return value;
}

} // namespace SettingsField

QString RegisterHexFields(const QList<std::uint16_t>& words)
{
    QString text;
    for (std::uint16_t w : words)
        text += WordHexFields(w);
    return text;
}

QString RegisterWriteRequest(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The count comes from the list itself, so it always matches the data that follows.
    const auto count = static_cast<std::uint16_t>(words.size());
    QString text = QStringLiteral("01,10") + WordHexFields(start) + WordHexFields(count);
    // The byte count is twice the register count in hex, so 3 registers give "06". Its two digits
    // suffice for up to 127 registers.
    text += QStringLiteral(",%1").arg(2 * count, 2, 16, QLatin1Char('0')).toUpper();
    return text + RegisterHexFields(words);
}

QString TableWriteRequest(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Dropping the first five characters removes "01,10" and keeps the comma before the start
    // address, so everything after the function code is shared with the plain write.
    return QStringLiteral("01,6A") + RegisterWriteRequest(start, words).mid(5);
}

QString RegisterReadRequest(std::uint16_t start, std::uint16_t count)
{
    return QStringLiteral("01,03") + WordHexFields(start) + WordHexFields(count);
}

int RequestDataWord(const QString& request, std::uint16_t start, std::uint16_t count, int word)
{
    const QStringList f = request.split(QLatin1Char(','));
    // Joins two neighbouring hex fields into one word: "01" and "2C" give 300. A missing or
    // malformed field gives -1, which equals no start or count, so a damaged request fails the
    // comparison below.
    const auto number = [&f](int k) {
        bool ok = false;
        const int value = k >= 0 && k + 1 < f.size() ? (f.at(k) + f.at(k + 1)).toInt(&ok, 16) : -1;
        return ok ? value : -1;
    };
    if (f.size() < 7 || f.at(1).compare(QLatin1String("10"), Qt::CaseInsensitive) != 0)
        return -1;
    if (number(2) != start || number(4) != count || word < 0 || word >= count)
        return -1;
    // Fields 0 to 6 are address, function, start (two), count (two) and byte count, so data begins
    // at field 7 and word 2 is read from fields 11 and 12.
    return number(7 + 2 * word);
}

QList<std::uint16_t> TextRegisterWords(const QString& text, int registers)
{
    const QByteArray bytes = text.toLatin1();
    // Reading past the end gives 0, which pads the text: "ABC" in three registers becomes 0x4142,
    // 0x4300, 0x0000. A text that fills its registers has no zero byte after it.
    const auto byte = [&bytes](int i) { return i < bytes.size() ? static_cast<unsigned char>(bytes.at(i)) : 0u; };
    QList<std::uint16_t> words;
    for (int k = 0; k < registers; ++k)
        words.append(static_cast<std::uint16_t>(byte(2 * k) << 8 | byte(2 * k + 1)));
    return words;
}
