#pragma once

#include "frmOmbrel850Page.h"

class QGroupBox;
class QPushButton;
class TDeviceClickLabel;

// The Energy page: real-time active, reactive and apparent energy and the current and prior
// month's TOU active energy of the incoming supply and of the selected user; Clear Energy, and a
// click on a real-time or current-month value presets that counter.
class TFrameOmb850_Energy : public TFrameOmbrel850UserPage {
    Q_OBJECT

public:
    explicit TFrameOmb850_Energy(const TOmbrel850PageOwner& owner);

    void UpdateUserRows() override;
    void ShowPageReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;
    void ButtonClearEnergyClick();
    // The preset of the value label `name` (asks for the new value, then writes it).
    void PresetClick(const QString& name);
    // The register a click on the value label `name` presets; -1 when the label's row has no
    // counter for the selection.
    int PresetRegister(const QString& name) const;

    QPushButton* ButtonClearEnergy = nullptr;

private:
    QGroupBox* RealTimeGroup(const QString& name, const char* side);
    QGroupBox* TouGroup(const QString& name, const char* period, const char* side);
    void ShowRealTime(int quantity, const QList<std::uint16_t>& w);
    void ShowTouIncoming(const char* period, const QList<std::uint16_t>& w);
    void ShowTouBlock(const char* period, int block, const QList<std::uint16_t>& w);
    // The channel of user row 0-2 (A-C) for the selection; 0 when there is none.
    int RowChannel(int row) const;
    void SetValue(const QString& name, const QString& text);
};
