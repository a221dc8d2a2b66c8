#pragma once

#include "frmDevicePage.h"

#include <QList>

#include <cstdint>

class QLabel;
class TFormOmbrel850;
class TFormOmbrel850Form;

// The base of every page frame of the Ombrel 850 device window. The window calls the hooks below
// for the page on show; each does nothing unless the page has something to show or enable. A
// page's register-reply cases are its own (a table walked by Dispatch).
class TFrameOmbrel850Page : public TFrameDevicePage {
    Q_OBJECT

public:
    explicit TFrameOmbrel850Page(TFormOmbrel850& owner);

    TFormOmbrel850& Window() const { return Owner; }
    TFormOmbrel850Form& Form() const;

    // A register reply (function 03) while the page is on show.
    virtual void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words);
    virtual void ShowCoilStatus(const QList<bool>& values) { Q_UNUSED(values); }
    virtual void ShowInputStatus(const QList<bool>& values) { Q_UNUSED(values); }
    // The meter acknowledged a write starting at `start`.
    virtual void ShowWriteReply(std::uint16_t start) { Q_UNUSED(start); }
    // Command controls follow the connection's polling state.
    virtual void UpdatePageEnabling(bool running) { Q_UNUSED(running); }
    // After creation, when the device has a connection.
    virtual void ConnectionKnown(bool network) { Q_UNUSED(network); }
    // Settings pages: the logic form's fields to the controls and back.
    virtual void LoadSettings() { }
    virtual void StoreSettings() { }

    // "ON" in red or "OFF" in lime green: relay and state-input texts.
    static void ShowOnOff(QLabel* label, bool on);

private:
    TFormOmbrel850& Owner;
};
