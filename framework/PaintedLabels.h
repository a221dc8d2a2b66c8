#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QPaintDevice;

// A text a widget draws itself (a phasor's name, a bar's value), and where it went, in the widget.
struct TPaintedLabel {
    QString Text;
    QRect Rect;
};

// A widget that draws its own labels keeps where they went on its last paint, so that what it shows
// can be read back like a label's text: each inside the widget, none over another or over a shape
// it must leave clear.
class TPaintedLabels {
public:
    virtual ~TPaintedLabels() = default;

    virtual QList<TPaintedLabel> PaintedLabels() const { return Labels; }
    // What a label must not lie over (a bar of a chart); none by default.
    virtual QList<QRect> PaintedShapes() const { return {}; }

    // Where a label that would go at `wanted` is drawn on `device`: inside it and clear of the labels
    // placed before in this paint (the nearest free place above or below), and noted as placed.
    // Without a widget of this kind behind `device` it is only kept inside.
    static QRect Place(QPaintDevice* device, const QString& text, QRect wanted);

protected:
    // At the start of every paint: the labels of the last one are gone.
    void ClearPaintedLabels() { Labels.clear(); }

private:
    QList<TPaintedLabel> Labels;
};
