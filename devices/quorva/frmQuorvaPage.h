#pragma once

#include "frmDevicePage.h"

#include <QLabel>
#include <QList>

#include <cstdint>
#include <vector>

class QFrame;
class TFormQuorvaForm;

// What a page of the classic device window is built with: the window's page host and the logic form.
using TQuorvaPageOwner = TPageOwner<TFormQuorvaForm>;

// The base of every page frame of the classic device window: built in the window's PageHost, it
// reads and tells the logic form, never the window itself. The window calls the hooks
// for the page on show; each does nothing unless the page has something to show or enable. The
// layout builders, the confirmation and the list Save are the framework's.
class TFrameQuorvaPage : public TFrameDevicePage {
    Q_OBJECT

public:
    explicit TFrameQuorvaPage(const TQuorvaPageOwner& owner);

    TFormQuorvaForm& Form() const { return QuorvaLogic; }
    // The word counts the family's reply table decodes the block at `start` with (TableCase).
    static std::vector<int> ReplyTableCounts(std::uint16_t start);

    // A register reply whose count fits its block (the window checked it).
    virtual void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words);
    virtual void ShowCoilStatus(const QList<bool>& values) { Q_UNUSED(values); }
    virtual void ShowInputStatus(const QList<bool>& values) { Q_UNUSED(values); }
    virtual void UpdatePageEnabling(bool running) { Q_UNUSED(running); }
    virtual void ApplyWiring(bool lineToLine) { Q_UNUSED(lineToLine); }
    virtual void LoadSettings() { }
    virtual void StoreSettings() { }

    // The panel builders, open to the page files' table-driven helpers.
    using TFrameDevicePage::AddPanel;
    using TFrameDevicePage::AddValue;
    QLabel* Value(const char* name) const;

private:
    TFormQuorvaForm& QuorvaLogic;
};

// A value label the user can click (the energy presets), shown as plain text; Tag is the label's
// register offset.
class TClickLabel : public TDeviceClickLabel {
    Q_OBJECT

public:
    explicit TClickLabel(QWidget* parent);
    int Tag = 0;
};
