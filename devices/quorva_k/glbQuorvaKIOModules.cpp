/*
 * Translates the I/O module registers of the meter into settings fields, and the fields back into
 * register writes. Decoding fills two sets of modules and also a report of what the meter holds;
 * the curve decoder scales its points by that report, so the module block has to be decoded before
 * the curve block. On the way out, ConvertQuorvaKIOModuleSettings takes each field through the
 * domain stored under its key and fills word arrays, which QuorvaKIOModuleRequests cuts into the
 * writes of the firmware's layout, followed by read-backs. Domains and conversion test the same
 * firmware thresholds, so each key taken has its domain.
 */
#include "glbQuorvaKIOModules.h"

#include "cstQuorvaK.h"
#include "glbFieldNone.h"
#include "glbMain.h"
#include "glbQuorvaKAlarms.h"
#include "glbSettingsField.h"

using namespace cstQuorvaK;

namespace {

// Offsets of the module words in a set's 18 registers.
constexpr int AWord = 0, BWord = 5, CWord = 12;

// Bit k of the word becomes types[k], as 0 or 1: word 0x0D gives 1, 0, 1, 1 for four inputs. Bits
// from count upwards are ignored. The types array must hold at least count entries.
// QuorvaKDiModeWord is the inverse.
void DecodeTypes(int* types, int count, std::uint16_t word)
{
    for (int k = 0; k < count; ++k)
        types[k] = word >> k & 1;
}

// Reads three consecutive words starting at first. TTake::Relays writes the same three in the same
// order, so the two have to change together.
void DecodeRelays(TQuorvaKRelayOutputs& r, const TQuorvaKReply& reply, int first)
{
    r.ROType = reply.Word(first);
    r.ROOutput = reply.Word(first + 1);
    r.ROMomentaryOnTime = FieldNone::Text(reply.Word(first + 2));
}

QString ModuleName(char kind, int set)
{
    return QStringLiteral("QEM-IO%1%2").arg(QLatin1Char(kind)).arg(set + 1);
}

// The module letter becomes a digit and the set counts from 1: 'A' in set 0 gives "M11_", 'C' in
// set 1 gives "M32_". These prefixes are part of the settings-file keys, so changing them would
// orphan stored values.
QString KeyPrefix(char kind, int set)
{
    return QStringLiteral("M%1%2_").arg(kind - 'A' + 1).arg(set + 1);
}

// Takes each field of one builder through its domain.
class TTake {
public:
    // Keeps a reference to the list, not a copy, so the list must outlive this object. Passing a
    // temporary would leave the reference dangling.
    explicit TTake(const QList<TKeyedDomain>& domains)
        : Domains(domains)
    {
    }
    std::uint16_t operator()(const QString& key, const QString& text) const
    {
        return SettingsField::WordOf(QuorvaKField::Take(Domains, key, text));
    }
    std::uint16_t operator()(const QString& key, int index) const
    {
        return SettingsField::WordOf(QuorvaKField::Take(Domains, key, index));
    }
    // Fills w[0] to w[2]; the caller passes a pointer to the first relay word and must have room
    // for three.
    void Relays(std::uint16_t* w, const TQuorvaKRelayOutputs& r, const QString& prefix) const
    {
        w[0] = (*this)(prefix + QStringLiteral("ROType"), r.ROType);
        w[1] = (*this)(prefix + QStringLiteral("ROOutput"), r.ROOutput);
        w[2] = (*this)(prefix + QStringLiteral("ROMomentaryOnTime"), r.ROMomentaryOnTime);
    }
    // The results of the takes are dropped on purpose: they run only so that a type outside its
    // domain is refused. The word itself is then built from the types that passed.
    std::uint16_t ModeWord(const int* types, int count, const QString& prefix) const
    {
        for (int k = 0; k < count; ++k)
            (*this)(prefix + QStringLiteral("DI%1Type").arg(k + 1), types[k]);
        return QuorvaKDiModeWord(types, count);
    }

private:
    const QList<TKeyedDomain>& Domains;
};

void AddRelayDomains(QList<TKeyedDomain>& d, const QString& prefix, const QString& module)
{
    using namespace FieldDomain;
    // The three keys must match those that TTake::Relays builds from the same prefix. Both the A
    // and C modules and the separate relay module use them.
    d.append({ prefix + QStringLiteral("ROType"), List(module + QStringLiteral(" RO Type"), 2) });
    d.append(
        { prefix + QStringLiteral("ROOutput"), HeldList(module + QStringLiteral(" RO Relay Control Output Mode"), 2) });
    // Milliseconds; a fresh module's 0 is "not set" (as are the pulse constants and widths).
    d.append({ prefix + QStringLiteral("ROMomentaryOnTime"),
        OrNotSet(Whole(module + QStringLiteral(" On Time"), 50, 3000)) });
}

void AddInputDomains(QList<TKeyedDomain>& d, const QString& prefix, const QString& module, int count)
{
    using namespace FieldDomain;
    // Keys and captions count inputs from 1, matching the k + 1 in TTake::ModeWord. Each type
    // takes a single bit because all the types of a module share one mode word.
    for (int k = 1; k <= count; ++k)
        d.append({ prefix + QStringLiteral("DI%1Type").arg(k),
            FieldDomain::InBits(List(module + QStringLiteral(" DI %1 Type").arg(k), 2), 1) });
    d.append({ prefix + QStringLiteral("DIPulseConst"),
        OrNotSet(Whole(module + QStringLiteral(" DI Pulse Const"), 1, Word)) });
}

// Copies count words from first on; the caller must keep first + count within the array, as
// nothing is checked here.
QList<std::uint16_t> Slice(const std::uint16_t* words, int first, int count)
{
    return QList<std::uint16_t>(words + first, words + first + count);
}

QString Read(std::uint16_t start, std::uint16_t count)
{
    return RegisterReadRequest(start, count);
}

} // namespace

