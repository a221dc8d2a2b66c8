#pragma once

// A meter family as small as it gets, on the runtime library alone, with what a device reaches
// outside the framework played by stand-ins: a connection, a main window that records its messages
// and a device window that records every hook call.

#include "DeviceConnection.h"
#include "DeviceWindowLink.h"
#include "MainWindowLink.h"
#include "Messages.h"
#include "frmDeviceLogic.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class TTestConnection : public TDeviceConnection {
public:
    QString ConnectionName = QStringLiteral("COM1");
    bool Network = false;
    bool Running = true;
    int LinkResets = 0;

    QString Name() const override { return ConnectionName; }
    bool IsNetworkConnection() const override { return Network; }
    bool IsRunning() const override { return Running; }
    void ResetNetworkLink() override { ++LinkResets; }
};

// Installs itself as the main window for its lifetime and records what reaches it.
class TRecordingMainWindow : public QObject, public TMainWindowLink {
public:
    TRecordingMainWindow() { Install(this); }
    ~TRecordingMainWindow() override { Install(nullptr); }

    std::vector<TMessage> Received;
    QList<TModbusDevice*> RowRefreshes;
    QList<QWidget*> Deactivated;
    int SheetRows = 65536;
    int ConfiguredSheetRows = 64800;
    bool AskPasswordAlways = true;

    QObject* MessageReceiver() override { return this; }
    void RefreshDeviceRow(TModbusDevice& device) override { RowRefreshes.append(&device); }
    void ApplyWindowCountLimit(QWidget* form) override { Deactivated.append(form); }
    int MaxSheetRows() const override { return SheetRows; }
    int ExcelSheetMaxRow() const override { return ConfiguredSheetRows; }
    bool PasswordAlways() const override { return AskPasswordAlways; }

protected:
    void customEvent(QEvent* event) override;
};

// A device window that shows nothing and records every hook call as text, e.g. "Registers 4096 3".
class TTestWindowRecorder : public TDeviceWindowLink {
public:
    int PageIndex = 0;
    QStringList Calls;

    QWidget* Widget() override { return nullptr; }
    int CurrentPageIndex() const override { return PageIndex; }
    void PageFrameCreated() override { Calls << QStringLiteral("PageFrameCreated"); }
    void UpdatePageEnabling() override { Calls << QStringLiteral("UpdatePageEnabling"); }
    void HandleExceptionReply(std::uint8_t funcCode, int exceptionCode) override;
    void HandleCoilStatus(std::uint16_t startAddr, const QList<bool>& values) override;
    void HandleInputStatus(std::uint16_t startAddr, const QList<bool>& values) override;
    void HandleRegisterReply(std::uint16_t startAddr, const QList<std::uint16_t>& values) override;
    void HandleWriteReply(std::uint16_t startAddr, std::uint16_t dataCount) override;
    void LoadSettingsToPage() override { Calls << QStringLiteral("LoadSettingsToPage"); }
    void StoreSettingsFromPage() override { Calls << QStringLiteral("StoreSettingsFromPage"); }
    void ShowSettingsPage(const QString& path) override { Calls << QStringLiteral("ShowSettingsPage ") + path; }
};

// Cyclic reads per page from a table, the identification read on start, and a fixed list of
// logging reads per monitoring cycle. Its window, when it has one, is a recorder (TTestWindowRecorder
// or a window deriving from it).
class TTestMeter : public TFormDeviceLogic {
public:
    static inline const QString IdentificationRead = QStringLiteral("99,03,F0,00,00,09");

    // With a recorder for its window unless `withWindow` is false.
    explicit TTestMeter(int modelIndex = 0, bool withWindow = true);
    TTestMeter(int modelIndex, TDeviceWindowClass windowClass);

    QStringList ImportedFiles; // every device-settings file imported, in order
    int AddressSetting = -1; // the "Address" setting the factory put in (-1: none)

    QMap<int, QStringList> CyclicReads; // page index -> reads in turn
    QStringList LoggingReads { QStringLiteral("01,03,40,00,00,20"), QStringLiteral("01,03,41,00,00,10"),
        QStringLiteral("01,03,42,00,00,08") };
    // The meter is of another type: no cycle opens, the identification read is asked again.
    bool WrongType = false;

    TTestWindowRecorder* Window() const { return static_cast<TTestWindowRecorder*>(DeviceWindow); }

    void NextCyclicCommand(QString& command) override;
    bool QueueIdentifyAndPageReads() override;
    bool StartMonitoringCycle() override;
    int MonitoringCommandCount() override { return static_cast<int>(LoggingReads.size()); }
    bool ImportSettingsFile(const QString& fileName) override;
};
