// The shared layout parts of the pages: what they hold stays readable at any width and text size.
#include "WrapRow.h"
#include "frmDataLogSettingsParts.h"
#include "frmDevicePage.h"
#include "frmTouPages.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

void Settle()
{
    for (int k = 0; k < 3; ++k)
        QCoreApplication::processEvents();
}

// Where a person sees the bar's handle when it stands at `value`: the middle of the tick of `value`.
int HandleCentre(QSlider* bar, int value, QWidget* in)
{
    bar->setValue(value);
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = value;
    option.sliderValue = value;
    option.tickPosition = bar->tickPosition();
    option.tickInterval = bar->tickInterval();
    const QRect handle = bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar);
    return bar->mapTo(in, handle.center()).x();
}

// Each printed mark of the sector bar stands under the tick of its value, at any width of the bar.
TEST(PageLayoutParts, SectorBarMarksStandUnderTheirTicks)
{
    for (const int width : { 360, 520, 900 }) {
        QWidget page;
        auto* grid = new QGridLayout(&page);
        auto* sizes = new QGroupBox(QStringLiteral("Registers and Sectors"), &page);
        new QGridLayout(sizes);
        grid->addWidget(sizes, 0, 0);
        const TSectorBar bar
            = AddSectorBar(sizes, QStringLiteral("TrackBar1"), 100, 5, { "0", "20", "40", "60", "80", "100" });
        page.resize(width, 200);
        page.show();
        Settle();
        ASSERT_EQ(bar.ScaleLabels.size(), 6);
        for (QLabel* mark : bar.ScaleLabels) {
            const int tick = HandleCentre(bar.TrackBar, mark->text().toInt(), &page);
            const QRect shown(mark->mapTo(&page, QPoint(0, 0)), mark->size());
            const int textWidth = mark->fontMetrics().horizontalAdvance(mark->text());
            // The text's middle is over the tick; a mark at an end may lean inwards, but still covers it.
            EXPECT_TRUE(std::abs(shown.center().x() - tick) <= 2
                || (shown.left() <= tick && tick <= shown.left() + textWidth + 2))
                << "width " << width << ": \"" << mark->text().toStdString() << "\" at " << shown.left() << ".."
                << shown.right() << ", its tick at " << tick;
        }
    }
}

class TCappedPage : public TFrameDevicePage {
public:
    explicit TCappedPage(QWidget* host)
        : TFrameDevicePage(host, [] { return true; })
    {
        Panel = AddPanel(QStringLiteral("Panel10"));
        for (const char* caption : { "THD Volts AN/AB", "THD Volts BN/CA", "THD Volts CN/BC", "THD Volts Average",
                 "THD I A", "THD I B", "THD I C", "THD I Average" })
            AddValue(Panel, QString::fromLatin1(caption), QStringLiteral("Label") + QString::fromLatin1(caption), 4);
        AddWidthReference();
    }
    QFrame* Panel;
};

// A panel held to the width the page was designed for grows past it when what it holds needs more,
// at every text size, so no caption of it is cut.
TEST(PageLayoutParts, APanelHeldToTheDesignedWidthStillHoldsItsCaptions)
{
    for (const int points : { 8, 11, 14 }) {
        QWidget host;
        auto* column = new QVBoxLayout(&host);
        auto* page = new TCappedPage(&host);
        column->addWidget(page);
        QFont font = page->font();
        font.setPointSize(points);
        page->setFont(font);
        host.resize(2400, 600);
        host.show();
        Settle();
        const int need = page->Panel->layout()->totalMinimumSize().width();
        EXPECT_GE(page->Panel->width(), need) << points << " pt";
        for (QLabel* caption : page->Panel->findChildren<QLabel*>()) {
            if (caption->text().isEmpty())
                continue;
            EXPECT_GE(caption->width(), caption->minimumSizeHint().width())
                << points << " pt: " << caption->text().toStdString();
        }
    }
}

// A tall page of value panels: the last ones lie below a short window's view.
class TTallPage : public TFrameDevicePage {
public:
    explicit TTallPage(QWidget* host)
        : TFrameDevicePage(host, [] { return true; })
    {
        for (int k = 0; k < 12; ++k) {
            QFrame* panel = AddPanel(QStringLiteral("Panel%1").arg(k), QStringLiteral("Maximum Demand"));
            Values << AddValue(panel, QStringLiteral("I A"), QStringLiteral("LabelIA%1").arg(k))
                   << AddValue(panel, QStringLiteral("I B"), QStringLiteral("LabelIB%1").arg(k));
        }
        AddWidthReference();
    }
    QList<QLabel*> Values;
};