// Types 1, 0, 1, 1 give 1 + 4 + 8 = 13. Any value other than 0 sets its bit, even a negative one,
// so the entries have to be checked first, as TTake::ModeWord does. With 16-bit words, count must
// not exceed 16.
std::uint16_t QuorvaKDiModeWord(const int* types, int count)
{
    std::uint16_t word = 0;
    for (int k = 0; k < count; ++k)
        if (types[k] != 0)
            word |= static_cast<std::uint16_t>(1u << k);
    return word;
}

// The reply holds 40 words: 18 for each set, then the analog output objects of both sets in words
// 36 to 39. Besides the editable settings it fills the report and raises the flags for column
// names and counter flags, since both depend on what was just read.
void DecodeQuorvaKIOModules(TQuorvaKReply& reply)
{
    TQuorvaKIOModuleSettings& io = reply.Fields.IOModuleSettings;
    TQuorvaKIOModuleReport& report = reply.Fields.IOModuleReport;
    for (int s = 0; s < 2; ++s) {
        // Set 0 starts at word 0 and set 1 at word 18, so the C module of set 1 begins at word 18
        // + 12 = 30.
        const int base = 18 * s;
        TQuorvaKIOModuleSet& set = io.Sets[static_cast<std::size_t>(s)];
        DecodeTypes(set.A.DIType.data(), 6, reply.Word(base + AWord));
        set.A.DIPulseConst = FieldNone::Text(reply.Word(base + AWord + 1));
        DecodeRelays(set.A, reply, base + AWord + 2);

        DecodeTypes(set.B.DIType.data(), 4, reply.Word(base + BWord));
        set.B.DIPulseConst = FieldNone::Text(reply.Word(base + BWord + 1));
        set.B.DOType = reply.Word(base + BWord + 2);
        set.B.DOPulseWidth = FieldNone::Text(reply.Word(base + BWord + 3));
        set.B.DO1Output = reply.Word(base + BWord + 4);
        set.B.DO2Output = reply.Word(base + BWord + 5);
        set.B.AOType = reply.Word(base + BWord + 6);

        DecodeTypes(set.C.DIType.data(), 4, reply.Word(base + CWord));
        set.C.DIPulseConst = FieldNone::Text(reply.Word(base + CWord + 1));
        DecodeRelays(set.C, reply, base + CWord + 2);
        set.C.AIType = reply.Word(base + CWord + 5);

        // The objects lie behind both sets rather than inside them: words 36 and 37 belong to set
        // 0, 38 and 39 to set 1.
        set.B.AO[0].Object = reply.Word(36 + 2 * s);
        set.B.AO[1].Object = reply.Word(37 + 2 * s);

        // Masks are stored as raw words, three per set in the order A, B, C, so set 1 fills
        // entries 3 to 5.
        report.DiCounterMasks[static_cast<std::size_t>(3 * s)] = reply.Word(base + AWord);
        report.DiCounterMasks[static_cast<std::size_t>(3 * s + 1)] = reply.Word(base + BWord);
        report.DiCounterMasks[static_cast<std::size_t>(3 * s + 2)] = reply.Word(base + CWord);
        report.AoTypes[static_cast<std::size_t>(s)] = reply.Word(base + BWord + 6);
        report.AiTypes[static_cast<std::size_t>(s)] = reply.Word(base + CWord + 5);
    }
    for (int k = 0; k < 4; ++k)
        report.AoObjects[static_cast<std::size_t>(k)] = reply.Word(36 + k);
    // Only the range of the first set is carried over here.
    reply.Fields.AoTypeAsRead = report.AoTypes[0];
    reply.ColumnNamesChanged = true;
    reply.CounterFlagsChanged = true;
}

