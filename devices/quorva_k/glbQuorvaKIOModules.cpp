#include "glbQuorvaKIOModules.h"

#include "cstQuorvaK.h"
#include "glbMain.h"
#include "glbQuorvaKAlarms.h"
#include "glbSettingsField.h"

using namespace cstQuorvaK;

namespace {

QString Decimal(std::uint16_t word)
{
    return QString::number(word);
}

// Offsets of the module words in a set's 18 registers.
constexpr int AWord = 0, BWord = 5, CWord = 12;

void DecodeTypes(int* types, int count, std::uint16_t word)
{
    for (int k = 0; k < count; ++k)
        types[k] = word >> k & 1;
}

void DecodeRelays(TQuorvaKRelayOutputs& r, const TQuorvaKReply& reply, int first)
{
    r.ROType = reply.Word(first);
    r.ROOutput = reply.Word(first + 1);
    r.ROMomentaryOnTime = Decimal(reply.Word(first + 2));
}

QString ModuleName(char kind, int set)
{
    return QStringLiteral("QEM-IO%1%2").arg(QLatin1Char(kind)).arg(set + 1);
}

QString FieldName(char kind, int set, const QString& field)
{
    return ModuleName(kind, set) + QLatin1Char(' ') + field;
}

std::uint16_t Word(const QString& text, const QString& field)
{
    try {
        return SettingsField::Word(text, field);
    } catch (const ESettingsFieldError& e) {
        throw EQuorvaKFieldError(e.Field, QString::fromStdString(e.what()));
    }
}

std::uint16_t Choice(int index, const QString& field)
{
    try {
        return SettingsField::Choice(index, field);
    } catch (const ESettingsFieldError& e) {
        throw EQuorvaKFieldError(e.Field, QString::fromStdString(e.what()));
    }
}

// A curve point already converted to raw units, checked against its register.
template <class F> std::uint16_t Point(const QString& text, const QString& field, F parse)
{
    std::int64_t raw = 0;
    try {
        raw = parse();
    } catch (const EConvertError&) {
        throw EQuorvaKFieldError(field, QString::fromLatin1(FieldNotNumberText).arg(field, text));
    }
    if (raw < 0 || raw > 0xFFFF)
        throw EQuorvaKFieldError(field, QString::fromLatin1(FieldNoFitText).arg(field, text).arg(0).arg(0xFFFF));
    return static_cast<std::uint16_t>(raw);
}

void ConvertRelays(std::uint16_t* w, const TQuorvaKRelayOutputs& r, const QString& module)
{
    w[0] = Choice(r.ROType, module + QStringLiteral(" RO Type"));
    w[1] = Choice(r.ROOutput, module + QStringLiteral(" RO Relay Control Output Mode"));
    w[2] = Word(r.ROMomentaryOnTime, module + QStringLiteral(" On Time"));
}

std::uint16_t ModeWord(const int* types, int count, const QString& module)
{
    for (int k = 0; k < count; ++k)
        Choice(types[k], module + QStringLiteral(" DI %1 Type").arg(k + 1));
    return QuorvaKDiModeWord(types, count);
}

QList<std::uint16_t> Slice(const std::uint16_t* words, int first, int count)
{
    return QList<std::uint16_t>(words + first, words + first + count);
}

QString Read(std::uint16_t start, std::uint16_t count)
{
    return RegisterReadRequest(start, count);
}

} // namespace

std::uint16_t QuorvaKDiModeWord(const int* types, int count)
{
    std::uint16_t word = 0;
    for (int k = 0; k < count; ++k)
        if (types[k] != 0)
            word |= static_cast<std::uint16_t>(1u << k);
    return word;
}

