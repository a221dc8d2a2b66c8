#pragma once

#include "frmDeviceSettingsPage.h"
#include "frmQuorvaPPage.h"

#include <functional>

class QGridLayout;
class QPushButton;

// The base of the Quorva-P settings pages. A settings page keeps no state: its controls mirror
// the logic form's settings fields (LoadSettings, StoreSettings). It reloads when a read-back of
// one of its blocks arrives (exact count), enables its sending buttons only while the connection
// polls, and sends through ConfirmedWrite: password gate, "Confirm", StoreSettings, the builder.
class TFrameQuorvaPSettingsPage : public TFrameQuorvaPPage {
    Q_OBJECT

public:
    explicit TFrameQuorvaPSettingsPage(TFormQuorvaP5& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;

    // False when the password gate or the question stopped it; else the page is stored and
    // `write` (the form's builder) runs.
    bool ConfirmedWrite(const std::function<void()>& write);

protected:
    // A block whose read-back (with exactly this word count) reloads the page.
    void ReloadOn(std::uint16_t start, int count);
    // A button that sends to the meter: enabled only while the connection polls.
    QPushButton* AddSendingButton(const QString& name, const QString& caption, QWidget* parent);
    // The page's top panel ("Panel165") and its grid; AddWidthReference follows the layout.
    QGridLayout* AddSettingsPanel();

private:
    struct TBlock {
        std::uint16_t Start;
        int Count;
    };
    QList<TBlock> ReloadBlocks;
    QList<QPushButton*> SendingButtons;
};