void DecodeQuorvaKRelayModule(TQuorvaKReply& reply)
{
    DecodeRelays(reply.Fields.IOModuleSettings.MT, reply, 0);
}

// Four curves of nine words each: the slope, four input points, four output points. Relies on
// AoObjects and AoTypes in the report, so DecodeQuorvaKIOModules must have run on the current
// module block; otherwise the points are scaled by old objects and ranges.
void DecodeQuorvaKAoCurves(TQuorvaKReply& reply)
{
    // The points read by the object and range the meter reported, not by unsent page choices.
    const TQuorvaKFormatInputs in = QuorvaKFormatInputs(reply.Fields, reply.Firmware);
    const TQuorvaKIOModuleReport& report = reply.Fields.IOModuleReport;
    for (int c = 0; c < 4; ++c) {
        // Curves run through both outputs of set 0 and then both of set 1. Curve 3 is the second
        // output of set 1: its slope is word 27, its input points are words 28 to 31 and its
        // output points are words 32 to 35.
        const int set = c / 2;
        TQuorvaKAnalogOutput& ao
            = reply.Fields.IOModuleSettings.Sets[static_cast<std::size_t>(set)].B.AO[static_cast<std::size_t>(c % 2)];
        const int first = 9 * c;
        // The register counts curves from 1 and the field from 0; the conversion adds the 1 back.
        ao.Slope = reply.Word(first) - 1;
        for (int n = 0; n < 4; ++n) {
            ao.InputPoint[static_cast<std::size_t>(n)]
                = FormatAoInputPoint(in, report.AoObjects[static_cast<std::size_t>(c)], reply.Word(first + 1 + n));
            ao.OutputPoint[static_cast<std::size_t>(n)]
                = FormatAoOutputPoint(report.AoTypes[static_cast<std::size_t>(set)], reply.Word(first + 5 + n));
        }
    }
}

// Builds the list from the same firmware thresholds as ConvertQuorvaKIOModuleSettings. A field
// added to one has to be added to the other under the same condition, or its key will have no
// domain.
QList<TKeyedDomain> QuorvaKIOModuleDomains(int set, const QString& firmware)
{
    using namespace FieldDomain;
    // An empty firmware opens every threshold, so a settings file can be checked without knowing
    // the meter.
    const bool any = firmware.isEmpty();
    const bool ranges = any || FirmwareFrom(firmware, "1.40");
    const bool curves = any || FirmwareFrom(firmware, "3.01");
    const bool newest = any || FirmwareFrom(firmware, "A.01");
    const QString a = ModuleName('A', set), b = ModuleName('B', set), c = ModuleName('C', set);
    const QString pa = KeyPrefix('A', set), pb = KeyPrefix('B', set), pc = KeyPrefix('C', set);
    QList<TKeyedDomain> d;
    AddInputDomains(d, pa, a, 6);
    AddRelayDomains(d, pa, a);
    AddInputDomains(d, pb, b, 4);
    d.append({ pb + QStringLiteral("DOType"), List(b + QStringLiteral(" DO Type"), 2) });
    d.append({ pb + QStringLiteral("DOPulseWidth"), OrNotSet(Whole(b + QStringLiteral(" Pulse Width"), 20, 1000)) });
    // "None" and the four energies.
    d.append({ pb + QStringLiteral("DO1Output"), List(b + QStringLiteral(" DO 1 Output"), 5) });
    d.append({ pb + QStringLiteral("DO2Output"), List(b + QStringLiteral(" DO 2 Output"), 5) });
    if (ranges)
        d.append({ pb + QStringLiteral("AOType"), List(b + QStringLiteral(" AO Type"), 4) });
    // The first 30 alarm parameters, and from "A.01" the four power-factor angles.
    for (int k = 1; k <= 2; ++k)
        d.append(
            { pb + QStringLiteral("AO%1Object").arg(k), List(b + QStringLiteral(" AO %1").arg(k), newest ? 34 : 30) });
    if (curves)
        for (int k = 1; k <= 2; ++k)
            d.append({ pb + QStringLiteral("AO%1Slope").arg(k),
                FieldDomain::ListFromOne(b + QStringLiteral(" AO %1 Transfer Curve").arg(k), 3) });
    AddInputDomains(d, pc, c, 4);
    AddRelayDomains(d, pc, c);
    if (ranges)
        d.append({ pc + QStringLiteral("AIType"), List(c + QStringLiteral(" AI Type"), 4) });
    // The relay module is listed with set 0 only, so its keys do not occur in both sets.
    if (set == 0 && newest)
        AddRelayDomains(d, QStringLiteral("MT_"), QStringLiteral("QEM-T"));
    return d;
}

