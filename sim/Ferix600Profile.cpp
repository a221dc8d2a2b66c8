/*
 * Fills one unit of a MeterSim with the registers of a simulated DC meter and keeps them acting
 * like a device through hooks. FromModelText turns a text into a profile; ApplyTo writes its
 * register blocks and then adds the hooks, whose order matters because a later one checks what an
 * earlier one did. A 640 group meter with logging also gets a record log, whose records are
 * computed from their number when asked for and not stored. WriteFerix600Live replaces the fixed
 * readings with a measurement and shares the counter registers with the reset commands.
 */
#include "Ferix600Profile.h"

#include "MeterSim.h"
#include "SimLive.h"

#include <QDateTime>
#include <QVariant>

#include <cmath>
#include <cstring>
#include <tuple>

namespace {

QVector<std::uint16_t> Long(std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    return { static_cast<std::uint16_t>(v >> 16), static_cast<std::uint16_t>(v & 0xFFFF) };
}

// Puts two fields into each of three words, the first in the high byte: 2024-03-05 10:30:00 gives
// 0x1803, 0x050A, 0x1E00. The year counts from 2000 and has to fit one byte.
QVector<std::uint16_t> Packed(int year, int month, int day, int hour, int minute, int second)
{
    return { static_cast<std::uint16_t>((year - 2000) << 8 | month), static_cast<std::uint16_t>(day << 8 | hour),
        static_cast<std::uint16_t>(minute << 8 | second) };
}

} // namespace

// Gives 18 characters, which ApplyTo stores in 9 registers. The firmware is cut or padded to four
// characters so that the part after it keeps its place. Model 622 starts with "GB-0", model 643
// with "HF-3".
QString TFerix600Profile::IdentificationText() const
{
    static const char* const Codes620[3] = { "GA", "GB", "GC" };
    QString code;
    if (Group640())
        code = QStringLiteral("HF-") + QString::number(Model - 640);
    else
        code = QLatin1String(Codes620[qBound(0, Model - 621, 2)]) + QStringLiteral("-0");
    return code + QStringLiteral("1.00") + Firmware.left(4).leftJustified(4, QLatin1Char(' '))
        + QStringLiteral("240315");
}

// The bound of 26 words, thirteen channels of two, limits a record to 29 words whatever the
// register holds. With 0 channel words a record is its time stamp alone.
int TFerix600RecordLog::ChannelWords(const MeterSim& sim) const
{
    return qBound(0, static_cast<int>(sim.Holding(Unit, 0x050A)), 26);
}

int TFerix600RecordLog::PerWindow(const MeterSim& sim) const
{
    if (PerWindowOverride >= 0)
        return PerWindowOverride;
    // A record is three words of time stamp plus its channel words. With the four channel words
    // set by ApplyTo, 120 / 7 gives 17 records, which take 119 of the 120 words.
    return qMin(120 / (3 + ChannelWords(sim)), 255);
}

// Builds a record from its number, the interval and the channels, so asking twice gives the same
// words. With an interval of 15 minutes record 3 is stamped 11:00; a voltage channel then holds
// 3.5 and an energy channel 300.
QVector<std::uint16_t> TFerix600RecordLog::Record(const MeterSim& sim, std::int64_t number) const
{
    const int interval = qMax(1, static_cast<int>(sim.Holding(Unit, 0x0502)));
    const QDateTime t = QDateTime(QDate(2024, 3, 5), QTime(10, 30)).addSecs((number - 1) * interval * 60);
    QVector<std::uint16_t> words = Packed(
        t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(), t.time().second());
    for (int c = 0; c < ChannelWords(sim) / 2; ++c) {
        const std::uint16_t reg = sim.Holding(Unit, 0x050B + 2 * c);
        if (reg <= 0x0204) {
            const float value = static_cast<float>(number) + 0.5f;
            std::uint32_t u = 0;
            std::memcpy(&u, &value, 4);
            words += { static_cast<std::uint16_t>(u >> 16), static_cast<std::uint16_t>(u) };
        } else {
            words += Long(static_cast<std::int32_t>(number * 100));
        }
    }
    return words;
}

