#include "HarmonicBarChart.h"

#include "FormatSettings.h"

#include <QGraphicsSimpleTextItem>
#include <QPainter>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

THarmonicBarChart::THarmonicBarChart(const QString& title, QWidget* parent, int firstOrder, int lastOrder)
    // Built with its chart: a view built without one makes a default chart that setChart would orphan.
    : QChartView(new QChart, parent)
    , Bars(new QBarSet(QString()))
    , Series(new QBarSeries)
    , LeftAxis(new QValueAxis)
    , FirstOrder(firstOrder)
    , LastOrder(lastOrder)
{
    QChart* chart = this->chart();
    chart->setTitle(title);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    Bars->setColor(Qt::red);
    Bars->setBorderColor(Qt::red);
    Series->append(Bars);
    Series->setBarWidth(0.6);
    chart->addSeries(Series);

    auto* bottom = new QBarCategoryAxis;
    QStringList orders;
    for (int k = 0; k <= lastOrder; ++k)
        orders += QString::number(k);
    bottom->append(orders);
    bottom->setRange(QString::number(firstOrder), QString::number(lastOrder));
    chart->addAxis(bottom, Qt::AlignBottom);
    Series->attachAxis(bottom);
    LeftAxis->setRange(0, 10);
    LeftAxis->setLabelFormat(QStringLiteral("%.3g%%"));
    chart->addAxis(LeftAxis, Qt::AlignLeft);
    Series->attachAxis(LeftAxis);
    setRenderHint(QPainter::Antialiasing, false);
    connect(chart, &QChart::plotAreaChanged, this, [this] { PlaceMarks(); });
    setMinimumWidth(minimumSizeHint().width());
}

QString THarmonicBarChart::Title() const
{
    return chart()->title();
}

void THarmonicBarChart::Clear()
{
    Bars->remove(0, Bars->count());
    for (QGraphicsSimpleTextItem* mark : Marks)
        delete mark;
    Marks.clear();
}

void THarmonicBarChart::AddValue(double value)
{
    Bars->append(value);
    AddMark(value);
    PlaceMarks();
}

namespace {

// A bar's value, on the chart's own background: a grid line passing behind it does not strike it through.
class TBarMark : public QGraphicsSimpleTextItem {
public:
    using QGraphicsSimpleTextItem::QGraphicsSimpleTextItem;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        if (const auto* chart = dynamic_cast<const QChart*>(parentItem()))
            painter->fillRect(boundingRect(), chart->backgroundBrush());
        QGraphicsSimpleTextItem::paint(painter, option, widget);
    }
};

} // namespace

void THarmonicBarChart::AddMark(double value)
{
    auto* mark = new TBarMark(SpectrumMarkText(value), chart());
    // Above the grid, which the chart draws over its own children.
    mark->setZValue(1000);
    mark->setBrush(Qt::black);
    mark->setFont(MarkFont());
    Marks.append(mark);
}

void THarmonicBarChart::SetValues(const QList<double>& values)
{
    Clear();
    Bars->append(values);
    for (const double value : values)
        AddMark(value);
    PlaceMarks();
}

QList<double> THarmonicBarChart::Values() const
{
    QList<double> values;
    for (int k = 0; k < Bars->count(); ++k)
        values += Bars->at(k);
    return values;
}

double THarmonicBarChart::LeftMaximum() const
{
    return LeftAxis->max();
}

void THarmonicBarChart::SetLeftMaximum(double maximum)
{
    LeftAxis->setRange(0, maximum);
    PlaceMarks();
}

namespace {

// The size the chart is designed at: its least width holds every order's label at it.
constexpr int DesignPoints = 8;

} // namespace

void THarmonicBarChart::SetFontSizes(int points)
{
    TextPoints = points;
    QChart* c = chart();
    QFont left = LeftAxis->labelsFont();
    left.setPointSize(points);
    LeftAxis->setLabelsFont(left);
    QFont title = c->titleFont();
    title.setPointSize(points);
    c->setTitleFont(title);
    FitOrderLabels();
    // The view holds a least size of its own: the labels' room goes into it.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(0, minimumHeight())));
}

void THarmonicBarChart::FitOrderLabels()
{
    const QList<QAbstractAxis*> bottom = chart()->axes(Qt::Horizontal);
    if (bottom.isEmpty())
        return;
    // A slot as the view is now: its width less the left axis' room, over the orders.
    const QMargins margins = chart()->margins();
    const int left = QFontMetrics(LeftAxis->labelsFont()).horizontalAdvance(QStringLiteral("100.0%")) + margins.left()
        + margins.right() - 4;
    const int slot = (width() - left) / (LastOrder - FirstOrder + 1);
    QFont font = bottom.first()->labelsFont();
    int points = std::max(TextPoints, DesignPoints);
    for (; points > DesignPoints; --points) {
        font.setPointSize(points);
        const QFontMetrics metrics(font);
        // The order's label with the chart's margins about it, and a bar's mark with a pixel either side.
        if (metrics.horizontalAdvance(QString::number(LastOrder)) + 12 <= slot
            && metrics.horizontalAdvance(QStringLiteral("99.9")) + 2 <= slot)
            break;
    }
    font.setPointSize(points);
    if (bottom.first()->labelsFont() != font)
        bottom.first()->setLabelsFont(font);
    for (QGraphicsSimpleTextItem* mark : Marks)
        if (mark->font() != font)
            mark->setFont(font);
    PlaceMarks();
}

