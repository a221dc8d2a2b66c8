#pragma once

#include "frmOmbrel850Page.h"

#include <array>

class QLabel;
class QPushButton;
class QTreeWidget;

// The DI and RO page (page index 1): relay states with their Control buttons, DI states or pulse
// counts and readings, and the list of the named pulse inputs. One design for the 8-input models
// (DI1-DI8, relays 1-4) and the 18-input models (DI1-DI18, relays 1-2).
class TFrameOmbrel850DIROPage : public TFrameOmbrel850Page {
    Q_OBJECT

public:
    TFrameOmbrel850DIROPage(const TOmbrel850PageOwner& owner, int inputs, int relays);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void ShowCoilStatus(const QList<bool>& values) override;
    void ShowInputStatus(const QList<bool>& values) override;
    void UpdatePageEnabling(bool running) override;
    QColor CellColour(const QTreeWidget* list, int column, const QString& text) const override;

    // Relay n (1-4): the password gate, the on or off question, then function 05 on coil n-1.
    void SpeedROClick(int relay);

    const int Inputs;
    const int Relays;
    std::array<QLabel*, 4> LabelRO {};
    std::array<QPushButton*, 4> SpeedRO {};
    std::array<QLabel*, 18> LabelDI {};
    std::array<QLabel*, 18> DIValue {};
    QTreeWidget* ListViewPulseInput = nullptr;

private:
    void ShowCounters(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowDiSettings(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowDiKinds(std::uint16_t start, const QList<std::uint16_t>& words);
};

class TFrameOmb850_DIRO : public TFrameOmbrel850DIROPage {
    Q_OBJECT

public:
    explicit TFrameOmb850_DIRO(const TOmbrel850PageOwner& owner);
};

class TFrameOmb860_DIRO : public TFrameOmbrel850DIROPage {
    Q_OBJECT

public:
    explicit TFrameOmb860_DIRO(const TOmbrel850PageOwner& owner);
};