// Appends the 16 words of the status block in a fixed order, so a part of another length would
// shift what follows it. An empty log, with Last below First, reports 0 for count, numbers and
// stamps.
void TFerix600RecordLog::RefreshStatus(MeterSim& sim) const
{
    const bool empty = Last < First;
    QVector<std::uint16_t> status = Long(static_cast<std::int32_t>(MaxRecords));
    status += Long(empty ? 0 : static_cast<std::int32_t>(Last - First + 1));
    status += static_cast<std::uint16_t>(PerWindow(sim));
    status += Long(empty ? 0 : static_cast<std::int32_t>(Last));
    status += Long(empty ? 0 : static_cast<std::int32_t>(First));
    const QVector<std::uint16_t> none(3, 0);
    status += empty ? none : Record(sim, Last).mid(0, 3);
    status += empty ? none : Record(sim, First).mid(0, 3);
    status += static_cast<std::uint16_t>(Erasing ? 0x00FE : 0);
    sim.SetHolding(Unit, 0x0700, status);
}

// The low byte of word 3 carries either the number of records in the window or a status such as
// 253, 254 or 255. The branches are tried in order of precedence, and those that answer with a
// status leave Cursor alone, so the next read asks for the same record again.
void TFerix600RecordLog::FillWindow(MeterSim& sim)
{
    ++WindowReads;
    const int perWindow = PerWindow(sim);
    std::int64_t first = Cursor;
    int n = 0;
    QVector<std::uint16_t> records;
    if (Erasing) {
        n = 254;
    } else if (StatusOnce >= 0) {
        n = StatusOnce;
        StatusOnce = -1;
    } else if (Cursor < 1) {
        n = 253;
    } else if (Skipped.contains(Cursor)) {
        n = 255;
    } else {
        if (WrongNumberTimes > 0) {
            --WrongNumberTimes;
            ++first;
        }
        if (first < First)
            first = First;
        // Stops before a skipped record and does not step over it. With record 10 skipped and
        // Cursor at 8, this window holds 8 and 9; the next read finds Cursor at 10 and answers
        // 255. Beyond Last no record is added and the count is 0.
        for (std::int64_t k = first; k <= Last && n < perWindow && !Skipped.contains(k); ++k, ++n)
            records += Record(sim, k);
        Cursor = first + n;
    }
    // Words 1 and 2 carry the first record number and the records start at word 4. A full window
    // of 17 records has 0x1111 in word 3. Records that would run past word 123 are cut off.
    QVector<std::uint16_t> window(124, 0);
    window[1] = static_cast<std::uint16_t>(static_cast<std::uint32_t>(first) >> 16);
    window[2] = static_cast<std::uint16_t>(first & 0xFFFF);
    window[3] = static_cast<std::uint16_t>((perWindow & 0xFF) << 8 | n);
    for (int i = 0; i < records.size() && 4 + i < 124; ++i)
        window[4 + i] = records[i];
    sim.SetHolding(Unit, 0x0600, window);
}

// Stores each channel as a register pair: 0x0200 and 0x0300 give 4, 0x0200, 0x0201, 0x0300,
// 0x0301, then 0xFFFF in the places left. This sets the registers directly and runs no write
// hooks, so the log is not erased as it would be by a request.
void SetFerix600LogChannels(MeterSim& sim, int unit, const QVector<std::uint16_t>& registers)
{
    QVector<std::uint16_t> words(27, 0xFFFF);
    words[0] = static_cast<std::uint16_t>(2 * registers.size());
    for (int i = 0; i < registers.size() && i < 13; ++i) {
        words[1 + 2 * i] = registers[i];
        words[2 + 2 * i] = static_cast<std::uint16_t>(registers[i] + 1);
    }
    sim.SetHolding(unit, 0x050A, words);
}

