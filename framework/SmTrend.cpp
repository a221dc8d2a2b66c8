/*
 * Draws three voltage and three current channels against time on a bitmap of one or two stacked
 * panes, with a mouse cursor, time tags, scale values and a paged print. The sample arrays are
 * filled from outside; RefreshTrend then fixes the right edge and calls Redraw, while the menu and
 * button handlers change a setting and call Redraw directly. Redraw builds a new bitmap in
 * DrawGrid, whose width the later steps rely on through TimeToX, and paints series, tags and
 * cursor onto it in that order. The Paint methods take a painter, so RenderPages repeats the same
 * drawing at print scale. The alarm variant computes evenly spaced sample times around a trigger
 * and keeps the last sample as recorded.
 */
#include "SmTrend.h"

#include "FormatSettings.h"
#include "Prompts.h"
#include "frmDeviceUI.h"

#include <QAction>
#include <QActionGroup>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeZone>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

// The chart bitmap inside the scroll box. It only shows the image and hands mouse moves and
// context-menu requests to the frame.
class TTrendImage : public QWidget {
public:
    explicit TTrendImage(TSmCustomTrend* frame, QWidget* parent)
        : QWidget(parent)
        , Frame(frame)
    {
        // Without tracking, moves would arrive only while a button is held, and the cursor line
        // would not follow the mouse.
        setMouseTracking(true);
        setContextMenuPolicy(Qt::DefaultContextMenu);
    }
    // DrawGrid replaces this image on every redraw. Its width is the chart's width for all time
    // and pixel conversions, so it has to exist before anything is placed on it.
    QImage Image;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // DrawGrid gives the widget and the image the same size, so this draws one to one; a
        // differing size would stretch the image away from the mouse coordinates.
        p.drawImage(rect(), Image);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPoint pos = e->position().toPoint();
        Frame->Image1MouseMove(pos.x(), pos.y());
    }
    void contextMenuEvent(QContextMenuEvent* e) override { Frame->Image1ContextPopup(e->pos()); }

private:
    // The frame that built this widget in BuildParts; not owned.
    TSmCustomTrend* Frame;
};

namespace {

constexpr int PaneGap = 8; // between the voltage pane (top) and the current pane
// Two panes and their gap take 2 * 120 + 8 = 248 rows, a single pane 240. Both must end above
// TagTextTop (252), or the tag texts would run into the chart.
constexpr int TwoPaneHeight = 120;
constexpr int OnePaneHeight = 240;
constexpr int ChartLeft = 22; // scroll box position in the frame
constexpr int ScrollBoxWidth = 444;
constexpr int ScrollBoxHeight = 290;
constexpr int ChartTop = 6; // room for the top scale value, centred on the pane's top line
constexpr int FrameWidth = 502;
constexpr int FrameHeight = 332;
// 22 + 444 + 2 = 468, which leaves 502 - 468 = 34 pixels for the scale values.
constexpr int ScaleLabelLeft = ChartLeft + ScrollBoxWidth + 2;
constexpr int TagTextTop = 252; // bitmap row of tag and cursor time texts, below the panes
constexpr int TextPixelSize = 11;
constexpr double OldestDrawnAge = 100.0; // days

// Nearest integer (halves to even, as the chart always rounded), kept in a range that pixel
// arithmetic can hold whatever the samples contain.
int RoundPx(double v)
{
    // std::clamp passes a NaN through, and converting that to int is undefined.
    if (std::isnan(v))
        return 0;
    v = std::clamp(v, -1.0e7, 1.0e7);
    return static_cast<int>(std::nearbyint(v));
}

// Day 0 is 1899-12-30 and the fraction is the time of day: 1.5 gives 1899-12-31 12:00. UTC keeps
// each day at 86400000 ms, with no daylight-saving jumps. A value that is not finite shows as day
// 0, and the clamp keeps the millisecond product within 64 bits.
QDateTime DaysToDateTime(double days)
{
    static const QDateTime base(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc());
    if (!std::isfinite(days))
        days = 0;
    days = std::clamp(days, -693593.0, 2958465.0); // 0001-01-01 .. 9999-12-31
    return base.addMSecs(static_cast<qint64>(std::llround(days * 86400000.0)));
}

// The size is set in pixels, so text keeps its proportion to the chart: scale 1 suits the bitmap,
// PrintScale the paper.
QFont ChartFont(const QFont& base, int scale)
{
    QFont f(base);
    f.setPixelSize(TextPixelSize * scale);
    return f;
}

const char* const ChannelNames[TSmCustomTrend::ChannelCount] = {
    QT_TRANSLATE_NOOP("TSmCustomTrend", "V A"),
    QT_TRANSLATE_NOOP("TSmCustomTrend", "V B"),
    QT_TRANSLATE_NOOP("TSmCustomTrend", "V C"),
    QT_TRANSLATE_NOOP("TSmCustomTrend", "I A"),
    QT_TRANSLATE_NOOP("TSmCustomTrend", "I B"),
    QT_TRANSLATE_NOOP("TSmCustomTrend", "I C"),
};

} // namespace

TSmCustomTrend::TSmCustomTrend(QWidget* owner)
    : QWidget(owner)
{
    const QPalette pal = palette();
    GridBackColor = pal.color(QPalette::Midlight);
    GridLineColor = pal.color(QPalette::ToolTipBase);
    ChannelColors = { QColor(Qt::yellow), QColor(Qt::green), QColor(Qt::red), QColor(Qt::yellow), QColor(Qt::green),
        QColor(Qt::red) };
    // With one pane shown this span fills the scroll box exactly; with two, PixelTime doubles and
    // the chart is 222 pixels wide.
    TimeSpan = ScrollBoxWidth * TimePerPixel;
    SetSampleCount(4096);
    // The parts come before the swatches, which are set on the tool buttons, and before the
    // snapshots, which take their sizes from the labels and the tool bar.
    BuildParts();
    BuildChannelSwatches();
    SnapshotU = QPixmap(LabelU->size());
    SnapshotI = QPixmap(LabelI->size());
    SnapshotToolBar = QPixmap(ToolBar1->size());
    // A new pixmap's content is undefined until filled; white stands in until SnapshotParts grabs
    // the real parts.
    SnapshotU.fill(Qt::white);
    SnapshotI.fill(Qt::white);
    SnapshotToolBar.fill(Qt::white);
}

