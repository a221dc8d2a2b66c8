#pragma once

#include "frmQuorvaKPage.h"

class QTreeWidget;

// Device Information (page 16): device type, hardware and software versions, release date,
// default frequency, serial number, and the fitted extension modules with their versions.
class TFrameQK_MeterInfo : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    explicit TFrameQK_MeterInfo(const TQuorvaKPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

    QTreeWidget* ListViewModule = nullptr;

private:
    void ShowIdentification(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowModules(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowSerialNumber(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowDeviceName(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowFrequency(std::uint16_t start, const QList<std::uint16_t>& words);
};
