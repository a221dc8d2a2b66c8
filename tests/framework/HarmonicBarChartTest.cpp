// The shared spectrum chart: its order labels stay whole and apart at any text size and any width
// the chart allows (the page walks see that it asks no more width than that).
#include "HarmonicBarChart.h"

#include <QtCharts/QChart>

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

void Settle()
{
    for (int k = 0; k < 3; ++k)
        QCoreApplication::processEvents();
}

struct TOrderLabel {
    QString Text;
    QRectF Box;
};

// The bottom axis' labels as drawn: the texts of whole numbers, or of numbers cut short.
QList<TOrderLabel> OrderLabels(THarmonicBarChart& chart)
{
    static const QRegularExpression order(QStringLiteral("^\\d+(\\.\\.\\.|\u2026)?$|^\\.\\.\\.$|^\u2026$"));
    QList<TOrderLabel> labels;
    for (QGraphicsItem* item : chart.scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
            if (order.match(text->toPlainText()).hasMatch())
                labels.append({ text->toPlainText(), text->sceneBoundingRect() });
    std::sort(labels.begin(), labels.end(),
        [](const TOrderLabel& a, const TOrderLabel& b) { return a.Box.center().x() < b.Box.center().x(); });
    return labels;
}

TEST(HarmonicBarChart, OrderLabelsStayWholeAndApartAtTheirLeastWidth)
{
    struct TCase {
        int Points;
        int First;
        int Last;
        bool Narrow; // the small margins the spectrum pages give their charts
    };
    const TCase cases[] = { { 8, 2, 31, false }, { 10, 2, 31, false }, { 12, 2, 31, false }, { 20, 2, 31, false },
        { 12, 32, 63, false }, { 8, 2, 31, true }, { 12, 2, 31, true }, { 20, 32, 63, true } };
    for (const TCase& c : cases) {
        THarmonicBarChart chart(QStringLiteral("Harmonic Spectrum"), nullptr, c.First, c.Last);
        if (c.Narrow)
            chart.chart()->setMargins(QMargins(0, 4, 4, 0));
        chart.SetFontSizes(c.Points);
        const int least = chart.minimumSizeHint().width();
        // The least width, a width between, and ample room.
        for (const int width : { least, least * 5 / 4, least * 3 }) {
            const QString where = QStringLiteral("%1 pt, orders %2-%3, %4 px wide (least %5)%6")
                                      .arg(c.Points)
                                      .arg(c.First)
                                      .arg(c.Last)
                                      .arg(width)
                                      .arg(least)
                                      .arg(c.Narrow ? QStringLiteral(", small margins") : QString());
            chart.resize(width, chart.minimumSizeHint().height());
            chart.show();
            Settle();
            chart.grab();
            const QList<TOrderLabel> labels = OrderLabels(chart);
            ASSERT_EQ(labels.size(), c.Last - c.First + 1) << qPrintable(where);
            for (int k = 0; k < labels.size(); ++k) {
                EXPECT_EQ(labels[k].Text, QString::number(c.First + k)) << qPrintable(where);
                EXPECT_TRUE(QRectF(chart.sceneRect()).contains(labels[k].Box)) << qPrintable(where);
                if (k > 0) {
                    EXPECT_FALSE(labels[k].Box.intersects(labels[k - 1].Box))
                        << qPrintable(where) << ": " << qPrintable(labels[k - 1].Text) << " and "
                        << qPrintable(labels[k].Text) << " overlap";
                }
            }
        }
    }
}

// A bar's mark whose text sits on a grid line of the left axis is drawn over the line, on the chart's
// background: no row of the mark's box is one unbroken line of another colour.
TEST(HarmonicBarChart, GridLinesDoNotStrikeThroughTheMarks)
{
    THarmonicBarChart chart(QStringLiteral("Harmonic Spectrum"), nullptr);
    chart.SetFontSizes(10);
    chart.SetLeftMaximum(10);
    // Marks climbing across the 2.5 % grid line, a few tenths of a per cent apart.
    QList<double> values;
    for (int k = 0; k < 30; ++k)
        values += 1.6 + k * 0.03;
    chart.SetValues(values);
    chart.resize(1200, 300);
    chart.show();
    Settle();
    const QImage image = chart.viewport()->grab().toImage();
    // The chart's face is white in its theme (its brush may be a gradient).
    const auto face = [](QRgb c) { return qGray(c) >= 250; };
    int looked = 0;
    for (const TPaintedLabel& mark : chart.PaintedLabels()) {
        // Inside its edges: the box is rounded out to whole pixels, and the bar's top lies under its last row.
        const QRect box = mark.Rect.adjusted(1, 1, -1, -1) & image.rect();
        if (box.width() < 4 || mark.Text.isEmpty())
            continue;
        ++looked;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            const QRgb first = image.pixel(box.left(), y);
            bool line = !face(first);
            for (int x = box.left() + 1; line && x <= box.right(); ++x)
                line = image.pixel(x, y) == first;
            EXPECT_FALSE(line) << "a line runs through the mark " << qPrintable(mark.Text) << " at y " << y;
        }
    }
    EXPECT_GT(looked, 20) << "marks looked at";
}

} // namespace
