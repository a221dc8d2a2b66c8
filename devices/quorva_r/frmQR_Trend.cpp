#include "frmQR_Trend.h"

#include "FormatSettings.h"
#include "ListExport.h"
#include "SmTrend.h"
#include "frmDeviceUI.h"
#include "frmQuorvaRForm.h"
#include "glbMain.h"
#include "glbQuorvaRLogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int Records = QuorvaR::TrendRecordCount;

double Days(const QDateTime& when)
{
    return QDate(1899, 12, 30).daysTo(when.date()) + when.time().msecsSinceStartOfDay() / 86400000.0;
}

QString IntervalText(int minutes)
{
    return QStringLiteral("Logging data interval is %1 minutes").arg(minutes);
}

// The stored values of the ring, oldest record first, each as frequency, V A, V B, V C, I A, I B, I C.
QList<QStringList> RecordTexts(const QString& trendText)
{
    QList<QStringList> records(Records, QStringList(7));
    QString rest = trendText;
    // The text runs from the newest record back, each record's words last first.
    static const int WordColumn[7] = { 6, 3, 5, 2, 4, 1, 0 }; // I C, V C, I B, V B, I A, V A, frequency
    for (int r = Records - 1; r >= 0; --r) {
        for (int column : WordColumn) {
            QString field;
            TakeSemicolonField(rest, field);
            records[r][column] = field;
        }
    }
    return records;
}

} // namespace

TFrameQR_Trend::TFrameQR_Trend(const TQuorvaRPageOwner& owner)
    : TFrameQuorvaRPage(owner)
{
    setObjectName(QStringLiteral("FrameQR_Trend"));
    // The capture pages keep their 8 pt design at every text size: they are laid out around their
    // chart frame, whose panes and scales stand at fixed places.
    setProperty(KeepsDesignSize, true);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel49"));
    auto* buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(0, 0, 0, 0);
    ButtonReadTrend = new QPushButton(QStringLiteral("Retrieve Trending"), panel);
    ButtonReadTrend->setObjectName(QStringLiteral("ButtonReadTrend"));
    ButtonSaveTrend = new QPushButton(QStringLiteral("Save to File"), panel);
    ButtonSaveTrend->setObjectName(QStringLiteral("ButtonSaveTrend"));
    buttons->addWidget(ButtonReadTrend);
    buttons->addWidget(ButtonSaveTrend);
    buttons->addStretch(1);
    auto* column = static_cast<QVBoxLayout*>(layout());
    // At the top also while the chart is hidden and nothing below takes the page's height.
    column->addWidget(panel, 0, Qt::AlignTop);
    LabelTrendCaption = new QLabel(QStringLiteral("Caption"), this);
    LabelTrendCaption->setObjectName(QStringLiteral("LabelTrendCaption"));
    // The title of a capture names its time and reasons: it goes on in further lines, never past the view.
    LabelTrendCaption->setWordWrap(true);
    // Caption and chart right under the buttons: the chart keeps its size, so the room below them
    // stays empty rather than going to the caption (which drew its text in the middle of it).
    column->addWidget(LabelTrendCaption, 0, Qt::AlignTop);
    SmTrend1 = new TSmTrend(this);
    SmTrend1->setObjectName(QStringLiteral("SmTrend1"));
    SmTrend1->SetSampleCount(Records + 1);
    SmTrend1->SetLastSampleIndex(Records);
    for (int channel = 0; channel < TSmCustomTrend::ChannelCount; ++channel)
        SmTrend1->SetChannelVisible(channel, true);
    column->addWidget(SmTrend1, 0, Qt::AlignTop | Qt::AlignLeft);
    column->addStretch(1);
    ButtonSaveTrend->setEnabled(false);
    LabelTrendCaption->hide();
    SmTrend1->hide();
    connect(ButtonReadTrend, &QPushButton::clicked, this, [this] { ButtonReadTrendClick(); });
    connect(ButtonSaveTrend, &QPushButton::clicked, this, [this] { ButtonSaveTrendClick(); });
}

void TFrameQR_Trend::UpdatePageEnabling(bool running)
{
    ButtonReadTrend->setEnabled(running && Form().TrendPendingReads == 0);
}

void TFrameQR_Trend::ButtonReadTrendClick()
{
    ButtonReadTrend->setEnabled(false);
    ButtonSaveTrend->setEnabled(false);
    LabelTrendCaption->hide();
    SmTrend1->hide();
    Form().StartTrendRetrieval();
}

void TFrameQR_Trend::TrendRetrieved()
{
    ButtonReadTrend->setEnabled(true);
    ButtonSaveTrend->setEnabled(true);
    LabelTrendCaption->show();
    SmTrend1->show();
    ShowTrendGraph();
}

void TFrameQR_Trend::ShowTrendGraph()
{
    const TFormQuorvaRForm& form = Form();
    TSmTrend& chart = *SmTrend1;
    chart.VoltageRange = form.PtSecondary * form.PtRatio * 4 / 3;
    chart.CurrentRange = form.CurrentInputRating * form.CtRatio * 4 / 3;
    const QList<QStringList> records = RecordTexts(form.TrendText);
    // Chart channels: Volts A, B, C, then I A, B, C; the record's columns after the frequency.
    static const int ChannelColumn[TSmCustomTrend::ChannelCount] = { 1, 2, 3, 4, 5, 6 };
    for (int channel = 0; channel < TSmCustomTrend::ChannelCount; ++channel) {
        QVector<double>& values = chart.ChannelValues[static_cast<std::size_t>(channel)];
        values.resize(Records + 1);
        for (int r = 0; r < Records; ++r) {
            double value = 0;
            values[r] = FormatSettings::Current().TryStrToFloat(records[r][ChannelColumn[channel]], value) ? value : -1;
        }
    }
    const int minutes = form.TrendIntervalMinutes;
    const double step = minutes * 60.0 / 86400.0;
    chart.InfoCaption.clear();
    chart.TimeSpan = step * (Records - 1);
    chart.TimePerPixel = step / 15;
    chart.EndTime = Days(form.TrendNewestTime);
    chart.SampleTimes.resize(Records + 1);
    for (int i = 0; i < Records; ++i)
        chart.SampleTimes[i] = chart.EndTime - (Records - 1 - i) * step;
    LabelTrendCaption->setText(QStringLiteral("Trending Graph  [%1]").arg(IntervalText(minutes)));
    chart.RefreshTrend();
}

QList<QStringList> TFrameQR_Trend::TrendRows() const
{
    const TFormQuorvaRForm& form = Form();
    const QString dashes = QLatin1Char('\'') + QString(72, QLatin1Char('-'));
    QList<QStringList> rows = { { QStringLiteral("Data from Logrift V2.x") }, { dashes },
        { QStringLiteral("Time of the newest trending record: ") + DateTimeToText(form.TrendNewestTime) },
        { IntervalText(form.TrendIntervalMinutes) }, { dashes },
        { "No.", "Freq", "Volts A", "Volts B", "Volts C", "I A", "I B", "I C" } };
    const QList<QStringList> records = RecordTexts(form.TrendText);
    for (int r = 0; r < Records; ++r)
        rows.append(QStringList { QString::number(r) } + records[r]);
    return rows;
}

void TFrameQR_Trend::ButtonSaveTrendClick()
{
    QString fileName;
    const ListExport::ExportKind kind = ListExport::ChooseExportFile(QString(), fileName);
    if (kind != ListExport::ExportKind::None)
        ListExport::ExportGrid(kind, TrendRows(), fileName);
}