TSmCustomTrend::~TSmCustomTrend() = default;

void TSmCustomTrend::BuildParts()
{
    // Its panes, scales and labels stand at fixed places: it keeps its design at every text size.
    setProperty(KeepsDesignSize, true);
    QFont design = font();
    design.setPointSize(8);
    setFont(design);
    setFixedSize(FrameWidth, FrameHeight);
    PanelBack = new QWidget(this);
    PanelBack->setObjectName("PanelBack");
    PanelBack->setGeometry(0, 0, FrameWidth, FrameHeight);

    auto paneLabel
        = [this](const char* name, const QString& text, int top, const char* buttonName, QToolButton*& button) {
              auto* label = new QLabel(text, PanelBack);
              label->setObjectName(name);
              label->setAlignment(Qt::AlignCenter);
              label->setGeometry(0, top, 20, 126);
              button = new QToolButton(PanelBack);
              button->setObjectName(buttonName);
              button->setAutoRaise(true);
              // The label shows through: its enabled state tells whether the pane is on.
              button->setStyleSheet("QToolButton { background: transparent; border: none; }");
              // Made after the label under the same parent, the button lies above it and takes the
              // click, while the label stays visible through it.
              button->setGeometry(label->geometry());
              return label;
          };
    LabelU = paneLabel("LabelU", "V", ChartTop, "SpeedButtonU", SpeedButtonU);
    LabelI = paneLabel("LabelI", "I", ChartTop + 128, "SpeedButtonI", SpeedButtonI);
    connect(SpeedButtonU, &QToolButton::clicked, this, [this] { TogglePane(false); });
    connect(SpeedButtonI, &QToolButton::clicked, this, [this] { TogglePane(true); });

    const char* const scaleNames[2][5] = { { "Label8", "Label81", "Label82", "Label83", "Label9" },
        { "Label10", "Label101", "Label102", "Label103", "Label11" } };
    for (int pane = 0; pane < 2; ++pane) {
        auto& labels = pane == 0 ? VoltageScaleLabels : CurrentScaleLabels;
        for (int k = 0; k < 5; ++k) {
            labels[k] = new QLabel(k == 0 ? "+" : "0", PanelBack);
            labels[k]->setObjectName(scaleNames[pane][k]);
            labels[k]->setGeometry(ScaleLabelLeft, 0, FrameWidth - ScaleLabelLeft, 13);
            // Hidden until UpdateScaleLabels gives them text and place for a pane that is shown.
            labels[k]->hide();
        }
    }

    ScrollBox1 = new QScrollArea(PanelBack);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setGeometry(ChartLeft, ChartTop, ScrollBoxWidth, ScrollBoxHeight);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBox1->setWidgetResizable(false);
    // A chart narrower than the box sits at its right edge, next to the scale values.
    ScrollBox1->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Chart = new TTrendImage(this, nullptr);
    // Both pointers name the same widget: Chart gives access to the image, Image1 serves for size,
    // position and updates. The scroll area takes ownership in setWidget.
    Image1 = Chart;
    Image1->setObjectName("Image1");
    // One pixel wide until the first DrawGrid sets the real width.
    Image1->setFixedSize(1, BitmapHeight);
    ScrollBox1->setWidget(Image1);

    LabelTimeLeft = new QLabel(PanelBack);
    LabelTimeLeft->setObjectName("LabelTimeLeft");
    LabelTimeLeft->setGeometry(ChartLeft, ChartTop + ScrollBoxHeight + 1, 200, 14);
    LabelTimeLeft->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LabelTimeRight = new QLabel(PanelBack);
    LabelTimeRight->setObjectName("LabelTimeRight");
    LabelTimeRight->setGeometry(ChartLeft + ScrollBoxWidth - 200, ChartTop + ScrollBoxHeight + 1, 200, 14);
    LabelTimeRight->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    const QColor infoBack = palette().color(QPalette::ToolTipBase);
    // A child of the chart, so it scrolls with the bitmap and its position is in bitmap pixels, as
    // TimeToX gives them.
    LabelTime = new QLabel(Image1);
    LabelTime->setObjectName("LabelTime");
    LabelTime->setAlignment(Qt::AlignCenter);
    LabelTime->setAutoFillBackground(true);
    QPalette infoPal = LabelTime->palette();
    infoPal.setColor(QPalette::Window, infoBack);
    LabelTime->setPalette(infoPal);
    LabelTime->hide();

    // A child of the scroll box, not of the chart: it stays inside the visible part while the
    // chart scrolls, and Image1MouseMove has to map the mouse position to the box first.
    ValuePanel = new QWidget(ScrollBox1);
    ValuePanel->setObjectName("ValuePanel");
    ValuePanel->setAutoFillBackground(true);
    ValuePanel->setPalette(infoPal);
    ValueLabel = new QLabel(ValuePanel);
    ValueLabel->setObjectName("ValueLabel");
    ValueLabel->move(2, 2);
    ValuePanel->hide();

    TempLabel = new QLabel(PanelBack);
    TempLabel->setObjectName("TempLabel");
    TempLabel->hide();

    ToolBar1 = new QToolBar(PanelBack);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setGeometry(0, FrameHeight - 20, FrameWidth, 20);
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(10, 10));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const char* const captions[ChannelCount] = { "Volts A", "Volts B", "Volts C", "I A  ", "I B  ", "I C  " };
    for (int i = 0; i < ChannelCount; ++i) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString("ToolButton%1").arg(i + 1));
        b->setText(QString(" %1 ").arg(tr(captions[i])));
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        ToolBar1->addWidget(b);
        ToolButtons[i] = b;
        connect(b, &QToolButton::clicked, this, [this, i] { ToolButton1Click(i); });
    }

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    auto item = [this](QMenu* menu, const char* name, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        return a;
    };
    N0101 = item(PopupMenu1, "N0101", tr("&Tag Time"));
    connect(N0101, &QAction::triggered, this, &TSmCustomTrend::TagTime);
    N0102 = item(PopupMenu1, "N0102", tr("&Clear All Tags"));
    connect(N0102, &QAction::triggered, this, &TSmCustomTrend::ClearAllTags);
    QMenu* format = PopupMenu1->addMenu(tr("&Format"));
    format->menuAction()->setObjectName("N0103");
    N010301 = item(format, "N010301", tr("Year/Month/Day"));
    N010302 = item(format, "N010302", tr("Hour/Minute/Second"));
    N010303 = item(format, "N010303", tr("Millisecond"));
    for (QAction* a : { N010301, N010302, N010303 }) {
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, &TSmCustomTrend::FormatItemClick);
    }
    // setChecked does not emit triggered, so FormatItemClick does not run here; this mark stands
    // for a TimeFormat of 2.
    N010302->setChecked(true);
    PopupMenu1->addSeparator();
    QMenu* zoom = PopupMenu1->addMenu(tr("&Zoom Y-Axis"));
    zoom->menuAction()->setObjectName("N0105");
    ZoomGroup = new QActionGroup(this);
    const struct {
        const char* Text;
        // Index into the factor table in ZoomItemClick. It does not follow the menu order, so
        // moving an entry here must keep its tag.
        int Tag;
    } zoomItems[] = { { "400%", 1 }, { "200%", 2 }, { "100%", 0 }, { "50%", 3 }, { "25%", 4 }, { "10%", 5 } };
    int n = 1;
    for (const auto& z : zoomItems) {
        // The temporary byte array lives until the end of this statement, and the name is turned
        // into a string within it.
        QAction* a = item(zoom, QString("N01050%1").arg(n++).toLatin1().constData(), z.Text);
        a->setCheckable(true);
        a->setData(z.Tag);
        a->setChecked(z.Tag == 0);
        ZoomGroup->addAction(a);
    }
    connect(ZoomGroup, &QActionGroup::triggered, this, &TSmCustomTrend::ZoomItemClick);
    PopupMenu1->addSeparator();
    N0110 = item(PopupMenu1, "N0110", tr("Hide &Values"));
    connect(N0110, &QAction::triggered, this, &TSmCustomTrend::ToggleValues);
    N0111 = item(PopupMenu1, "N0111", tr("Show &Information"));
    // Shown by the alarm variant, which has a trigger to inform about.
    N0111->setVisible(false);
    connect(N0111, &QAction::triggered, this, &TSmCustomTrend::ShowInformation);
    PopupMenu1->addSeparator();
    N0109 = item(PopupMenu1, "N0109", tr("&Print..."));
    connect(N0109, &QAction::triggered, this, &TSmCustomTrend::PrintTrend);
}

