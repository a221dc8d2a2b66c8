/*
 * Drives the trend chart and its alarm-waveform variant through their public members and reads the
 * results back from bitmap pixels, label texts, tags and printed pages. Times are doubles counted
 * in days, so the helpers convert dates and milliseconds to that unit before they reach the chart.
 * A test sets the sample count first, then the last index and sample data, and for a waveform
 * builds the time axis; the refresh after that makes bitmap and labels follow. Mouse moves and
 * menu actions are then sent to the chart as a user would cause them. Drawing checks compare exact
 * pixel colours, so they depend on the chart's fixed geometry of 240 rows.
 */
#include "SmTrend.h"
#include "FormatSettings.h"
#include "Prompts.h"
#include "TestUtil.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

namespace {

// One second as a fraction of a day, the unit of all chart times here.
constexpr double Second = 1.0 / 86400.0;
constexpr double Ms = Second / 1000.0;

// Whole days since 1899-12-30 plus the time of day as a fraction: noon on 2026-03-05 gives
// 46086.5. The date and time are taken as they stand, with no time zone conversion.
double Days(const QDateTime& dt)
{
    return QDate(1899, 12, 30).daysTo(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// Rows of one column of the bitmap that have the colour.
std::set<int> RowsOf(const QImage& image, int x, QColor colour)
{
    std::set<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(x, y) == colour)
            rows.insert(y);
    return rows;
}

// Matches the exact colour over the whole bitmap, so a false result means that a curve was drawn
// nowhere, not just missing from one column.
bool HasColour(const QImage& image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// Finds the label by its object name, at any depth below the widget. An unknown name gives null,
// which the callers dereference unchecked, so a renamed label crashes the test rather than failing
// it.
QLabel* Label(QWidget* w, const char* name)
{
    return w->findChild<QLabel*>(name);
}

// Picks the zoom item by its exact menu text. A text that matches no item changes nothing and
// reports nothing.
void TriggerZoom(TSmCustomTrend& trend, const QString& text)
{
    for (QAction* a : trend.ZoomGroup->actions())
        if (a->text() == text)
            a->trigger();
}

// The position is in the image's own pixels, so x is a bitmap column. The event is sent, not
// posted: the cursor has already moved when this returns.
void MoveMouse(TSmCustomTrend& trend, int x, int y = 50)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(x, y), trend.Image1->mapToGlobal(QPointF(x, y)), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(trend.Image1, &e);
}

// A waveform of `samples` samples, 1 ms apart, triggered at sample 256.
void FillWaveform(TSmAlarmTrend& w, int samples, int pixelsPerSample)
{
    // The count goes before the index, because an index beyond the count is cut to the last
    // sample.
    w.SetSampleCount(samples);
    w.SetLastSampleIndex(samples - 1);
    w.SamplePeriod = Ms;
    w.PixelsPerSample = pixelsPerSample;
    w.TriggerSampleIndex = 256;
    w.TriggerTime = Days(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9, 45)));
}

// A trend of 21 samples one second apart, 100 ms per pixel, V A = 10 x index.
class TrendFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Trend.SetSampleCount(21);
        Trend.SetLastSampleIndex(20);
        Start = Days(QDateTime(QDate(2026, 3, 5), QTime(12, 0, 0)));
        // Channel ch rises by (ch + 1) x 10 per sample, so no two channels agree after sample 0:
        // sample 15 holds 150, 300, 450, 600, 750 and 900.
        for (int i = 0; i < 21; ++i) {
            Trend.SampleTimes[i] = Start + i * Second;
            for (int ch = 0; ch < 6; ++ch)
                Trend.ChannelValues[ch][i] = (ch + 1) * 10.0 * i;
        }
        // The end time falls on the newest sample, and at 100 ms per pixel the samples lie 10
        // pixels apart: sample i is at x = 10 x i.
        Trend.EndTime = Start + 20 * Second;
        Trend.TimePerPixel = 100 * Ms;
        Trend.TimeSpan = 20 * Second;
        Trend.SetCurrentPaneShown(false);
        Trend.SetChannelVisible(0, true);
        Trend.RefreshTrend();
    }
    TSmTrend Trend;
    double Start = 0;
};

} // namespace

