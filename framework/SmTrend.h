#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QVector>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPainter;
class QPrinter;
class QScrollArea;
class QToolBar;
class QToolButton;
class TTrendImage;

// Chart frame of up to six time series of one meter (voltages A-C, currents A-C) in a voltage pane
// and a current pane, on a bitmap that scrolls horizontally. The owner fills the arrays and settings
// and calls RefreshTrend; cursor, tags, zoom, time formats and printing are the frame's own.
// Times are date-time values in days (as the meters' logs give them).
class TSmCustomTrend : public QWidget {
    Q_OBJECT
public:
    static constexpr int ChannelCount = 6;
    static constexpr int BitmapHeight = 270;
    static constexpr int MaxBitmapWidth = 6000;
    static constexpr int GridStep = 30;
    static constexpr int PrintScale = 6; // printer dots per chart pixel
    static constexpr int PrintMargin = 300; // printer dots
    static constexpr int PrintLabelArea = 24; // chart pixels left of the chart for the "V" and "I" labels
    static constexpr int PrintScaleArea = 40; // chart pixels right of the chart for the scale values
    static constexpr double MillisecondDays = 1.0 / 86400000.0;

    explicit TSmCustomTrend(QWidget* owner = nullptr);
    ~TSmCustomTrend() override;

    void SetSampleCount(int n);
    void SetLastSampleIndex(int n);
    void RefreshTrend();

    // The owner's way of setting a channel: the flag and its tool button together.
    void SetChannelVisible(int channel, bool visible);
    void SetVoltagePaneShown(bool shown);
    void SetCurrentPaneShown(bool shown);
    bool VoltagePaneShown() const { return VoltagePane; }
    bool CurrentPaneShown() const { return CurrentPane; }

    // Pane geometry of the current layout: 1 or 2 panes, pane height, top of each pane.
    int PaneCount() const;
    int PaneHeight() const;
    int PaneTop(bool current) const;
    int BitmapWidth() const;
    const QImage& Bitmap() const;

    // Time text of a time value in one of the eight formats, without surrounding blanks.
    static QString TrendTimeText(double time, int format);
    // "V A =    230" ... "I C =    5.0", one line per channel, CR LF between lines.
    QString ValueText(int sampleIndex) const;
    // The text of "Show &Information": long date and time, milliseconds, then InfoText.
    QString InformationText() const;

    // Prints the whole chart on the given printer, newest part first, one page per part.
    void PrintPages(QPrinter& printer);
    // The same on any painter whose units are printer dots from the paper's corner; newPage starts
    // the next page and says whether that worked.
    void RenderPages(QPainter& p, const QSize& paperDots, const std::function<bool()>& newPage);
    // Chart pixels on one printed page of the given width in dots: whole grid steps.
    static int PrintPixelsPerPage(int paperWidthDots);

    // Event handlers of the frame's parts (public so that owners and tests can drive them).
    void Image1MouseMove(int x, int y);
    void Image1ContextPopup(const QPoint& pos);
    void PopupMenu1Popup();
    void ToolButton1Click(int tag);
    void TagTime();
    void ClearAllTags();
    void ShowInformation();
    void PrintTrend();
    // The printer "&Print..." uses; it keeps the user's choices between prints.
    QPrinter& TrendPrinter();

    // Fields (see the owner pages for how they are set).
    int SampleCount = 0;
    int LastSampleIndex = 0;
    double TimeSpan = 0;
    double TimePerPixel = 20 * MillisecondDays;
    double EndTime = 0;
    bool FixedTimeAxis = false;
    double VoltageRange = 293.0;
    double CurrentRange = 20.0;
    bool Bipolar = false;
    bool CursorFree = false;
    bool StepLines = false;
    QString InfoCaption;
    double InfoTime = 0;
    QString InfoText;
    double LeftEdgeTime = 0;
    double RightEdgeTime = 0;
    double CursorSampleTime = 0;
    double CursorTime = 0;
    bool ShowValues = true;
    int CursorX = -1;
    int TimeFormat = 2;
    double YZoom = 1.0;
    QColor GridBackColor;
    QColor GridLineColor;
    std::array<QColor, ChannelCount> ChannelColors;
    std::array<QVector<double>, ChannelCount> ChannelValues;
    QVector<double> SampleTimes;
    QVector<std::uint8_t> SampleTags;
    std::array<bool, ChannelCount> ChannelVisible {};