// Writes the register image first and adds the hooks after it. The result is null for a meter
// without a log. Otherwise the hooks share ownership of the log, so it lives on when the caller
// drops the pointer, as FillFerix600Profile does.
std::shared_ptr<TFerix600RecordLog> TFerix600Profile::ApplyTo(MeterSim& sim, int unit) const
{
    sim.AddUnit(unit);
    const bool g640 = Group640();
    sim.SetText(unit, 0xF000, IdentificationText(), 9);
    sim.SetText(unit, 0xF040, QStringLiteral("FX6-%1-000123").arg(Model), 16);
    // F200: analog-output type, current input code, and from 2.01 of the 640 group the option word.
    QVector<std::uint16_t> f200(10, 0);
    f200[0] = AoTypeCode;
    f200[1] = 1;
    f200[g640 ? 6 : 5] = CurrentInputCode;
    f200[9] = g640 && Firmware >= QLatin1String("2.01") && LoggingOption ? 1 : 0;
    sim.SetHolding(unit, 0xF200, f200);
    sim.SetHolding(unit, 0xF20A, AiHardwareType);

    // The block ends just below the registers handled separately: 21 words reach 0x0114, before
    // the energy at 0x0115, and 34 words reach 0x0121, before the command register at 0x0122.
    QVector<std::uint16_t> general(g640 ? 34 : 21, 0);
    general[0] = Password;
    general[1] = static_cast<std::uint16_t>(unit); // the meter answers where it is
    general[2] = Baudrate;
    if (g640) {
        general[3] = 3; // None 1
        general[4] = 500; // rated current
        general[5] = 75;
        general[7] = 1000; // rated voltage
        general[9] = 1;
        general[11] = 10;
        general[13] = 90;
        general[19] = 2; // relay 1: alarm
        general[20] = 500;
        general[21] = 1;
        general[22] = 1;
        general[23] = 5;
        const QVector<std::uint16_t> setpoint { 0x4348, 0x0000 }; // 200.0
        general[24] = setpoint[0];
        general[25] = setpoint[1];
        general[27] = 500;
        general[33] = 3;
    } else {
        general[3] = 200; // Imax: the shunt is rated above the load it carries
        general[4] = 75; // Umax
        general[6] = 500;
        general[8] = 500;
        general[10] = 60;
        general[11] = 1; // alarm on voltage
        general[13] = 5;
        general[15] = 0x4348; // 200.0
        general[17] = 0x0000; // low limit 0.0
        general[19] = 0x43C8; // high limit 400.0
    }
    sim.SetHolding(unit, 0x0100, general);
    if (!g640) {
        sim.SetHolding(unit, 0x0115, Long(1234567)); // energy, hundredths of kWh
        sim.SetHolding(unit, 0x0117, { 1000, 5 });
    } else {
        sim.SetHolding(unit, 0x0125, DiTypes);
        sim.SetHolding(unit, 0x012A, { 1, 80, 1000, 0, 80, 1000 });
        sim.SetHolding(unit, 0x0130, 0);
    }

    // Readings.
    sim.SetFloat(unit, 0x0200, Voltage);
    sim.SetFloat(unit, 0x0202, Current);
    if (g640) {
        sim.SetFloat(unit, 0x0204, Power);
        sim.SetFloat(unit, 0x0206, 12.5f); // AO 1
        sim.SetFloat(unit, 0x0208, 2.5f); // AO 2
        sim.SetLong(unit, 0x020A, 4321); // DI 1 counter
        sim.SetLong(unit, 0x020C, 17);
        sim.SetFloat(unit, 0x020E, 7.25f); // AI 1
        sim.SetFloat(unit, 0x0210, 13.5f);
        // Four energies, then four charges. In both groups the third number is the sum of the
        // first two and the fourth their difference: 123456 + 2345 = 125801 and 123456 - 2345 =
        // 121111.
        const std::int32_t energy[8] = { 123456, 2345, 125801, 121111, 98765, 432, 99197, 98333 };
        for (int k = 0; k < 8; ++k)
            sim.SetHolding(unit, 0x0300 + 2 * k, Long(energy[k]));
        QVector<std::uint16_t> max;
        QVector<std::uint16_t> min;
        const float maxima[3] = { 250.5f, 9.875f, 2.2f };
        const float minima[3] = { 210.25f, 0.5f, 0.1f };
        for (int k = 0; k < 3; ++k) {
            const auto bits = [](float f) {
                std::uint32_t u = 0;
                std::memcpy(&u, &f, 4);
                return QVector<std::uint16_t> { static_cast<std::uint16_t>(u >> 16), static_cast<std::uint16_t>(u) };
            };
            max += bits(maxima[k]) + Packed(2024, 3, 1 + k, 10, 20, 30);
            min += bits(minima[k]) + Packed(2024, 2, 1 + k, 1, 2, 3);
        }
        sim.SetHolding(unit, 0x0400, max);
        sim.SetHolding(unit, 0x0460, min);
        sim.SetHolding(unit, 0x0284, { 2024, 3, 15, 12, 30, 45 });
        // Word 2 is the interval read by Record, and word 10 the length read by ChannelWords. The
        // two pairs after it choose the voltage, recorded as a float, and the register at 0x0300,
        // recorded as a count.
        QVector<std::uint16_t> log(37, 0xFFFF);
        log[0] = 1;
        log[1] = 1;
        log[2] = 15;
        const QVector<std::uint16_t> start = Packed(2024, 3, 5, 10, 30, 0);
        const QVector<std::uint16_t> end = Packed(2025, 3, 5, 10, 30, 0);
        for (int k = 0; k < 3; ++k) {
            log[3 + k] = start[k];
            log[6 + k] = end[k];
        }
        log[9] = 0x0800;
        log[10] = 4;
        log[11] = 0x0200;
        log[12] = 0x0201;
        log[13] = 0x0300;
        log[14] = 0x0301;
        sim.SetHolding(unit, 0x0500, log);
        sim.SetHolding(unit, 0x0700, QVector<std::uint16_t>(16, 0));
        sim.SetHolding(unit, 0x0600, QVector<std::uint16_t>(124, 0));
        sim.SetHolding(unit, 0x0129, 0);
    } else {
        sim.SetFloat(unit, 0x0204, 3.2f); // analog output
        sim.SetFloat(unit, 0x0206, Power);
    }
    // The plus joins two lists of two words and adds no numbers: 12345 goes to 0x0280 and 6789 to
    // 0x0282. WriteFerix600Live counts up from the same two values.
    sim.SetHolding(unit, 0x0280, Long(12345) + Long(6789));

    for (int k = 0; k < 2; ++k)
        sim.SetCoil(unit, k, k == 0);
    for (int k = 0; k < (g640 ? 2 : 4); ++k)
        sim.SetDiscrete(unit, k, k == 1);

    // An acknowledged General write with a new address moves the meter there.
    sim.AddWriteHook(SimBank::Holding, 0x0101, 1, [&sim](const SimWrite& write) {
        if (write.Start > 0x0101 || write.Start + write.Values.size() <= 0x0101)
            return;
        // In a write that starts at 0x0100 the address is at index 1. The reply was built before
        // the hooks run, so it still carries the old address. MoveUnit refuses an address that is
        // already taken.
        const int address = write.Values[0x0101 - write.Start];
        if (address != write.Unit && address >= 1 && address <= 247)
            sim.MoveUnit(write.Unit, address);
    });

    // The 640 group's reset commands: 10 at 0x0122 clears the four energies, at 0x0127 the four
    // charges; the command register reads 0 again.
    if (g640)
        for (const auto& [command, counters] : { std::pair { 0x0122, 0x0300 }, std::pair { 0x0127, 0x0308 } })
            sim.AddWriteHook(SimBank::Holding, command, 1, [&sim, command, counters](const SimWrite& write) {
                // The value is already stored when the hook runs, so it is read back from the
                // register. Once the counters are live, MeterSim::RefreshLive notices that they
                // were cleared and lets them count on from 0.
                if (sim.Holding(write.Unit, command) == 10)
                    sim.SetHolding(write.Unit, counters, QVector<std::uint16_t>(8, 0));
                sim.SetHolding(write.Unit, command, 0);
            });

    InstallFerix600LiveHooks(sim);
    if (!g640 || Firmware < QLatin1String("2.01") || !LoggingOption)
        return nullptr;
    auto log = std::make_shared<TFerix600RecordLog>();
    log->Unit = unit;
    log->RefreshStatus(sim);
    sim.AddReadHook(SimBank::Holding, 0x0700, 16, [&sim, log](int u, int, int) {
        if (u == log->Unit)
            log->RefreshStatus(sim);
    });
    sim.AddReadHook(SimBank::Holding, 0x0600, 124, [&sim, log](int u, int start, int count) {
        // FillWindow moves Cursor on, so it runs just for a read of the exact block. A read of
        // another range returns what the registers already hold and loses no records.
        if (u == log->Unit && start == 0x0600 && count == 124)
            log->FillWindow(sim);
    });
    sim.AddWriteHook(SimBank::Holding, 0x0600, 4, [log](const SimWrite& write) {
        if (write.Unit != log->Unit || write.Start != 0x0600 || write.Values.size() != 4)
            return;
        ++log->Requests;
        log->Cursor = static_cast<std::int64_t>(static_cast<std::uint32_t>(write.Values[1]) << 16 | write.Values[2]);
    });
    // The log is the meter's: it goes with the meter to a new address.
    sim.AddWriteHook(SimBank::Holding, 0x0101, 1, [&sim, log](const SimWrite& write) {
        const int address = write.Start <= 0x0101 ? write.Values.value(0x0101 - write.Start) : 0;
        // This hook must be added after the one that moves the unit, since hooks run in the order
        // they were added. The old address being gone and the new one present shows that the move
        // took place; after a refused move the log stays where it is.
        if (write.Unit == log->Unit && !sim.HasUnit(log->Unit) && sim.HasUnit(address))
            log->Unit = address;
    });
    const auto erase = [log] {
        log->First = 1;
        log->Last = 0;
    };
    sim.AddWriteHook(SimBank::Holding, 0x0129, 1, [log, erase](const SimWrite& write) {
        if (write.Unit == log->Unit && write.Start == 0x0129 && write.Values.value(0) == 0x00AA)
            erase();
    });
    sim.AddWriteHook(SimBank::Holding, 0x0501, 36, [log, erase](const SimWrite& write) {
        // A new set-up of the log (not the enable word alone) clears it.
        if (write.Unit == log->Unit)
            erase();
    });
    return log;
}

