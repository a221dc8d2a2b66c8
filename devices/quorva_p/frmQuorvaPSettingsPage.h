#pragma once

#include "frmDeviceSettingsPage.h"
#include "frmQuorvaPPage.h"

#include <functional>

class QGridLayout;
class QPushButton;

// The base of the Quorva-P settings pages: the framework's settings page (reload, sending buttons,
// staged Update Device) with the family's question and its pages' top panel.
class TFrameQuorvaPSettingsPage : public TDeviceSettingsPage<TFrameQuorvaPPage> {
    Q_OBJECT

public:
    explicit TFrameQuorvaPSettingsPage(const TQuorvaPPageOwner& owner);

    // False when the password gate or the question stopped it; else the page is stored and
    // `write` (the form's builder) runs.
    bool ConfirmedWrite(const std::function<void()>& write);

protected:
    // The page's top panel ("Panel165") and its grid; AddWidthReference follows the layout.
    QGridLayout* AddSettingsPanel();
};
