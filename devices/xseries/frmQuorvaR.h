#pragma once

#include "DeviceWindowLink.h"

#include <QWidget>

class TFormQuorvaRForm;

// The device window of an X-series meter: created by its logic form, client-aligned inside it.
// Its trees and pages come with the reading pages; until then it is an empty frame.
class TFormQuorvaR : public QWidget, public TDeviceWindowLink {
    Q_OBJECT

public:
    explicit TFormQuorvaR(TFormQuorvaRForm& owner);
    ~TFormQuorvaR() override;

    QWidget* Widget() override { return this; }
    int CurrentPageIndex() const override;
    void PageFrameCreated() override { }
    void UpdatePageEnabling() override { }
    void HandleExceptionReply(std::uint8_t, int) override { }
    void HandleCoilStatus(std::uint16_t, const QList<bool>&) override { }
    void HandleInputStatus(std::uint16_t, const QList<bool>&) override { }
    void HandleRegisterReply(std::uint16_t, const QList<std::uint16_t>&) override { }
    void HandleWriteReply(std::uint16_t, std::uint16_t) override { }
    void LoadSettingsToPage() override { }
    void StoreSettingsFromPage() override { }
    void ShowSettingsPage(const QString&) override { }

private:
    TFormQuorvaRForm& Owner;
};