// "Ferix 641:2.01" gives model 641 with firmware 2.01 and no logging, because a stated firmware
// needs ":L" for the option. A number outside the two groups leaves the default model, but the
// firmware part still counts.
TFerix600Profile TFerix600Profile::FromModelText(const QString& model)
{
    TFerix600Profile profile;
    QString name = model.section(QLatin1Char(':'), 0, 0).trimmed();
    const QString firmware = model.section(QLatin1Char(':'), 1, 1).trimmed();
    const QString option = model.section(QLatin1Char(':'), 2, 2).trimmed();
    if (name.startsWith(QLatin1String("Ferix"), Qt::CaseInsensitive))
        name = name.mid(5).trimmed();
    bool ok = false;
    const int number = name.toInt(&ok);
    if (ok && ((number >= 621 && number <= 623) || (number >= 641 && number <= 643)))
        profile.Model = number;
    if (!firmware.isEmpty()) {
        profile.Firmware = firmware;
        profile.LoggingOption = option.compare(QLatin1String("L"), Qt::CaseInsensitive) == 0;
    } else if (!profile.Group640()) {
        profile.Firmware = QStringLiteral("1.10");
        profile.LoggingOption = false;
    }
    return profile;
}

void FillFerix600Profile(MeterSim& sim, int unit, const QString& model)
{
    TFerix600Profile::FromModelText(model).ApplyTo(sim, unit);
}

