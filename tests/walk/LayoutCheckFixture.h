#pragma once

// What a person would see as broken on one screen: widgets over one another, cut texts (captions,
// buttons, edits, spin boxes, the current text of a list box, list cells and headings, tree items,
// chart labels, labels a widget paints itself outside it or over one another), a panel squeezed
// below what it holds, and an inner scroll box or list that hides part of itself while the window has
// room for it. It enters every container a page may sit in (tab pages, stacked widgets, scroll areas,
// splitters, group boxes), whatever Qt named them.
#include <QSize>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QAbstractScrollArea;
class QGraphicsView;
class QScrollArea;
class QWidget;

class LayoutChecker {
public:
    // `roomy`: the window is as large as it gets (maximised), so a scroll box or list held small
    // while the page has room is a fault. `dialog`: a window of its own, which may grow to the screen.
    LayoutChecker(QString where, bool roomy, bool dialog = false);

    void Check(QWidget* root);

    QStringList Faults;
    // Widgets looked at, and texts read, over every Check: a walk that sees nothing shows.
    int Visited = 0;
    int TextsRead = 0;
    // Whether report lists on pages are checked to end their columns inside their view, and how
    // many were.
    bool ColumnsInView = false;
    int ListsInView = 0;

private:
    void Fault(const QString& what);
    void Walk(QWidget* w);
    void CheckChildren(QWidget* w);
    void CheckSqueezed(QWidget* w);
    void CheckText(QWidget* w);
    void Cut(QWidget* w, QSize need);
    void CheckHeaders(QAbstractItemView* view);
    void CheckCells(QAbstractItemView* view);
    void CheckInnerScroll(QAbstractScrollArea* area);
    void CheckChartLabels(QGraphicsView* view);
    void CheckPaintedLabels(QWidget* w);
    void CheckDialogList(QAbstractItemView* view);
    // A report list on a page shows its columns inside its view (none cut at its edge).
    void CheckColumnsInView(QAbstractItemView* view);
    void CheckSelection(QAbstractItemView* view);
    // Up-downs against the edits they step, and row numbers beside the entries they number.
    void CheckBesideTheirEdits(QWidget* w);
    // A tree's items readable whole: inside its viewport, or a sideways scroll bar to reach them.
    void CheckTreeItems(QAbstractItemView* view);
    // The room left below and beside the lowest and rightmost widget of the page that holds `w`.
    QSize RoomAround(const QWidget* w) const;

    QString Where;
    bool Roomy;
    bool Dialog;
    QWidget* Root = nullptr;
};

// Lets the events queued by a change (layouts, a label that grows to its text) run.
void Settle();
