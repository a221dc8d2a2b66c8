#include "PhasorDiagram.h"
#include "frmDevicePage.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A page with a value label of every kind the builders make: a plain value, one beside it, a value
// that takes a click, a sequence value inside a tab, and a grid cell a family marks itself.
class TValuesPage : public TFrameDevicePage {
public:
    explicit TValuesPage(QWidget* host)
        : TFrameDevicePage(host, [] { return true; })
    {
        QFrame* panel = AddPanel(QStringLiteral("PanelValues"), QStringLiteral("Power Meter"));
        Plain = AddValue(panel, QStringLiteral("Volts A"), QStringLiteral("LabelVa"));
        Neighbour = AddValue(panel, QStringLiteral("Volts B"), QStringLiteral("LabelVb"));
        Click = AddClickValue(panel, QStringLiteral("Relay 1"), QStringLiteral("LabelRelay1"));
        TDevicePaintBox* boxes[3] {};
        AddSequenceTabs(boxes, [](QPainter&, int, int) {});
        Sequence = findChild<QLabel*>(QStringLiteral("LabelPS_UaM_") + QLatin1String(SequenceSuffixes[0]));
        QFrame* analog = AddPanel(QStringLiteral("Panel1"));
        auto* grid = static_cast<QGridLayout*>(analog->layout());
        grid->addWidget(new QLabel(QStringLiteral("Reading"), analog), 0, 0);
        Grid = new QLabel(analog);
        Grid->setObjectName(QStringLiteral("LabelReading1"));
        MarkAsValue(Grid);
        grid->addWidget(Grid, 1, 0);
        AddWidthReference();
    }

    QLabel* Plain = nullptr;
    QLabel* Neighbour = nullptr;
    QLabel* Click = nullptr;
    QLabel* Sequence = nullptr;
    QLabel* Grid = nullptr;
};

// Paints per widget and layout requests anywhere on the page, while installed.
struct PageEvents : QObject {
    QWidget* Page = nullptr;
    QHash<QObject*, int> Paints;
    int LayoutRequests = 0;

    explicit PageEvents(QWidget* page)
        : Page(page)
    {
        qApp->installEventFilter(this);
    }
    ~PageEvents() override { qApp->removeEventFilter(this); }
    void Clear()
    {
        Paints.clear();
        LayoutRequests = 0;
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || (widget != Page && !Page->isAncestorOf(widget)))
            return false;
        if (event->type() == QEvent::Paint)
            ++Paints[watched];
        else if (event->type() == QEvent::LayoutRequest)
            ++LayoutRequests;
        return false;
    }
    int PaintsOtherThan(const QObject* label) const
    {
        int others = 0;
        for (auto it = Paints.cbegin(); it != Paints.cend(); ++it)
            if (it.key() != label)
                others += it.value();
        return others;
    }
};

struct ShownPage {
    std::unique_ptr<QWidget> Host = std::make_unique<QWidget>();
    TValuesPage* Page = nullptr;

    ShownPage()
    {
        auto* column = new QVBoxLayout(Host.get());
        Page = new TValuesPage(Host.get());
        column->addWidget(Page);
        Host->resize(900, 800);
        Host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Host.get()));
    }
    QList<QLabel*> Values() const { return { Page->Plain, Page->Click, Page->Sequence, Page->Grid }; }
    // Shows a first value in every label and waits until the page is drawn and laid out and quiet.
    void Fill(const QString& text) const
    {
        PageEvents events(Page);
        for (QLabel* label : Values())
            label->setText(text);
        Page->Neighbour->setText(text);
        int quietTurns = 0;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                quietTurns = events.Paints.isEmpty() && events.LayoutRequests == 0 ? quietTurns + 1 : 0;
                events.Clear();
                return quietTurns >= 3;
            },
            10000));
    }
    static void Settle()
    {
        for (int k = 0; k < 3; ++k)
            QApplication::processEvents();
    }
};