namespace {

// The maxima (0x0400) and minima (0x0460) of the 640 group: voltage, current and power as floats,
// each with a packed time stamp after it.
constexpr TSimExtremeForm FerixExtreme { TSimExtremeForm::Packed, false, true };

// The live hooks serve the whole simulator and also see writes to units of other kinds, where the
// same registers may mean something else. Two registers hold the first four characters of the
// identification, enough to tell.
bool IsFerix600Unit(const MeterSim& sim, int unit)
{
    const QString id = sim.Text(unit, 0xF000, 2);
    return id.startsWith(QLatin1String("HF")) || id.startsWith(QLatin1String("GA"))
        || id.startsWith(QLatin1String("GB")) || id.startsWith(QLatin1String("GC"));
}

} // namespace

void InstallFerix600LiveHooks(MeterSim& sim)
{
    // Several units can be filled in one simulator. Without this mark each further ApplyTo would
    // add the same hooks again.
    if (sim.property("Ferix600LiveHooks").toBool())
        return;
    sim.setProperty("Ferix600LiveHooks", true);
    // The clock written runs on from there; 10 at 0x0123 or 0x0124 resets the device or the load
    // run-time, 10 at 0x0128 the maxima and minima, which the next measurement restarts.
    SimAcceptClockWrites(sim, 0x0284, false, IsFerix600Unit);
    for (const auto& [command, counter] : { std::pair { 0x0123, 0x0280 }, std::pair { 0x0124, 0x0282 } })
        sim.AddWriteHook(SimBank::Holding, command, 1, [&sim, command, counter](const SimWrite& write) {
            if (!IsFerix600Unit(sim, write.Unit))
                return;
            if (sim.Holding(write.Unit, command) == 10)
                sim.SetLong(write.Unit, counter, 0);
            sim.SetHolding(write.Unit, command, 0);
        });
    sim.AddWriteHook(SimBank::Holding, 0x0128, 1, [&sim](const SimWrite& write) {
        if (!IsFerix600Unit(sim, write.Unit))
            return;
        if (sim.Holding(write.Unit, 0x0128) == 10) {
            SimResetExtremes(sim, write.Unit, 0x0400, 3, true, true, FerixExtreme);
            SimResetExtremes(sim, write.Unit, 0x0460, 3, false, true, FerixExtreme);
        }
        sim.SetHolding(write.Unit, 0x0128, 0);
    });
}