void TSmCustomTrend::BuildChannelSwatches()
{
    for (int i = 0; i < ChannelCount; ++i) {
        QPixmap swatch(10, 10);
        swatch.fill(ChannelColors[i]);
        ToolButtons[i]->setIcon(QIcon(swatch));
    }
}

// Grabs the pane labels and the tool bar as they look now, with their enabled and checked states,
// for RenderPages to draw on paper.
void TSmCustomTrend::SnapshotParts()
{
    SnapshotU = LabelU->grab();
    SnapshotI = LabelI->grab();
    SnapshotToolBar = ToolBar1->grab();
}

// Sizes the value, time and tag arrays together, since every walk uses one index for all of them.
// Shrinking drops the samples at the end, so the last index is clamped again: going from 4096 to
// 100 samples turns a last index of 500 into 99.
void TSmCustomTrend::SetSampleCount(int n)
{
    // Every drawing walk starts at the newest sample, so there is always at least one.
    SampleCount = std::max(1, n);
    for (auto& values : ChannelValues)
        values.resize(SampleCount);
    SampleTimes.resize(SampleCount);
    SampleTags.resize(SampleCount);
    SetLastSampleIndex(LastSampleIndex);
}

void TSmCustomTrend::SetLastSampleIndex(int n)
{
    // SampleCount is at least 1, so the upper bound never falls below 0 and the index always names
    // an existing slot.
    LastSampleIndex = std::clamp(n, 0, SampleCount - 1);
}

// Keeps the flag and the button's mark in step but does not draw; the caller redraws when its
// changes are done. Channels outside 0 to 5 are ignored.
void TSmCustomTrend::SetChannelVisible(int channel, bool visible)
{
    if (channel < 0 || channel >= ChannelCount)
        return;
    ChannelVisible[channel] = visible;
    ToolButtons[channel]->setChecked(visible);
}

void TSmCustomTrend::SetVoltagePaneShown(bool shown)
{
    VoltagePane = shown;
    // The label's enabled state is the sign of a pane being on, as the button above it is
    // transparent.
    LabelU->setEnabled(shown);
}

void TSmCustomTrend::SetCurrentPaneShown(bool shown)
{
    CurrentPane = shown;
    LabelI->setEnabled(shown);
}

// One pane only when exactly one is on. With both switched off the two-pane layout stays:
// PaintGrid draws two empty grids, and PaintSeries and UpdateScaleLabels leave out channels and
// scale values.
int TSmCustomTrend::PaneCount() const
{
    return VoltagePane != CurrentPane ? 1 : 2;
}

int TSmCustomTrend::PaneHeight() const
{
    return PaneCount() == 1 ? OnePaneHeight : TwoPaneHeight;
}

int TSmCustomTrend::PaneTop(bool current) const
{
    // A single pane starts at row 0, whichever it is; in the two-pane layout the current pane
    // starts at 120 + 8 = 128.
    return PaneCount() == 1 || !current ? 0 : TwoPaneHeight + PaneGap;
}

int TSmCustomTrend::BitmapWidth() const
{
    return Chart->Image.width();
}

