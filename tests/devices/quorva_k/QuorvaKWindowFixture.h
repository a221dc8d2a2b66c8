#pragma once

#include "FormatSettings.h"
#include "QuorvaKFormFixture.h"
#include "frmQuorvaK.h"

#include <QLabel>

// A Quorva K device with its real device window, on the simulated meter of a profile text
// ("KZ:1.01", see TQuorvaKProfile::FromModelText).
class QuorvaKWindowFixture : public QuorvaKFormFixture {
protected:
    void CreateWindowed(
        int modelIndex, const QString& profile, TDeviceWindowClass windowClass = DeviceWindowClassOf<TFormQuorvaK>());
    // Waits for the window's first pages and exchanges until the identification and the page
    // reads are done (the window is rebuilt once the firmware is known).
    void Start();
    // Exchanges until the condition holds (at most `limit` requests).
    bool ExchangeUntil(const std::function<bool()>& condition, int limit = 20);

    TFormQuorvaK* Win() const { return dynamic_cast<TFormQuorvaK*>(Form->DeviceWindow); }
    QLabel* Label(const char* name) const;
    // The node paths of a tree, top to bottom.
    static QStringList Paths(QTreeWidget* tree);
    void Select(QTreeWidget* tree, const QString& path);

    // Numbers read "." whatever the machine's locale.
    FormatSettingsOverride Neutral { FormatSettings() };
};
