/*
 * Lists the waveform captures a meter holds, fetches the samples of one, draws them and exports
 * them. Register replies enter at ShowRegisterReply and go to Log; Apply queues the requests Log
 * returns and then brings the widgets up to date. A G1 read ends through G1SamplesComplete or
 * G1ReadGivenUp instead. The samples stay in the row as one semicolon-separated text, which the
 * chart and the export both cut into blocks of HalfSamples() values. List row r stands for
 * Log->Rows[r] throughout.
 */
#include "frmQKF_Waveform.h"

#include "ListExport.h"
#include "Prompts.h"
#include "SmTrend.h"
#include "WrapRow.h"
#include "cstQuorvaK.h"
#include "frmDeviceUI.h"
#include "frmQuorvaKForm.h"
#include "glbMain.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The values serve both as list columns and as indexes into the texts array of ShowRows, so the
// two orders must agree. cHz to cIk stay together at the end because the constructor hides them as
// one range.
enum Column { cNo, cStamp, cMs, cReason, cData, cHz, cUk, cIk };

const char* const ValidRecordText = "Please select a valid record.";
const char* const WaveReadFailedText = "The meter did not answer a part of the waveform. Retrieval stopped.";
const char* const CaptureQuestion = "Are you sure you want to capture waveforms now?";
const char* const ClearQuestion = "Are you sure you want to clear all of the waveform record?";

