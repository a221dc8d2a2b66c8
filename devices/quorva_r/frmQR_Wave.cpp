#include "frmQR_Wave.h"

#include "FormatSettings.h"
#include "ListExport.h"
#include "SmTrend.h"
#include "frmDeviceUI.h"
#include "frmQuorvaRForm.h"
#include "glbMain.h"
#include "glbQuorvaRLogs.h"
#include "glbQuorvaRWrites.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int Samples = QuorvaR::WaveSamplesPerChannel;
constexpr int TriggerSample = 80;
// Cells of a capture row (after the caption column).
enum { cStamp = 1, cMs = 2, cReason = 3, cData = 4 };

double Days(const QDateTime& when)
{
    return QDate(1899, 12, 30).daysTo(when.date()) + when.time().msecsSinceStartOfDay() / 86400000.0;
}

// The samples of a row's data in record order: V A, I A, V B, I B, V C, I C, 160 each.
QStringList SampleTexts(const QString& data)
{
    QStringList fields;
    QString rest = data;
    for (int i = 0; i < 6 * Samples; ++i) {
        QString field;
        TakeSemicolonField(rest, field);
        fields << field;
    }
    return fields;
}

} // namespace

TFrameQR_Wave::TFrameQR_Wave(const TQuorvaRPageOwner& owner)
    : TFrameQuorvaRPage(owner)
{
    setObjectName(QStringLiteral("FrameQR_Wave"));
    // The capture pages keep their 8 pt design at every text size: they are laid out around their
    // chart frame, whose panes and scales stand at fixed places.
    setProperty(KeepsDesignSize, true);
    ListViewWave = AddListView(QStringLiteral("ListViewWave"),
        { { "No.", 36 }, { "Time Stamp", 126 }, { "ms", 48 }, { "Reason", 258 }, { "Data", 48 } },
        { "1", "2", "3", "4", "5" });
    ListViewWave->setFixedHeight(120);
    // A retrieved capture's samples stand in its row: the column shows their head, Save writes them whole.
    MarkElidedColumn(ListViewWave, cData);
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setStretchFactor(ListViewWave, 0);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel22"));
    auto* buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(0, 0, 0, 0);
    ButtonReadWave = new QPushButton(QStringLiteral("Retrieve Waveform"), panel);
    ButtonReadWave->setObjectName(QStringLiteral("ButtonReadWave"));
    ButtonSaveWave = new QPushButton(QStringLiteral("Save to File"), panel);
    ButtonSaveWave->setObjectName(QStringLiteral("ButtonSaveWave"));
    ButtonRecCurWave = new QPushButton(QStringLiteral("Capture Waveform"), panel);
    ButtonRecCurWave->setObjectName(QStringLiteral("ButtonRecCurWave"));
    MarkCommandControl(ButtonRecCurWave);
    buttons->addWidget(ButtonReadWave);
    buttons->addWidget(ButtonSaveWave);
    buttons->addStretch(1);
    buttons->addWidget(ButtonRecCurWave);
    // Held to the page's designed width, so the capture button stays by the list, not at the far
    // edge of a wide window.
    column->addWidget(panel);
    CapToDesignWidth(panel);
    LabelWaveCaption = new QLabel(QStringLiteral("Caption"), this);
    LabelWaveCaption->setObjectName(QStringLiteral("LabelWaveCaption"));
    // The title of a capture names its time and reasons: it goes on in further lines, never past the view.
    LabelWaveCaption->setWordWrap(true);
    column->addWidget(LabelWaveCaption);
    SmAlarmTrend1 = new TSmAlarmTrend(this);
    SmAlarmTrend1->setObjectName(QStringLiteral("SmAlarmTrend1"));
    SmAlarmTrend1->SetSampleCount(Samples);
    SmAlarmTrend1->SetLastSampleIndex(Samples - 1);
    SmAlarmTrend1->Bipolar = true;
    for (int channel = 0; channel < TSmCustomTrend::ChannelCount; ++channel)
        SmAlarmTrend1->SetChannelVisible(channel, true);
    column->addWidget(SmAlarmTrend1, 1);
    // While no waveform is drawn the room below stays empty, and the buttons stay under the list.
    column->addStretch(0);
    ListViewWave->setCurrentItem(ListViewWave->topLevelItem(0));
    ButtonSaveWave->setEnabled(false);
    ShowChart(false);
    connect(ListViewWave, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewWaveSelectItem(); });
    connect(ButtonReadWave, &QPushButton::clicked, this, [this] { ButtonReadWaveClick(); });
    connect(ButtonSaveWave, &QPushButton::clicked, this, [this] { ButtonSaveWaveClick(); });
    connect(ButtonRecCurWave, &QPushButton::clicked, this, [this] { ButtonRecCurWaveClick(); });
}

void TFrameQR_Wave::ShowChart(bool shown)
{
    LabelWaveCaption->setVisible(shown);
    SmAlarmTrend1->setVisible(shown);
}

int TFrameQR_Wave::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = ListViewWave->selectedItems();
    return selected.isEmpty() ? -1 : ListViewWave->indexOfTopLevelItem(selected.first());
}