QSize THarmonicBarChart::minimumSizeHint() const
{
    // A chart shortens a label to "..." when it is wider than its bar's slot: a slot takes the widest
    // label with the margins the chart draws it with (about 11 px at any size; 12 to be sure), and no
    // more, or the chart would hold its page wider than its view. The left axis and the margins come first.
    const QList<QAbstractAxis*> bottom = chart()->axes(Qt::Horizontal);
    QFont design = bottom.isEmpty() ? font() : bottom.first()->labelsFont();
    design.setPointSize(DesignPoints);
    const QFontMetrics orders(design);
    const QFontMetrics percents(LeftAxis->labelsFont());
    const int slot = orders.horizontalAdvance(QString::number(LastOrder)) + 12;
    // The left axis' labels with their room, and the chart's own margins (20 px a side unless the
    // page sets others).
    const QMargins margins = chart()->margins();
    const int left = percents.horizontalAdvance(QStringLiteral("100.0%")) + margins.left() + margins.right() - 4;
    // Up the left axis, each tick's label with room between it and the next; the title and the
    // orders above and below.
    const int up = LeftAxis->tickCount() * percents.lineSpacing() * 8 / 5
        + QFontMetrics(chart()->titleFont()).lineSpacing() + QFontMetrics(LeftAxis->labelsFont()).lineSpacing() + 24;
    return { (LastOrder - FirstOrder + 1) * slot + left, qMax(up, QChartView::minimumSizeHint().height()) };
}

QStringList THarmonicBarChart::MarkTexts() const
{
    QStringList texts;
    for (const QGraphicsSimpleTextItem* mark : Marks)
        texts += mark->text();
    return texts;
}

QList<TPaintedLabel> THarmonicBarChart::PaintedLabels() const
{
    QList<TPaintedLabel> labels;
    for (const QGraphicsSimpleTextItem* mark : Marks)
        if (mark->isVisible())
            labels.append({ mark->text(), mapFromScene(mark->sceneBoundingRect()).boundingRect() });
    return labels;
}

QList<QRect> THarmonicBarChart::PaintedShapes() const
{
    QList<QRect> bars;
    QChart* c = chart();
    const double half = Series->barWidth() / 2;
    for (int k = FirstOrder; k <= LastOrder && k < Bars->count(); ++k) {
        const double value = std::min(Bars->at(k), LeftAxis->max());
        if (value <= 0)
            continue;
        const QRectF bar(
            c->mapToPosition(QPointF(k - half, value), Series), c->mapToPosition(QPointF(k + half, 0), Series));
        bars.append(mapFromScene(c->mapToScene(bar.normalized())).boundingRect());
    }
    return bars;
}

void THarmonicBarChart::changeEvent(QEvent* event)
{
    QChartView::changeEvent(event);
    if (event->type() == QEvent::FontChange && font().pointSize() > 0)
        SetFontSizes(font().pointSize());
}

QFont THarmonicBarChart::MarkFont() const
{
    const QList<QAbstractAxis*> axes = chart()->axes(Qt::Horizontal);
    return axes.isEmpty() ? font() : axes.first()->labelsFont();
}

void THarmonicBarChart::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    FitOrderLabels();
}

void THarmonicBarChart::PlaceMarks()
{
    QChart* c = chart();
    for (int k = 0; k < Marks.size(); ++k) {
        QGraphicsSimpleTextItem* mark = Marks[k];
        // Only bars inside the axes' ranges carry a visible mark.
        const bool inside = k >= FirstOrder && k <= LastOrder && Bars->at(k) <= LeftAxis->max();
        mark->setVisible(inside && !mark->text().isEmpty());
        if (!inside)
            continue;
        const QPointF top = c->mapToPosition(QPointF(k, Bars->at(k)), Series);
        const QRectF box = mark->boundingRect();
        mark->setPos(top.x() - box.width() / 2, top.y() - box.height() - 1);
    }
}

QString SpectrumMarkText(double value)
{
    if (!std::isfinite(value))
        return {};
    const QString text = FormatSettings::Current().FormatFixed(value, 1);
    if (text == QStringLiteral("0") + FormatSettings::Current().DecimalSeparator + QStringLiteral("0"))
        return {};
    // Thousands separators in the integer part.
    const int point = text.indexOf(FormatSettings::Current().DecimalSeparator);
    QString whole = text.left(point);
    const QString rest = text.mid(point);
    const bool negative = whole.startsWith(QLatin1Char('-'));
    if (negative)
        whole.remove(0, 1);
    for (int k = whole.size() - 3; k > 0; k -= 3)
        whole.insert(k, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + rest;
}

double SpectrumScaleUp(double m)
{
    if (m < 20)
        return m + 5;
    if (m < 50)
        return m + 10;
    if (m < 400)
        return m + 50;
    return m;
}

double SpectrumScaleDown(double m)
{
    if (m > 50)
        return m - 50;
    if (m > 20)
        return m - 10;
    if (m > 5)
        return m - 5;
    return m;
}