void DecodeQuorvaKIOModules(TQuorvaKReply& reply)
{
    TQuorvaKIOModuleSettings& io = reply.Fields.IOModuleSettings;
    TQuorvaKIOModuleReport& report = reply.Fields.IOModuleReport;
    for (int s = 0; s < 2; ++s) {
        const int base = 18 * s;
        TQuorvaKIOModuleSet& set = io.Sets[static_cast<std::size_t>(s)];
        DecodeTypes(set.A.DIType.data(), 6, reply.Word(base + AWord));
        set.A.DIPulseConst = Decimal(reply.Word(base + AWord + 1));
        DecodeRelays(set.A, reply, base + AWord + 2);

        DecodeTypes(set.B.DIType.data(), 4, reply.Word(base + BWord));
        set.B.DIPulseConst = Decimal(reply.Word(base + BWord + 1));
        set.B.DOType = reply.Word(base + BWord + 2);
        set.B.DOPulseWidth = Decimal(reply.Word(base + BWord + 3));
        set.B.DO1Output = reply.Word(base + BWord + 4);
        set.B.DO2Output = reply.Word(base + BWord + 5);
        set.B.AOType = reply.Word(base + BWord + 6);

        DecodeTypes(set.C.DIType.data(), 4, reply.Word(base + CWord));
        set.C.DIPulseConst = Decimal(reply.Word(base + CWord + 1));
        DecodeRelays(set.C, reply, base + CWord + 2);
        set.C.AIType = reply.Word(base + CWord + 5);

        set.B.AO[0].Object = reply.Word(36 + 2 * s);
        set.B.AO[1].Object = reply.Word(37 + 2 * s);

        report.DiCounterMasks[static_cast<std::size_t>(3 * s)] = reply.Word(base + AWord);
        report.DiCounterMasks[static_cast<std::size_t>(3 * s + 1)] = reply.Word(base + BWord);
        report.DiCounterMasks[static_cast<std::size_t>(3 * s + 2)] = reply.Word(base + CWord);
        report.AoTypes[static_cast<std::size_t>(s)] = reply.Word(base + BWord + 6);
        report.AiTypes[static_cast<std::size_t>(s)] = reply.Word(base + CWord + 5);
    }
    for (int k = 0; k < 4; ++k)
        report.AoObjects[static_cast<std::size_t>(k)] = reply.Word(36 + k);
    reply.Fields.AoTypeAsRead = report.AoTypes[0];
    reply.ColumnNamesChanged = true;
    reply.CounterFlagsChanged = true;
}

void DecodeQuorvaKRelayModule(TQuorvaKReply& reply)
{
    DecodeRelays(reply.Fields.IOModuleSettings.MT, reply, 0);
}

void DecodeQuorvaKAoCurves(TQuorvaKReply& reply)
{
    // The points read by the object and range the meter reported, not by unsent page choices.
    const TQuorvaKFormatInputs in = QuorvaKFormatInputs(reply.Fields, reply.Firmware);
    const TQuorvaKIOModuleReport& report = reply.Fields.IOModuleReport;
    for (int c = 0; c < 4; ++c) {
        const int set = c / 2;
        TQuorvaKAnalogOutput& ao
            = reply.Fields.IOModuleSettings.Sets[static_cast<std::size_t>(set)].B.AO[static_cast<std::size_t>(c % 2)];
        const int first = 9 * c;
        ao.Slope = reply.Word(first) - 1;
        for (int n = 0; n < 4; ++n) {
            ao.InputPoint[static_cast<std::size_t>(n)]
                = FormatAoInputPoint(in, report.AoObjects[static_cast<std::size_t>(c)], reply.Word(first + 1 + n));
            ao.OutputPoint[static_cast<std::size_t>(n)]
                = FormatAoOutputPoint(report.AoTypes[static_cast<std::size_t>(set)], reply.Word(first + 5 + n));
        }
    }
}