// Chooses the register layout by the identification text, so ApplyTo must have filled the unit
// before. It can run again and again: declaring a counter a second time keeps its offset.
void WriteFerix600Live(MeterSim& sim, int unit, const TSimMeasurement& m)
{
    const bool g640 = sim.Text(unit, 0xF000, 1).startsWith(QLatin1String("HF"));
    // A DC load: phase A's voltage and current, their product the power (its "apparent" power).
    const double kw = m.V[0] * m.I[0] / 1000.0;
    sim.SetFloat(unit, 0x0200, static_cast<float>(m.V[0]));
    sim.SetFloat(unit, 0x0202, static_cast<float>(m.I[0]));
    sim.SetFloat(unit, g640 ? 0x0204 : 0x0206, static_cast<float>(kw));
    const auto hundredths = [](double v) { return SimSignedLong(v * 100.0); };
    // Run-times in hundredths of an hour: the device's and the load's, which has always run; they
    // go on from a reset.
    sim.DeclareLiveCounters(unit, 0x0280, 2);
    // Seconds divided by 36 are hundredths of an hour, so after 3600 seconds the device run-time
    // reads 12345 + 100 = 12445.
    sim.SetLong(unit, 0x0280, static_cast<std::uint32_t>(12345 + std::lround(m.Seconds / 36)));
    sim.SetLong(unit, 0x0282, static_cast<std::uint32_t>(6789 + std::lround(m.Seconds / 36)));
    // The energy and charge counters count that power and current, and go on from what the program
    // presets or resets.
    const double energy = m.PhaseKVAh[0];
    // The 620 group ends here, as ApplyTo gives it one energy counter and no charges, extremes or
    // clock.
    if (!g640) {
        sim.DeclareLiveCounters(unit, 0x0115, 1);
        sim.SetLong(unit, 0x0115, hundredths(energy));
        return;
    }
    const double charge = m.PhaseAh[0];
    sim.DeclareLiveCounters(unit, 0x0300, 8);
    sim.SetLong(unit, 0x0300, hundredths(energy));
    // With the second energy at 0, the sum and the difference in the third and fourth place both
    // equal the first. The charges follow the same pattern.
    sim.SetLong(unit, 0x0302, 0);
    sim.SetLong(unit, 0x0304, hundredths(energy));
    sim.SetLong(unit, 0x0306, hundredths(energy));
    sim.SetLong(unit, 0x0308, hundredths(charge));
    sim.SetLong(unit, 0x030A, 0);
    sim.SetLong(unit, 0x030C, hundredths(charge));
    sim.SetLong(unit, 0x030E, hundredths(charge));
    // Maxima and minima of voltage, current and power since the start or the last reset.
    const double present[3] = { m.V[0], m.I[0], kw };
    // The step between entries has to match ApplyTo, which lays out five words each, two for the
    // value and three for its stamp: voltage at 0x0400, current at 0x0405, power at 0x040A.
    for (int k = 0; k < 3; ++k)
        for (const auto& [address, maximum] : { std::pair { 0x0400, true }, std::pair { 0x0460, false } })
            SimKeepExtreme(sim, unit, address + FerixExtreme.Size() * k, m, present[k], maximum, true, FerixExtreme);
    sim.SetHolding(unit, 0x0284, SimStampWords(sim.DeviceClock(unit, m.Seconds)));
}
