#pragma once

#include "frmDeviceUI.h"

// The Quorva-P device window. So far it is the bare frame of the framework: empty Readings and
// Settings trees and no page, so that a device can be added, identified and watched in the Device
// Manager while its pages are built.
class TFormQuorvaP5 : public TFormDeviceUI {
    Q_OBJECT

public:
    using TFormDeviceUI::TFormDeviceUI;
};