const QImage& TSmCustomTrend::Bitmap() const
{
    return Chart->Image;
}

// Time covered by one bitmap column. Two panes double it, so the chart is half as wide as with one
// pane, which is twice as high.
double TSmCustomTrend::PixelTime() const
{
    return TimePerPixel * PaneCount();
}

// Counts back from the right edge: RightEdgeTime gives BitmapWidth(), one past the last column,
// and older times give smaller values. Times before the left edge come out negative, which the
// walks use to stop.
int TSmCustomTrend::TimeToX(double time) const
{
    return BitmapWidth() - RoundPx((RightEdgeTime - time) / PixelTime());
}

// YZoom stretches the range, so a smaller factor enlarges the curve. In a bipolar upper pane of
// 120 rows zero lies at row 60: a value of half the range is drawn at row 30 with YZoom 1 and at
// row 0 with YZoom 0.5. Values beyond the scale give rows outside the pane, which PaintSeries
// clips.
int TSmCustomTrend::ValueToY(int channel, double value) const
{
    const bool current = channel >= 3;
    const double range = current ? CurrentRange : VoltageRange;
    const int h = PaneHeight();
    const int scaleHeight = Bipolar ? h / 2 : h;
    const int zero = PaneTop(current) + (Bipolar ? h / 2 : h);
    return zero - RoundPx(value * scaleHeight / (YZoom * range));
}

// `format` is a sum of bits, as FormatItemClick builds it: 4 for the date, 2 for hours to seconds,
// 1 for milliseconds. Thus 6 gives a text like "24-3-7 9:05:02". Date with milliseconds but no
// time (5) shows the date alone, milliseconds alone (1) are not padded, and 0 gives an empty text.
QString TSmCustomTrend::TrendTimeText(double time, int format)
{
    const QDateTime dt = DaysToDateTime(time);
    const QDate d = dt.date();
    const QTime t = dt.time();
    const QString ms = QString("%1").arg(t.msec(), 3, 10, QChar('0'));
    const QString date = QString("%1-%2-%3").arg(d.year() % 100, 2, 10, QChar('0')).arg(d.month()).arg(d.day());
    const QString hms
        = QString("%1:%2:%3").arg(t.hour()).arg(t.minute(), 2, 10, QChar('0')).arg(t.second(), 2, 10, QChar('0'));
    switch (format & 7) {
    case 1:
        return QString::number(t.msec());
    case 2:
        return hms;
    case 3:
        return hms + "." + ms;
    case 4:
    case 5:
        return date;
    case 6:
        return date + " " + hms;
    case 7:
        return date + " " + hms + "." + ms;
    default:
        return QString();
    }
}

// One line per channel, hidden ones included, voltages without decimals and currents with one.
// PaintTagTexts splits the result at "\r\n", so the separator must stay the same in both.
QString TSmCustomTrend::ValueText(int sampleIndex) const
{
    QStringList lines;
    for (int ch = 0; ch < ChannelCount; ++ch) {
        const double v = ChannelValues[ch].value(sampleIndex);
        lines << tr(ChannelNames[ch]) + QString::asprintf(ch < 3 ? " = %6.0f" : " = %6.1f", v);
    }
    return lines.join("\r\n");
}

QString TSmCustomTrend::InformationText() const
{
    // The line break divides the time from the reason; RenderPages takes the part before it as the
    // recording time.
    return FormatDateTime("dddddd tt (z ", DaysToDateTime(InfoTime)) + tr("Millisecond") + ")\r\n" + InfoText;
}

void TSmCustomTrend::RefreshTrend()
{
    const int newest = NewestIndex();
    // On a running axis the newest slot is overwritten with a copy of the sample before it, timed
    // EndTime, so the curve runs level up to the right edge. For example, a last real value of 230
    // at 10:00 with EndTime 10:05 stays at 230 for those five minutes. With a fixed axis, or a
    // single sample, the data is left as it is.
    if (!FixedTimeAxis && newest >= 1) {
        for (auto& values : ChannelValues)
            values[newest] = values[newest - 1];
        SampleTimes[newest] = EndTime;
    }
    RightEdgeTime = SampleTimes[newest];
    BuildChannelSwatches(); // the owner may have changed the colours
    Redraw();
}

void TSmCustomTrend::Redraw()
{
    // Set before DrawGrid, which moves it later when the chart would grow too wide; the cursor
    // test below needs the final value.
    LeftEdgeTime = RightEdgeTime - TimeSpan;
    DrawGrid();
    DrawSeries();
    // The cursor goes on last: it inverts what is under it, and the series must not be drawn over it.
    if (CursorTime >= LeftEdgeTime && CursorTime <= RightEdgeTime)
        DrawCursor();
    UpdateScaleLabels();
    Image1->update();
}

void TSmCustomTrend::UpdateEdgeLabels()
{
    LabelTimeRight->setText(" " + TrendTimeText(RightEdgeTime, TimeFormat));
    LabelTimeLeft->setText(TrendTimeText(LeftEdgeTime, TimeFormat) + " ");
}

void TSmCustomTrend::DrawGrid()
{
    int width = RoundPx(TimeSpan / PixelTime());
    if (width > MaxBitmapWidth) {
        width = MaxBitmapWidth;
        // The left edge moves to what the capped bitmap covers. The edge labels are written after
        // this, so they name the time really shown.
        LeftEdgeTime = RightEdgeTime - MaxBitmapWidth * PixelTime();
    }
    // An image of width 0 would be null and could not be painted on.
    width = std::max(width, 1);
    UpdateEdgeLabels();

    Chart->Image = QImage(width, BitmapHeight, QImage::Format_RGB32);
    Image1->setFixedSize(width, BitmapHeight);
    QPainter p(&Chart->Image);
    PaintGrid(p, 0, width);
    p.end();

    // The new bitmap carries no cursor line. Keeping the old column would make DrawCursor invert
    // it as if to remove a line, and so draw one.
    CursorX = -1;
    LabelTime->hide();
}