// Gives the days since 30 December 1899 with the time of day as the fraction: 1 January 1900 at
// 12:00 gives 2 + 0.5 = 2.5. An invalid date counts as 0 days.
double Days(const QDateTime& when)
{
    return QDate(1899, 12, 30).daysTo(when.date()) + when.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

TFrameQKF_Waveform::TFrameQKF_Waveform(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKPage(owner)
{
    // This page keeps its 8 pt design at every text size, as the meter's other capture pages do: it is
    // laid out around its chart frame, whose panes and scales stand at fixed places.
    setProperty(KeepsDesignSize, true);
    // The generation is settled once, from the firmware version known when the page is built. Log
    // has to exist before the list, whose rows are made from its captions.
    const TQuorvaKWaveGeneration gen = QuorvaKWaveGeneration(Form().FirmwareVersion);
    Log = std::make_unique<TQuorvaKWaveformLog>(Form().WaveformLogState, gen);

    QStringList captions;
    for (const TQuorvaKWaveRow& row : Log->Rows)
        captions += row.Caption;
    ListViewWave = AddListView(QStringLiteral("ListViewWave"),
        { { "No.", 36 }, { "Time Stamp", 126 }, { "ms", 48 }, { "Reason", 258 }, { "Data", 48 }, { "hz", 0 },
            { "uk", 0 }, { "ik", 0 } },
        captions);
    // The frequency and coefficients are kept with the row but not shown.
    for (int c = cHz; c <= cIk; ++c)
        ListViewWave->setColumnHidden(c, true);
    // A retrieved capture's thousands of samples stand in its row: the column shows their head (Save
    // writes them whole), so they neither widen the list past its view nor hold its records on one line.
    MarkElidedColumn(ListViewWave, cData);
    ListViewWave->setSelectionMode(QAbstractItemView::SingleSelection);

    // The strip wraps whole buttons where the page is narrower than it.
    auto* panel = new TWrapRow;
    panel->setContentsMargins(4, 4, 4, 4);
    LabelWavePointer = new QLabel(this);
    LabelWavePointer->setObjectName(QStringLiteral("LabelWavePointer"));
    LabelWavePointer->setMinimumWidth(50);
    MarkAsValue(LabelWavePointer);
    panel->AddPair(new QLabel(QStringLiteral("Newest Waveform Record No."), this), LabelWavePointer);
    const auto button = [this, panel](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        panel->addWidget(b);
        return b;
    };
    ButtonReadWave = button("ButtonReadWave", "Retrieve Waveform");
    ButtonStop = button("ButtonStop", "Stop");
    ButtonSaveWave = button("ButtonSaveWave", "Save");
    SaveFolder = QStringLiteral(".");
    ButtonSaveWave->setToolTip(QStringLiteral("Save to File"));
    ButtonClearLog = button("ButtonClearLog", "Clear Log");
    ButtonRecCurWave = button("ButtonRecCurWave", "Capture Waveform");
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    panel->addWidget(ProgressBar1);
    // addLayout belongs to QBoxLayout, not to QLayout, so the page's own layout has to be a box
    // layout for this unchecked cast.
    static_cast<QBoxLayout*>(layout())->addLayout(panel);

    LabelWaveCaption = new QLabel(this);
    LabelWaveCaption->setObjectName(QStringLiteral("LabelWaveCaption"));
    // The title of a capture names its time and reasons: it goes on in further lines, never past the view.
    LabelWaveCaption->setWordWrap(true);
    layout()->addWidget(LabelWaveCaption);
    SmAlarmTrend1 = new TSmAlarmTrend(this);
    SmAlarmTrend1->setObjectName(QStringLiteral("SmAlarmTrend1"));
    layout()->addWidget(SmAlarmTrend1);
    AddWidthReference();

    // The chart holds both halves of a capture, twice HalfSamples(): 2 * 256 = 512 for G1 and 2 *
    // 640 = 1280 otherwise. The last index is one less. For G3 the size is set again at each
    // retrieval.
    if (gen == TQuorvaKWaveGeneration::G1) {
        SmAlarmTrend1->SetSampleCount(512);
        SmAlarmTrend1->SetLastSampleIndex(511);
        ButtonStop->hide();
    } else {
        SmAlarmTrend1->SetSampleCount(1280);
        SmAlarmTrend1->SetLastSampleIndex(1279);
    }
    SmAlarmTrend1->Bipolar = true;
    for (int ch = 0; ch < TSmCustomTrend::ChannelCount; ++ch)
        SmAlarmTrend1->SetChannelVisible(ch, true);
    // The selection signal is connected further down, so this first selection does not run
    // ListViewWaveSelectItem; the lines below set the starting state of the chart and buttons
    // themselves.
    if (ListViewWave->topLevelItemCount() > 0)
        ListViewWave->setCurrentItem(ListViewWave->topLevelItem(0));
    ButtonSaveWave->setEnabled(false);
    ButtonStop->setEnabled(false);
    ShowChart(false);
    ProgressBar1->hide();

    connect(ButtonReadWave, &QPushButton::clicked, this, &TFrameQKF_Waveform::ButtonReadWaveClick);
    connect(ButtonStop, &QPushButton::clicked, this, &TFrameQKF_Waveform::ButtonStopClick);
    connect(ButtonSaveWave, &QPushButton::clicked, this, &TFrameQKF_Waveform::ButtonSaveWaveClick);
    MarkCommandControl(ButtonClearLog);
    connect(ButtonClearLog, &QPushButton::clicked, this, &TFrameQKF_Waveform::ButtonClearLogClick);
    MarkCommandControl(ButtonRecCurWave);
    connect(ButtonRecCurWave, &QPushButton::clicked, this, &TFrameQKF_Waveform::ButtonRecCurWaveClick);
    connect(ListViewWave, &QTreeWidget::itemSelectionChanged, this, &TFrameQKF_Waveform::ListViewWaveSelectItem);
    // The form outlives the page: the hook finds no page once it is gone.
    Form().WaveformReadGivenUp = [page = QPointer<TFrameQKF_Waveform>(this)] {
        if (page)
            page->G1ReadGivenUp();
    };
}

TQuorvaKWaveScaling TFrameQKF_Waveform::Scaling() const
{
    return QuorvaKWaveScalingOf(Form());
}

// Copies the values as they are at the call. The page calls it for each reply it passes on, so a
// ratio changed in the form applies from the next reply.
TQuorvaKWaveScaling QuorvaKWaveScalingOf(const TFormQuorvaKForm& form)
{
    TQuorvaKWaveScaling s;
    s.Firmware = form.FirmwareVersion;
    s.PtRatio = form.PtRatio;
    s.CtRatio = form.CtRatio;
    s.CurrentInputFlags = form.CurrentInputFlags;
    s.CurrentInputType = form.CurrentInputType;
    s.Ct2Raw = form.Ct2Raw;
    return s;
}

// Stop goes off whatever the state, since only ButtonReadWaveClick turns it on. Save is left alone
// because it depends on the selected row holding samples.
void TFrameQKF_Waveform::UpdatePageEnabling(bool running)
{
    ButtonReadWave->setEnabled(running);
    ButtonRecCurWave->setEnabled(running);
    ButtonClearLog->setEnabled(running);
    ButtonStop->setEnabled(false);
}

// A reply is recognised by its start register and its length together; what matches neither
// pattern is ignored. For G3 the status is 2 words at 0x8F02 and the sample window 68 words at
// 0x8F00; G2 has the same layout from 0x8E00. G1 takes only its status here, as 1 or 18 words at
// 0x801E.
void TFrameQKF_Waveform::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    const TQuorvaKWaveGeneration gen = Log->Generation();
    const bool g1 = gen == TQuorvaKWaveGeneration::G1;
    const std::uint16_t base = gen == TQuorvaKWaveGeneration::G3 ? 0x8F00 : 0x8E00;
    if (g1 && start == 0x801E && (words.size() == 1 || words.size() == 18))
        Apply(Log->StatusReply(words, Scaling()));
    else if (!g1 && start == base + 2 && words.size() == 2)
        Apply(Log->StatusReply(words, Scaling()));
    else if (!g1 && start == base && words.size() == 68)
        Apply(Log->WindowReply(words, Scaling()));
}

// Called after each reply given to Log, with the requests that follow from it. ListComplete and
// EndedNow are one-shot flags: they are cleared once handled, or every later reply would enable
// the button or end the retrieval again.
void TFrameQKF_Waveform::Apply(const QStringList& requests)
{
    Form().QueueRequests(requests);
    LabelWavePointer->setText(Log->StatusCaption);
    ShowRows();
    if (Log->State().Retrieving)
        ProgressBar1->setValue(Log->Progress);
    if (Log->ListComplete) {
        ButtonReadWave->setEnabled(true);
        Log->ListComplete = false;
    }
    if (Log->EndedNow)
        EndWaveformRetrieval();
}

// Adds or removes items at the end until the counts match, then rewrites the cells. Keeping the
// existing items, instead of clearing the list, lets the user's selection survive the refreshes
// during a retrieval.
void TFrameQKF_Waveform::ShowRows()
{
    const int rows = static_cast<int>(Log->Rows.size());
    // takeTopLevelItem hands over ownership, so the item has to be deleted here.
    while (ListViewWave->topLevelItemCount() > rows)
        delete ListViewWave->takeTopLevelItem(ListViewWave->topLevelItemCount() - 1);
    while (ListViewWave->topLevelItemCount() < rows)
        new QTreeWidgetItem(ListViewWave);
    for (int r = 0; r < rows; ++r) {
        const TQuorvaKWaveRow& row = Log->Rows[r];
        QTreeWidgetItem* item = ListViewWave->topLevelItem(r);
        const QString* texts[]
            = { &row.Caption, &row.Stamp, &row.Ms, &row.Reason, &row.Data, &row.Hz, &row.Uk, &row.Ik };
        for (int c = cNo; c <= cIk; ++c)
            SetCell(item, c, *texts[c]);
    }
}

// Returns -1 when nothing is selected. The list allows a single selection, so the first item is
// the only one.
int TFrameQKF_Waveform::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = ListViewWave->selectedItems();
    return selected.isEmpty() ? -1 : ListViewWave->indexOfTopLevelItem(selected.first());
}

