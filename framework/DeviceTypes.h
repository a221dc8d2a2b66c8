#pragma once

// What the device list knows of a device without showing it: the device types, the saved logging
// selection, a device to create, and the contract of a family that keeps a logic class of its own.

#include "frmDeviceLogic.h"

#include <QList>
#include <QString>

#include <cstdint>

class TDeviceConnection;
class TModbusDevice;

// ---- Device type table ----

// Meter families, each with a run of device type indexes.
enum TDeviceFamilyId { dfQuorvaR, dfQuorvaP, dfQuorvaK, dfQuorva, dfFerix600, dfOmbrel850, DeviceFamilyCount };

// One device type: its family and the model index the family's form is created with.
struct TDeviceTypeEntry {
    TDeviceFamilyId Family;
    int ModelIndex;
};

// Types 0-19 are the rows of the Add Device list; 20 (a fourth Ombrel 850 model) exists only for
// devices saved with it.
inline constexpr int DeviceTypeTableSize = 21;
// The entry of a device type index; false for an index outside 0-20.
bool DeviceTypeOf(int typeIndex, TDeviceTypeEntry& entry);
// The first and last device type index of a family.
int FamilyFirstType(TDeviceFamilyId family);
int FamilyLastType(TDeviceFamilyId family);
// The list text of a device type ("Quorva KT"); empty for 20 and outside the table.
QString DeviceTypeText(int typeIndex);

// ---- "MonItems" ----

// The comma-separated truth texts of a saved logging selection; a text that is not a truth
// ("0"/"1", a whole number, "true"/"false") reads as false.
QList<bool> ParseMonItemsText(const QString& text);
// Sets the LogItems of a family's form from its "MonItems" fields in the family's order (and, for
// the Ombrel 850, the GroupFileFlags that follow them); missing trailing fields read as false, an
// empty text changes nothing.
void ApplyMonItems(TFormDeviceLogic& form, TDeviceFamilyId family, const QString& text);
// The inverse of ApplyMonItems: the form's LogItems of the family's "MonItems" fields as "0"/"1"
// joined by "," ("" for a family without fields).
QString MonItemsText(const TFormDeviceLogic& form, TDeviceFamilyId family);

// A device to create: the fields of its "Meter_" section, or the Add Device defaults.
struct TNewDevice {
    QString ConnectionName;
    int TypeIndex = 8;
    QString TypeName;
    std::uint8_t Address = 1;
    QString Memo;
    bool LoggingEnabled = false;
    QString MonItems;
    bool LoadSettings = false;
    int LogInterval = 15;
    bool LogIntervalInSeconds = false;
    bool LogDurationLimited = false;
    int LogDuration = 1;
    int LogFileFormat = 0;
    int LogColumnName = 1;
    QString LogFileName;
    QString LogFilePath;
    // Created minimised, without its device window (the start-up restore of devices beyond the
    // window limit): the window is built when the user restores the form.
    bool Minimised = false;
};

// Communication status and counters of one device.
struct TCommFigures {
    int Status = 0;
    int Sent = 0;
    int Errors = 0;
    int NoResponse = 0;
    int Lost = 0;
    int LostLastRecord = 0;
};

// ---- Device forms of either kind ----

// A device form of a family that keeps a logic class of its own (the X-series): what the factory,
// the Add Device / Device Properties dialog and the Device Manager need of it. Its form derives
// from TDeviceFormBase and from this.
class TSeparateDeviceForm {
public:
    virtual ~TSeparateDeviceForm() = default;

    virtual TModbusDevice& ModbusDevice() = 0;
    virtual int TypeIndex() const = 0;
    virtual QString TypeName() const = 0;
    virtual std::uint8_t Address() const = 0;
    virtual void SetAddress(std::uint8_t address) = 0;
    virtual QString Memo() const = 0;
    virtual void SetMemo(const QString& memo) = 0;
    virtual TDeviceConnection* AttachedConnection() const = 0;
    virtual bool LoggingOn() const = 0;
    // Status, sent, errors, no response, lost, lost in the last logging record.
    virtual QList<int> CommCounters() const = 0;
    // Clears the five counters; the status stays.
    virtual void ResetCommCounters() = 0;
    // The caption is rebuilt after the current exchange.
    virtual void RequestCaptionRefresh() = 0;
    // The main window frees the device window of a minimised form and builds it again when the
    // form comes back.
    virtual void FreeDeviceFrame() { }
    virtual void CreateDeviceFrame() { }
    // What the main window saves of the device beyond its identity: "MonItems" and the logging
    // settings, as the factory gave them or as changed since.
    virtual void SavedSettings(TNewDevice& device) const { Q_UNUSED(device); }
    // The main window's text size (the page on show is built again) and Explorer Bar.
    virtual void RefreshPage() { }
    virtual void SetTreePanelVisible(bool visible) { Q_UNUSED(visible); }
    // The device-settings file, as the logic forms have it (TFormDeviceLogic).
    virtual bool ImportSettingsFile(const QString& fileName)
    {
        Q_UNUSED(fileName);
        return false;
    }
    virtual void ExportSettingsFile(const QString& fileName, bool storeFromPage)
    {
        Q_UNUSED(fileName);
        Q_UNUSED(storeFromPage);
    }
    // Sends every Settings page of the device (after an import): nothing by default.
    virtual void SendAllSettings() { }
};
