/*
 * Looks meter families up in one table whose rows hold the functions that fill a unit, write a
 * measurement, check a model and, for some families, tell the tariff in force. Applying a profile
 * checks the model, fills the unit and leaves a refresh callback with the simulator; that callback
 * draws a reading from the unit's own load model and hands it to the row's live writer. A caller
 * with a measurement of its own reaches the same writer directly. Names and help text come from
 * the same table, so a new row shows up in both.
 */
#include "SimProfiles.h"

#include "Ferix600Profile.h"
#include "MeterSim.h"
#include "Ombrel850Profile.h"
#include "QuorvaKLive.h"
#include "QuorvaKProfile.h"
#include "QuorvaPProfile.h"
#include "QuorvaProfile.h"
#include "QuorvaRProfile.h"
#include "SimLive.h"

#include <QDateTime>

#include <cmath>
#include <memory>

namespace {

// Takes the text before the first ':', drops the family prefix whatever its case and returns
// capitals: "Ferix 643:2.20" with prefix "Ferix" gives "643". The second trim lets a space follow
// the prefix or not. Names to compare with must therefore be written in capitals.
QString ModelName(const QString& model, const char* prefix = nullptr)
{
    QString name = model.section(QLatin1Char(':'), 0, 0).trimmed();
    if (prefix && name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
        name = name.mid(static_cast<int>(qstrlen(prefix))).trimmed();
    return name.toUpper();
}

// A model named from `names`, or a code of two letters from `codes` with any variant digit (or
// none), or from `numbered` with one of `digits`.
bool KnownName(const QString& name, std::initializer_list<const char*> names, std::initializer_list<const char*> codes,
    std::initializer_list<const char*> numbered = {}, const char* digits = "")
{
    // Text such as ":3.36" names no model and passes; the fill function then gets that text as it
    // is.
    if (name.isEmpty())
        return true;
    for (const char* n : names)
        if (name == QLatin1String(n))
            return true;
    // With "CA" in `codes`, "CA" and "CA7" pass and "CA77" does not. With "CP" in `numbered` and
    // digits "1234", "CP3" passes but "CP" and "CP5" do not.
    const QString code = name.left(2);
    const bool digit = name.size() == 3 && name.at(2).isDigit();
    for (const char* c : codes)
        if (code == QLatin1String(c) && (name.size() == 2 || digit))
            return true;
    for (const char* c : numbered)
        if (code == QLatin1String(c) && digit && QByteArray(digits).contains(name.at(2).toLatin1()))
            return true;
    return false;
}

bool AnyModel(const QString&)
{
    return true;
}

bool KnowsQuorvaK(const QString& model)
{
    // The KZ (variant 6) is made only with the letter codes CR and CX.
    const QString name = ModelName(model, "Quorva ");
    // Two calls because the digit sets differ: CP6 is refused and CR6 accepted. The second leaves
    // names and codes empty, so it adds only CR and CX.
    return KnownName(name, { "K", "KD", "KT", "KV", "KZ" }, { "CA", "CB", "CC", "CD", "CG", "CH", "CM", "CN" },
               { "CP", "CU" }, "1234")
        || KnownName(name, {}, {}, { "CR", "CX" }, "12346");
}

bool KnowsQuorvaP(const QString& model)
{
    return KnownName(ModelName(model, "Quorva-"), { "P3", "P4", "P5", "P6" }, { "FA", "FB", "FC", "FD", "FE", "FL" },
        { "FP", "FU" }, "123456");
}

bool KnowsFerix600(const QString& model)
{
    return KnownName(ModelName(model, "Ferix"), { "621", "622", "623", "641", "642", "643" }, {});
}

bool KnowsQuorva(const QString& model)
{
    // No prefix is dropped, since the names themselves start with it: "Quorva-S" would shrink to
    // "-S" and match nothing.
    return KnownName(ModelName(model), { "QUORVA", "QUORVA-S", "QUORVA-G", "QUORVA-S-G", "AA", "AB", "AC", "AD" }, {});
}

bool KnowsOmbrel850(const QString& model)
{
    return KnownName(ModelName(model, "Ombrel"), { "851", "852", "861", "HC1", "HC2", "HS1" }, {});
}

bool KnowsQuorvaR(const QString& model)
{
    // BA to BD are listed as full names, so a digit after them, as in "BA1", is refused.
    return KnownName(ModelName(model, "Quorva-"), { "R4", "R5", "R6", "R7", "BA", "BB", "BC", "BD" }, {});
}

// One line per meter family.
const SimProfile Profiles[] = {
    { "Generic", FillGenericProfile, WriteGenericLive, "firmware 1.00", AnyModel, "any model text" },
    { "QuorvaK", FillQuorvaKProfile, WriteQuorvaKLive,
        "firmware after a second ':' as the meter reports it: 1.40, 2.01, 2.10, 3.01, 3.02, 3.18, 3.20, 3.36,\n"
        "3.53, or 1.01 on CR and CX meters, which the program reads as A.01 (every page, High-Speed Metering).\n"
        "Default: the newest, a Quorva K CR1 with A.01. Examples: QuorvaK, QuorvaK:KD, QuorvaK:KZ:1.01,\n"
        "QuorvaK:K:3.36.",
        KnowsQuorvaK,
        "K, KD, KT, KV, KZ, or a model code with any variant digit\n"
        "(CA, CB, CC, CD, CG, CH, CM, CN) or with its variant digit\n"
        "(CP1 .. CP4, CU1 .. CU4, CR1 .. CR4, CR6, CX1 .. CX4, CX6)",
        QuorvaKTariff },
    { "QuorvaP", FillQuorvaPProfile, WriteQuorvaPLive,
        "firmware after ':' as the meter reports it: below 2.01 and up to 3.00 the older register map, from\n"
        "3.01 the newer one, 3.12 with the DO control output. Default: a Quorva-P5 with 3.12. Examples:\n"
        "QuorvaP, QuorvaP:P3:2.50, QuorvaP:FP5:1.20.",
        KnowsQuorvaP, "P3, P4, P5, P6, or a model code (FA, FB, FC, FD, FE, FL, FP1 .. FP6, FU1 .. FU6)",
        QuorvaPTariff },
    { "Ferix600", FillFerix600Profile, WriteFerix600Live,
        "621, 622, 623 are the 620 group and 641, 642, 643 the 640 group, with or without \"Ferix \";\n"
        "firmware after a second ':' (1.50, 2.01, 2.11, 2.20) and ':L' for the record-log option.\n"
        "Default: Ferix 643 with 2.20 and the option (620 group: 1.10). Examples: Ferix600, Ferix600:621,\n"
        "Ferix600:641:1.50, Ferix600:642:2.11:L.",
        KnowsFerix600, "621, 622, 623, 641, 642, 643" },
    { "Quorva", FillQuorvaProfile, WriteQuorvaLive,
        "\":1A\" after the model gives a 1 A meter (else 5 A); firmware 1.02. Default: a Quorva (AB).\n"
        "Examples: Quorva, Quorva:Quorva-S, Quorva:Quorva-S:1A.",
        KnowsQuorva, "Quorva, Quorva-S, Quorva-G, Quorva-S-G, AA, AB, AC, AD" },
    { "Ombrel850", FillOmbrel850Profile, WriteOmbrel850Live,
        "with or without \"Ombrel \"; firmware after ':' as the meter reports it (2.01, 2.07 and from 2.40\n"
        "an 851 runs as an 852 without harmonics; 2.10 seals, 2.60 net module type). Default: an Ombrel 852\n"
        "with 2.60. Examples: Ombrel850, Ombrel850:861:1.10, Ombrel850:HC1:2.20.",
        KnowsOmbrel850, "851, 852, 861, HC1, HC2, HS1", Ombrel850Tariff },
    { "QuorvaR", FillQuorvaRProfile, WriteQuorvaRLive,
        "with or without \"Quorva-\"; \":1A\" after the model gives a 1 A meter (else 5 A); firmware 1.23,\n"
        "software 4.56. Default: a Quorva-R7. Examples: QuorvaR, QuorvaR:R4, QuorvaR:R5:1A.",
        KnowsQuorvaR, "R4, R5, R6, R7, BA, BB, BC, BD", QuorvaRTariff },
};

} // namespace

QStringList SimProfileNames()
{
    QStringList names;
    for (const SimProfile& p : Profiles)
        names.append(QString::fromLatin1(p.Family));
    return names;
}

QString SimProfileHelp()
{
    QString text;
    // The models as the refusal of an unknown one lists them, then the rest.
    for (const SimProfile& p : Profiles)
        text += QStringLiteral("  %1: models %2;\n    %3\n")
                    .arg(QString::fromLatin1(p.Family),
                        QString::fromLatin1(p.ModelList).replace(QLatin1Char('\n'), QStringLiteral("\n    ")),
                        QString::fromLatin1(p.Models).replace(QLatin1Char('\n'), QStringLiteral("\n    ")));
    return text;
}

bool ApplySimProfile(MeterSim& sim, int unit, const QString& family, const QString& model, QString* why)
{
    for (const SimProfile& p : Profiles) {
        if (family.compare(QLatin1String(p.Family), Qt::CaseInsensitive) == 0) {
            // Refused before AddUnit, so an unknown model leaves the simulator untouched. Line
            // breaks in the model list become spaces to keep the reason on one line.
            if (!p.Knows(model)) {
                if (why)
                    *why = QStringLiteral("unknown model %1 of profile %2 (models: %3)")
                               .arg(model.section(QLatin1Char(':'), 0, 0), QLatin1String(p.Family),
                                   QString::fromLatin1(p.ModelList).replace(QLatin1Char('\n'), QLatin1Char(' ')));
                return false;
            }
            sim.AddUnit(unit);
            p.Fill(sim, unit, model);
            // Shared ownership keeps the load model alive as long as the callback exists, and
            // copies of the callback go on using the same one, with its state.
            auto load = std::make_shared<TSimLoadModel>(static_cast<unsigned>(unit));
            const SimProfileLive live = p.Live;
            const SimProfileTariff tariff = p.Tariff;
            sim.SetLiveRefresh(unit, [load, live, tariff](MeterSim& s, int id, double seconds) {
                // The tariff is set before At() makes the reading, so that its energy counts under
                // the tariff in force at that moment. The meter's clock gets whole seconds, 12.7
                // becoming 12, while At() gets the time unrounded. Families without a tariff
                // function skip this.
                if (tariff)
                    load->SetTariff(tariff(s, id, s.DeviceClock(id, std::floor(seconds))));
                live(s, id, load->At(seconds));
            });
            return true;
        }
    }
    if (why)
        *why = QStringLiteral("unknown profile %1 (known: %2)")
                   .arg(family, SimProfileNames().join(QStringLiteral(", ")));
    return false;
}

// Neither adds the unit nor compares `family` with the profile the unit was filled from, so the
// caller must pass the matching one. No tariff is worked out here either.
bool WriteSimProfileMeasurement(MeterSim& sim, int unit, const QString& family, const TSimMeasurement& m)
{
    for (const SimProfile& p : Profiles) {
        if (family.compare(QLatin1String(p.Family), Qt::CaseInsensitive) == 0) {
            p.Live(sim, unit, m);
            return true;
        }
    }
    return false;
}

QString SimIdentificationText(const QString& letters, QChar digit, const QString& firmware)
{
    // Cutting and then padding fixes the width of each variable field, so the parts add up to
    // 2+1+1+4+4+6 = 18. "CR", '1' and "A.01" give "CR-1HW01A.01240117".
    QString text = letters.left(2).leftJustified(2, QLatin1Char(' '));
    text += QLatin1Char('-');
    text += digit;
    text += QStringLiteral("HW01");
    text += firmware.left(4).leftJustified(4, QLatin1Char(' '));
    text += QStringLiteral("240117");
    return text;
}

void FillGenericProfile(MeterSim& sim, int unit, const QString& model)
{
    // Identification block.
    sim.SetText(unit, 0x0000, model.isEmpty() ? QStringLiteral("Generic") : QStringLiteral("Generic ") + model, 8);
    // The fields adjoin: the name's eight registers end at 0x0007, the firmware's two at 0x0009,
    // and the serial number takes 0x000A and 0x000B. The unit number is added to it, so unit 5
    // gets 20260006.
    sim.SetText(unit, 0x0008, QStringLiteral("1.00"), 2);
    sim.SetLong(unit, 0x000A, 20260001u + static_cast<std::uint32_t>(unit));
    // Readings: phase voltages, currents, frequency.
    const float readings[] = { 230.1f, 229.8f, 231.0f, 5.0f, 4.9f, 5.1f, 50.0f };
    for (int i = 0; i < 7; ++i)
        sim.SetFloat(unit, 0x0100 + 2 * i, readings[i], SimBank::Input);
    sim.SetCoil(unit, 0, false);
    sim.SetCoil(unit, 1, false);
    sim.SetDiscrete(unit, 0, true);
    sim.SetDiscrete(unit, 1, false);
}

void WriteGenericLive(MeterSim& sim, int unit, const TSimMeasurement& m)
{
    // Keep the order and count of the readings in FillGenericProfile, or values land in each
    // other's registers. Currents are divided by 24, so 120 is stored as 5.
    const double readings[] = { m.V[0], m.V[1], m.V[2], m.I[0] / 24, m.I[1] / 24, m.I[2] / 24, m.Frequency };
    for (int i = 0; i < 7; ++i)
        sim.SetFloat(unit, 0x0100 + 2 * i, static_cast<float>(readings[i]), SimBank::Input);
}