void TFrameQKF_Waveform::ButtonReadWaveClick()
{
    const int row = SelectedRow();
    TFormQuorvaKForm& form = Form();
    const bool points128 = form.WaveformSettings.WaveSamplingType == 1;
    QStringList requests;
    // The row may be -1 here; Log decides whether it can be read. On refusal the user gets the
    // message and no widget has changed yet.
    if (!Log->Retrieve(row, points128, requests)) {
        Prompts::Message(PromptIcon::Information, QString::fromLatin1(cstQuorvaK::PromptCaption),
            QString::fromLatin1(ValidRecordText), PromptButtons::Ok);
        return;
    }
    // Retrieval stays locked until Apply sees ListComplete, a G1 read completes or is given up, or
    // UpdatePageEnabling turns the button on.
    ButtonReadWave->setEnabled(false);
    ButtonSaveWave->setEnabled(false);
    ShowChart(false);
    ShowRows();
    if (Log->Generation() != TQuorvaKWaveGeneration::G1) {
        // Only G3 has two sample counts, so only its chart is resized: 2 * 1280 = 2560 for 128
        // points, otherwise 2 * 640 = 1280. G2 keeps the size from the constructor.
        if (Log->Generation() == TQuorvaKWaveGeneration::G3) {
            const int samples = points128 ? 2560 : 1280;
            SmAlarmTrend1->SetSampleCount(samples);
            SmAlarmTrend1->SetLastSampleIndex(samples - 1);
        }
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        ButtonStop->setEnabled(true);
    }
    Form().QueueRequests(requests);
}

