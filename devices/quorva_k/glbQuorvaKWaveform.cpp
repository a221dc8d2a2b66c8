/*
 * Turns the replies of the meter's waveform log into a list of captures and into sample texts, and
 * builds the requests that fetch both. The generation derived from the firmware decides registers,
 * scaling and flow. G1 reads a record and its 48 sample blocks directly, while G2 and G3 select a
 * record and a window and then read on window by window. StatusReply starts listing or a pending
 * transfer, and WindowReply carries it on, each returning the next requests to send. Progress
 * between replies lives in the shared TQuorvaKWaveformLogState, so replies must be handed in as
 * they arrive.
 */
#include "glbQuorvaKWaveform.h"

#include "glbMain.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKReads.h"

#include <charconv>
#include <cmath>

namespace {

constexpr std::uint16_t WindowValid = 11;
constexpr std::uint16_t MemoryErasing = 170;
// Layout used by UpdateRow and QuorvaKWaveReasonText: words 0-5 date and time, 6 milliseconds, 7
// manual trigger, 8-10 digital input edges, 11-13 sag, swell and over-current.
constexpr int HeaderWords = 14;
constexpr int G1Rows = 8;

QString Shortest(double value)
{
    // Adding 0 turns a rounded -0 into 0.
    return QString::number(value + 0.0, 'g', 15);
}

QString ShortestFloat(float value)
{
    // to_chars writes the fewest digits that read back as the same float and adds no terminating
    // zero, hence the explicit length below.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return QString::fromLatin1(text, static_cast<int>(result.ptr - text));
}

// Bits 0 to 2 stand for phases A to C and higher bits are ignored: 5 gives "A/C", 0 gives an empty
// text.
QString PhaseText(std::uint16_t bits)
{
    QStringList phases;
    for (int p = 0; p < 3; ++p)
        if (bits >> p & 1)
            phases += QString(QLatin1Char(static_cast<char>('A' + p)));
    return phases.join(QLatin1Char('/'));
}

QString StatusText(std::uint16_t newest, std::uint16_t status)
{
    QString text = QString::number(newest);
    if (status == MemoryErasing)
        text += QStringLiteral(" (Memory is being erased)");
    return text;
}

// QList::value yields 0 past the end, so a short reply gives a header filled up with zeros instead
// of an access out of range.
std::array<std::uint16_t, HeaderWords> Header(const QList<std::uint16_t>& words, int from)
{
    std::array<std::uint16_t, HeaderWords> header {};
    for (int k = 0; k < HeaderWords; ++k)
        header[static_cast<std::size_t>(k)] = words.value(from + k);
    return header;
}

} // namespace

// "A.01" is tested first, so a firmware that passes both tests counts as G3.
TQuorvaKWaveGeneration QuorvaKWaveGeneration(const QString& firmware)
{
    if (FirmwareFrom(firmware, "A.01"))
        return TQuorvaKWaveGeneration::G3;
    return FirmwareFrom(firmware, "3.01") ? TQuorvaKWaveGeneration::G2 : TQuorvaKWaveGeneration::G1;
}

// A divisor, used for G2 voltage samples only: G1 has a fixed factor and G3 takes its coefficient
// from the meter.
double QuorvaKWaveKV(const QString& firmware)
{
    return FirmwareFrom(firmware, "3.20") ? 36.2511 : 37.59105;
}

// Divisor for G2 current samples. The order of the tests matters: the first input flag outranks
// the second, and the input type and Ct2Raw count only when neither flag is set.
double QuorvaKWaveKI(const TQuorvaKWaveScaling& s)
{
    if (s.CurrentInputFlags[0])
        return FirmwareFrom(s.Firmware, "3.21") ? 14427.15 : 15869.87;
    if (s.CurrentInputFlags[1]) {
        if (FirmwareFrom(s.Firmware, "3.21"))
            return 20291.1;
        return FirmwareFrom(s.Firmware, "3.20") ? 22068.6 : 15869.87;
    }
    if (s.CurrentInputType == 200) {
        if (s.Ct2Raw == 100)
            return 9267.44;
        return s.Ct2Raw == 80 ? 7414.289 : 18514.68;
    }
    return 1683.153;
}