// A value label out of the view of a scrolling page takes a longer value whole before it is ever
// drawn: scrolled to, it shows the value uncut and clear of its neighbour from its first frame.
TEST(PageLayoutParts, AValueOutOfViewFitsALongerValueBeforeItIsDrawn)
{
    QScrollArea area;
    auto* page = new TTallPage(&area);
    area.setWidget(page);
    area.setWidgetResizable(true);
    area.resize(900, 250);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    for (QLabel* value : page->Values)
        value->setText(QStringLiteral("12.5 A"));
    Settle();
    QLabel* far = page->Values.at(page->Values.size() - 2);
    QLabel* beside = page->Values.last();
    ASSERT_FALSE(far->visibleRegion().intersects(far->rect())) << "the label lies below the view";

    struct PaintWatch : QObject {
        bool Painted = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            Painted = Painted || event->type() == QEvent::Paint;
            return false;
        }
    } watch;
    far->installEventFilter(&watch);
    const QString longest = QStringLiteral("-1234567.890 kW 2024-12-31 23:59:59");
    far->setText(longest);
    Settle();
    EXPECT_FALSE(watch.Painted);
    EXPECT_GE(far->width(), far->fontMetrics().horizontalAdvance(longest)) << "fitted without being drawn";
    EXPECT_FALSE(far->geometry().intersects(beside->geometry()));
}

// A TOU entry ("MM-DD ID", "HH:MM ID") shows its widest text whole, also in a narrow group and at a
// larger text size.
TEST(PageLayoutParts, TouEntriesShowTheirWidestText)
{
    for (const int points : { 8, 14 }) {
        QWidget page;
        auto* grid = new QGridLayout(&page);
        auto* group = new QGroupBox(QStringLiteral("TOU Seasons"), &page);
        new QGridLayout(group);
        grid->addWidget(group, 0, 0);
        const auto edits = TouPage::AddEntryGrid(group, QStringLiteral("EditTimeZone"), 14,
            QStringLiteral("Format: MM-DD ID"), { .Lines = 7, .DownColumns = true, .Dot = true, .MaxWidth = 40 });
        QFont font = page.font();
        font.setPointSize(points);
        page.setFont(font);
        page.resize(120, 400);
        page.show();
        Settle();
        for (QLineEdit* edit : edits) {
            edit->setText(QStringLiteral("10-01 01"));
            // Inside its frame, the text and Qt's two pixels a side.
            const int need = edit->fontMetrics().horizontalAdvance(edit->text()) + 4 + edit->textMargins().left()
                + edit->textMargins().right();
            EXPECT_GE(edit->width() - 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit), need)
                << points << " pt " << edit->objectName().toStdString();
        }
    }
}

} // namespace

// A row of a caption with its value and two buttons after a stretch, at the widths a page gives it:
// every item keeps its whole width inside the row, the caption stays on its value's line just before
// it, and the buttons stand at the right of their line; a hidden pair takes no room.
TEST(PageLayoutParts, AWrapRowWrapsWholeItemsAndKeepsPairsTogether)
{
    QWidget host;
    QFont font = host.font();
    font.setPointSize(24);
    host.setFont(font);
    auto* row = new TWrapRow(&host);
    auto* caption = new QLabel(QStringLiteral("Newest Alarm Record No."), &host);
    auto* value = new QLabel(QStringLiteral("12345"), &host);
    auto* hiddenCaption = new QLabel(QStringLiteral("New Alarm Record?"), &host);
    auto* hiddenValue = new QLabel(QStringLiteral("Yes"), &host);
    auto* reset = new QPushButton(QStringLiteral("Reset Alarm Log"), &host);
    auto* save = new QPushButton(QStringLiteral("Save"), &host);
    row->AddPair(hiddenCaption, hiddenValue);
    row->AddPair(caption, value);
    row->addStretch();
    row->addWidget(reset);
    row->addWidget(save);
    hiddenCaption->hide();
    hiddenValue->hide();
    const int pair = caption->sizeHint().width() + value->sizeHint().width();
    EXPECT_GE(row->minimumSize().width(), pair) << "a pair is one unit";
    EXPECT_LT(row->minimumSize().width(), pair + reset->sizeHint().width()) << "the row may wrap";
    const int wide = row->sizeHint().width() + 40;
    for (const int width : { wide, row->minimumSize().width() + 10, row->minimumSize().width() }) {
        host.resize(width, row->heightForWidth(width));
        row->setGeometry(host.rect());
        const QString at = QStringLiteral("at %1 px").arg(width);
        for (QWidget* item : { static_cast<QWidget*>(caption), static_cast<QWidget*>(value),
                 static_cast<QWidget*>(reset), static_cast<QWidget*>(save) }) {
            EXPECT_GE(item->width(), item->sizeHint().width()) << qPrintable(at);
            EXPECT_TRUE(host.rect().contains(item->geometry())) << qPrintable(at);
        }
        EXPECT_EQ(caption->geometry().center().y(), value->geometry().center().y()) << qPrintable(at);
        EXPECT_LT(caption->geometry().right(), value->geometry().left()) << qPrintable(at);
        EXPECT_LT(value->geometry().left() - caption->geometry().right(), 30) << qPrintable(at);
        EXPECT_EQ(caption->x(), row->contentsMargins().left()) << qPrintable(at) << ": the hidden pair took room";
        EXPECT_EQ(save->geometry().right(), host.width() - 1 - row->contentsMargins().right()) << qPrintable(at);
        // One line where the row has room, the buttons under the pair where it has not.
        if (width == wide)
            EXPECT_NEAR(save->geometry().center().y(), caption->geometry().center().y(), 1) << qPrintable(at);
        else
            EXPECT_GT(reset->y(), caption->geometry().bottom()) << qPrintable(at);
    }
}
