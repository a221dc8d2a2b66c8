// The device factory: the families' registration, creating a device's form and window, and
// building the window again when the meter turns out to be another model.

#include "frmDevice.h"

#include "frmDeviceParts.h"

#include "ConnectionRegistry.h"
#include "DefaultLogFileName.h"
#include "DeviceFormWidget.h"
#include "Prompts.h"
#include "cstMain.h"
#include "frmDeviceUI.h"
#include "frmPassword.h"
#include "glbMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>

#include <array>
#include <utility>

using namespace DeviceParts;

namespace {

const char* const SFamilyNotBuilt = QT_TRANSLATE_NOOP(
    "TFormDevice", "The device type '%s' cannot be created: its meter family is not part of this program.");

std::array<TDeviceFamilyCreator, DeviceFamilyCount>& Creators()
{
    static std::array<TDeviceFamilyCreator, DeviceFamilyCount> creators;
    return creators;
}

bool IsRegistered(const TDeviceFamilyCreator& creator, TDeviceFamilyId family)
{
    return family == dfQuorvaR ? bool(creator.CreateWhole) : bool(creator.CreateForm);
}

QMdiSubWindow* SubWindowOf(QWidget* form)
{
    return form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
}

// Restores the cursor also when creation fails.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QString WithoutTrailingDelimiter(const QString& folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder.left(folder.size() - 1);
    return folder;
}

void SetDeviceFields(TFormDeviceLogic& form, const TNewDevice& device)
{
    form.DeviceTypeIndex = device.TypeIndex;
    form.DeviceTypeName = device.TypeName;
    form.DeviceAddress = device.Address;
    form.DeviceMemo = device.Memo;
    form.LoggingEnabled = device.LoggingEnabled;
    form.LogInterval = device.LogInterval;
    form.LogIntervalInSeconds = device.LogIntervalInSeconds;
    form.LogDurationLimited = device.LogDurationLimited;
    form.LogDuration = device.LogDuration;
    form.LogFileFormat = device.LogFileFormat;
    form.LogColumnName = device.LogColumnName;
    form.LogFileName = device.LogFileName;
    form.LogFilePath = WithoutTrailingDelimiter(device.LogFilePath);
    form.SetCaption(form.DeviceCaption(form.Caption()));
    if (QMdiSubWindow* sub = SubWindowOf(form.DeviceForm()); sub && !device.Minimised)
        sub->showMaximized();
    if (device.LoadSettings) {
        const QString file = DeviceSettingsFileName(form.Caption());
        if (QFileInfo(file).isFile()) {
            form.SavedSettingsRefused = !form.ImportSettingsFile(file);
            // The import named what it refused; what that means for the file is said here, once.
            if (form.SavedSettingsRefused)
                Prompts::Message(PromptIcon::Error, QCoreApplication::translate("cstMain", cstMain::SCaptionError),
                    QCoreApplication::translate("cstMain", cstMain::SSavedSettingsRefused).arg(file));
        }
    }
}

} // namespace

// ---- The factory ----

TDeviceFamilyCreator RegisterDeviceFamily(TDeviceFamilyId family, TDeviceFamilyCreator creator)
{
    TFormDeviceLogic::SetModelChangeHandler(&ApplyDetectedModel);
    TDeviceFormBase::SetPasswordGate(&PassDevicePasswordGate);
    if (family < 0 || family >= DeviceFamilyCount)
        return {};
    std::swap(Creators()[family], creator);
    return creator;
}

bool IsFamilyRegistered(TDeviceFamilyId family)
{
    return family >= 0 && family < DeviceFamilyCount && IsRegistered(Creators()[family], family);
}

QString DeviceSettingsFileName(const QString& caption)
{
    const int close = caption.indexOf(QLatin1Char(')'));
    QString name = CleanFileName(close < 0 ? caption : caption.left(close + 1));
    // Control characters have no place in a file name either.
    name.removeIf([](QChar c) { return c.unicode() < 32; });
    return ExeFolder + QStringLiteral("PMT/") + name + QStringLiteral(".pmt");
}

bool CanCreateDevice(const TNewDevice& device)
{
    TConnectionRegistry* registry = TConnectionRegistry::Current();
    TDeviceTypeEntry type {};
    return registry && registry->FindConnection(device.ConnectionName) && DeviceTypeOf(device.TypeIndex, type)
        && IsRegistered(Creators()[type.Family], type.Family);
}