QString QuorvaKWaveSampleText(TQuorvaKWaveGeneration gen, const TQuorvaKWaveScaling& s,
    const TQuorvaKWaveformLogState& state, int block, std::int16_t raw)
{
    if (block < 0 || block > 11)
        return QStringLiteral("0");
    // The twelve blocks are two groups of six, each with three voltage blocks followed by three
    // current blocks: 0-2 and 6-8 are voltage, 3-5 and 9-11 current.
    const bool voltage = block % 6 < 3;
    double value = 0;
    switch (gen) {
    case TQuorvaKWaveGeneration::G1:
        value = voltage ? raw * s.PtRatio * 0.420675 : raw * s.CtRatio * 0.01463866;
        break;
    case TQuorvaKWaveGeneration::G2:
        value = voltage ? raw * s.PtRatio / QuorvaKWaveKV(s.Firmware) : raw * s.CtRatio / QuorvaKWaveKI(s);
        break;
    case TQuorvaKWaveGeneration::G3:
        value = voltage ? raw * s.PtRatio * state.VoltageCoefficient : raw * s.CtRatio * state.CurrentCoefficient;
        break;
    }
    // The current rounding mode is to nearest with halves to even.
    const double step = voltage ? 10.0 : 1000.0;
    // Voltages keep one decimal, currents three. A G1 voltage sample of 100 with ratio 1 is
    // 42.0675; times 10 it rounds to 421 and the text is "42.1".
    return Shortest(std::nearbyint(value * step) / step);
}

QString QuorvaKWaveReasonText(const std::uint16_t* h, TQuorvaKWaveGeneration gen)
{
    QStringList parts;
    if (h[7] == 1)
        parts += QStringLiteral("Manual trigger");
    const int first[3] = { 111, 211, 311 };
    const int inputs[3] = { 6, 4, 4 };
    for (int m = 0; m < 3; ++m)
        for (int d = 0; d < inputs[m]; ++d) {
            // Each input takes two bits, lowest input first; 0 and 3 add no text. A word of 9
            // (binary 1001) in h[8] reports DI 111 from OFF to ON and DI 112 from ON to OFF.
            const int edge = h[8 + m] >> (2 * d) & 3;
            if (edge == 1)
                parts += QStringLiteral("Trigger by DI %1 from OFF to ON").arg(first[m] + d);
            else if (edge == 2)
                parts += QStringLiteral("Trigger by DI %1 from ON to OFF").arg(first[m] + d);
        }
    const char* const causes[3] = { "Trigger by Voltage Sag", "Trigger by Voltage Swell", "Trigger by Over-Current" };
    for (int c = 0; c < 3; ++c) {
        const std::uint16_t word = h[11 + c];
        // For G1 the word is a plain flag and must be exactly 1. Later generations hold a phase
        // mask in the low three bits, so 5 adds "(A/C)" to the cause.
        if (gen == TQuorvaKWaveGeneration::G1) {
            if (word == 1)
                parts += QString::fromLatin1(causes[c]);
        } else if (word & 7) {
            parts += QStringLiteral("%1 (%2)").arg(QString::fromLatin1(causes[c]), PhaseText(word));
        }
    }
    return parts.join(QStringLiteral("; "));
}

// Writes the record number to register 801F, then reads 18 words from 801E. That reply brings the
// newest record, the selected record and the header, which StatusReply tells from a plain status
// reply by its length.
QStringList QuorvaKWaveG1RecordRequests(int record)
{
    QStringList requests { QStringLiteral("01,10,80,1F,00,01,02") + WordHexFields(static_cast<std::uint16_t>(record)),
        QStringLiteral("01,03,80,1E,00,12") };
    return requests;
}

// Writes record and window to the first two registers of the area that QuorvaKWaveWindowRead
// reads, so the reply repeats both and WindowReply can match it to what was asked.
QString QuorvaKWaveSelectRequest(TQuorvaKWaveGeneration gen, int record, int window)
{
    return (gen == TQuorvaKWaveGeneration::G3 ? QStringLiteral("01,10,8F,00,00,02,04")
                                              : QStringLiteral("01,10,8E,00,00,02,04"))
        + WordHexFields(static_cast<std::uint16_t>(record)) + WordHexFields(static_cast<std::uint16_t>(window));
}

QString QuorvaKWaveWindowRead(TQuorvaKWaveGeneration gen)
{
    return gen == TQuorvaKWaveGeneration::G3 ? QStringLiteral("01,03,8F,00,00,44")
                                             : QStringLiteral("01,03,8E,00,00,44");
}

TQuorvaKWaveformLog::TQuorvaKWaveformLog(TQuorvaKWaveformLogState& state, TQuorvaKWaveGeneration gen)
    : S(state)
    , Gen(gen)
{
    for (int r = 1; r <= G1Rows; ++r)
        Rows.append(TQuorvaKWaveRow(QString::number(r)));
    // -1 means no status has been seen yet. It differs from any reported number, so the first
    // status reply loads the list even when the log is empty.
    S.NewestRecord = -1;
}