// `x0` and `x1` bound the background fill, while the panes are drawn over the full chart width;
// RenderPages limits them to its page with a clip.
void TSmCustomTrend::PaintGrid(QPainter& p, int x0, int x1) const
{
    const int w = BitmapWidth();
    p.fillRect(x0, 0, x1 - x0, BitmapHeight, palette().color(QPalette::Button));
    const QColor border = palette().color(QPalette::Dark);
    for (int pane = 0; pane < 2; ++pane) {
        const bool current = pane == 1;
        if (PaneCount() == 1 && (current ? !CurrentPane : !VoltagePane))
            continue;
        const int top = PaneTop(current);
        const int h = PaneHeight();
        p.fillRect(0, top, w, h, GridBackColor);
        // Steps from the right edge, so the grid stays fixed to the newest time when the chart's
        // width changes.
        for (int x = w - 1 - GridStep; x > 0; x -= GridStep)
            p.fillRect(x, top, 1, h, GridLineColor);
        for (int y = top + GridStep; y < top + h; y += GridStep)
            p.fillRect(0, y, w, 1, GridLineColor);
        // Borders and the zero line come after the grid lines, which would otherwise cross them.
        p.fillRect(0, top, w, 2, border);
        const int zero = top + (Bipolar ? h / 2 : h);
        p.fillRect(0, zero - 1, w, 2, border);
        p.fillRect(0, top, 1, h, border);
        p.fillRect(w - 1, top, 1, h, border);
    }
}

void TSmCustomTrend::DrawSeries()
{
    QPainter p(&Chart->Image);
    PaintSeries(p);
    p.end();
    DrawTags();
}

// Builds each visible channel's line from the newest sample backwards, so the walk can end as soon
// as the left edge is reached and the older samples are not visited.
void TSmCustomTrend::PaintSeries(QPainter& p) const
{
    const int w = BitmapWidth();
    const int newest = NewestIndex();
    const double newestTime = SampleTimes[newest];
    for (int ch = 0; ch < ChannelCount; ++ch) {
        const bool current = ch >= 3;
        if (!ChannelVisible[ch] || !(current ? CurrentPane : VoltagePane))
            continue;
        QPolygon line;
        int prevX = w;
        line << QPoint(w, ValueToY(ch, ChannelValues[ch][newest]));
        // The age limit also ends the walk at slots holding time 0, which lie far more than 100
        // days before a present-day newest sample.
        for (int i = newest - 1; i >= OldestDrawnIndex(); --i) {
            if (newestTime - SampleTimes[i] > OldestDrawnAge)
                break;
            const int x = TimeToX(SampleTimes[i]);
            const int y = ValueToY(ch, ChannelValues[ch][i]);
            // Walking backwards, the line first goes up or down at the later sample's column, then
            // level to this sample's own. Each value thus holds until the next sample: 5 at x = 10
            // followed by 8 at x = 20 stays at 5 up to 20 and jumps there.
            if (StepLines)
                line << QPoint(prevX, y);
            line << QPoint(x, y);
            // The first point at or beyond the left edge is still added, so the line reaches the
            // edge instead of ending short of it.
            prevX = x;
            if (x <= 0)
                break;
        }
        p.save();
        // Keeps values beyond the scale out of the other pane and the text rows. The clip lies
        // between save and restore, as the next channel may belong to the other pane.
        p.setClipRect(0, PaneTop(current), w, PaneHeight());
        p.setPen(QPen(ChannelColors[ch], 2, Qt::SolidLine));
        p.drawPolyline(line);
        p.restore();
    }
}

void TSmCustomTrend::DrawTags()
{
    QPainter p(&Chart->Image);
    PaintTagLines(p, false);
    PaintTagTexts(p, 0, BitmapWidth(), false);
}

// A dotted line across the shown panes; on the bitmap it inverts what is below it, so drawing it
// twice removes it.
static void PaintMarkLine(QPainter& p, int x, int top, int bottom, bool inverting)
{
    p.save();
    QPen pen(inverting ? QColor(Qt::white) : QColor(Qt::black), 1, Qt::DotLine);
    // On paper the painter is scaled by PrintScale; a cosmetic pen keeps its width of one dot
    // whatever the scale.
    pen.setCosmetic(!inverting);
    p.setPen(pen);
    // This mode inverts the pixels under the line and takes no account of the pen's colour.
    if (inverting)
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.drawLine(x, top, x, bottom);
    p.restore();
}

// Marks each tagged sample in the panes that are shown. Printing uses plain black lines instead of
// inverting ones.
void TSmCustomTrend::PaintTagLines(QPainter& p, bool printing) const
{
    const int newest = NewestIndex();
    for (int i = newest; i >= OldestDrawnIndex(); --i) {
        if (SampleTimes[newest] - SampleTimes[i] > OldestDrawnAge)
            break;
        const int x = TimeToX(SampleTimes[i]);
        if (SampleTags[i]) {
            for (int pane = 0; pane < 2; ++pane) {
                const bool current = pane == 1;
                if (current ? CurrentPane : VoltagePane)
                    PaintMarkLine(p, x, PaneTop(current), PaneTop(current) + PaneHeight() - 1, !printing);
            }
        }
        if (x <= 0)
            break;
    }
}

void TSmCustomTrend::PaintTagTexts(QPainter& p, int x0, int x1, bool withValues) const
{
    p.save();
    p.setFont(ChartFont(font(), 1));
    p.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics fm(p.font());
    const int newest = NewestIndex();
    for (int i = newest; i >= OldestDrawnIndex(); --i) {
        if (SampleTimes[newest] - SampleTimes[i] > OldestDrawnAge)
            break;
        const int x = TimeToX(SampleTimes[i]);
        // Both ends count, so a tag exactly on a page boundary is drawn on both pages, each cut to
        // its own side by the page's clip.
        if (SampleTags[i] && x >= x0 && x <= x1) {
            const QString text = " " + TrendTimeText(SampleTimes[i], TimeFormat) + " ";
            const int tw = fm.horizontalAdvance(text);
            p.drawText(QRect(x - tw / 2, TagTextTop, tw, fm.height()), Qt::AlignCenter, text);
            if (withValues) {
                const QStringList lines = ValueText(i).split("\r\n");
                // The values go below the bitmap's last row, where there is room on paper but not
                // on the screen; RenderPages reserves the lines through `belowChart`.
                int y = BitmapHeight + 2;
                for (const QString& line : lines) {
                    p.drawText(QPoint(x - fm.horizontalAdvance(line) / 2, y + fm.ascent()), line);
                    y += fm.height();
                }
            }
        }
        if (x <= 0)
            break;
    }
    p.restore();
}