TEST(SmTrend, SampleCountResizesArraysAndClampsLastIndex)
{
    TSmTrend trend;
    EXPECT_EQ(trend.SampleCount, 4096);
    trend.SetSampleCount(100);
    EXPECT_EQ(trend.SampleTimes.size(), 100);
    EXPECT_EQ(trend.ChannelValues[5].size(), 100);
    EXPECT_EQ(trend.SampleTags.size(), 100);
    // One past the end: valid indices for 100 samples are 0 to 99.
    trend.SetLastSampleIndex(100);
    EXPECT_EQ(trend.LastSampleIndex, 99);
    trend.SetSampleCount(10);
    EXPECT_EQ(trend.LastSampleIndex, 9);
    trend.SetSampleCount(0); // never without a newest sample
    EXPECT_EQ(trend.SampleCount, 1);
    trend.RefreshTrend();
}

TEST(SmTrend, WaveformWidthFollowsPanesAndIsCappedAt6000)
{
    // 1281 samples span 1280 intervals. At 2 pixels each that is 2560 pixels, halved to 1280 when
    // both panes are shown; at 6 pixels it would be 7680, which the cap cuts to 6000.
    struct Case {
        int PixelsPerSample;
        bool CurrentShown;
        int Width;
    } cases[] = { { 2, false, 2560 }, { 2, true, 1280 }, { 6, false, 6000 } };
    for (const Case& c : cases) {
        TSmAlarmTrend w;
        FillWaveform(w, 1281, c.PixelsPerSample);
        w.SetCurrentPaneShown(c.CurrentShown);
        EXPECT_TRUE(w.BuildAlarmTimeAxis());
        w.RefreshTrend();
        EXPECT_EQ(w.BitmapWidth(), c.Width) << c.PixelsPerSample << c.CurrentShown;
        EXPECT_EQ(w.Image1->width(), c.Width);
        EXPECT_DOUBLE_EQ(w.RightEdgeTime, w.TriggerTime + (1280 - 256) * Ms);
        // With two panes a pixel covers twice the time, hence the factor of the pane count.
        EXPECT_NEAR(w.LeftEdgeTime, w.RightEdgeTime - c.Width * w.TimePerPixel * w.PaneCount(), 1e-12);
    }
}

TEST(SmTrend, AlarmTimeAxisTagsTheTriggerSample)
{
    TSmAlarmTrend w;
    FillWaveform(w, 1281, 2);
    ASSERT_TRUE(w.BuildAlarmTimeAxis());
    EXPECT_EQ(w.SampleTags[256], 1);
    EXPECT_EQ(std::count(w.SampleTags.begin(), w.SampleTags.end(), 1), 1);
    EXPECT_DOUBLE_EQ(w.SampleTimes[0], w.TriggerTime - 256 * Ms);
    EXPECT_DOUBLE_EQ(w.InfoTime, w.TriggerTime);
    // Format 7 is date, time and milliseconds.
    EXPECT_EQ(w.TimeFormat, 7);
    EXPECT_TRUE(Label(&w, "LabelTimeLeft")->isHidden());

    TSmAlarmTrend late; // a trigger outside the recorded samples
    // 200 samples end at index 199, so trigger index 256 has no sample and the axis reports
    // failure.
    FillWaveform(late, 200, 2);
    EXPECT_FALSE(late.BuildAlarmTimeAxis());
}

