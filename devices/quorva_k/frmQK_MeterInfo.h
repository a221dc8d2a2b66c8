#pragma once

#include "frmQuorvaKPage.h"

class QTreeWidget;

// Device Information (page 16): device type, hardware and software versions, release date,
// default frequency, serial number, and the fitted extension modules with their versions.
class TFrameQK_MeterInfo : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    explicit TFrameQK_MeterInfo(TFormQuorvaK& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

    QTreeWidget* ListViewModule = nullptr;

private:
    void ShowIdentification(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowModules(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowSerialNumber(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowDeviceName(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowFrequency(std::uint16_t start, const QList<std::uint16_t>& words);
};

// The texts of one module slot (8 characters): list caption ("B1 (QEM-IOB1 (A))", empty for
// an empty slot), hardware and software version ("1.02"). Slot is 1-10.
struct TQuorvaKModuleRow {
    QString Caption;
    QString Hardware;
    QString Software;
};
TQuorvaKModuleRow QuorvaKModuleRow(int slot, const QString& text);
// The model name of an identification text, by its characters 1-2 (and 4).
QString QuorvaKModelName(const QString& identification);
