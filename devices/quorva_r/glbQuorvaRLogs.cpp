/*
 * Plans the block reads of the meter's trend ring and waveform records and turns the replies'
 * register words into scaled text. The text functions rely on how the plans cut the logs: trend
 * blocks begin at a record, wave blocks at a multiple of 80 samples. Nothing is kept between
 * calls.
 */
#include "glbQuorvaRLogs.h"

#include "FormatSettings.h"
#include "glbMain.h"

#include <algorithm>
#include <cmath>

namespace QuorvaR {

namespace {

QString Read(int start, int count)
{
    return QStringLiteral("00,03") + WordHexFields(static_cast<std::uint16_t>(start))
        + WordHexFields(static_cast<std::uint16_t>(count));
}

// Records first..last-1 of the ring in reads of at most 17 records.
void PlanRecords(QStringList& plan, int first, int last)
{
    // 17 records are 119 registers; 18 would be 126, over the 125 that one Modbus read may ask
    // for.
    constexpr int PerRead = 17;
    for (int record = first; record < last; record += PerRead) {
        const int records = std::min(PerRead, last - record);
        plan << Read(TrendRingStart + 7 * record, 7 * records);
    }
}

double Rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

} // namespace

QStringList TrendReadPlan(int pointer)
{
    QStringList plan;
    if (pointer < 1 || pointer > TrendRecordCount)
        return plan;
    // In a full ring the record to be written next is the oldest. Pointer 20 gives 19 reads for
    // records 20 to 335, then 2 for records 0 to 19; pointer 336 leaves this part empty.
    PlanRecords(plan, pointer, TrendRecordCount); // the older part
    PlanRecords(plan, 0, pointer); // the newer part
    return plan;
}

QString TrendBlockText(const QList<std::uint16_t>& words, double ptRatio, double ctRatio)
{
    QString text;
    for (qsizetype n = 0; n < words.size(); ++n) {
        const double raw = words[n];
        // Odd words scale with the voltage ratio, even ones after word 0 with the current ratio.
        // Words 5000 and 2300 at ratio 1 give ";230;50".
        const int position = static_cast<int>(n % 7);
        const double value = position == 0 ? raw / 100 : position % 2 == 1 ? raw * ptRatio / 10 : raw * ctRatio / 1000;
        text.prepend(QLatin1Char(';') + FloatToStr(value));
    }
    return text;
}

QStringList WaveReadPlan(int record)
{
    QStringList plan;
    if (record < 0 || record >= WaveRecordCount)
        return plan;
    for (int i = 0; i < WaveBlockCount; ++i)
        plan << Read(WaveStart + 10 + WaveRecordSize * record + WaveBlockSize * i, WaveBlockSize);
    return plan;
}

QString WaveBlockText(std::uint16_t start, const QList<std::uint16_t>& words, double ptRatio, double ctRatio)
{
    // Block 3 of record 1 starts 1210 registers after the first sample, so position is 240 and
    // channel 1, a current.
    const int position = (start - (WaveStart + 10)) % WaveRecordSize;
    QString text;
    for (qsizetype j = 0; j < words.size(); ++j) {
        const int channel = (position + static_cast<int>(j)) / WaveSamplesPerChannel;
        const double raw = static_cast<std::int16_t>(words[j]);
        const double value
            = channel % 2 == 0 ? Rounded(raw * ptRatio * 0.3571, 1) : Rounded(raw * ctRatio * 0.004343, 3);
        text += QLatin1Char(';') + FloatToStr(value);
    }
    return text;
}

QString WaveReasonText(std::uint16_t diTriggers, std::uint16_t alarmTriggers, std::uint16_t manual)
{
    QStringList parts;
    for (int d = 1; d <= 4; ++d) {
        // Two bits per input: 0x0009 holds 1 for DI 1 and 2 for DI 2. The values 0 and 3 add no
        // text.
        const int change = (diTriggers >> (2 * (d - 1))) & 3;
        if (change == 1)
            parts << QStringLiteral("Trigger by DI %1 from OFF to ON").arg(d);
        else if (change == 2)
            parts << QStringLiteral("Trigger by DI %1 from ON to OFF").arg(d);
    }
    for (int k = 0; k < 16; ++k) {
        if (alarmTriggers & (1u << k))
            parts << QStringLiteral("Trigger by Alarm ID %1").arg(k + 1);
    }
    if (manual == 1)
        parts << QStringLiteral("Manual trigger");
    return parts.join(QStringLiteral("; "));
}

} // namespace QuorvaR