TQuorvaKIOModuleWords ConvertQuorvaKIOModuleSettings(
    const TQuorvaKIOModuleSettings& io, int set, const TQuorvaKFormatInputs& in, const QString& firmware)
{
    const TQuorvaKIOModuleSet& m = io.Sets[static_cast<std::size_t>(set)];
    const QString a = ModuleName('A', set), b = ModuleName('B', set), c = ModuleName('C', set);
    const bool ranges = FirmwareFrom(firmware, "1.40");
    const bool curves = FirmwareFrom(firmware, "3.01");
    TQuorvaKIOModuleWords w;
    std::uint16_t* r = w.Modules.data();

    r[AWord] = ModeWord(m.A.DIType.data(), 6, a);
    r[AWord + 1] = Word(m.A.DIPulseConst, FieldName('A', set, QStringLiteral("DI Pulse Const")));
    ConvertRelays(r + AWord + 2, m.A, a);

    r[BWord] = ModeWord(m.B.DIType.data(), 4, b);
    r[BWord + 1] = Word(m.B.DIPulseConst, FieldName('B', set, QStringLiteral("DI Pulse Const")));
    r[BWord + 2] = Choice(m.B.DOType, FieldName('B', set, QStringLiteral("DO Type")));
    r[BWord + 3] = Word(m.B.DOPulseWidth, FieldName('B', set, QStringLiteral("Pulse Width")));
    r[BWord + 4] = Choice(m.B.DO1Output, FieldName('B', set, QStringLiteral("DO 1 Output")));
    r[BWord + 5] = Choice(m.B.DO2Output, FieldName('B', set, QStringLiteral("DO 2 Output")));
    if (ranges)
        r[BWord + 6] = Choice(m.B.AOType, FieldName('B', set, QStringLiteral("AO Type")));

    r[CWord] = ModeWord(m.C.DIType.data(), 4, c);
    r[CWord + 1] = Word(m.C.DIPulseConst, FieldName('C', set, QStringLiteral("DI Pulse Const")));
    ConvertRelays(r + CWord + 2, m.C, c);
    if (ranges)
        r[CWord + 5] = Choice(m.C.AIType, FieldName('C', set, QStringLiteral("AI Type")));

    for (int k = 0; k < 2; ++k)
        w.Objects[static_cast<std::size_t>(k)] = Choice(
            m.B.AO[static_cast<std::size_t>(k)].Object, FieldName('B', set, QStringLiteral("AO %1").arg(k + 1)));

    if (curves) {
        for (int k = 0; k < 2; ++k) {
            const TQuorvaKAnalogOutput& ao = m.B.AO[static_cast<std::size_t>(k)];
            const QString output = FieldName('B', set, QStringLiteral("AO %1").arg(k + 1));
            std::uint16_t* cw = w.Curves.data() + 9 * k;
            cw[0] = static_cast<std::uint16_t>(Choice(ao.Slope, output + QStringLiteral(" Transfer Curve")) + 1);
            for (int n = 0; n < 4; ++n) {
                const QString& input = ao.InputPoint[static_cast<std::size_t>(n)];
                cw[1 + n] = Point(input, output + QStringLiteral(" Input Point %1").arg(n + 1),
                    [&] { return ParseAoInputPoint(in, ao.Object, input); });
                const QString& outputText = ao.OutputPoint[static_cast<std::size_t>(n)];
                cw[5 + n] = Point(outputText, output + QStringLiteral(" Output Point %1").arg(n + 1),
                    [&] { return ParseAoOutputPoint(m.B.AOType, outputText); });
            }
        }
    }
    if (set == 0 && FirmwareFrom(firmware, "A.01"))
        ConvertRelays(w.Relay.data(), io.MT, QStringLiteral("QEM-T"));
    return w;
}

QStringList QuorvaKIOModuleRequests(const TQuorvaKIOModuleWords& w, int set, const QString& firmware)
{
    const std::uint16_t base = set == 0 ? 0x109E : 0x10B0;
    const std::uint16_t objects = set == 0 ? 0x10C2 : 0x10C4;
    const std::uint16_t curves = set == 0 ? 0x10D0 : 0x10E2;
    const std::uint16_t* r = w.Modules.data();
    const QList<std::uint16_t> objectWords(w.Objects.begin(), w.Objects.end());
    QStringList q;
    if (!FirmwareFrom(firmware, "1.40")) {
        // The analog ranges are not settable: the range words are left out.
        q << RegisterWriteRequest(base, Slice(r, 0, 11)) << RegisterWriteRequest(base + CWord, Slice(r, CWord, 5))
          << RegisterWriteRequest(objects, objectWords) << Read(0x109E, 0x28);
        return q;
    }
    if (!FirmwareFrom(firmware, "3.01")) {
        q << RegisterWriteRequest(base, Slice(r, 0, 18)) << RegisterWriteRequest(objects, objectWords)
          << Read(0x109E, 0x28);
        return q;
    }
    q << RegisterWriteRequest(base, Slice(r, 0, 2)) << RegisterWriteRequest(base + 2, Slice(r, 2, 3))
      << RegisterWriteRequest(base + BWord, Slice(r, BWord, 2))
      << RegisterWriteRequest(base + BWord + 2, Slice(r, BWord + 2, 4))
      << RegisterWriteRequest(base + BWord + 6, Slice(r, BWord + 6, 1))
      << RegisterWriteRequest(base + CWord, Slice(r, CWord, 2))
      << RegisterWriteRequest(base + CWord + 2, Slice(r, CWord + 2, 4)) << RegisterWriteRequest(objects, objectWords)
      << RegisterWriteRequest(curves, QList<std::uint16_t>(w.Curves.begin(), w.Curves.end())) << Read(0x109E, 0x28)
      << Read(0x10D0, 0x24);
    if (set == 0 && FirmwareFrom(firmware, "A.01"))
        q << RegisterWriteRequest(0x10C6, QList<std::uint16_t>(w.Relay.begin(), w.Relay.end())) << Read(0x10C6, 0x03);
    return q;
}

QString QuorvaKModuleTypeRequest(std::uint16_t reg, const QString& type, int modelIndex)
{
    const QList<std::uint16_t> data = TextRegisterWords(type, 1);
    const QString write = RegisterWriteRequest(reg, data);
    // The vendor functions take the layout of function 16: only the code differs.
    const char* function = modelIndex >= 1 && modelIndex <= 4 ? "6A" : "B0";
    return write.left(3) + QLatin1String(function) + write.mid(5);
}
