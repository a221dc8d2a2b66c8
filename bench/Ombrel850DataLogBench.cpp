// Ombrel 850 data-log read: a read of 64,000 records is 6,400 windows of 10 records (24-byte
// records), each taken in by the Data Log page's reply handling (window reply, then the log's info
// block, which asks for the next window). Prints the time per window over the first and the last
// hundred windows and their ratio (a window must cost as much at the end of a read as at its start),
// and the same windows copied by a plain loop into a flat record store (the reference) with the
// page's time per window against it.
//
//   bench_ombrel850_datalog [windows]
#include "Prompts.h"
#include "frmOmb850_DataLog.h"
#include "frmOmbrel850.h"
#include "frmOmbrel850Form.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <vector>

namespace {

constexpr int Records = 10;
constexpr int RecordWords = 12; // record number, time stamp, three float items, one more word
constexpr int Span = 100;

QVector<std::uint16_t> WindowReply(std::uint32_t start)
{
    QVector<std::uint16_t> w(124, 0);
    w[0] = 0; // log 1
    w[1] = Records << 8;
    w[2] = static_cast<std::uint16_t>(start >> 16);
    w[3] = static_cast<std::uint16_t>(start);
    for (int k = 0; k < Records; ++k) {
        std::uint16_t* r = w.data() + 4 + RecordWords * k;
        const std::uint32_t number = start + static_cast<std::uint32_t>(k);
        r[0] = static_cast<std::uint16_t>(number >> 16);
        r[1] = static_cast<std::uint16_t>(number);
        r[2] = 0x1801;
        r[3] = 0x1108;
        r[4] = 0x0F00;
        const auto bits = std::bit_cast<std::uint32_t>(230.0f + static_cast<float>(number % 10));
        for (int item = 0; item < 3; ++item) {
            r[5 + 2 * item] = static_cast<std::uint16_t>(bits >> 16);
            r[6 + 2 * item] = static_cast<std::uint16_t>(bits);
        }
    }
    return w;
}

QVector<std::uint16_t> InfoReply(std::uint32_t used)
{
    return { 0, 0xFFFF, static_cast<std::uint16_t>(used >> 16), static_cast<std::uint16_t>(used), 24, 0, 0x1801, 0x1108,
        0x0F00, 0x1801, 0x1108, 0x0F00 };
}

struct TFigures {
    double FirstUs = 0;
    double LastUs = 0;
    double AllUs = 0;
};

TFigures Summarise(const std::vector<qint64>& ns)
{
    TFigures f;
    const auto n = static_cast<int>(ns.size());
    qint64 first = 0;
    qint64 last = 0;
    qint64 all = 0;
    for (int k = 0; k < n; ++k) {
        all += ns[static_cast<std::size_t>(k)];
        if (k < Span)
            first += ns[static_cast<std::size_t>(k)];
        if (k >= n - Span)
            last += ns[static_cast<std::size_t>(k)];
    }
    f.FirstUs = first / 1000.0 / std::min(n, Span);
    f.LastUs = last / 1000.0 / std::min(n, Span);
    f.AllUs = all / 1000.0 / std::max(n, 1);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int windows = argc > 1 ? std::max(QByteArray(argv[1]).toInt(), Span) : 6400;
    const auto used = static_cast<std::uint32_t>(windows * Records);
    ScriptedPrompts asked;

    TFormOmbrel850Form form(nullptr, 1, DeviceWindowClassOf<TFormOmbrel850>());
    form.FormCreate();
    auto* window = static_cast<TFormOmbrel850*>(form.DeviceWindow);
    // The first pages are not wanted: the Data Log page is chosen at once.
    window->TimerOnShow->stop();
    QTreeWidgetItem* node = window->TreeViewData->findItems(QStringLiteral("Data Log"), Qt::MatchExactly).value(0);
    window->TreeViewData->setCurrentItem(node);
    auto* page = qobject_cast<TFrameOmb850_DataLog*>(window->PageFrame);
    if (!page) {
        std::fprintf(stderr, "no Data Log page\n");
        return 1;
    }
    form.PowerDecimals = 3;
    form.DataLogItemLists[0] = { QStringLiteral("2002: R1> Volts AN (Incoming)"),
        QStringLiteral("2004: R1> Volts BN (Incoming)"), QStringLiteral("2006: R1> Volts CN (Incoming)") };
    form.DeliverRegisters(0x3C00, InfoReply(used));
    page->ComboDataCount->setCurrentIndex(2); // 64000 records from a start record
    page->EditStartRecord->setText(QStringLiteral("1"));
    asked.Answer(PromptAnswer::Yes);
    page->ButtonReadAllClick();
    if (!page->IsReadingLog()) {
        std::fprintf(stderr, "the read did not start\n");
        return 1;
    }

    // Ours: each window as the connection hands it over, then its info block.
    std::vector<qint64> ours;
    ours.reserve(static_cast<std::size_t>(windows));
    QElapsedTimer timer;
    for (int w = 0; w < windows; ++w) {
        const auto start = static_cast<std::uint32_t>(w * Records);
        const QVector<std::uint16_t> reply = WindowReply(start);
        // The meter answers the window that was asked for.
        form.DataLogLastWindowStart[0] = start;
        form.CommandQueue.clear();
        timer.start();
        form.DeliverRegisters(0x3B00, reply);
        form.DeliverRegisters(0x3C00, InfoReply(used));
        ours.push_back(timer.nsecsElapsed());
    }
    const bool complete = !page->IsReadingLog() && page->Model->Records().Filled(page->Model->rowCount() - 1);

    // Reference: the same replies copied into a flat store of the read's rows.
    std::vector<std::uint16_t> store(static_cast<std::size_t>(used) * RecordWords);
    std::vector<qint64> plain;
    plain.reserve(static_cast<std::size_t>(windows));
    qint64 sum = 0;
    for (int w = 0; w < windows; ++w) {
        const QVector<std::uint16_t> reply = WindowReply(static_cast<std::uint32_t>(w * Records));
        timer.start();
        const std::uint32_t first = static_cast<std::uint32_t>(reply[2]) << 16 | reply[3];
        const int count = reply[1] >> 8;
        std::copy_n(
            reply.begin() + 4, count * RecordWords, store.begin() + static_cast<std::ptrdiff_t>(first) * RecordWords);
        sum += store[static_cast<std::size_t>(first) * RecordWords + 1];
        plain.push_back(timer.nsecsElapsed());
    }

    const TFigures o = Summarise(ours);
    const TFigures r = Summarise(plain);
    std::printf("Ombrel 850 data-log read: %d windows of %d records (%u records)%s\n", windows, Records, used,
        complete ? "" : " -- READ DID NOT COMPLETE");
    std::printf("  ours:      first %d %.2f us/window, last %d %.2f us/window, ratio last/first %.2f\n", Span,
        o.FirstUs, Span, o.LastUs, o.LastUs / std::max(o.FirstUs, 1e-9));
    std::printf("  reference: first %d %.3f us/window, last %d %.3f us/window (plain copy, checksum %lld)\n", Span,
        r.FirstUs, Span, r.LastUs, static_cast<long long>(sum));
    std::printf("  ours / reference over all windows: %.1f (%.2f us against %.3f us)\n",
        o.AllUs / std::max(r.AllUs, 1e-9), o.AllUs, r.AllUs);
    return complete ? 0 : 1;
}