TEST(SmTrend, PanesPlaceValuesOnTheirScale)
{
    const QColor va(Qt::magenta), ia(Qt::cyan);
    struct Case {
        bool VoltageShown, CurrentShown, Bipolar;
        int VaRow, IaRow; // -1: not drawn
    } cases[] = {
        // One pane fills 240 rows: 146.5 V of 293 V is half-way up, 5 A of 20 A a quarter.
        { true, false, false, 120, -1 },
        { false, true, false, -1, 180 },
        // Two panes of 120 rows, the current pane from row 128; bipolar zero lines in the middle.
        { true, true, false, 60, 128 + 90 },
        { true, true, true, 60 - 30, 128 + 60 - 15 },
        { false, false, false, -1, -1 },
    };
    for (const Case& c : cases) {
        TSmAlarmTrend w;
        FillWaveform(w, 300, 2);
        w.BuildAlarmTimeAxis();
        // Channel 0 is V A and channel 3 is I A. Their colours must not occur elsewhere in the
        // chart, or the checks for an undrawn curve would fail.
        w.ChannelColors[0] = va;
        w.ChannelColors[3] = ia;
        for (int i = 0; i < 300; ++i) {
            w.ChannelValues[0][i] = 146.5;
            w.ChannelValues[3][i] = 5;
        }
        w.Bipolar = c.Bipolar;
        w.SetVoltagePaneShown(c.VoltageShown);
        w.SetCurrentPaneShown(c.CurrentShown);
        w.SetChannelVisible(0, true);
        w.SetChannelVisible(3, true);
        w.RefreshTrend();
        const QImage& img = w.Bitmap();
        // The curves are flat, so one column is enough to find their rows.
        const int x = img.width() / 3;
        SCOPED_TRACE(testing::Message() << c.VoltageShown << c.CurrentShown << c.Bipolar);
        // One pane counts as one; both shown and both hidden count as two.
        EXPECT_EQ(w.PaneCount(), c.VoltageShown != c.CurrentShown ? 1 : 2);
        if (c.VaRow < 0) {
            EXPECT_FALSE(HasColour(img, va));
        } else {
            // A curve is two pixels thick: the row of its value and the one above it.
            EXPECT_EQ(RowsOf(img, x, va), (std::set<int> { c.VaRow - 1, c.VaRow }));
        }
        if (c.IaRow < 0) {
            EXPECT_FALSE(HasColour(img, ia));
        } else {
            EXPECT_EQ(RowsOf(img, x, ia), (std::set<int> { c.IaRow - 1, c.IaRow }));
        }
    }
}

TEST(SmTrend, ZoomSetsScaleValues)
{
    // Full scale is 293 V and 20 A divided by the zoom: 400% gives 73.25 V and 5 A. The quarter
    // label sits a quarter of the way down, so it reads 3.75 A, shown as 3.8, on a scale from
    // zero, but half the top value when the scale is bipolar.
    struct Case {
        const char* Item;
        bool Bipolar;
        const char *VTop, *VMid, *VBottom, *ITop, *IQuarter;
    } cases[] = {
        { "10%", false, "2930", "1465", "0", "200", "150" },
        { "10%", true, "+2930", "0", "-2930", "+200", "+100" },
        { "100%", false, "293", "146", "0", "20", "15" },
        { "400%", false, "73", "37", "0", "5.0", "3.8" },
    };
    for (const Case& c : cases) {
        TSmAlarmTrend w;
        FillWaveform(w, 300, 2);
        w.BuildAlarmTimeAxis();
        w.Bipolar = c.Bipolar;
        w.RefreshTrend();
        // There is no refresh after this: the zoom action itself must update the labels.
        TriggerZoom(w, c.Item);
        SCOPED_TRACE(c.Item);
        EXPECT_EQ(Label(&w, "Label8")->text(), c.VTop);
        EXPECT_EQ(Label(&w, "Label82")->text(), c.VMid);
        EXPECT_EQ(Label(&w, "Label9")->text(), c.VBottom);
        EXPECT_EQ(Label(&w, "Label10")->text(), c.ITop);
        EXPECT_EQ(Label(&w, "Label101")->text(), c.IQuarter);
        EXPECT_FALSE(Label(&w, "Label101")->isHidden());
    }
    TSmAlarmTrend w;
    w.SetCurrentPaneShown(false);
    w.RefreshTrend();
    EXPECT_TRUE(Label(&w, "Label10")->isHidden());
    // The bottom label is centred on row 240, the lower edge of the chart, measured from the top
    // of the scroll box.
    EXPECT_EQ(Label(&w, "Label9")->y() + Label(&w, "Label9")->height() / 2 - w.ScrollBox1->y(), 240);
}

