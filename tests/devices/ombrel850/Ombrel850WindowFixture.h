#pragma once

#include "FamilyWindowFixture.h"
#include "Ombrel850FormFixture.h"
#include "frmOmbrel850.h"

#include <QComboBox>
#include <QTabWidget>

#include <functional>

// An Ombrel 850 device with its real device window, on a simulated meter.
class Ombrel850Window : public FamilyWindowFixture<Ombrel850FormFixture, TFormOmbrel850> {
protected:
    void CreateWindowed(int modelIndex, const QString& letters, QChar digit, const QString& firmware)
    {
        Meter = TOmbrel850Profile {};
        Meter.Letters = letters;
        Meter.Digit = digit;
        Meter.Firmware = firmware;
        FamilyWindowFixture::CreateWindowed(modelIndex);
    }
    void CreateWindowed(int modelIndex)
    {
        static const char* const Letters[4] = { "HC", "HC", "HS", "HS" };
        CreateWindowed(modelIndex, Letters[modelIndex], modelIndex == 1 ? '2' : '1',
            modelIndex >= 2       ? "1.10"
                : modelIndex == 1 ? "2.60"
                                  : "2.20");
    }
    // The window of a meter (changed by `adjust` before it is loaded, where given) with its first pages
    // read, then the page at `path` of the Readings tree, or of the Settings tab, shown and read.
    void OpenPage(int model, const QString& path, bool settings = false, const std::function<void()>& adjust = {})
    {
        CreateWindowed(model);
        if (adjust) {
            adjust();
            LoadMeter();
        }
        Start();
        QTreeWidget* tree = Win()->TreeViewData;
        if (settings) {
            Win()->PageControlIndex->setCurrentIndex(1);
            tree = Win()->TreeViewSettings;
        }
        Select(tree, path);
        Drain();
    }
    // The meter's first user with this code (no change when 0), on three-phase wiring 2 where asked.
    std::function<void()> FirstUser(int userCode, bool wiring2 = true)
    {
        if (!userCode)
            return {};
        return [this, userCode, wiring2] {
            Meter.Users[0] = { "User", true, static_cast<std::uint8_t>(userCode) };
            if (wiring2)
                Meter.Phase3Wiring = 2;
        };
    }
    QString Text(const char* name) const
    {
        QLabel* label = Label(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    QComboBox* Users() const { return Win()->PageFrame->findChild<QComboBox*>(QStringLiteral("ComboUser")); }
    void ChooseUser(int index)
    {
        QComboBox* combo = Users();
        ASSERT_TRUE(combo);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // One round of the metering page's five cyclic reads.
    void MeteringRound()
    {
        for (int k = 0; k < 5; ++k)
            Exchange();
    }
    void SetFloat(int address, float value) { Sim.SetFloat(5, address, value); }
};
