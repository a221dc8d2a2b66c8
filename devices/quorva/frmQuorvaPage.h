#pragma once

#include <QLabel>
#include <QList>
#include <QWidget>

#include <cstdint>
#include <span>

class QFrame;
class TFormQuorva;
class TFormQuorvaForm;

// The base of every page frame of the classic device window: built with the window as owner and
// its PageHost as parent, it reaches the logic form through the window. The window calls the hooks
// for the page on show; each does nothing unless the page has something to show or enable.
class TFrameQuorvaPage : public QWidget {
    Q_OBJECT

public:
    explicit TFrameQuorvaPage(TFormQuorva& owner);

    TFormQuorva& Window() const { return Owner; }
    TFormQuorvaForm& Form() const;

    // A register reply whose count fits its block (the window checked it).
    virtual void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words);
    virtual void ShowCoilStatus(const QList<bool>& values) { Q_UNUSED(values); }
    virtual void ShowInputStatus(const QList<bool>& values) { Q_UNUSED(values); }
    virtual void UpdatePageEnabling(bool running) { Q_UNUSED(running); }
    virtual void ApplyWiring(bool lineToLine) { Q_UNUSED(lineToLine); }
    virtual void LoadSettings() { }
    virtual void StoreSettings() { }

    // Layout builders of the pages.
    // A panel of the page's column, aligned to the top.
    QFrame* AddPanel(const QString& name, const QString& title = {});
    // Ends the column: the width reference panel and the spacer; no panel grows wider than it.
    void AddWidthReference();
    // A caption and a value label in the next cell of a panel's grid (`columns` pairs per row).
    QLabel* AddValue(QFrame* panel, const QString& caption, const QString& name, int columns = 2);
    QLabel* Value(const char* name) const;
    static void MarkAsValue(QLabel* label);
    // Sets a label to "ON" in red or "OFF" in lime green.
    static void ShowOnOff(QLabel* label, bool on);

private:
    TFormQuorva& Owner;
};

// A value label the user can click (the energy presets); Tag is the label's register offset.
class TClickLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;
    int Tag = 0;

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