QStringList TQuorvaKWaveformLog::SelectAndRead(int record, int window) const
{
    return { QuorvaKWaveSelectRequest(Gen, record, window), QuorvaKWaveWindowRead(Gen) };
}

// The header must hold 14 words and the row must exist. An empty caption keeps the present one.
void TQuorvaKWaveformLog::UpdateRow(int row, const std::uint16_t* h, const QString& caption)
{
    TQuorvaKWaveRow& r = Rows[row];
    if (!caption.isEmpty())
        r.Caption = caption;
    const QString stamp = DateTimeText(h[0], h[1], h[2], h[3], h[4], h[5]);
    const QString ms = QString::number(h[6]);
    // Another capture under the same number: its samples are not this one's.
    if (r.Stamp != stamp || r.Ms != ms)
        r.Data.clear();
    r.Stamp = stamp;
    r.Ms = ms;
    r.Reason = QuorvaKWaveReasonText(h, Gen);
}

void TQuorvaKWaveformLog::EndRetrieval()
{
    S.Retrieving = false;
    S.RetrievalEnded = false;
    // Stays set until the next Retrieve clears it.
    EndedNow = true;
}

QStringList TQuorvaKWaveformLog::StatusReply(const QList<std::uint16_t>& words, const TQuorvaKWaveScaling&)
{
    QStringList requests;
    if (Gen == TQuorvaKWaveGeneration::G1) {
        const int newest = words.value(0);
        StatusCaption = QString::number(newest);
        if (newest != S.NewestRecord) {
            if (S.NewestRecord < 0)
                S.NewestRecord = 0;
            // Only records that have a row of the list are asked for.
            for (int n = S.NewestRecord + 1; n <= newest && n <= Rows.size(); ++n)
                requests += QuorvaKWaveG1RecordRequests(n);
            S.NewestRecord = newest;
            // Rows beyond the newest record keep their caption only. With newest 3, rows 4 to 8
            // are emptied, so captures the meter no longer reports do not linger.
            for (int r = newest; r < Rows.size(); ++r)
                Rows[r] = TQuorvaKWaveRow { Rows[r].Caption };
        }
        if (words.size() == 18) {
            // The row comes from the reply itself, not from the request. Record numbers start at
            // 1, rows at 0, and a record without a row is ignored.
            S.RetrievalRow = words.value(1) - 1;
            if (S.RetrievalRow >= 0 && S.RetrievalRow < Rows.size()) {
                const auto header = Header(words, 2);
                UpdateRow(S.RetrievalRow, header.data(), QString());
            }
        }
        return requests;
    }

    const std::uint16_t status = words.value(0);
    const int newest = words.value(1);
    StatusCaption = StatusText(static_cast<std::uint16_t>(newest), status);
    if (S.Retrieving) {
        if (S.RetrievalEnded) {
            EndRetrieval();
            return requests;
        }
        // The transfer starts, or starts again after a request was given up: from window 1
        // with no samples, so that none is stored twice or out of place.
        const int sampleWindows = S.Points128 ? 240 : 120;
        S.WindowNumber = 1;
        S.RecordsPerWindow = 1;
        // Window 1 carries the header and the sample windows follow it, so the total is 121 or
        // 241.
        S.WindowTotal = sampleWindows + 1;
        S.WindowsDone = 0;
        S.SampleText.clear();
        S.WindowsLeft = sampleWindows;
        Progress = 0;
        return SelectAndRead(S.RetrievalRow + 1, 1);
    }
    if (newest == S.NewestRecord) {
        ListComplete = true;
        return requests;
    }
    ListComplete = false;
    if (S.NewestRecord < 0) {
        S.NewestRecord = 0;
        // Drops the rows the constructor made for G1, since from here the row count tells how many
        // records are already listed.
        Rows.clear();
    }
    S.NewestRecord = newest;
    // While the list is loaded, this field holds the first record number of the expected window,
    // not a window number; the window asked for is then 0.
    S.WindowNumber = static_cast<int>(Rows.size()) + 1;
    const int missing = S.NewestRecord - static_cast<int>(Rows.size());
    if (missing < 1)
        return requests;
    S.RecordsPerWindow = Gen == TQuorvaKWaveGeneration::G2 ? 4 : 2;
    // Rounds up to whole windows: 5 missing records at 4 per window give 8, which means two
    // windows.
    S.WindowTotal = (missing + S.RecordsPerWindow - 1) / S.RecordsPerWindow * S.RecordsPerWindow;
    S.WindowsDone = 0;
    return SelectAndRead(S.WindowNumber, 0);
}