void TSmCustomTrend::PaintCursorLine(QPainter& p, int x) const
{
    const int bottom = PaneCount() == 1 ? OnePaneHeight : 2 * TwoPaneHeight + PaneGap;
    PaintMarkLine(p, x, 0, bottom - 1, true);
}

// Moves the cursor line without repainting the chart: drawing again at CursorX restores the pixels
// there, then the line is drawn at the new column. This works only while CursorX names a line
// really on the present bitmap, hence its reset to -1 in DrawGrid and when the cursor leaves the
// chart.
void TSmCustomTrend::DrawCursor()
{
    QPainter p(&Chart->Image);
    if (CursorX >= 0)
        PaintCursorLine(p, CursorX);
    const int x = TimeToX(CursorTime);
    if (x < 0) {
        CursorX = -1;
        LabelTime->hide();
        ValuePanel->hide();
        Image1->update();
        return;
    }
    PaintCursorLine(p, x);
    CursorX = x;
    LabelTime->setText(" " + TrendTimeText(CursorTime, TimeFormat) + " ");
    LabelTime->adjustSize();
    const int w = LabelTime->width();
    // Centred on the line but kept within the chart: a label 60 wide at x = 5 would start at -25
    // and is moved to 0. The inner max keeps the upper bound from going below 0 when the chart is
    // narrower than the label.
    LabelTime->move(std::clamp(x - w / 2, 0, std::max(0, BitmapWidth() - w)), TagTextTop);
    LabelTime->show();
    LabelTime->raise();
    Image1->update();
}

void TSmCustomTrend::UpdateScaleLabels()
{
    for (int pane = 0; pane < 2; ++pane) {
        const bool current = pane == 1;
        auto& labels = current ? CurrentScaleLabels : VoltageScaleLabels;
        const bool shown = current ? CurrentPane : VoltagePane;
        const double range = (current ? CurrentRange : VoltageRange) * YZoom;
        for (int k = 0; k < 5; ++k) {
            if (!shown) {
                labels[k]->hide();
                continue;
            }
            // Five values from top to bottom. With a range of 100 a bipolar pane gets +100, +50,
            // 0, -50 and -100, one without negative values 100, 75, 50, 25 and 0.
            const double v = Bipolar ? range * (2 - k) / 2.0 : range * (4 - k) / 4.0;
            QString text;
            if (!current || std::fabs(v) >= 10)
                text = QString::number(std::nearbyint(v), 'f', 0);
            else
                text = QString::number(v, 'f', 1);
            if (Bipolar && v > 0)
                text.prepend('+');
            // Rounding a small negative value, such as -0.4, gives minus zero, which would keep
            // its sign in the text.
            if (text == "-0")
                text = "0";
            labels[k]->setText(text);
            // The labels and the scroll box share a parent, so the box's offset is added to the
            // bitmap row. In a 120-row pane the values stand 30 rows apart, each centred on its
            // row.
            const int y = ScrollBox1->y() + PaneTop(current) + k * PaneHeight() / 4;
            labels[k]->move(ScaleLabelLeft, y - labels[k]->height() / 2);
            labels[k]->show();
        }
    }
}

void TSmCustomTrend::Image1MouseMove(int x, int y)
{
    // The reverse of TimeToX, from a bitmap column back to a time.
    const double t = RightEdgeTime - PixelTime() * (BitmapWidth() - x);
    const int newest = NewestIndex();
    int index = -1;
    // Finds the newest sample not later than the mouse, which relies on sample times that rise
    // with the index.
    for (int i = newest; i >= OldestDrawnIndex(); --i) {
        if (SampleTimes[i] <= t) {
            index = i;
            break;
        }
    }
    if (index < 0)
        index = OldestDrawnIndex();
    else if (!StepLines && index < newest && t > (SampleTimes[index] + SampleTimes[index + 1]) / 2)
        ++index;
    // Kept apart from CursorTime, which may lie between samples when the cursor runs free: TagTime
    // looks for this exact value.
    CursorSampleTime = SampleTimes[index];
    CursorTime = CursorFree ? t : CursorSampleTime;
    DrawCursor();

    const bool anyChannel = std::any_of(ChannelVisible.begin(), ChannelVisible.end(), [](bool v) { return v; });
    // DrawCursor must have run before this test: it hides LabelTime when the cursor falls left of
    // the chart, and the read-out then goes too.
    if (!ShowValues || LabelTime->isHidden() || !(VoltagePane || CurrentPane) || !anyChannel) {
        ValuePanel->hide();
        return;
    }
    // The read-out shows the sample under the mouse, also when the cursor line runs free.
    ValueLabel->setText(ValueText(index));
    ValueLabel->adjustSize();
    ValuePanel->resize(ValueLabel->width() + 4, ValueLabel->height() + 4);
    // The panel stands 21 pixels below the mouse. Near the right side it is moved to end 2 pixels
    // inside the box, and where it would pass the bottom it goes above the mouse.
    const QPoint at = Image1->mapTo(ScrollBox1, QPoint(x, y));
    int left = at.x();
    if (left + ValuePanel->width() > ScrollBox1->width())
        left = ScrollBox1->width() - ValuePanel->width() - 2;
    int top = at.y() + 21;
    if (top + ValuePanel->height() > ScrollBox1->height())
        top = at.y() - ValuePanel->height() - 23;
    ValuePanel->move(left, top);
    ValuePanel->show();
    ValuePanel->raise();
}