// Only informs Log. The bar and the buttons change when Apply next finds EndedNow set.
void TFrameQKF_Waveform::ButtonStopClick()
{
    Log->Stop();
}

// The selection itself has not changed, so its handler is called by hand to show the chart and
// enable Save if the row now holds samples.
void TFrameQKF_Waveform::EndWaveformRetrieval()
{
    Log->EndedNow = false;
    ProgressBar1->hide();
    ButtonStop->setEnabled(false);
    if (SelectedRow() >= 0)
        ListViewWaveSelectItem();
}

// Moves the text gathered in the form's state into the row it was requested for. The row number is
// checked against the present list, and the text is cleared even if the row is gone, so that the
// next read does not append to it.
bool TFrameQKF_Waveform::G1SamplesComplete()
{
    TQuorvaKWaveformLogState& s = Form().WaveformLogState;
    if (s.RetrievalRow >= 0 && s.RetrievalRow < Log->Rows.size())
        Log->Rows[s.RetrievalRow].Data = s.SampleText;
    s.SampleText.clear();
    ShowRows();
    ButtonReadWave->setEnabled(true);
    // If the user has moved to another row meanwhile, that row's view is left as it is.
    if (SelectedRow() == s.RetrievalRow)
        ListViewWaveSelectItem();
    return true;
}

// The widgets are put in order before the message appears, so the page behind it already shows
// that the read is over.
void TFrameQKF_Waveform::G1ReadGivenUp()
{
    ShowRows();
    ButtonReadWave->setEnabled(true);
    ListViewWaveSelectItem();
    Prompts::Message(
        PromptIcon::Error, QString::fromLatin1(cstQuorvaK::ErrorCaption), QString::fromLatin1(WaveReadFailedText));
}

void TFrameQKF_Waveform::ShowChart(bool shown)
{
    LabelWaveCaption->setVisible(shown);
    SmAlarmTrend1->setVisible(shown);
}

// The row's Data decides everything: without samples the chart is hidden and Save is off. The ends
// of a retrieval call this too. ShowWaveform relies on the range check made here.
void TFrameQKF_Waveform::ListViewWaveSelectItem()
{
    const int row = SelectedRow();
    const bool samples = row >= 0 && row < Log->Rows.size() && !Log->Rows[row].Data.isEmpty();
    ButtonSaveWave->setEnabled(samples);
    ShowChart(samples);
    if (samples)
        ShowWaveform();
}

