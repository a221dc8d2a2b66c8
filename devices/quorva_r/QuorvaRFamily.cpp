/*
 * Builds one device window from its saved description and registers that routine as the family's
 * creator. The connection, device area and type are looked up first, so an unknown one returns
 * nullptr before any widget exists. The form is then wrapped, shown, created, attached to its
 * connection and filled, with its saved settings loaded last.
 */
#include "QuorvaRFamily.h"

#include "ConnectionRegistry.h"
#include "DeviceFormWidget.h"
#include "DeviceHost.h"
#include "frmQuorvaR.h"
#include "frmQuorvaRForm.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

TQuorvaRWindowClass QuorvaRWindowClass()
{
    return [](TFormQuorvaRForm& form) -> std::unique_ptr<TDeviceWindowLink> {
        return std::make_unique<TFormQuorvaR>(form);
    };
}

QWidget* CreateQuorvaRDevice(const TNewDevice& device)
{
    TConnectionRegistry* registry = TConnectionRegistry::Current();
    TDeviceConnection* connection = registry ? registry->FindConnection(device.ConnectionName) : nullptr;
    TDeviceHost* host = TDeviceHost::Current();
    QMdiArea* area = host ? host->DeviceArea() : nullptr;
    TDeviceTypeEntry type {};
    if (!connection || !area || !DeviceTypeOf(device.TypeIndex, type))
        return nullptr;
    auto created = std::make_unique<TFormQuorvaRForm>(nullptr, type.ModelIndex, QuorvaRWindowClass());
    // Plain pointers to the form and its wrapper are kept because both owning pointers are given
    // away below.
    TFormQuorvaRForm* form = created.get();
    auto hosted = std::make_unique<TDeviceFormWidget>(std::move(created));
    QWidget* window = hosted.get();
    // The sub-window owns the form (and the form its device) from here on; its close box minimises
    // the form.
    QMdiSubWindow* sub = area->addSubWindow(hosted.release());
    QList<QWidget*> order = MdiChildForms();
    // Removing the window before prepending it keeps it from being listed twice if the sub-window
    // is already in the order.
    order.removeAll(window);
    order.prepend(window);
    SetMdiChildOrder(order);
    GiveNormalGeometry(sub);
    if (device.Minimised)
        sub->showMinimized();
    else
        sub->show();
    form->FormCreate();
    registry->AttachDevice(*connection, *form);
    form->DeviceTypeIndex = device.TypeIndex;
    form->DeviceTypeName = device.TypeName;
    form->DeviceAddress = device.Address;
    form->DeviceMemo = device.Memo;
    form->LogEnabled = device.LoggingEnabled;
    form->LogSettings = device;
    form->ApplyMonItems(device.MonItems);
    // The settings file name below is derived from this caption, so the caption must be set before
    // the load.
    form->SetCaption(form->DeviceCaption(form->Caption()));
    if (device.LoadSettings) {
        // The device's saved settings, then its own address over the one the file was written with.
        const QString file = DeviceSettingsFileName(form->Caption());
        // A missing file leaves the flag untouched; only a failed import sets it.
        if (QFileInfo(file).isFile())
            form->SavedSettingsRefused = !form->ImportSettingsFile(file);
        // Runs even when no file was loaded, so the address field still matches the device.
        form->Settings.General.Address = QString::number(device.Address);
    }
    if (!device.Minimised) {
        sub->showMaximized();
        area->setActiveSubWindow(sub);
        sub->setFocus(Qt::OtherFocusReason);
    }
    return window;
}

TDeviceFamilyCreator RegisterQuorvaRFamily()
{
    TDeviceFamilyCreator creator;
    creator.CreateWhole = CreateQuorvaRDevice;
    return RegisterDeviceFamily(dfQuorvaR, std::move(creator));
}