void TSmCustomTrend::Image1ContextPopup(const QPoint& pos)
{
    PopupMenu1Popup();
    PopupMenu1->popup(Image1->mapToGlobal(pos));
}

// Brings the items in line with the present state just before the menu opens; Image1ContextPopup
// calls it first.
void TSmCustomTrend::PopupMenu1Popup()
{
    N0101->setEnabled(LastSampleIndex > 0);
    bool tagged = false;
    for (int i = NewestIndex(); i >= OldestDrawnIndex() && !tagged; --i)
        tagged = SampleTags[i] != 0;
    N0102->setEnabled(tagged);
    N0110->setText(ShowValues ? tr("Hide &Values") : tr("Show &Values"));
    SnapshotParts();
}

void TSmCustomTrend::ToolButton1Click(int tag)
{
    if (tag < 0 || tag >= ChannelCount)
        return;
    // A click has already changed the button's own mark; SetChannelVisible sets it from the
    // channel's flag, which decides. setChecked does not emit clicked, so this handler is not
    // entered again.
    SetChannelVisible(tag, !ChannelVisible[tag]);
    Redraw();
}

void TSmCustomTrend::TogglePane(bool current)
{
    if (current)
        SetCurrentPaneShown(!CurrentPane);
    else
        SetVoltagePaneShown(!VoltagePane);
    Redraw();
}

void TSmCustomTrend::TagTime()
{
    for (int i = NewestIndex(); i >= OldestDrawnIndex(); --i) {
        // An exact comparison works because CursorSampleTime was copied from this array. Among
        // samples of equal time the newest is tagged; if none matches any more, nothing happens.
        if (SampleTimes[i] == CursorSampleTime) {
            SampleTags[i] = 1;
            Redraw();
            return;
        }
    }
}

void TSmCustomTrend::ClearAllTags()
{
    SampleTags.fill(0);
    Redraw();
}

void TSmCustomTrend::FormatItemClick()
{
    // The same bits TrendTimeText reads: date and time checked without milliseconds give 4 + 2 =
    // 6.
    TimeFormat = 4 * N010301->isChecked() + 2 * N010302->isChecked() + N010303->isChecked();
    Redraw();
}

void TSmCustomTrend::ZoomItemClick(QAction* item)
{
    // Factors on the scale's range, so the inverse of the percentage shown: "400%" has tag 1 and
    // factor 0.25, and a range of 200 then reaches to 50.
    static const double zooms[] = { 1.0, 0.25, 0.5, 2.0, 4.0, 10.0 }; // by the items' tags
    const int tag = item->data().toInt();
    if (tag < 0 || tag > 5)
        return;
    item->setChecked(true);
    YZoom = zooms[tag];
    Redraw();
}

void TSmCustomTrend::ToggleValues()
{
    ShowValues = !ShowValues;
    // Turning the values on shows nothing yet; the panel appears at the next mouse move.
    if (!ShowValues)
        ValuePanel->hide();
}

void TSmCustomTrend::ShowInformation()
{
    Prompts::Message(PromptIcon::Information, InfoCaption, InformationText());
}

QPrinter& TSmCustomTrend::TrendPrinter()
{
    // One printer for the frame's life, so that the user's choices stay for the next print.
    if (!Printer)
        Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *Printer;
}

void TSmCustomTrend::PrintTrend()
{
    QPrinter& printer = TrendPrinter();
    const QPageLayout::Orientation previous = printer.pageLayout().orientation();
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName("PrintDialog1");
    if (Prompts::ShowModal(dialog) == QDialog::Accepted)
        PrintPages(printer);
    // The orientation goes back even after a cancelled dialog. One picked in the dialog therefore
    // serves this print and is not kept, unlike the printer's other settings.
    printer.setPageOrientation(previous);
}

void TSmCustomTrend::PrintPages(QPrinter& printer)
{
    QPainter p;
    if (!p.begin(&printer))
        return;
    // Work in dots from the paper's corner, whatever part of the paper the printer can reach.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    // Without full-page mode the painter's origin is the corner of the printable area. With
    // margins of 100 dots the shift is (-100, -100), which brings the origin to the paper's
    // corner.
    if (!printer.fullPage())
        p.translate(paper.topLeft() - printable.topLeft());
    RenderPages(p, paper.size().toSize(), [&printer] { return printer.newPage(); });
    p.end();
}

// Chart columns that fit on a page, after the margins and the label and scale areas, rounded down
// to whole grid steps so that pages are cut at the same place in the grid. At least one step is
// returned, even for tiny paper, because RenderPages divides by the result.
int TSmCustomTrend::PrintPixelsPerPage(int paperWidth)
{
    const int usable = paperWidth - 2 * PrintMargin - (PrintLabelArea + PrintScaleArea) * PrintScale;
    return std::max(GridStep, usable / PrintScale / GridStep * GridStep);
}