    // Parts of the frame, named as the owner pages and tests find them.
    QWidget* PanelBack = nullptr;
    QLabel* LabelU = nullptr;
    QToolButton* SpeedButtonU = nullptr;
    QLabel* LabelI = nullptr;
    QToolButton* SpeedButtonI = nullptr;
    std::array<QLabel*, 5> VoltageScaleLabels {}; // Label8, Label81, Label82, Label83, Label9
    std::array<QLabel*, 5> CurrentScaleLabels {}; // Label10, Label101, Label102, Label103, Label11
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* Image1 = nullptr; // the chart bitmap
    QLabel* LabelTimeLeft = nullptr;
    QLabel* LabelTimeRight = nullptr;
    QLabel* LabelTime = nullptr;
    QWidget* ValuePanel = nullptr;
    QLabel* ValueLabel = nullptr;
    QLabel* TempLabel = nullptr;
    QToolBar* ToolBar1 = nullptr;
    std::array<QToolButton*, ChannelCount> ToolButtons {};
    QMenu* PopupMenu1 = nullptr;
    QAction* N0101 = nullptr;
    QAction* N0102 = nullptr;
    QAction* N010301 = nullptr;
    QAction* N010302 = nullptr;
    QAction* N010303 = nullptr;
    QActionGroup* ZoomGroup = nullptr;
    QAction* N0110 = nullptr;
    QAction* N0111 = nullptr;
    QAction* N0109 = nullptr;

protected:
    int NewestIndex() const { return SampleCount - 1; }
    int OldestDrawnIndex() const { return SampleCount - 1 - LastSampleIndex; }
    void DrawGrid();
    void DrawSeries();
    void DrawTags();
    void DrawCursor();

private:
    struct TPaintArea;
    void BuildParts();
    void BuildChannelSwatches();
    void SnapshotParts();
    void UpdateScaleLabels();
    void UpdateEdgeLabels();
    void Redraw();
    int TimeToX(double time) const;
    int ValueToY(int channel, double value) const;
    double PixelTime() const;
    void PaintGrid(QPainter& p, int x0, int x1) const;
    void PaintSeries(QPainter& p) const;
    void PaintTagLines(QPainter& p, bool printing) const;
    void PaintTagTexts(QPainter& p, int x0, int x1, bool withValues) const;
    void PaintCursorLine(QPainter& p, int x) const;
    void FormatItemClick();
    void ZoomItemClick(QAction* item);
    void ToggleValues();
    void TogglePane(bool current);

    TTrendImage* Chart = nullptr; // Image1 as what it is
    bool VoltagePane = true;
    bool CurrentPane = true;
    QPixmap SnapshotU;
    QPixmap SnapshotI;
    QPixmap SnapshotToolBar;
    std::unique_ptr<QPrinter> Printer;
};

// A trend of logged values; the newest value is held up to EndTime.
class TSmTrend : public TSmCustomTrend {
    Q_OBJECT
public:
    explicit TSmTrend(QWidget* owner = nullptr);
};

// A recorded waveform with a time axis built from its trigger.
class TSmAlarmTrend : public TSmCustomTrend {
    Q_OBJECT
public:
    explicit TSmAlarmTrend(QWidget* owner = nullptr);
    bool BuildAlarmTimeAxis();

    double TriggerTime = 0;
    std::uint16_t TriggerSampleIndex = 0;
    double SamplePeriod = 0;
    std::uint16_t PixelsPerSample = 1;
};