TEST_F(TrendFixture, CursorSnapsToNearestSampleAndShowsValues)
{
    ASSERT_EQ(Trend.BitmapWidth(), 200); // 20 s at 100 ms per pixel, one pane
    // Sample 15 is at x 150; 160 is sample 16. Past the midpoint (x 155) the newer sample is taken.
    MoveMouse(Trend, 154);
    EXPECT_DOUBLE_EQ(Trend.CursorSampleTime, Start + 15 * Second);
    EXPECT_EQ(Trend.CursorX, 150);
    EXPECT_EQ(Label(&Trend, "LabelTime")->text(), " 12:00:15 ");
    EXPECT_FALSE(Label(&Trend, "LabelTime")->isHidden());
    EXPECT_EQ(Label(&Trend, "ValueLabel")->text(),
        "V A =    150\r\nV B =    300\r\nV C =    450\r\nI A =  600.0\r\nI B =  750.0\r\nI C =  900.0");
    EXPECT_FALSE(Trend.ValuePanel->isHidden());
    MoveMouse(Trend, 156);
    EXPECT_EQ(Trend.CursorX, 160);

    Trend.StepLines = true; // a step holds its value until the next sample
    MoveMouse(Trend, 158);
    EXPECT_EQ(Trend.CursorX, 150);

    // A free cursor draws its line at the mouse, but the time still comes from a sample; steps are
    // still on, so x 158 belongs to sample 15.
    Trend.CursorFree = true;
    MoveMouse(Trend, 158);
    EXPECT_EQ(Trend.CursorX, 158);
    EXPECT_DOUBLE_EQ(Trend.CursorSampleTime, Start + 15 * Second);

    Trend.N0110->trigger(); // Hide Values
    EXPECT_TRUE(Trend.ValuePanel->isHidden());
    // Moving the cursor must not bring the hidden panel back.
    MoveMouse(Trend, 100);
    EXPECT_TRUE(Trend.ValuePanel->isHidden());
}

TEST_F(TrendFixture, CursorLineIsRemovedWhenItMoves)
{
    // A copy, not a reference: the cursor line is drawn into the chart's own bitmap, and the
    // comparison needs the bare one.
    const QImage before = Trend.Bitmap();
    MoveMouse(Trend, 30);
    EXPECT_NE(Trend.Bitmap(), before);
    MoveMouse(Trend, 60);
    MoveMouse(Trend, 30);
    const QImage afterTwo = Trend.Bitmap();
    // Only column 30 differs from the bare chart: the earlier line at 60 has been inverted back.
    for (int x = 0; x < before.width(); ++x) {
        for (int y = 0; y < 240; ++y) {
            if (x != 30) {
                ASSERT_EQ(afterTwo.pixel(x, y), before.pixel(x, y)) << x << "," << y;
            }
        }
    }
}

TEST_F(TrendFixture, TagsFollowTheCursorSample)
{
    Trend.TagTime(); // no cursor yet: no sample has the cursor sample time
    EXPECT_EQ(std::count(Trend.SampleTags.begin(), Trend.SampleTags.end(), 1), 0);
    // Called directly because opening the menu is what updates the enabled state of its items; the
    // item that removes tags is disabled while there are none.
    Trend.PopupMenu1Popup();
    EXPECT_FALSE(Trend.N0102->isEnabled());

    // x 71 is nearest to sample 7 at x 70.
    MoveMouse(Trend, 71);
    Trend.N0101->trigger();
    EXPECT_EQ(Trend.SampleTags[7], 1);
    Trend.PopupMenu1Popup();
    EXPECT_TRUE(Trend.N0102->isEnabled());
    Trend.N0102->trigger();
    EXPECT_EQ(std::count(Trend.SampleTags.begin(), Trend.SampleTags.end(), 1), 0);
}

TEST_F(TrendFixture, NewestValueIsHeldToEndTimeAndEdgesFollowFormat)
{
    Trend.ChannelValues[0][20] = 999;
    Trend.EndTime = Start + 25 * Second;
    Trend.RefreshTrend();
    // 190 is the value of sample 19: with the end time past the newest sample, the refresh
    // overwrites the newest value with the one before it.
    EXPECT_EQ(Trend.ChannelValues[0][20], 190);
    EXPECT_DOUBLE_EQ(Trend.RightEdgeTime, Start + 25 * Second);
    EXPECT_EQ(Label(&Trend, "LabelTimeRight")->text(), " 12:00:25");
    // The left edge lies one time span of 20 s before the right edge, not at the oldest sample.
    EXPECT_EQ(Label(&Trend, "LabelTimeLeft")->text(), "12:00:05 ");
    Trend.N010301->trigger(); // date on
    Trend.N010302->trigger(); // time off
    EXPECT_EQ(Trend.TimeFormat, 4);
    EXPECT_EQ(Label(&Trend, "LabelTimeRight")->text(), " 26-3-5");
}

