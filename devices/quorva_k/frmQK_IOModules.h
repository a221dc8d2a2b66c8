#pragma once

#include "frmQuorvaKPage.h"

#include <array>

class QFrame;
class QLabel;
class QPushButton;

// One relay on an I/O module page: its state label and Control button.
struct TQKRelayRow {
    QLabel* State = nullptr;
    QPushButton* Control = nullptr;
    int Module = 0; // the number in the question (11, 31, 12, 32, 40)
    int Relay = 0; // 1 or 2
    int Coil = 0;
};

// The I/O module reading pages: page 9 (set 0: modules 11, 21, 31 and the relay module QEM-T)
// and page 10 (set 1: modules 12, 22, 32). Inputs show their state, or their counter where the
// meter counts pulses on them; relays are switched by their Control buttons.
class TFrameQK_IOModules : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    TFrameQK_IOModules(const TQuorvaKPageOwner& owner, int set);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void ShowCoilStatus(const QList<bool>& values) override;
    void ShowInputStatus(const QList<bool>& values) override;
    void UpdateModuleDependents() override;
    void UpdatePageEnabling(bool running) override;

    // The password gate, the question, the coil write and the coil re-read.
    void SwitchRelay(const TQKRelayRow& relay);

    const int Set;
    // Inputs of the page in input order: module x1 DI 1-6, x2 DI 1-4, x3 DI 1-4.
    std::array<QLabel*, 14> DI {};
    std::array<QLabel*, 2> AO {};
    std::array<QLabel*, 2> AI {};
    std::array<QLabel*, 5> Temperature {};
    // Relays: module x1 1-2, module x3 1-2, then (page 9) QEM-T 1-2.
    std::array<TQKRelayRow, 6> Relays {};
    QFrame* GroupA = nullptr;
    QFrame* GroupB = nullptr;
    QFrame* GroupC = nullptr;
    QFrame* GroupQEMT = nullptr;
    QWidget* PanelMT_RO = nullptr;

private:
    void ShowCounters(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowAnalog(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowTemperatures(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowModuleCodes(const QList<std::uint16_t>& words);
    // Whether input k of the page (0..13) counts pulses, by the meter's DI modes.
    bool Counts(int k) const;
    int RelayCount() const { return Set == 0 ? 6 : 4; }
};

class TFrameQK_IOModules1 : public TFrameQK_IOModules {
    Q_OBJECT

public:
    explicit TFrameQK_IOModules1(const TQuorvaKPageOwner& owner)
        : TFrameQK_IOModules(owner, 0)
    {
    }
};

class TFrameQK_IOModules2 : public TFrameQK_IOModules {
    Q_OBJECT

public:
    explicit TFrameQK_IOModules2(const TQuorvaKPageOwner& owner)
        : TFrameQK_IOModules(owner, 1)
    {
    }
};
