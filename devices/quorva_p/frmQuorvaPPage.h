#pragma once

#include "frmDevicePage.h"

#include <QList>

#include <cstdint>
#include <vector>

class TFormQuorvaP5Form;

// What a Quorva-P page is built with: the window's page host and the logic form.
using TQuorvaPPageOwner = TPageOwner<TFormQuorvaP5Form>;

// The base of every page frame of the Quorva-P device window. The window calls the hooks below
// for the page on show; each does nothing unless the page has something to show or enable.
// A page's register-reply cases are its own (a table walked by Dispatch), so a new page adds its
// cases without touching the window's dispatcher.
class TFrameQuorvaPPage : public TFrameDevicePage {
    Q_OBJECT

public:
    explicit TFrameQuorvaPPage(const TQuorvaPPageOwner& owner);

    TFormQuorvaP5Form& Form() const { return QuorvaPForm; }
    // The word counts the family's reply table decodes the block at `start` with (TableCase).
    static std::vector<int> ReplyTableCounts(std::uint16_t start);

    // A register reply (function 03) while the page is on show.
    virtual void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words);
    virtual void ShowCoilStatus(const QList<bool>& values) { Q_UNUSED(values); }
    virtual void ShowInputStatus(const QList<bool>& values) { Q_UNUSED(values); }
    // Command controls follow the connection's polling state.
    virtual void UpdatePageEnabling(bool running) { Q_UNUSED(running); }
    // The voltage wiring has been decoded or the page was created.
    virtual void UpdateReadOnlyState(bool lineToLine) { Q_UNUSED(lineToLine); }
    // After creation, when the device has a connection.
    virtual void ConnectionKnown(bool network) { Q_UNUSED(network); }
    // Settings pages: the logic form's fields to the controls and back.
    virtual void LoadSettings() { }
    virtual void StoreSettings() { }

private:
    TFormQuorvaP5Form& QuorvaPForm;
};