QStringList TQuorvaKWaveformLog::WindowReply(const QList<std::uint16_t>& words, const TQuorvaKWaveScaling& scaling)
{
    QStringList requests;
    // A window reply is exactly 68 words: record, window, status, newest record and 64 words of
    // content. The fixed indexes below rely on this check.
    if (words.size() != 68)
        return requests;
    const int record = words[0];
    const int window = words[1];
    const std::uint16_t status = words[2];
    StatusCaption = StatusText(words[3], status);

    if (!S.Retrieving) {
        if (record == S.WindowNumber && window == 0 && status == WindowValid) {
            const bool g2 = Gen == TQuorvaKWaveGeneration::G2;
            // The last window can have room for more headers than there are records, so the loop
            // stops at the newest one.
            for (int j = 0; j < S.RecordsPerWindow && record + j <= S.NewestRecord; ++j) {
                // G2 headers start at words 4, 20, 36 and 52; the two G3 headers start at 10 and
                // 32.
                const auto header = Header(words, g2 ? 4 + 16 * j : 10 + 22 * j);
                const int n = record + j;
                const int row = n - 1;
                // A record already listed is updated in place, so a repeated window adds no second
                // row.
                if (row < Rows.size()) {
                    UpdateRow(row, header.data(), QString::number(n));
                } else {
                    TQuorvaKWaveRow added { QString::number(n) };
                    Rows.append(added);
                    UpdateRow(static_cast<int>(Rows.size()) - 1, header.data(), QString());
                }
            }
            S.WindowsDone += S.RecordsPerWindow;
            if (S.WindowsDone < S.WindowTotal) {
                S.WindowNumber += S.RecordsPerWindow;
                // The meter answers a repeated read with the next window.
                requests += QuorvaKWaveWindowRead(Gen);
            }
        } else if (status == WindowValid) {
            // The reply belongs to another record or window, so the expected one is selected
            // afresh instead of reading on from the wrong place.
            requests += SelectAndRead(S.WindowNumber, 0);
        }
        return requests;
    }

    // The list may have changed since Retrieve. Marking the end here also keeps the branch that
    // indexes Rows from running with a missing row.
    if (S.RetrievalRow < 0 || S.RetrievalRow >= Rows.size())
        S.RetrievalEnded = true;
    // A wrong record or window is asked for again, and nothing is stored or counted. An invalid
    // status ends the retrieval.
    if (record != S.RetrievalRow + 1 || window != S.WindowNumber || status != WindowValid || S.RetrievalEnded) {
        if (status != WindowValid)
            S.RetrievalEnded = true;
        if (!S.RetrievalEnded)
            requests += SelectAndRead(S.RetrievalRow + 1, S.WindowNumber);
    } else {
        TQuorvaKWaveRow& row = Rows[S.RetrievalRow];
        // Window 1 must come before the samples: for G3 it brings the coefficients that
        // QuorvaKWaveSampleText multiplies with. A coefficient that is not finite counts as 0,
        // while the row still shows the received value.
        if (window == 1) {
            const bool g3 = Gen == TQuorvaKWaveGeneration::G3;
            const auto header = Header(words, g3 ? 10 : 4);
            UpdateRow(S.RetrievalRow, header.data(), QString::number(record));
            if (g3) {
                const float hz = RegistersToFloat(words[4], words[5]);
                const float uk = RegistersToFloat(words[6], words[7]);
                const float ik = RegistersToFloat(words[8], words[9]);
                S.VoltageCoefficient = std::isfinite(uk) ? uk : 0.0;
                S.CurrentCoefficient = std::isfinite(ik) ? ik : 0.0;
                row.Hz = ShortestFloat(hz);
                row.Uk = ShortestFloat(uk);
                row.Ik = ShortestFloat(ik);
            }
        } else {
            const int perBlock = S.Points128 ? 20 : 10;
            // Samples start at window 2. With 10 windows per block, windows 2 to 11 are block 0
            // and window 121 is block 11; with 20 per block, window 241 is block 11.
            const int block = (window - 2) / perBlock;
            for (int k = 4; k < 68; ++k)
                S.SampleText += QLatin1Char(';')
                    + QuorvaKWaveSampleText(Gen, scaling, S, block, static_cast<std::int16_t>(words[k]));
            if (--S.WindowsLeft == 0) {
                // Each sample was added with a leading separator, so the first character is
                // dropped. The row gets its data only once all sample windows are in, never a
                // partial text.
                row.Data = S.SampleText.mid(1);
                S.SampleText.clear();
                S.RetrievalEnded = true;
            }
        }
        ++S.WindowsDone;
        Progress = static_cast<int>(std::lround(100.0 * S.WindowsDone / S.WindowTotal));
        if (S.WindowsDone >= S.WindowTotal)
            S.RetrievalEnded = true;
        else if (!S.RetrievalEnded) {
            ++S.WindowNumber;
            requests += QuorvaKWaveWindowRead(Gen);
        }
    }
    if (S.RetrievalEnded)
        EndRetrieval();
    return requests;
}

