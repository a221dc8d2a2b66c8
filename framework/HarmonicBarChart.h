#pragma once

#include "PaintedLabels.h"

#include <QList>
#include <QString>
#include <QtCharts/QChartView>

class QBarSet;
class QBarSeries;
class QGraphicsSimpleTextItem;
class QValueAxis;

// The bar chart of one harmonic spectrum: red bars at positions 0, 1, 2 .. (a bar stands at its
// harmonic order when the positions before the first order are filled with 0), the bottom axis fixed
// from the first to the last order (2 to 31 unless told), the left axis from 0 to a maximum the page's
// buttons step, a mark above each bar ("#,##0.0", none for 0.0) and no legend.
class THarmonicBarChart : public QChartView, public TPaintedLabels {
    Q_OBJECT

public:
    THarmonicBarChart(const QString& title, QWidget* parent, int firstOrder = 2, int lastOrder = 31);

    QString Title() const;
    void Clear();
    // Adds a bar at the next position.
    void AddValue(double value);
    // Replaces every bar, position 0 upward.
    void SetValues(const QList<double>& values);
    QList<double> Values() const;
    double LeftMaximum() const;
    void SetLeftMaximum(double maximum);
    // Font sizes of the title and the left axis' labels. The orders under the bars and the marks above
    // them take the same size as far as a bar's slot holds them (at the least width of the chart they
    // stay at 8 pt, so a large text size never makes the chart wider than its page). They follow the
    // view's font from then on, as the text size changes it.
    void SetFontSizes(int points);
    // The mark texts as shown, one per bar.
    QStringList MarkTexts() const;
    // The marks on show and the bars, where the view draws them.
    QList<TPaintedLabel> PaintedLabels() const override;
    QList<QRect> PaintedShapes() const override;
    // Room for every order's label under its bar, unshortened.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void AddMark(double value);
    QFont MarkFont() const;
    // The orders' and marks' size: the text size, or the largest below it that a slot holds.
    void FitOrderLabels();

    int TextPoints = 8;
    void PlaceMarks();

    QBarSet* Bars;
    QBarSeries* Series;
    QValueAxis* LeftAxis;
    QList<QGraphicsSimpleTextItem*> Marks;
    int FirstOrder;
    int LastOrder;
};

// A bar's mark: the value with one decimal and thousands separators; empty for 0.0.
QString SpectrumMarkText(double value);
// The left-axis maximum after the up button: +5 below 20, +10 below 50, +50 below 400, else kept.
double SpectrumScaleUp(double maximum);
// After the down button: -50 above 50, -10 above 20, -5 above 5, else kept.
double SpectrumScaleDown(double maximum);