namespace {

// The forms held by the live TMinimisedTitleHold; swallows their title changes, which the
// sub-window would otherwise copy.
class TTitleHoldFilter : public QObject {
public:
    void Hold(QWidget& form)
    {
        Forms.append(&form);
        form.installEventFilter(this);
    }

    void Release()
    {
        for (const QPointer<QWidget>& form : std::exchange(Forms, {})) {
            if (!form)
                continue;
            form->removeEventFilter(this);
            // The sub-window takes the form's title on its change notice.
            QEvent changed(QEvent::WindowTitleChange);
            QCoreApplication::sendEvent(form.data(), &changed);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return event->type() == QEvent::WindowTitleChange || QObject::eventFilter(watched, event);
    }

private:
    QList<QPointer<QWidget>> Forms;
};

TTitleHoldFilter* TitleHold = nullptr;

} // namespace

TMinimisedTitleHold::TMinimisedTitleHold()
    : Owner(TitleHold == nullptr)
{
    if (Owner)
        TitleHold = new TTitleHoldFilter;
}

TMinimisedTitleHold::~TMinimisedTitleHold()
{
    if (Owner) {
        TitleHold->Release();
        delete TitleHold;
        TitleHold = nullptr;
    }
}

QWidget* CreateDeviceWindow(const TNewDevice& device)
{
    TConnectionRegistry* registry = TConnectionRegistry::Current();
    TDeviceConnection* connection = registry ? registry->FindConnection(device.ConnectionName) : nullptr;
    TDeviceTypeEntry type {};
    if (!connection || !DeviceTypeOf(device.TypeIndex, type))
        return nullptr;
    const TDeviceFamilyCreator& creator = Creators()[type.Family];
    if (!IsRegistered(creator, type.Family)) {
        const QString name = device.TypeName.isEmpty() ? DeviceTypeText(device.TypeIndex) : device.TypeName;
        Prompts::Message(PromptIcon::Error, MainText(cstMain::SCaptionError),
            QCoreApplication::translate("TFormDevice", SFamilyNotBuilt).replace(QLatin1String("%s"), name));
        return nullptr;
    }
    TFormDeviceLogic::SetModelChangeHandler(&ApplyDetectedModel);
    TDeviceFormBase::SetPasswordGate(&PassDevicePasswordGate);
    const WaitCursor wait;
    if (type.Family == dfQuorvaR) {
        QWidget* whole = creator.CreateWhole(device);
        if (QMdiArea* area = DeviceArea(); whole && area)
            NoteCreated(*area, whole);
        return whole;
    }

    QMdiArea* area = DeviceArea();
    if (!area)
        return nullptr;
    std::unique_ptr<TFormDeviceLogic> created = creator.CreateForm(type.ModelIndex);
    if (!created)
        return nullptr;
    TFormDeviceLogic* form = created.get();
    auto hosted = std::make_unique<TDeviceFormWidget>(std::move(created));
    QWidget* window = hosted.get();
    // The sub-window owns the form (and the form its device) from here on, also when what follows
    // fails. Its close box minimises the form (the form watches it); only deleting the device frees
    // it. A device restored minimised gets no sub-window until the user restores it: the area's icon
    // strip holds it (Qt's work per minimised sub-window was most of a start with many devices).
    QMdiSubWindow* sub = nullptr;
    if (device.Minimised)
        Park(*area, *hosted.release());
    else
        sub = area->addSubWindow(hosted.release());
    BringToFront(*area, window);
    NoteCreated(*area, window);
    // A form restored minimised never builds its device window (a minimised device has none).
    form->HoldDeviceWindow = device.Minimised;
    try {
        form->FormCreate();
    } catch (...) {
        // A half-built device must not stay behind as a window.
        if (sub) {
            area->removeSubWindow(sub);
            const std::unique_ptr<QMdiSubWindow> discarded(sub);
        } else {
            const std::unique_ptr<QWidget> discarded(window);
        }
        throw;
    }
    if (sub) {
        GiveNormalGeometry(sub);
        sub->show();
    }
    form->HoldDeviceWindow = false;
    registry->AttachDevice(*connection, *form);
    SetDeviceFields(*form, device);
    ApplyMonItems(*form, type.Family, device.MonItems);
    if (device.LoadSettings && creator.SetAddressSetting)
        creator.SetAddressSetting(*form, device.Address);
    if (sub) {
        area->setActiveSubWindow(sub);
        // Where the focus goes when a dialog closes, the area's activation follows: the new device
        // stays in front also when another device window had the focus before.
        sub->setFocus(Qt::OtherFocusReason);
    }
    return window;
}

namespace {

// Frees the device window; the one built next comes back on the page the user had chosen
// (TFormDeviceUI::SelectFirstPages takes it), not on its first one.
void KeepPageAndFreeWindow(TFormDeviceLogic& form)
{
    if (auto* window = form.DeviceWindow ? dynamic_cast<TFormDeviceUI*>(form.DeviceWindow->Widget()) : nullptr) {
        const bool settings = window->PageControlIndex->currentWidget() == window->TabSheetParaSet;
        const QTreeWidget* tree = settings ? window->TreeViewSettings : window->TreeViewData;
        if (tree->currentItem())
            form.setProperty("keptPage",
                QStringList { settings ? QStringLiteral("Settings") : QStringLiteral("Readings"),
                    TFormDeviceUI::NodePath(tree->currentItem()) });
    }
    // Freeing the window hands the focus to the form's own edit, whose focus builds a window: not
    // one of the model being left.
    const bool held = form.HoldDeviceWindow;
    form.HoldDeviceWindow = true;
    form.FreeDeviceWindow();
    form.HoldDeviceWindow = held;
}

} // namespace

void ApplyDetectedModel(TFormDeviceLogic& form, int model)
{
    TDeviceFamilyId family = DeviceFamilyCount;
    for (int f = dfQuorvaP; f < DeviceFamilyCount; ++f) {
        const TDeviceFamilyCreator& creator = Creators()[f];
        if (creator.IsFamilyForm && creator.IsFamilyForm(form)) {
            family = static_cast<TDeviceFamilyId>(f);
            break;
        }
    }
    if (family == DeviceFamilyCount)
        return;
    const int base = FamilyFirstType(family);
    const bool known = model >= 0 && model <= FamilyLastType(family) - base;
    // Every reply of a meter of no known model comes here again: only the first, or one whose
    // identification changed, is a change of meter. Taken again, it would hold a change behind
    // every box opened meanwhile, and tell the user of it, for a meter that never changed.
    if (!known && form.UnknownModelTaken && !form.ModelChangePending)
        return;
    form.UnknownModelTaken = !known;
    // A page of the window may be waiting for a question's answer: the window goes once it has its
    // answer and has returned. The model is taken at once: logging goes on with the meter now there.
    const auto rebuild = [&form, known] {
        KeepPageAndFreeWindow(form);
        if (known)
            form.CreateDeviceWindowFrame();
    };
    // The first meter ever identified, of the model the window was built for, is the meter the
    // question was asked for (its firmware was not known yet): the answer goes to it. Any other is
    // a change of meter, and nothing the answer queues reaches it.
    const bool firstOfItsModel = !form.ModelTaken && known && model == form.ModelIndex;
    const bool heldBehindQuestion
        = firstOfItsModel ? form.RebuildBehindQuestion(rebuild) : form.HoldChangeBehindQuestion(rebuild);
    if (!heldBehindQuestion)
        KeepPageAndFreeWindow(form);
    form.ModelChangePending = false;
    if (!known)
        return;
    form.ModelTaken = true;
    const bool memoWasTypeName = form.DeviceMemo == form.DeviceTypeName;
    const bool defaultLogName = form.LogFileName == form.DefaultLogFileName;
    form.ModelIndex = model;
    form.DeviceTypeIndex = base + model;
    if (const QString name = DeviceTypeText(base + model); !name.isEmpty())
        form.DeviceTypeName = name;
    if (memoWasTypeName) {
        const TDeviceFamilyCreator& creator = Creators()[family];
        const QString special = creator.ModelDescription ? creator.ModelDescription(form, model) : QString();
        form.DeviceMemo = special.isEmpty() ? form.DeviceTypeName : special;
        form.CaptionRefreshPending = true;
    }
    if (defaultLogName) {
        // A device logging under its default name goes on under the default of the type the meter
        // told (a device saved without its type name had none to put in it).
        form.DefaultLogFileName = DefaultLogFileNameOf(form.LoggedIdentity());
        form.LogFileName = form.DefaultLogFileName;
    }
    if (!heldBehindQuestion)
        form.CreateDeviceWindowFrame();
}