TEST(SmTrend, TimeTextFormats)
{
    // The format is a sum of 4 for the date, 2 for the time and 1 for milliseconds. Milliseconds
    // stand alone in format 1 but are dropped in format 5, where the date has no time beside it.
    const double t = Days(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9, 45)));
    const char* expected[8]
        = { "", "45", "7:08:09", "7:08:09.045", "26-3-5", "26-3-5", "26-3-5 7:08:09", "26-3-5 7:08:09.045" };
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(TSmCustomTrend::TrendTimeText(t, f), expected[f]) << f;
    }
    // Sample times from a damaged log must not break the text.
    EXPECT_EQ(TSmCustomTrend::TrendTimeText(std::nan(""), 6), "99-12-30 0:00:00");
}

TEST(SmTrend, PrintsOneLandscapePagePerPartNewestFirst)
{
    QTemporaryDir dir;
    struct Case {
        int PixelsPerSample;
        bool CurrentShown;
        int Pages;
    } cases[] = {
        // A4 landscape at 600 dpi holds 990 chart pixels per page.
        { 2, false, 3 }, // 2560 pixels
        { 2, true, 2 }, // 1280
        { 1, true, 1 }, // 640
    };
    for (const Case& c : cases) {
        TSmAlarmTrend w;
        FillWaveform(w, 1281, c.PixelsPerSample);
        w.SetCurrentPaneShown(c.CurrentShown);
        w.SetChannelVisible(0, true);
        w.BuildAlarmTimeAxis();
        w.InfoCaption = "Sag";
        w.InfoText = "Voltage below limit";
        w.RefreshTrend();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(600);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Landscape);
        // The page counts differ between the cases, so each case writes a file of its own.
        const QString file = dir.filePath(QString("trend%1.pdf").arg(c.Pages));
        printer.setOutputFileName(file);
        w.PrintPages(printer);
        QFile pdf(file);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(pdf.readAll());
        // Counts the page objects in the PDF; the lookahead keeps the page tree node, of type
        // Pages, out of the count.
        EXPECT_EQ(text.count(QRegularExpression("/Type\\s*/Page(?![s\\w])")), c.Pages) << w.BitmapWidth();
    }
}

TEST(SmTrend, InformationAndPrintGoThroughPrompts)
{
    // The expected date text depends on the format settings, so they are fixed for the whole test.
    FormatSettingsOverride neutral { FormatSettings() };
    ScriptedPrompts prompts;
    TSmAlarmTrend w;
    FillWaveform(w, 1281, 2);
    w.BuildAlarmTimeAxis();
    w.InfoCaption = "Sag";
    w.InfoText = "Voltage below limit";
    w.RefreshTrend();
    ASSERT_TRUE(w.N0111->isVisible());
    // The answer must be queued before the trigger, since the prompt is asked while the action
    // runs.
    prompts.Answer(PromptAnswer::Ok);
    w.N0111->trigger();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Caption, "Sag");
    EXPECT_EQ(prompts.Asked()[0].Text, "2026-03-05 07:08:09 (45 Millisecond)\r\nVoltage below limit");

    // The print dialog sees a landscape printer; the orientation before comes back afterwards.
    QTemporaryDir dir;
    const QString file = dir.filePath("print.pdf");
    // Starts from portrait, so that a missing switch to landscape or a missing restore would show.
    w.TrendPrinter().setPageOrientation(QPageLayout::Portrait);
    bool sawLandscape = false;
    // Runs in place of the user while the dialog is open. It redirects the output to a PDF file
    // before accepting, so the pages go to that file.
    prompts.OnDialog([&](QDialog& d) {
        auto* dialog = qobject_cast<QPrintDialog*>(&d);
        ASSERT_NE(dialog, nullptr);
        QPrinter* printer = dialog->printer();
        sawLandscape = printer->pageLayout().orientation() == QPageLayout::Landscape;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        printer->setResolution(600);
        printer->setPageSize(QPageSize(QPageSize::A4));
        d.done(QDialog::Accepted);
    });
    w.N0109->trigger();
    EXPECT_TRUE(sawLandscape);
    EXPECT_EQ(w.TrendPrinter().pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_TRUE(QFile::exists(file));

    // The first run's file has to go, or the check that a cancelled dialog prints nothing would
    // find it.
    QFile::remove(file);
    prompts.OnDialog([](QDialog& d) { d.reject(); });
    w.N0109->trigger();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(w.TrendPrinter().pageLayout().orientation(), QPageLayout::Portrait);
}