bool TQuorvaKWaveformLog::Retrieve(int row, bool points128, QStringList& requests)
{
    // Before the first status reply NewestRecord is -1, so every row is refused.
    if (row < 0 || row >= Rows.size() || row > S.NewestRecord - 1)
        return false;
    Rows[row].Data.clear();
    S.SampleText.clear();
    EndedNow = false;
    // G1 gets all its requests at once: the record selection, then 48 reads of 64 words from 8030
    // to 8BF0. QuorvaKWaveG1SampleBlock collects the replies, and Retrieving is not set.
    if (Gen == TQuorvaKWaveGeneration::G1) {
        S.WindowsLeft = 48;
        requests += QuorvaKWaveG1RecordRequests(row + 1);
        for (int i = 0; i < 48; ++i)
            requests += QStringLiteral("01,03") + WordHexFields(static_cast<std::uint16_t>(0x8030 + 64 * i))
                + QStringLiteral(",00,40");
        return true;
    }
    S.Points128 = Gen == TQuorvaKWaveGeneration::G3 && points128;
    S.WindowsLeft = S.Points128 ? 240 : 120;
    S.RetrievalRow = row;
    // No request is added for G2 and G3: the next status reply sees this flag and starts the
    // transfer at window 1.
    S.Retrieving = true;
    S.RetrievalEnded = false;
    Progress = 0;
    return true;
}

bool IsQuorvaKWaveG1SampleBlock(std::uint16_t start, int count)
{
    return count == 64 && start > 0x8020 && start < 0x8C2F;
}

namespace {

// The function code, start register and count (or 0) of a request text; false when it is none.
bool RequestFields(const QString& request, int& function, int& start, int& count)
{
    // Register and count are each two hex byte fields joined before conversion: "80" and "1F"
    // become 801F.
    const QStringList f = request.split(QLatin1Char(','));
    if (f.size() < 6)
        return false;
    bool ok[3] = {};
    function = f[1].toInt(&ok[0], 16);
    start = (f[2] + f[3]).toInt(&ok[1], 16);
    count = (f[4] + f[5]).toInt(&ok[2], 16);
    return ok[0] && ok[1] && ok[2];
}

} // namespace

bool IsQuorvaKWaveG1SampleRead(const QString& request)
{
    int function = 0;
    int start = 0;
    int count = 0;
    return RequestFields(request, function, start, count) && function == 3
        && IsQuorvaKWaveG1SampleBlock(static_cast<std::uint16_t>(start), count);
}

// Recognises what QuorvaKWaveG1RecordRequests and the G1 branch of Retrieve produce: the selection
// write, the 18-word read and the sample reads.
bool IsQuorvaKWaveG1Request(const QString& request)
{
    int function = 0;
    int start = 0;
    int count = 0;
    if (!RequestFields(request, function, start, count))
        return false;
    return IsQuorvaKWaveG1SampleRead(request) || (function == 0x10 && start == 0x801F)
        || (function == 3 && start == 0x801E && count == 18);
}

// Adds one reply of 64 samples to the text and returns true only when the last awaited block is
// in; the finished text is then in state.SampleText. Samples are appended in order of arrival, so
// the replies must come in register order.
bool QuorvaKWaveG1SampleBlock(TQuorvaKWaveformLogState& state, const TQuorvaKWaveScaling& scaling, std::uint16_t start,
    const QList<std::uint16_t>& words)
{
    // A block nobody asked for (no retrieval waits) is left alone.
    if (!IsQuorvaKWaveG1SampleBlock(start, static_cast<int>(words.size())) || state.WindowsLeft <= 0)
        return false;
    for (int j = 0; j < 64; ++j) {
        const int k = start - 0x8030 + j;
        // G1 has 256 samples per block: a reply starting at 8130 has offset 256 and is block 1.
        // Registers below 8030 get block -1, which yields the text "0".
        const int block = k >= 0 ? k / 256 : -1;
        state.SampleText += QLatin1Char(';')
            + QuorvaKWaveSampleText(
                TQuorvaKWaveGeneration::G1, scaling, state, block, static_cast<std::int16_t>(words[j]));
    }
    if (--state.WindowsLeft > 0)
        return false;
    state.SampleText.remove(0, 1);
    return true;
}