// Splits the chart into pages from the newest time backwards, each drawn anew from the samples
// instead of enlarged from the bitmap. The painter's origin must be the paper's corner and its
// first page already begun; `newPage` starts each further one, and a false from it ends the print.
void TSmCustomTrend::RenderPages(QPainter& p, const QSize& paper, const std::function<bool()>& newPage)
{
    SnapshotParts();
    const int S = PrintScale;
    const int paperW = paper.width();
    const int paperH = paper.height();
    const int labelArea = PrintLabelArea * S;
    const int pagePixels = PrintPixelsPerPage(paperW);
    const int w = BitmapWidth();
    // Rounded up, so a partly filled page counts: 1000 columns at 400 per page make 3 pages,
    // showing columns 600 to 1000, 200 to 600 and 0 to 200.
    const int pages = (w + pagePixels - 1) / pagePixels;
    const int chartRight = PrintMargin + labelArea + pagePixels * S;
    const int valueLines = ShowValues ? ChannelCount : 0;
    const QFont textFont = ChartFont(font(), S);
    // Measured at scale 1, as the tag texts are drawn through the scaled painter; `textFont` is
    // for text placed directly in paper dots.
    const QFontMetrics fm(ChartFont(font(), 1));
    const int belowChart = BitmapHeight + 4 + valueLines * fm.height(); // chart pixels
    const QTransform base = p.transform();

    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !newPage())
            return;
        const int x1 = w - page * pagePixels;
        const int x0 = std::max(0, x1 - pagePixels);
        // Pages are aligned on the right, so a last page with fewer columns starts further right
        // and its pane labels move with it.
        const int chartLeft = chartRight - (x1 - x0) * S;
        p.setTransform(base);

        p.save();
        // Puts bitmap column x0 at chartLeft: after scaling, column x lands at chartLeft + (x -
        // x0) * S.
        p.translate(chartLeft - x0 * S, PrintMargin);
        p.scale(S, S);
        p.setClipRect(x0, 0, x1 - x0, belowChart);
        PaintGrid(p, x0, x1);
        PaintSeries(p);
        PaintTagLines(p, true);
        PaintTagTexts(p, x0, x1, ShowValues);
        p.restore();

        p.setFont(textFont);
        p.setPen(Qt::black);
        const int timeTop = PrintMargin + (BitmapHeight + 2) * S + valueLines * fm.height() * S;
        const int lineH = QFontMetrics(textFont, p.device()).height();
        // The first page holds the newest time, so the scale values and the right time label go
        // there, together with the channel buttons and the recording details.
        if (page == 0) {
            for (int pane = 0; pane < 2; ++pane) {
                for (const QLabel* label : pane == 0 ? VoltageScaleLabels : CurrentScaleLabels) {
                    if (label->isHidden())
                        continue;
                    // The label's middle, taken back from frame to bitmap rows by subtracting the
                    // box's offset, then scaled. Scale values of a hidden pane are hidden labels
                    // and were left out above.
                    const int y = PrintMargin + (label->y() - ScrollBox1->y() + label->height() / 2) * S;
                    p.drawText(QPoint(chartRight + 2 * S, y + lineH / 3), label->text());
                }
            }
            if (!LabelTimeRight->isHidden())
                p.drawText(
                    QRect(chartRight - 200 * S, timeTop, 200 * S, lineH), Qt::AlignRight, LabelTimeRight->text());
            int y = timeTop + lineH + 2 * S;
            p.drawPixmap(QRect(PrintMargin + labelArea, y, SnapshotToolBar.width() * S, SnapshotToolBar.height() * S),
                SnapshotToolBar);
            y += SnapshotToolBar.height() * S + lineH;
            QStringList info;
            if (!InfoCaption.isEmpty())
                info << tr("Graph Description: ") + InfoCaption;
            if (InfoTime > 0)
                info << tr("Recording Time: ") + InformationText().section("\r\n", 0, 0);
            if (!InfoText.isEmpty())
                info << tr("Recording Reason: ") + InfoText;
            for (const QString& line : info) {
                p.drawText(QPoint(PrintMargin + labelArea, y + lineH), line);
                y += lineH;
            }
        }
        // The last page holds the oldest time and so the chart's left end, where the pane labels
        // and the left time label belong. On a chart of one page both blocks run.
        if (page == pages - 1) {
            const int labelsLeft = chartLeft - labelArea + 2 * S;
            p.drawPixmap(
                QRect(labelsLeft, PrintMargin + PaneTop(false) * S, SnapshotU.width() * S, SnapshotU.height() * S),
                SnapshotU);
            p.drawPixmap(QRect(labelsLeft, PrintMargin + (TwoPaneHeight + PaneGap) * S, SnapshotI.width() * S,
                             SnapshotI.height() * S),
                SnapshotI);
            if (!LabelTimeLeft->isHidden())
                p.drawText(QRect(chartLeft, timeTop, 200 * S, lineH), Qt::AlignLeft, LabelTimeLeft->text());
        }
        const QString footer = tr("Page %1 of %2").arg(page + 1).arg(pages);
        p.drawText(QRect(0, paperH - PrintMargin - lineH, paperW, lineH), Qt::AlignHCenter | Qt::AlignBottom, footer);
    }
}

TSmTrend::TSmTrend(QWidget* owner)
    : TSmCustomTrend(owner)
{
}

TSmAlarmTrend::TSmAlarmTrend(QWidget* owner)
    : TSmCustomTrend(owner)
{
    LabelTimeLeft->hide();
    LabelTimeRight->hide();
    // Set by hand along with the three marks below, as setChecked does not run FormatItemClick.
    // The value must match the marks (4 + 2 + 1), or the next click on one of them would change
    // the format unexpectedly.
    TimeFormat = 7;
    N010301->setChecked(true);
    N010302->setChecked(true);
    N010303->setChecked(true);
    N0111->setVisible(true);
    // Keeps RefreshTrend from overwriting the last recorded sample with a copy of the one before
    // it.
    FixedTimeAxis = true;
}

// Computes the times of the recorded samples from the trigger and tags the trigger sample. Last
// index, period, trigger index and trigger time must be set before the call, and the chart shows
// the new axis after the next RefreshTrend. False means no sample falls on the trigger time, as
// with a trigger index beyond the recorded samples; the times are set all the same.
bool TSmAlarmTrend::BuildAlarmTimeAxis()
{
    TimeSpan = LastSampleIndex * SamplePeriod;
    // At least one pixel per sample, which also avoids a division by zero.
    TimePerPixel = SamplePeriod / std::max<int>(1, PixelsPerSample);
    for (int i = 0; i <= LastSampleIndex; ++i)
        SampleTimes[i] = (i - TriggerSampleIndex) * SamplePeriod + TriggerTime;
    InfoTime = TriggerTime;
    for (int i = NewestIndex(); i >= 0; --i) {
        if (SampleTimes[i] == TriggerTime) {
            SampleTags[i] = 1;
            return true;
        }
    }
    return false;
}