bool TextFits(const QLabel* label)
{
    return label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(label->text());
}

// A new value of a label of any kind lays nothing out again, and draws that label alone (the panel,
// the page and the value beside it are not drawn) where it sits on the window's colour; on a tab's
// pane, which the style draws in a colour of its own, the label takes the pane's. The same value
// again draws nothing.
TEST(DevicePageValues, ANewValueDrawsItsLabelAloneAndLaysNothingOut)
{
    ShownPage shown;
    ASSERT_TRUE(shown.Page->Sequence);
    shown.Fill(QStringLiteral("230.15 V"));
    // Each label's background beside its text is that of what it sits on, just right of it.
    const QImage screen = shown.Host->grab().toImage();
    for (QLabel* label : shown.Values()) {
        const QPoint inside = label->mapTo(shown.Host.get(), QPoint(label->width() - 1, 1));
        EXPECT_EQ(screen.pixelColor(inside), screen.pixelColor(inside + QPoint(3, 0)))
            << label->objectName().toStdString();
    }
    PageEvents events(shown.Page);
    for (QLabel* label : shown.Values()) {
        SCOPED_TRACE(label->objectName().toStdString());
        const bool onPane = label == shown.Page->Sequence;
        const QSize size = label->size();
        for (const QString& text : { QStringLiteral("231.07 V"), QStringLiteral("9 V"), QStringLiteral("230.15 V") }) {
            events.Clear();
            label->setText(text);
            EXPECT_TRUE(QTest::qWaitFor([&] { return events.Paints.value(label) > 0; }, 5000)) << text.toStdString();
            ShownPage::Settle();
            EXPECT_EQ(events.LayoutRequests, 0) << text.toStdString();
            if (!onPane) {
                EXPECT_EQ(events.PaintsOtherThan(label), 0) << text.toStdString();
            }
            EXPECT_EQ(label->size(), size);
        }
        events.Clear();
        label->setText(label->text());
        ShownPage::Settle();
        EXPECT_EQ(events.Paints.value(label), 0);
        EXPECT_EQ(events.LayoutRequests, 0);
    }
}

// A value longer than any shown before widens its label once, whole and clear of the value beside
// it; values of that length after it lay nothing out again.
TEST(DevicePageValues, ALongerValueWidensItsLabelOnceAndIsNotCut)
{
    ShownPage shown;
    shown.Fill(QStringLiteral("230.15 V"));
    QLabel* label = shown.Page->Plain;
    const int before = label->width();
    label->setText(QStringLiteral("-123456789.123 kWh"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->width() > before && TextFits(label); }, 5000))
        << label->width() << " for " << label->fontMetrics().horizontalAdvance(label->text());
    ShownPage::Settle();
    EXPECT_FALSE(label->geometry().intersects(shown.Page->Neighbour->geometry()));
    EXPECT_TRUE(TextFits(shown.Page->Neighbour));

    PageEvents events(shown.Page);
    for (const QString& text : { QStringLiteral("-123456790.456 kWh"), QStringLiteral("1.0 kWh") }) {
        events.Clear();
        label->setText(text);
        EXPECT_TRUE(QTest::qWaitFor([&] { return events.Paints.value(label) > 0; }, 5000));
        ShownPage::Settle();
        EXPECT_EQ(events.LayoutRequests, 0) << text.toStdString();
        EXPECT_TRUE(TextFits(label));
    }
}

// A value no longer than the one before but wider (figures where a point and a minus stood) widens
// its label too.
TEST(DevicePageValues, AValueOfTheSameLengthButWiderWidensItsLabel)
{
    ShownPage shown;
    shown.Fill(QStringLiteral("-0.160 kVA"));
    for (QLabel* label : shown.Values()) {
        SCOPED_TRACE(label->objectName().toStdString());
        label->setText(QStringLiteral("104857 kVA"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return TextFits(label); }, 5000))
            << label->width() << " for " << label->fontMetrics().horizontalAdvance(label->text());
    }
}

} // namespace