void TFrameQR_Wave::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& w)
{
    // The five headers, one per turn of the cyclic reads (only their first ten registers count).
    static const std::pair<std::uint16_t, int> Headers[QuorvaR::WaveRecordCount]
        = { { 0x1680, 10 }, { 0x1A4A, 11 }, { 0x1E14, 10 }, { 0x21DE, 11 }, { 0x25A8, 12 } };
    for (int row = 0; row < QuorvaR::WaveRecordCount; ++row) {
        if (Headers[row].first != start || w.size() != Headers[row].second)
            continue;
        QTreeWidgetItem* item = ListViewWave->topLevelItem(row);
        const QString stamp = DateTimeText(w[0], w[1], w[2], w[3], w[4], w[5]);
        const QString ms = QString::number(w[6]);
        // Another capture in the slot: its samples are no longer the row's.
        if (stamp != item->text(cStamp) || ms != item->text(cMs)) {
            SetCell(item, cData, QString());
            if (row == SelectedRow())
                ListViewWaveSelectItem();
        }
        SetCell(item, cStamp, stamp);
        SetCell(item, cMs, ms);
        SetCell(item, cReason, QuorvaR::WaveReasonText(w[7], w[8], w[9]));
    }
}

void TFrameQR_Wave::UpdatePageEnabling(bool running)
{
    ButtonReadWave->setEnabled(running && Form().WavePendingReads == 0);
    ButtonRecCurWave->setEnabled(running);
}

void TFrameQR_Wave::ListViewWaveSelectItem()
{
    const int row = SelectedRow();
    const bool data = row >= 0 && !ListViewWave->topLevelItem(row)->text(cData).isEmpty();
    ButtonSaveWave->setEnabled(data);
    ShowChart(data);
    if (data)
        ShowWaveGraph();
}

void TFrameQR_Wave::ButtonReadWaveClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    ButtonReadWave->setEnabled(false);
    SetCell(ListViewWave->topLevelItem(row), cData, QString());
    ButtonSaveWave->setEnabled(false);
    ShowChart(false);
    Form().StartWaveRetrieval(row);
}

void TFrameQR_Wave::LogRetrieved()
{
    WaveRetrieved(Form().WaveRecordIndex, Form().WaveText);
}

void TFrameQR_Wave::WaveRetrieved(int row, const QString& samples)
{
    QTreeWidgetItem* item = ListViewWave->topLevelItem(row);
    if (!item)
        return;
    SetCell(item, cData, samples);
    ButtonReadWave->setEnabled(true);
    if (row == SelectedRow())
        ListViewWaveSelectItem();
}

void TFrameQR_Wave::ShowWaveGraph()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const QTreeWidgetItem* item = ListViewWave->topLevelItem(row);
    const TFormQuorvaRForm& form = Form();
    TSmAlarmTrend& chart = *SmAlarmTrend1;
    chart.VoltageRange = form.PtSecondary * 1.414 * form.PtRatio * 4 / 3;
    chart.CurrentRange = form.CurrentInputRating * 1.414 * form.CtRatio * 4 / 3;
    // Record blocks V A, I A, V B, I B, V C, I C to chart channels Volts A, B, C, I A, B, C.
    static const int BlockChannel[6] = { 0, 3, 1, 4, 2, 5 };
    const QStringList fields = SampleTexts(item->text(cData));
    for (int block = 0; block < 6; ++block) {
        QVector<double>& values = chart.ChannelValues[static_cast<std::size_t>(BlockChannel[block])];
        values.resize(Samples);
        for (int i = 0; i < Samples; ++i) {
            double value = 0;
            values[i] = FormatSettings::Current().TryStrToFloat(fields[block * Samples + i], value) ? value : 0;
        }
    }
    const QString stamp = item->text(cStamp);
    const QString ms = item->text(cMs);
    const QString reason = item->text(cReason);
    chart.InfoCaption = item->text(0);
    chart.InfoText = reason;
    chart.TriggerTime = Days(ParseDateTimeText(stamp)) + ms.toInt() / 86400000.0;
    chart.InfoTime = chart.TriggerTime;
    chart.TriggerSampleIndex = TriggerSample;
    chart.SamplePeriod = 1.25 / 86400000.0;
    chart.PixelsPerSample = 15;
    chart.BuildAlarmTimeAxis();
    LabelWaveCaption->setText(
        QStringLiteral("Waveform Graph  [%1]").arg(stamp + QLatin1Char('.') + ms + QLatin1Char(' ') + reason));
    chart.RefreshTrend();
}

void TFrameQR_Wave::ButtonRecCurWaveClick()
{
    Command(QStringLiteral("Are you sure you want to capture waveforms now?"), QuorvaR::CaptureWaveWrite());
}

QList<QStringList> TFrameQR_Wave::WaveRows() const
{
    const int row = SelectedRow();
    const QTreeWidgetItem* item = ListViewWave->topLevelItem(std::max(row, 0));
    const QString dashes = QLatin1Char('\'') + QString(72, QLatin1Char('-'));
    QList<QStringList> rows = { { QStringLiteral("Data from Logrift V2.x") }, { dashes },
        { QStringLiteral("Time of capturing waveform: ") + item->text(cStamp) + QLatin1Char('.') + item->text(cMs) },
        { QStringLiteral("Reason of capturing waveform: ") + item->text(cReason) }, { dashes },
        { "No.", "Volts A", "Volts B", "Volts C", "I A", "I B", "I C" } };
    const QStringList fields = SampleTexts(item->text(cData));
    static const int Block[6] = { 0, 2, 4, 1, 3, 5 }; // V A, V B, V C, I A, I B, I C
    for (int i = 0; i < Samples; ++i) {
        QStringList line { QString::number(i - TriggerSample) };
        for (int block : Block)
            line << fields[block * Samples + i];
        rows.append(line);
    }
    return rows;
}

void TFrameQR_Wave::ButtonSaveWaveClick()
{
    if (SelectedRow() < 0)
        return;
    QString fileName;
    const ListExport::ExportKind kind = ListExport::ChooseExportFile(QString(), fileName);
    if (kind != ListExport::ExportKind::None)
        ListExport::ExportGrid(kind, WaveRows(), fileName);
}
