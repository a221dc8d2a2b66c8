#pragma once

#include <QList>
#include <QString>
#include <cstdint>

class QWidget;

// What a device logic form needs of its device window (the frame that shows one page at a time).
// The device window base implements it; the logic form forwards replies here and reads the page
// index of the page on show to choose its cyclic reads. Main thread only.
//
//   Widget()          the frame itself; the logic form makes it its client-filling child and frees it
//   CurrentPageIndex  the family's page index of the page on show
//   the rest          the window's hooks of the same names
class TDeviceWindowLink {
public:
    virtual ~TDeviceWindowLink() = default;

    virtual QWidget* Widget() = 0;
    virtual int CurrentPageIndex() const = 0;

    virtual void PageFrameCreated() = 0;
    virtual void UpdatePageEnabling() = 0;
    // The page's command controls for the connection's state (TFrameDevicePage::EnableCommandControls).
    virtual void ApplyCommandEnabling() { }
    virtual void HandleExceptionReply(std::uint8_t funcCode, int exceptionCode) = 0;
    virtual void HandleCoilStatus(std::uint16_t startAddr, const QList<bool>& values) = 0;
    virtual void HandleInputStatus(std::uint16_t startAddr, const QList<bool>& values) = 0;
    virtual void HandleRegisterReply(std::uint16_t startAddr, const QList<std::uint16_t>& values) = 0;
    virtual void HandleWriteReply(std::uint16_t startAddr, std::uint16_t dataCount) = 0;
    virtual void LoadSettingsToPage() = 0;
    virtual void StoreSettingsFromPage() = 0;
    virtual void ShowSettingsPage(const QString& path) = 0;
    // The Data tab with its first reading page on show (the logging run's "show the first page").
    virtual void ShowFirstReadingPage() { }
};