// Points carry one decimal. The object matters only for input points; output points are unsigned
// whatever it is, which is why callers may leave it at its default.
TFieldDomain QuorvaKAoPointDomain(int set, int output, int point, bool input, int object)
{
    const QString caption = ModuleName('B', set)
        + QStringLiteral(" AO %1 %2 Point %3").arg(output).arg(input ? "Input" : "Output").arg(point);
    // The four power-factor angles (30-33) are signed tenths of a degree.
    const bool signedPoint = input && (QuorvaKAlarmTypeSigned(object) || (object >= 30 && object <= 33));
    return signedPoint ? FieldDomain::Decimal(caption, 1, FieldDomain::SignedWordMin, FieldDomain::SignedWordMax)
                       : FieldDomain::Decimal(caption, 1, 0, FieldDomain::Word);
}

// Words of fields that the firmware lacks stay 0 from the initialisation of the struct, and
// QuorvaKIOModuleRequests leaves them out of its writes. A refused field throws before the struct
// is returned, so a half-filled one never reaches the request builder.
TQuorvaKIOModuleWords ConvertQuorvaKIOModuleSettings(
    const TQuorvaKIOModuleSettings& io, int set, const TQuorvaKFormatInputs& in, const QString& firmware)
{
    const TQuorvaKIOModuleSet& m = io.Sets[static_cast<std::size_t>(set)];
    const QString pa = KeyPrefix('A', set), pb = KeyPrefix('B', set), pc = KeyPrefix('C', set);
    const bool ranges = FirmwareFrom(firmware, "1.40");
    const bool curves = FirmwareFrom(firmware, "3.01");
    const QList<TKeyedDomain> d = QuorvaKIOModuleDomains(set, firmware);
    const TTake take(d);
    TQuorvaKIOModuleWords w;
    std::uint16_t* r = w.Modules.data();

    r[AWord] = take.ModeWord(m.A.DIType.data(), 6, pa);
    r[AWord + 1] = take(pa + QStringLiteral("DIPulseConst"), m.A.DIPulseConst);
    take.Relays(r + AWord + 2, m.A, pa);

    r[BWord] = take.ModeWord(m.B.DIType.data(), 4, pb);
    r[BWord + 1] = take(pb + QStringLiteral("DIPulseConst"), m.B.DIPulseConst);
    r[BWord + 2] = take(pb + QStringLiteral("DOType"), m.B.DOType);
    r[BWord + 3] = take(pb + QStringLiteral("DOPulseWidth"), m.B.DOPulseWidth);
    r[BWord + 4] = take(pb + QStringLiteral("DO1Output"), m.B.DO1Output);
    r[BWord + 5] = take(pb + QStringLiteral("DO2Output"), m.B.DO2Output);
    // Below 1.40 there is no domain for the range either, so the take has to be skipped together
    // with the write.
    if (ranges)
        r[BWord + 6] = take(pb + QStringLiteral("AOType"), m.B.AOType);

    r[CWord] = take.ModeWord(m.C.DIType.data(), 4, pc);
    r[CWord + 1] = take(pc + QStringLiteral("DIPulseConst"), m.C.DIPulseConst);
    take.Relays(r + CWord + 2, m.C, pc);
    if (ranges)
        r[CWord + 5] = take(pc + QStringLiteral("AIType"), m.C.AIType);

    for (int k = 0; k < 2; ++k)
        w.Objects[static_cast<std::size_t>(k)]
            = take(pb + QStringLiteral("AO%1Object").arg(k + 1), m.B.AO[static_cast<std::size_t>(k)].Object);

    if (curves) {
        for (int k = 0; k < 2; ++k) {
            const TQuorvaKAnalogOutput& ao = m.B.AO[static_cast<std::size_t>(k)];
            std::uint16_t* cw = w.Curves.data() + 9 * k;
            // The inverse of the - 1 in DecodeQuorvaKAoCurves: choice 0 is sent as 1, choice 2 as
            // 3.
            cw[0] = static_cast<std::uint16_t>(take(pb + QStringLiteral("AO%1Slope").arg(k + 1), ao.Slope) + 1);
            for (int n = 0; n < 4; ++n) {
                // In register units, as the output's object and range scale them.
                const QString& input = ao.InputPoint[static_cast<std::size_t>(n)];
                // Scaled by the object in the same settings, not by the reported one, because the
                // object is written before the curves and the meter will apply the new object to
                // these points.
                cw[1 + n] = SettingsField::WordOf(
                    QuorvaKField::Converted(QuorvaKAoPointDomain(set, k + 1, n + 1, true, ao.Object), input,
                        [&] { return ParseAoInputPoint(in, ao.Object, input); }));
                const QString& output = ao.OutputPoint[static_cast<std::size_t>(n)];
                cw[5 + n]
                    = SettingsField::WordOf(QuorvaKField::Converted(QuorvaKAoPointDomain(set, k + 1, n + 1, false),
                        output, [&] { return ParseAoOutputPoint(m.B.AOType, output); }));
            }
        }
    }
    // The same condition under which the domains of the MT_ keys were added.
    if (set == 0 && FirmwareFrom(firmware, "A.01"))
        take.Relays(w.Relay.data(), io.MT, QStringLiteral("MT_"));
    return w;
}

