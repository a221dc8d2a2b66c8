#pragma once

#include <QLayout>
#include <QList>

// A row of buttons, and of captions with their values or controls, that wraps onto further lines
// where the page is narrower than the row, rather than cutting a button or pushing it out of view:
// each item keeps its whole width, a caption and what it names move as one (a caption never ends a
// line alone), and the items after a stretch stand at the right of their line. Hidden items take no
// room. The row's least width is its widest item or pair.
class TWrapRow : public QLayout {
public:
    explicit TWrapRow(QWidget* parent = nullptr);
    ~TWrapRow() override;

    // An item on its own.
    void addWidget(QWidget* widget);
    // A caption and the value or control it names, kept on one line.
    void AddPair(QWidget* caption, QWidget* value);
    // What is added after it stands at the right of its line.
    void addStretch();

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in `rect` (when `apply`) and returns the height they take.
    int Arrange(const QRect& rect, bool apply) const;
    int Spacing() const;

    struct TEntry {
        QLayoutItem* Item = nullptr;
        // Stays on the line of the item before it.
        bool Joined = false;
    };
    QList<TEntry> Entries;
    // Entries from this index on stand at the right of their line.
    int RightFrom = -1;
    bool JoinNext = false;
};

// Holds the captions of rows laid one under another to one width, the widest one's at the font they
// have now, so the values after them line up.
void AlignCaptions(const QList<QWidget*>& captions);
