// TDeviceFormRef: a device form of either kind (on the logic base, or the X-series' own).

#include "frmDevice.h"

#include "DeviceFormBase.h"
#include "DeviceFormWidget.h"
#include "Prompts.h"
#include "SendAllReadFirst.h"
#include "SettingsPageHold.h"
#include "cstMain.h"

#include <QCoreApplication>

#include <optional>

// ---- Device forms of either kind ----

TDeviceFormRef TDeviceFormRef::Of(QWidget* window)
{
    TDeviceFormRef ref = Of(TDeviceFormWidget::DeviceOf(window));
    // For a recognised device the window passed in replaces the one the device itself reports;
    // otherwise the reference stays wholly empty, with no window but no device either.
    if (ref.IsDevice())
        ref.Window = window;
    return ref;
}

// Sets at most one of Separate and Logic, which lets the other methods test Separate first and
// then Logic. A null device, or one of neither kind, leaves every member unset, Window and Hosted
// included.
TDeviceFormRef TDeviceFormRef::Of(TDeviceFormBase* device)
{
    TDeviceFormRef ref;
    if (!device)
        return ref;
    QWidget* window = device->DeviceForm();
    // The X-series form is tested for first: it is not a logic form.
    if (auto* separate = dynamic_cast<TSeparateDeviceForm*>(device)) {
        ref.Window = window;
        ref.Hosted = device;
        ref.Separate = separate;
    } else if (auto* logic = qobject_cast<TFormDeviceLogic*>(device)) {
        ref.Window = window;
        ref.Hosted = device;
        ref.Logic = logic;
    }
    return ref;
}

TModbusDevice* TDeviceFormRef::Device() const
{
    if (Separate)
        return &Separate->ModbusDevice();
    // An empty reference ends here too: Logic is then null and so is the result.
    return Logic;
}

int TDeviceFormRef::TypeIndex() const
{
    return Separate ? Separate->TypeIndex() : Logic ? Logic->DeviceTypeIndex : -1;
}

QString TDeviceFormRef::TypeName() const
{
    return Separate ? Separate->TypeName() : Logic ? Logic->DeviceTypeName : QString();
}

// An empty reference gives 0, which is not a slave address.
std::uint8_t TDeviceFormRef::Address() const
{
    return Separate ? Separate->Address() : Logic ? Logic->DeviceAddress : 0;
}

// On a logic form this changes the field alone. The caption contains the address, so it stays as
// it was until RequestCaptionRefresh has been called and served.
void TDeviceFormRef::SetAddress(std::uint8_t address) const
{
    if (Separate)
        Separate->SetAddress(address);
    else if (Logic)
        Logic->DeviceAddress = address;
}

QString TDeviceFormRef::Memo() const
{
    return Separate ? Separate->Memo() : Logic ? Logic->DeviceMemo : QString();
}

// On a logic form a memo equal to the type name counts as not chosen by the user:
// ApplyDetectedModel replaces it when the meter reports its model.
void TDeviceFormRef::SetMemo(const QString& memo) const
{
    if (Separate)
        Separate->SetMemo(memo);
    else if (Logic)
        Logic->DeviceMemo = memo;
}

TDeviceConnection* TDeviceFormRef::Connection() const
{
    return Separate ? Separate->AttachedConnection() : Logic ? Logic->Connection : nullptr;
}

bool TDeviceFormRef::LoggingEnabled() const
{
    return Separate ? Separate->LoggingOn() : Logic ? Logic->LoggingEnabled : false;
}

TCommFigures TDeviceFormRef::Figures() const
{
    TCommFigures f;
    if (Separate) {
        // The list is matched to the fields by position. A shorter one leaves the rest as
        // constructed: with four entries, Lost and LostLastRecord are not written. Entries past
        // the sixth are ignored.
        const QList<int> c = Separate->CommCounters();
        int* const fields[] = { &f.Status, &f.Sent, &f.Errors, &f.NoResponse, &f.Lost, &f.LostLastRecord };
        for (int i = 0; i < 6 && i < c.size(); ++i)
            *fields[i] = c[i];
    } else if (Logic) {
        f = { Logic->CommunicationStatus(), Logic->SentCount, Logic->ErrorCount, Logic->NoResponseCount,
            Logic->LostCount, Logic->LostCountLastRecord };
    }
    return f;
}

void TDeviceFormRef::ResetCounters() const
{
    if (Separate) {
        Separate->ResetCommCounters();
    } else if (Logic) {
        // The count of the monitoring cycle still open, LostCommands, is not cleared, so
        // EndMonitoringCycle can set LostCountLastRecord above 0 again soon after.
        Logic->SentCount = 0;
        Logic->ErrorCount = 0;
        Logic->NoResponseCount = 0;
        Logic->LostCount = 0;
        Logic->LostCountLastRecord = 0;
    }
}

// A logic form only notes the request; ReplyFinished builds the caption after the next exchange.
void TDeviceFormRef::RequestCaptionRefresh() const
{
    if (Separate)
        Separate->RequestCaptionRefresh();
    else if (Logic)
        Logic->CaptionRefreshPending = true;
}

bool TDeviceFormRef::ImportSettingsFile(const QString& fileName, QStringList* missingKeys) const
{
    // Chosen while the meter changed under the chooser: the window it would load into is about to go
    // for the meter now there.
    if (TDeviceFormBase* base = Hosted; base && base->AnswerHeldBehindQuestion()) {
        Prompts::Message(PromptIcon::Warning, base->WordCaption(),
            QCoreApplication::translate("cstMain", cstMain::SMeterChangedNotLoaded)
                .replace(QLatin1String("%s"), base->MeterPlace()));
        return false;
    }
    // Declared ahead of the import because its Keys are read once the import has returned.
    TSettingsFileKeysMissing missing;
    const bool taken = Separate ? Separate->ImportSettingsFile(fileName)
        : Logic                 ? Logic->ImportSettingsFile(fileName)
                                : false;
    // A successful load lifts the refusal noted when the device was created; a failed one leaves
    // it standing.
    if (Hosted && taken)
        Hosted->SavedSettingsRefused = false;
    if (taken && Window)
        SendAllReadFirst::Imported(*Window, fileName, missing);
    if (missingKeys)
        *missingKeys = taken ? missing.Keys : QStringList();
    return taken;
}

bool TDeviceFormRef::SavedSettingsRefused() const
{
    return Hosted && Hosted->SavedSettingsRefused;
}

void TDeviceFormRef::SendAllSettings() const
{
    // When the read-first run takes the job over, nothing may be sent from here as well.
    if (Window && SendAllReadFirst::TakeOver(*Window))
        return;
    if (Separate)
        Separate->SendAllSettings();
    else if (Logic)
        Logic->SendAllSettings();
}

void TDeviceFormRef::ExportSettingsFile(const QString& fileName, bool storeFromPage) const
{
    if (!IsDevice())
        return;
    // A moved device's pages not yet read again hold the former meter's values: they stay out.
    std::optional<SettingsPageHold::TExportHold> hold;
    // The hold lasts to the end of the method, so it covers the export and can still supply the
    // note afterwards. Without a window there is no hold and no note.
    if (Window)
        hold.emplace(*Window);
    if (Separate)
        Separate->ExportSettingsFile(fileName, storeFromPage);
    else if (Logic)
        Logic->ExportSettingsFile(fileName, storeFromPage);
    // The user's export says so; the save at close goes on without a box.
    if (storeFromPage && hold)
        SettingsPageHold::TellLeftOut(hold->Note(fileName));
}