// The read-back covers both sets even when one was written, because the decoders expect the whole
// block. The module block is read before the curves, as DecodeQuorvaKAoCurves needs the new
// objects and ranges.
QStringList QuorvaKIOModuleRequests(const TQuorvaKIOModuleWords& w, int set, const QString& firmware)
{
    const std::uint16_t base = set == 0 ? 0x109E : 0x10B0;
    const std::uint16_t objects = set == 0 ? 0x10C2 : 0x10C4;
    const std::uint16_t curves = set == 0 ? 0x10D0 : 0x10E2;
    const std::uint16_t* r = w.Modules.data();
    const QList<std::uint16_t> objectWords(w.Objects.begin(), w.Objects.end());
    QStringList q;
    // Two writes skip the range words 11 and 17: the first carries words 0 to 10, the second words
    // 12 to 16.
    if (!FirmwareFrom(firmware, "1.40")) {
        // The analog ranges are not settable: the range words are left out.
        q << RegisterWriteRequest(base, Slice(r, 0, 11)) << RegisterWriteRequest(base + CWord, Slice(r, CWord, 5))
          << RegisterWriteRequest(objects, objectWords) << Read(0x109E, 0x28);
        return q;
    }
    // From 1.40 up to 3.01 the 18 words, ranges included, go out in one write, and there are no
    // curves to send.
    if (!FirmwareFrom(firmware, "3.01")) {
        q << RegisterWriteRequest(base, Slice(r, 0, 18)) << RegisterWriteRequest(objects, objectWords)
          << Read(0x109E, 0x28);
        return q;
    }
    // From 3.01 the same 18 words are split by function, seven writes without gap or overlap. The
    // last one takes words 14 to 17, the relay words of module C together with its analog input
    // range.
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

// A model index outside 1 to 4 gets the B0 function, not only index 0.
QString QuorvaKModuleTypeRequest(std::uint16_t reg, const QString& type, int modelIndex)
{
    const QList<std::uint16_t> data = TextRegisterWords(type, 1);
    const QString write = RegisterWriteRequest(reg, data);
    // The vendor functions take the layout of function 16: only the code differs.
    const char* function = modelIndex >= 1 && modelIndex <= 4 ? "6A" : "B0";
    // Swaps the two characters of the function code at positions 3 and 4, so a request starting
    // "01,10," goes out starting "01,6A,". This depends on the request text using two digits per
    // byte with a comma between them.
    return write.left(3) + QLatin1String(function) + write.mid(5);
}