// This is the block length within Data. A capture is 12 such blocks, so G1 has 12 * 256 = 3072
// fields. For G3 it follows the form's sampling type, 1280 at 128 points and 640 at 64.
int TFrameQKF_Waveform::HalfSamples() const
{
    switch (Log->Generation()) {
    case TQuorvaKWaveGeneration::G1:
        return 256;
    case TQuorvaKWaveGeneration::G2:
        return 640;
    case TQuorvaKWaveGeneration::G3:
        break;
    }
    return Form().WaveformSettings.WaveSamplingType == 1 ? 1280 : 640;
}

void TFrameQKF_Waveform::ShowWaveform()
{
    const TQuorvaKWaveRow& row = Log->Rows[SelectedRow()];
    TFormQuorvaKForm& form = Form();
    TSmAlarmTrend& chart = *SmAlarmTrend1;
    // The factor 1.414 turns an RMS value into its peak, and 4 / 3 leaves a third of headroom. A
    // secondary of 100 at ratio 1 gives about 188.5. The product is evaluated from the left in
    // floating point, so 4 / 3 is not cut to 1.
    chart.VoltageRange = form.PtSecondary * 1.414 * form.PtRatio * 4 / 3;
    chart.CurrentRange = form.CtSecondary * 1.414 * form.CtRatio * 4 / 3;
    const int n = HalfSamples();
    double periodMs = 0.625;
    int pixels = 8;
    if (Log->Generation() == TQuorvaKWaveGeneration::G2) {
        periodMs = 0.3125;
        pixels = 4;
    } else if (Log->Generation() == TQuorvaKWaveGeneration::G3) {
        bool ok = false;
        double hz = row.Hz.toDouble(&ok);
        // Written as a negation so that NaN is caught along with zero and negative values; the
        // division below needs a positive frequency.
        if (!ok || !(hz > 0))
            hz = 50;
        const int perCycle = n == 1280 ? 128 : 64;
        // At 50 Hz and 64 points this is 1000 / 50 / 64 = 0.3125 ms, the same as the fixed G2
        // period. The pixels halve when the samples double, so the width stays 1280 * 4 = 2560 * 2
        // = 5120.
        periodMs = 1000.0 / hz / perCycle;
        pixels = n == 1280 ? 2 : 4;
    }
    chart.SamplePeriod = periodMs / 86400000.0;
    chart.PixelsPerSample = static_cast<std::uint16_t>(pixels);

    // Without this, a row with fewer samples would keep the tail of the capture drawn before it.
    for (auto& values : chart.ChannelValues)
        values.fill(0);
    int index = 0;
    for (const QStringView field : QStringView(row.Data).split(QLatin1Char(';'))) {
        const int block = index / n;
        if (block > 11)
            break;
        // Blocks 0 to 5 are the six channels before the trigger, 6 to 11 the same channels after
        // it. With n = 256, field 1600 is in block 6 at offset 64, so it goes to channel 0 at 256
        // + 64 = 320.
        const int at = block / 6 * n + index % n;
        QVector<double>& values = chart.ChannelValues[static_cast<std::size_t>(block % 6)];
        bool ok = false;
        // An unreadable field is drawn as 0 but still counts in index; skipping it would shift
        // every later sample.
        const double value = field.toDouble(&ok);
        if (at < values.size())
            values[at] = ok ? value : 0;
        ++index;
    }
    // The first sample of the second half is the trigger, the one the export numbers 0.
    chart.TriggerSampleIndex = static_cast<std::uint16_t>(n);
    chart.InfoCaption = row.Caption;
    chart.InfoText = row.Reason;
    // The milliseconds are kept apart from the stamp in the row, so they are added here as a
    // fraction of a day.
    chart.TriggerTime = Days(ParseDateTimeText(row.Stamp)) + row.Ms.toInt() / 86400000.0;
    chart.InfoTime = chart.TriggerTime;
    chart.BuildAlarmTimeAxis();
    LabelWaveCaption->setText(QStringLiteral("Waveform Graph  [%1]")
                                  .arg(row.Stamp + QLatin1Char('.') + row.Ms + QLatin1Char(' ') + row.Reason));
    chart.RefreshTrend();
}

void TFrameQKF_Waveform::ButtonRecCurWaveClick()
{
    if (Confirmed(QString::fromLatin1(CaptureQuestion)))
        Form().QueueRequests({ QString::fromLatin1(QuorvaKWaveCaptureRequest) });
}

// The list is not emptied here; its rows change when ShowRows next copies them from Log.
void TFrameQKF_Waveform::ButtonClearLogClick()
{
    if (Confirmed(QString::fromLatin1(ClearQuestion)))
        Form().QueueRequests({ QString::fromLatin1(QuorvaKWaveClearRequest) });
}

// Without a valid selected row the result is empty. The lines are built from the stored text, not
// from the chart, so they hold the values as received from Log.
QList<QStringList> TFrameQKF_Waveform::ExportRows() const
{
    QList<QStringList> lines;
    const int selected = SelectedRow();
    if (selected < 0 || selected >= Log->Rows.size())
        return lines;
    const TQuorvaKWaveRow& row = Log->Rows[selected];
    lines.append({ QStringLiteral("Time of capturing waveform: ") + row.Stamp + QLatin1Char('.') + row.Ms });
    lines.append({ QStringLiteral("Reason of capturing waveform: ") + row.Reason });
    if (Log->Generation() == TQuorvaKWaveGeneration::G3)
        lines.append({ QStringLiteral("Sampling frequency: ") + row.Hz });
    lines.append({ QLatin1Char('\'') + QString(72, QLatin1Char('-')) });
    lines.append({ QStringLiteral("No."), QStringLiteral("Volts A"), QStringLiteral("Volts B"),
        QStringLiteral("Volts C"), QStringLiteral("I A"), QStringLiteral("I B"), QStringLiteral("I C") });
    const int n = HalfSamples();
    const QStringList fields = row.Data.split(QLatin1Char(';'));
    // The numbers run from -n to n - 1. With n = 256, i = 300 is sample 44; for c = 2 it is read
    // from block 8, field 8 * 256 + 44 = 2092.
    for (int i = 0; i < 2 * n; ++i) {
        QStringList line { QString::number(i - n) };
        for (int c = 0; c < 6; ++c) {
            const int block = i < n ? c : c + 6;
            // value() returns an empty string past the end, so a short Data gives empty cells.
            line += fields.value(block * n + (i < n ? i : i - n));
        }
        lines.append(line);
    }
    return lines;
}

bool TFrameQKF_Waveform::ExportText(const QString& fileName) const
{
    return ListExport::ExportGridText(ExportRows(), fileName);
}

bool TFrameQKF_Waveform::ExportCsv(const QString& fileName) const
{
    return ListExport::ExportGridCsv(ExportRows(), fileName);
}

bool TFrameQKF_Waveform::ExportExcel(const QString& fileName) const
{
    return ListExport::ExportGridExcel(ExportRows(), fileName);
}

// The kind chosen in the dialog selects the writer; any other kind writes nothing.
void TFrameQKF_Waveform::ButtonSaveWaveClick()
{
    QString fileName;
    const ListExport::ExportKind kind = AskSaveFile(fileName);
    if (kind == ListExport::ExportKind::Text)
        ExportText(fileName);
    else if (kind == ListExport::ExportKind::Csv)
        ExportCsv(fileName);
    else if (kind == ListExport::ExportKind::Excel)
        ExportExcel(fileName);
}
