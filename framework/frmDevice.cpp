#include "frmDevice.h"

#include "ConnectionRegistry.h"
#include "DefaultLogFileName.h"
#include "DeviceFormBase.h"
#include "DeviceHost.h"
#include "MainWindowLink.h"
#include "Prompts.h"
#include "SendAllReadFirst.h"
#include "SettingsPageHold.h"
#include "cstMain.h"
#include "frmDeviceSettingsPage.h"
#include "frmDeviceUI.h"
#include "glbMain.h"
#include "glbSettingsFileKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

namespace {

QString MainText(const char* text)
{
    return QCoreApplication::translate("cstMain", text);
}

const char* const SFamilyNotBuilt = QT_TRANSLATE_NOOP(
    "TFormDevice", "The device type '%s' cannot be created: its meter family is not part of this program.");

constexpr std::array<TDeviceTypeEntry, DeviceTypeTableSize> TypeTable { {
    { dfQuorvaR, 1 },
    { dfQuorvaR, 2 },
    { dfQuorvaR, 3 },
    { dfQuorvaR, 4 },
    { dfQuorvaP, 0 },
    { dfQuorvaP, 1 },
    { dfQuorvaP, 2 },
    { dfQuorvaP, 3 },
    { dfQuorvaK, 0 },
    { dfQuorvaK, 1 },
    { dfQuorvaK, 2 },
    { dfQuorvaK, 3 },
    { dfQuorvaK, 4 },
    { dfQuorva, 0 },
    { dfQuorva, 1 },
    { dfFerix600, 0 },
    { dfFerix600, 1 },
    { dfOmbrel850, 0 },
    { dfOmbrel850, 1 },
    { dfOmbrel850, 2 },
    { dfOmbrel850, 3 },
} };

// "MonItems" fields of each family, in the order they are saved.
const QList<TLogItem>& MonItemsFields(TDeviceFamilyId family)
{
    static const QList<TLogItem> QuorvaP { liRealTime, liDemand, liThd, liHarmonics, liEnergy, liPulseInput, liCounter,
        liTouEnergy, liPhaseAngle };
    static const QList<TLogItem> QuorvaK { liRealTime, liDemand, liThd, liHarmonics, liEnergy, liPulseInput, liCounter,
        liPhaseAngle, liAnalogInput, liTouEnergy };
    static const QList<TLogItem> Classic { liRealTime, liDemand, liThd, liHarmonics, liEnergy };
    static const QList<TLogItem> Ferix { liRealTime, liEnergy };
    static const QList<TLogItem> Ombrel { liRealTime, liDemand, liThd, liHarmonics, liEnergy, liPulseInput, liCounter,
        liTouEnergy };
    static const QList<TLogItem> None;
    switch (family) {
    case dfQuorvaP:
        return QuorvaP;
    case dfQuorvaK:
        return QuorvaK;
    case dfQuorva:
    case dfQuorvaR:
        return Classic;
    case dfFerix600:
        return Ferix;
    case dfOmbrel850:
        return Ombrel;
    default:
        return None;
    }
}

std::array<TDeviceFamilyCreator, DeviceFamilyCount>& Creators()
{
    static std::array<TDeviceFamilyCreator, DeviceFamilyCount> creators;
    return creators;
}

bool IsRegistered(const TDeviceFamilyCreator& creator, TDeviceFamilyId family)
{
    return family == dfQuorvaR ? bool(creator.CreateWhole) : bool(creator.CreateForm);
}

QMdiArea* DeviceArea()
{
    TDeviceHost* host = TDeviceHost::Current();
    return host ? host->DeviceArea() : nullptr;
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
    if (QMdiSubWindow* sub = SubWindowOf(&form); sub && !device.Minimised)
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

bool ReadTruth(const QString& field)
{
    const QString t = field.trimmed();
    bool ok = false;
    const long long number = t.toLongLong(&ok);
    if (ok)
        return number != 0;
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- Device type table ----

bool DeviceTypeOf(int typeIndex, TDeviceTypeEntry& entry)
{
    if (typeIndex < 0 || typeIndex >= DeviceTypeTableSize)
        return false;
    entry = TypeTable[static_cast<std::size_t>(typeIndex)];
    return true;
}

int FamilyFirstType(TDeviceFamilyId family)
{
    for (int i = 0; i < DeviceTypeTableSize; ++i)
        if (TypeTable[static_cast<std::size_t>(i)].Family == family)
            return i;
    return -1;
}

int FamilyLastType(TDeviceFamilyId family)
{
    for (int i = DeviceTypeTableSize - 1; i >= 0; --i)
        if (TypeTable[static_cast<std::size_t>(i)].Family == family)
            return i;
    return -1;
}

QString DeviceTypeText(int typeIndex)
{
    if (typeIndex < 0 || typeIndex >= cstMain::DeviceTypeCount)
        return {};
    return MainText(cstMain::SDeviceTypeNames[typeIndex]);
}

// ---- "MonItems" ----

QList<bool> ParseMonItemsText(const QString& text)
{
    QList<bool> fields;
    if (text.isEmpty())
        return fields;
    for (const QString& field : text.split(QLatin1Char(',')))
        fields.append(ReadTruth(field));
    return fields;
}

void ApplyMonItems(TFormDeviceLogic& form, TDeviceFamilyId family, const QString& text)
{
    if (text.isEmpty())
        return;
    const QList<bool> values = ParseMonItemsText(text);
    const QList<TLogItem>& fields = MonItemsFields(family);
    for (int i = 0; i < fields.size(); ++i)
        form.LogItems[fields[i]] = i < values.size() && values[i];
    if (family == dfOmbrel850) {
        form.GroupFileFlags[lgRealTime] = form.LogItems[liRealTime];
        form.GroupFileFlags[lgDemand] = form.LogItems[liDemand];
        form.GroupFileFlags[lgEnergy] = form.LogItems[liEnergy];
        form.GroupFileFlags[lgTouEnergy] = form.LogItems[liTouEnergy];
        form.GroupFileFlags[lgThd] = form.LogItems[liThd];
        form.GroupFileFlags[lgVhs] = form.LogItems[liHarmonics];
    }
}

QString MonItemsText(const TFormDeviceLogic& form, TDeviceFamilyId family)
{
    QStringList fields;
    for (const TLogItem item : MonItemsFields(family))
        fields.append(form.LogItems[item] ? QStringLiteral("1") : QStringLiteral("0"));
    return fields.join(QLatin1Char(','));
}

// ---- Device forms of either kind ----

TDeviceFormRef TDeviceFormRef::Of(QWidget* window)
{
    TDeviceFormRef ref;
    if (!window)
        return ref;
    // The X-series form is tested for first: it is not a logic form.
    if (auto* separate = dynamic_cast<TSeparateDeviceForm*>(window)) {
        ref.Window = window;
        ref.Separate = separate;
    } else if (auto* logic = qobject_cast<TFormDeviceLogic*>(window)) {
        ref.Window = window;
        ref.Logic = logic;
    }
    return ref;
}

TModbusDevice* TDeviceFormRef::Device() const
{
    if (Separate)
        return &Separate->ModbusDevice();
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

std::uint8_t TDeviceFormRef::Address() const
{
    return Separate ? Separate->Address() : Logic ? Logic->DeviceAddress : 0;
}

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
        Logic->SentCount = 0;
        Logic->ErrorCount = 0;
        Logic->NoResponseCount = 0;
        Logic->LostCount = 0;
        Logic->LostCountLastRecord = 0;
    }
}

void TDeviceFormRef::RequestCaptionRefresh() const
{
    if (Separate)
        Separate->RequestCaptionRefresh();
    else if (Logic)
        Logic->CaptionRefreshPending = true;
}

bool TDeviceFormRef::ImportSettingsFile(const QString& fileName, QStringList* missingKeys) const
{
    TSettingsFileKeysMissing missing;
    const bool taken = Separate ? Separate->ImportSettingsFile(fileName)
        : Logic                 ? Logic->ImportSettingsFile(fileName)
                                : false;
    if (auto* base = qobject_cast<TDeviceFormBase*>(Window); base && taken)
        base->SavedSettingsRefused = false;
    if (taken && Window)
        SendAllReadFirst::Imported(*Window, fileName, missing);
    if (missingKeys)
        *missingKeys = taken ? missing.Keys : QStringList();
    return taken;
}

bool TDeviceFormRef::SavedSettingsRefused() const
{
    const auto* base = qobject_cast<const TDeviceFormBase*>(Window);
    return base && base->SavedSettingsRefused;
}

void TDeviceFormRef::SendAllSettings() const
{
    if (Window && SendAllReadFirst::TakeOver(*Window))
        return;
    if (Separate)
        Separate->SendAllSettings();
    else if (Logic)
        Logic->SendAllSettings();
}

void TDeviceFormRef::ExportSettingsFile(const QString& fileName, bool storeFromPage) const
{
    if (!Window)
        return;
    // A moved device's pages not yet read again hold the former meter's values: they stay out.
    const SettingsPageHold::TExportHold hold(*Window);
    if (Separate)
        Separate->ExportSettingsFile(fileName, storeFromPage);
    else if (Logic)
        Logic->ExportSettingsFile(fileName, storeFromPage);
    // The user's export says so; the save at close goes on without a box.
    if (storeFromPage)
        SettingsPageHold::TellLeftOut(hold.Note(fileName));
}

namespace {

// The one widget that stands for the devices parked minimised (restored minimised at start, no
// sub-window yet): it lies under every sub-window at the bottom of the area's viewport, holds the
// parked forms as hidden children and draws one minimised title bar per form, in the grid Qt lays
// its minimised sub-windows out in (the bottom row from the left, then the row above), in the
// places their icons leave free. It lays itself out again whenever a sub-window's icon comes, goes
// or moves. A double click or the restore glyph restores the device; the close glyph does what a
// minimised window's close box does (it stays an icon).
class TMinimisedStrip : public QWidget {
public:
    explicit TMinimisedStrip(QMdiArea* area)
        : QWidget(area->viewport())
        , Area(area)
    {
        setObjectName(QStringLiteral("MinimisedStrip"));
        area->viewport()->installEventFilter(this);
        // The sub-windows already there; those added later are met as the viewport's new children.
        for (QObject* child : area->viewport()->children())
            if (child != this)
                child->installEventFilter(this);
        lower();
    }

    static TMinimisedStrip* Find(const QMdiArea& area)
    {
        return area.viewport()->findChild<TMinimisedStrip*>(
            QStringLiteral("MinimisedStrip"), Qt::FindDirectChildrenOnly);
    }
    static TMinimisedStrip& Of(QMdiArea& area)
    {
        if (TMinimisedStrip* strip = Find(area))
            return *strip;
        return *new TMinimisedStrip(&area);
    }

    void Park(QWidget& form)
    {
        form.setParent(this);
        form.hide();
        form.installEventFilter(this);
        Forms.append(&form);
        Layout();
    }

    // Takes the form out (it is given a sub-window next).
    void Unpark(QWidget& form)
    {
        form.removeEventFilter(this);
        Forms.removeAll(&form);
        Layout();
    }

    QList<QWidget*> Parked() const
    {
        QList<QWidget*> forms;
        for (const QPointer<QWidget>& form : Forms)
            if (form)
                forms.append(form.data());
        return forms;
    }

    int Count() const { return static_cast<int>(Parked().size()); }

    // The icon's rectangle of each parked form, in the strip's coordinates.
    QRect IconRect(int index) const { return Places.value(index); }

    QRect ControlRect(const QWidget& form, int subControl) const
    {
        const int index = static_cast<int>(Forms.indexOf(&form));
        if (index < 0)
            return {};
        const QRect icon = IconRect(index);
        if (subControl == 0)
            return icon;
        const QStyleOptionTitleBar option = TitleOption(form, icon.size());
        return style()
            ->subControlRect(QStyle::CC_TitleBar, &option, static_cast<QStyle::SubControl>(subControl), this)
            .translated(icon.topLeft());
    }

    int IndexAt(const QPoint& pos) const
    {
        for (int i = 0; i < Places.size(); ++i)
            if (Places[i].contains(pos))
                return i;
        return -1;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget()) {
            if (event->type() == QEvent::Resize)
                Layout();
            else if (event->type() == QEvent::ChildAdded) {
                // A new sub-window: watched, so that its icon's place is known.
                QObject* child = static_cast<QChildEvent*>(event)->child();
                if (child != this)
                    child->installEventFilter(this);
                ScheduleLayout();
            } else if (event->type() == QEvent::ChildRemoved)
                ScheduleLayout();
        } else if (watched->parent() == this) {
            if (event->type() == QEvent::WindowTitleChange)
                update();
            else if (event->type() == QEvent::Show)
                // Nothing shows a parked form but its restore.
                QTimer::singleShot(0, this, [form = QPointer<QWidget>(qobject_cast<QWidget*>(watched)), this] {
                    if (form && form->parentWidget() == this)
                        form->hide();
                });
        } else if (const auto* sub = qobject_cast<QMdiSubWindow*>(watched)) {
            // Minimised, restored, shown, hidden, or its icon moved (Qt arranging its icons).
            switch (event->type()) {
            case QEvent::WindowStateChange:
            case QEvent::Show:
            case QEvent::Hide:
                ScheduleLayout();
                break;
            case QEvent::Move:
            case QEvent::Resize:
                if (sub->isMinimized())
                    ScheduleLayout();
                break;
            default:
                break;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

    void childEvent(QChildEvent* event) override
    {
        QWidget::childEvent(event);
        // A parked form deleted (its device deleted, the program closing) leaves its place.
        if (event->type() == QEvent::ChildRemoved) {
            const qsizetype before = Forms.size();
            Forms.removeIf([](const QPointer<QWidget>& form) { return form.isNull(); });
            if (Forms.size() != before)
                Layout();
        }
    }

    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        for (int i = 0; i < Forms.size() && i < Places.size(); ++i) {
            const QRect rect = Places[i];
            if (!Forms[i] || !event->rect().intersects(rect))
                continue;
            // Each title bar is drawn in its own coordinates, as a sub-window draws its own.
            const QStyleOptionTitleBar option = TitleOption(*Forms[i], rect.size());
            painter.save();
            painter.translate(rect.topLeft());
            style()->drawComplexControl(QStyle::CC_TitleBar, &option, &painter, this);
            painter.restore();
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        Pressed = IndexAt(event->position().toPoint());
        PressedControl = Pressed < 0 ? QStyle::SC_None : ControlAt(Pressed, event->position().toPoint());
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const int index = IndexAt(event->position().toPoint());
        if (index < 0 || index != Pressed || event->button() != Qt::LeftButton)
            return;
        const QStyle::SubControl control = ControlAt(index, event->position().toPoint());
        if (control != PressedControl)
            return;
        QPointer<QWidget> form = Forms[index];
        if (!form)
            return;
        if (control == QStyle::SC_TitleBarNormalButton)
            QTimer::singleShot(0, Area, [form] {
                if (form)
                    RestoreParkedDevice(form);
            });
        else if (control == QStyle::SC_TitleBarCloseButton) {
            // The close box of a device's window puts it aside as an icon; an icon stays one.
            if (TMainWindowLink* main = TMainWindowLink::Current())
                main->ApplyWindowCountLimit(nullptr);
        }
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const int index = IndexAt(event->position().toPoint());
        if (index < 0 || event->button() != Qt::LeftButton)
            return;
        const QStyle::SubControl control = ControlAt(index, event->position().toPoint());
        if (control == QStyle::SC_TitleBarCloseButton)
            return;
        QPointer<QWidget> form = Forms[index];
        QTimer::singleShot(0, Area, [form] {
            if (form)
                RestoreParkedDevice(form);
        });
    }

private:
    QStyleOptionTitleBar TitleOption(const QWidget& form, const QSize& size) const
    {
        QStyleOptionTitleBar option;
        option.initFrom(this);
        option.rect = QRect(QPoint(0, 0), size);
        option.titleBarState = Qt::WindowMinimized;
        option.titleBarFlags = Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
        option.subControls
            = QStyle::SC_TitleBarLabel | QStyle::SC_TitleBarNormalButton | QStyle::SC_TitleBarCloseButton;
        option.state = QStyle::State_Enabled;
        option.palette.setCurrentColorGroup(QPalette::Inactive);
        const QRect label = style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, this);
        option.text = option.fontMetrics.elidedText(form.windowTitle(), Qt::ElideRight, label.width() - 2);
        return option;
    }

    QStyle::SubControl ControlAt(int index, const QPoint& pos) const
    {
        if (!Forms[index])
            return QStyle::SC_None;
        const QRect icon = IconRect(index);
        QStyleOptionTitleBar option = TitleOption(*Forms[index], icon.size());
        return style()->hitTestComplexControl(QStyle::CC_TitleBar, &option, pos - icon.topLeft(), this);
    }

    QSize IconSize() const
    {
        QStyleOptionTitleBar option;
        option.initFrom(this);
        const int height = style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, this);
        const int width = style()->pixelMetric(QStyle::PM_MdiSubWindowMinimizedWidth, nullptr, this);
        return { std::max(1, width), std::max(1, height) };
    }

    // Many events (Qt moving each of its icons) ask for one layout.
    void ScheduleLayout()
    {
        if (LayoutPending)
            return;
        LayoutPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                LayoutPending = false;
                Layout();
            },
            Qt::QueuedConnection);
    }

    // The parked icons take the places of Qt's grid of minimised sub-windows, in its order, that
    // no icon of Qt's covers, with the size of Qt's icons when there are any.
    void Layout()
    {
        QWidget* viewport = parentWidget();
        if (Forms.isEmpty()) {
            Places.clear();
            hide();
            return;
        }
        QList<QRect> taken;
        QSize icon;
        for (const QMdiSubWindow* sub : Area->subWindowList())
            if (sub->isMinimized() && !sub->isHidden()) {
                taken.append(sub->geometry());
                if (icon.isEmpty())
                    icon = sub->size();
            }
        if (icon.isEmpty())
            icon = IconSize();
        const QRect domain = viewport->rect();
        const int perRow = std::max(1, domain.width() / icon.width());
        QList<QRect> places;
        places.reserve(Forms.size());
        QRect bounds;
        // Each of Qt's icons covers a few places at most, so this ends.
        for (int slot = 0; places.size() < Forms.size(); ++slot) {
            const QRect place = QStyle::visualRect(layoutDirection(), domain,
                QRect((slot % perRow) * icon.width(), domain.height() - (slot / perRow + 1) * icon.height(),
                    icon.width(), icon.height()));
            if (std::none_of(taken.cbegin(), taken.cend(), [&place](const QRect& r) { return r.intersects(place); })) {
                places.append(place);
                bounds |= place;
            }
        }
        setGeometry(bounds);
        for (QRect& place : places)
            place.translate(-bounds.topLeft());
        Places = std::move(places);
        lower();
        show();
        update();
    }

    QMdiArea* Area;
    QList<QPointer<QWidget>> Forms;
    QList<QRect> Places; // one per form, in the strip's coordinates
    bool LayoutPending = false;
    int Pressed = -1;
    QStyle::SubControl PressedControl = QStyle::SC_None;
};

// The child order of an MDI area, front first: a window goes to the front when it is created by
// the factory and whenever it is activated; minimising leaves it where it is. (The area's own
// stacking order puts every minimised window behind the others in the order they were created,
// so a start that restores devices minimised, or the window limit, would reorder the devices.)
// It holds the forms, so that a parked device (no sub-window) keeps its place, and the order in
// which the factory created them.
class TChildOrder : public QObject {
public:
    explicit TChildOrder(QMdiArea* area)
        : QObject(area)
    {
        setObjectName(QStringLiteral("ChildOrder"));
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            if (sub && sub->widget())
                ToFront(sub->widget());
        });
    }

    static TChildOrder& Of(QMdiArea& area)
    {
        if (auto* order = area.findChild<TChildOrder*>(QStringLiteral("ChildOrder"), Qt::FindDirectChildrenOnly))
            return *order;
        return *new TChildOrder(&area);
    }

    void ToFront(QWidget* form)
    {
        Front.removeIf([form](const QPointer<QWidget>& p) { return p.isNull() || p == form; });
        Front.prepend(form);
    }

    void Created(QWidget* form)
    {
        Creation.removeIf([](const QPointer<QWidget>& p) { return p.isNull(); });
        Creation.append(form);
    }

    // The forms present: the sub-windows' (stacking order, bottom first) and the parked ones.
    static QList<QWidget*> Present(const QMdiArea& area)
    {
        QList<QWidget*> forms;
        for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::StackingOrder))
            if (sub->widget())
                forms.append(sub->widget());
        if (const TMinimisedStrip* strip = TMinimisedStrip::Find(area))
            forms.append(strip->Parked());
        return forms;
    }

    // Windows the order has not met yet (added by others, never activated) follow, front first
    // by the area's stacking order.
    QList<QWidget*> Ordered(const QMdiArea& area) const
    {
        const QList<QWidget*> present = Present(area);
        QSet<QWidget*> left(present.cbegin(), present.cend());
        QList<QWidget*> forms;
        forms.reserve(present.size());
        for (const QPointer<QWidget>& form : Front)
            if (form && left.remove(form.data()))
                forms.append(form.data());
        for (auto it = present.crbegin(); it != present.crend(); ++it)
            if (left.contains(*it))
                forms.append(*it);
        return forms;
    }

    // The factory's forms in creation order, then the others in the area's creation order.
    QList<QWidget*> InCreationOrder(const QMdiArea& area) const
    {
        QList<QWidget*> others;
        for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::CreationOrder))
            if (sub->widget())
                others.append(sub->widget());
        if (const TMinimisedStrip* strip = TMinimisedStrip::Find(area))
            others.append(strip->Parked());
        QSet<QWidget*> left(others.cbegin(), others.cend());
        QList<QWidget*> forms;
        forms.reserve(others.size());
        for (const QPointer<QWidget>& form : Creation)
            if (form && left.remove(form.data()))
                forms.append(form.data());
        for (QWidget* form : others)
            if (left.contains(form))
                forms.append(form);
        return forms;
    }

private:
    QList<QPointer<QWidget>> Front;
    QList<QPointer<QWidget>> Creation;
};

} // namespace

void SetMdiChildOrder(const QList<QWidget*>& forms)
{
    QMdiArea* area = DeviceArea();
    if (!area)
        return;
    TChildOrder& order = TChildOrder::Of(*area);
    for (auto it = forms.crbegin(); it != forms.crend(); ++it)
        if (*it)
            order.ToFront(*it);
}

QList<QWidget*> MdiChildForms(bool devicesOnly)
{
    QList<QWidget*> forms;
    QMdiArea* area = DeviceArea();
    if (!area)
        return forms;
    for (QWidget* form : TChildOrder::Of(*area).Ordered(*area))
        if (!devicesOnly || TDeviceFormRef::Of(form).IsDevice())
            forms.append(form);
    return forms;
}

QList<QWidget*> MdiChildFormsCreated()
{
    QMdiArea* area = DeviceArea();
    return area ? TChildOrder::Of(*area).InCreationOrder(*area) : QList<QWidget*> {};
}

int MdiChildFormCount(const QMdiArea* area)
{
    if (!area)
        return 0;
    const TMinimisedStrip* strip = TMinimisedStrip::Find(*area);
    return static_cast<int>(area->subWindowList().size()) + (strip ? strip->Count() : 0);
}

bool IsParkedDevice(const QWidget* form)
{
    return form && dynamic_cast<const TMinimisedStrip*>(form->parentWidget()) != nullptr;
}

QRect ParkedIconRect(const QWidget* form, int subControl)
{
    if (!IsParkedDevice(form))
        return {};
    return static_cast<const TMinimisedStrip*>(form->parentWidget())->ControlRect(*form, subControl);
}

void GiveNormalGeometry(QMdiSubWindow* sub)
{
    QWidget* form = sub ? sub->widget() : nullptr;
    if (!form)
        return;
    // The device window's designed size (TFormDeviceUI), or more when its contents ask for it.
    const QSize designed(756, 425);
    const QSize frame = sub->sizeHint() - form->sizeHint();
    QSize size = form->sizeHint().expandedTo(designed) + frame.expandedTo(QSize(0, 0));
    if (const QMdiArea* area = sub->mdiArea())
        size = size.boundedTo(area->viewport()->size().expandedTo(QSize(1, 1)));
    sub->resize(size);
}

QMdiSubWindow* RestoreParkedDevice(QWidget* form)
{
    QMdiArea* area = DeviceArea();
    if (!area || !IsParkedDevice(form))
        return nullptr;
    auto* strip = static_cast<TMinimisedStrip*>(form->parentWidget());
    strip->Unpark(*form);
    // A maximised front window hands its state on to the one activated, as a restored icon does.
    const QMdiSubWindow* front = area->currentSubWindow();
    const bool maximised = front && front->isMaximized();
    QMdiSubWindow* sub = area->addSubWindow(form);
    form->show();
    GiveNormalGeometry(sub);
    if (maximised)
        sub->showMaximized();
    else
        sub->show();
    area->setActiveSubWindow(sub);
    sub->setFocus(Qt::OtherFocusReason);
    return sub;
}

// ---- The factory ----

TDeviceFamilyCreator RegisterDeviceFamily(TDeviceFamilyId family, TDeviceFamilyCreator creator)
{
    TFormDeviceLogic::SetModelChangeHandler(&ApplyDetectedModel);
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
    const WaitCursor wait;
    if (type.Family == dfQuorvaR) {
        QWidget* whole = creator.CreateWhole(device);
        if (QMdiArea* area = DeviceArea(); whole && area)
            TChildOrder::Of(*area).Created(whole);
        return whole;
    }

    QMdiArea* area = DeviceArea();
    if (!area)
        return nullptr;
    std::unique_ptr<TFormDeviceLogic> created = creator.CreateForm(type.ModelIndex);
    if (!created)
        return nullptr;
    TFormDeviceLogic* form = created.get();
    // The sub-window owns the form from here on, also when what follows fails. Its close box
    // minimises the form (the form watches it); only deleting the device frees it. A device
    // restored minimised gets no sub-window until the user restores it: the area's icon strip
    // holds it (Qt's work per minimised sub-window was most of a start with many devices).
    QMdiSubWindow* sub = nullptr;
    if (device.Minimised)
        TMinimisedStrip::Of(*area).Park(*created.release());
    else
        sub = area->addSubWindow(created.release());
    TChildOrder& order = TChildOrder::Of(*area);
    order.ToFront(form);
    order.Created(form);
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
            const std::unique_ptr<QWidget> discarded(form);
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
    return form;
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

// ---- The dialog ----

TFormDevice::TFormDevice(QWidget* parent, QWidget* editedForm)
    : QDialog(parent)
    , EditedForm(editedForm)
{
    setObjectName(QStringLiteral("FormDevice"));
    setWindowTitle(tr("Add Device"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(344, 161);

    auto* layout = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, GroupBox1);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    Label6 = label("Label6", tr("Device Type:"));
    ComboDevice = new QComboBox(GroupBox1);
    ComboDevice->setObjectName(QStringLiteral("ComboDevice"));
    Label1 = label("Label1", tr("Connection:"));
    ComboConn = new QComboBox(GroupBox1);
    ComboConn->setObjectName(QStringLiteral("ComboConn"));
    Label7 = label("Label7", tr("Device Address:"));
    EditDevAddr = new QLineEdit(QStringLiteral("1"), GroupBox1);
    EditDevAddr->setObjectName(QStringLiteral("EditDevAddr"));
    EditDevAddr->setToolTip(tr("Range: 1~247"));
    UpDownAddr = new TDeviceUpDown(QStringLiteral("UpDownAddr"), EditDevAddr, 1, 247, GroupBox1, TUpDownEnds::Wrap);
    Label4 = label("Label4", tr("Description:"));
    EditMemo = new QLineEdit(GroupBox1);
    EditMemo->setObjectName(QStringLiteral("EditMemo"));
    EditMemo->setMaxLength(100);
    EditMemo->installEventFilter(this);
    grid->addWidget(Label6, 0, 0);
    grid->addWidget(ComboDevice, 0, 1, 1, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(ComboConn, 1, 1, 1, 2);
    grid->addWidget(Label7, 2, 0);
    grid->addLayout(DeviceSettingsLayout::UpDownPair(EditDevAddr, UpDownAddr), 2, 1, 1, 2);
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(EditMemo, 3, 1, 1, 2);
    layout->addWidget(GroupBox1);

    Label2 = new QLabel(tr("Note: Device Address must match meter's device address."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(Label2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ButtonOk = new QPushButton(tr("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(tr("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);

    connect(ComboDevice, &QComboBox::currentIndexChanged, this, [this] { ComboDeviceChange(); });
    connect(ButtonOk, &QPushButton::clicked, this, &TFormDevice::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormDevice::~TFormDevice() = default;

void TFormDevice::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!Shown) {
        Shown = true;
        FormShow();
    }
}

bool TFormDevice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditMemo && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && !EditMemoKeyPress(text.at(0))) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TFormDevice::EditMemoKeyPress(QChar key)
{
    if (key.unicode() < 32)
        return true; // control keys
    // The description cleaner is the one list of what a description may not hold.
    const QString probe = QStringLiteral("a") + key + QStringLiteral("a");
    return CleanDeviceMemo(probe) == probe;
}

void TFormDevice::FormShow()
{
    TConnectionRegistry* registry = TConnectionRegistry::Current();
    {
        const QSignalBlocker blocker(ComboDevice);
        ComboDevice->clear();
        for (int i = 0; i < cstMain::DeviceTypeCount; ++i)
            ComboDevice->addItem(DeviceTypeText(i));
        ComboDevice->setCurrentIndex(8);
    }
    EditMemo->setText(ComboDevice->currentText());
    LastTypeText = ComboDevice->currentText();

    ComboConn->clear();
    if (registry)
        ComboConn->addItems(registry->ConnectionNames());
    ComboConn->setCurrentIndex(ComboConn->count() > 0 ? 0 : -1);

    const auto selectType = [this](int typeIndex) {
        if (typeIndex < 0 || typeIndex >= ComboDevice->count())
            return;
        const QSignalBlocker blocker(ComboDevice);
        ComboDevice->setCurrentIndex(typeIndex);
    };

    if (!EditedForm.isNull()) {
        setWindowTitle(MainText(cstMain::SDeviceProperties));
        const TDeviceFormRef ref = TDeviceFormRef::Of(EditedForm);
        if (!ref.IsDevice()) {
            QTimer::singleShot(0, this, &QDialog::reject);
            return;
        }
        const QString connectionName = ref.Connection() ? ref.Connection()->Name() : QString();
        if (ref.TypeIndex() >= 0 && ref.TypeIndex() < ComboDevice->count()) {
            selectType(ref.TypeIndex());
        } else {
            // A type the list does not offer (an Ombrel 850 model kept from a saved device) shows
            // the device's own type name rather than the default entry.
            const QSignalBlocker blocker(ComboDevice);
            ComboDevice->setPlaceholderText(ref.TypeName());
            ComboDevice->setCurrentIndex(-1);
        }
        ComboConn->setCurrentIndex(ComboConn->findText(connectionName, Qt::MatchExactly | Qt::MatchCaseSensitive));
        EditDevAddr->setText(QString::number(ref.Address()));
        EditMemo->setText(ref.Memo());
        OldConnectionName = connectionName;
        ComboDevice->setEnabled(false);
        if (registry && registry->AnyConnectionRunning()) {
            ComboConn->setEnabled(false);
            EditDevAddr->setEnabled(false);
            UpDownAddr->setEnabled(false);
        }
        if (TDeviceHost* host = TDeviceHost::Current(); host && host->LoggingRunning())
            EditMemo->setEnabled(false);
        return;
    }

    ButtonOk->setEnabled(ComboConn->count() > 0);
    QMdiArea* area = DeviceArea();
    QMdiSubWindow* activeSub = area ? area->activeSubWindow() : nullptr;
    const TDeviceFormRef active = TDeviceFormRef::Of(activeSub ? activeSub->widget() : nullptr);
    if (active.IsDevice()) {
        selectType(active.TypeIndex());
        TDeviceConnection* connection = active.Connection();
        const int row
            = connection ? ComboConn->findText(connection->Name(), Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
        ComboConn->setCurrentIndex(row >= 0 ? row : (ComboConn->count() > 0 ? 0 : -1));
        if (!connection && registry)
            connection = registry->FindConnection(ComboConn->currentText());
        const bool network = connection && connection->IsNetworkConnection();
        EditDevAddr->setText(network ? QStringLiteral("1") : QString::number(active.Address() + 1));
        EditMemo->setText(ComboDevice->currentText());
        LastTypeText = ComboDevice->currentText();
    }
}

void TFormDevice::ComboDeviceChange()
{
    const QString text = ComboDevice->currentText();
    if (EditMemo->text() == LastTypeText)
        EditMemo->setText(text);
    LastTypeText = text;
}

void TFormDevice::ButtonOkClick()
{
    bool ok = false;
    int address = EditDevAddr->text().trimmed().toInt(&ok);
    if (!ok)
        address = -1;
    if (address < 1 || address > 247) {
        // The dialog stays open, so that the address can be corrected.
        Prompts::Message(
            PromptIcon::Information, MainText(cstMain::SCaptionPrompt), MainText(cstMain::SInvalidDeviceAddress));
        EditDevAddr->setFocus();
        return;
    }
    const QString memo = CleanDeviceMemo(EditMemo->text());
    TConnectionRegistry* registry = TConnectionRegistry::Current();
    const QString connectionName = ComboConn->currentText();
    TDeviceConnection* connection = registry ? registry->FindConnection(connectionName) : nullptr;
    const TDeviceFormRef edited = TDeviceFormRef::Of(EditedForm);
    if (connection && !registry->IsAddressFree(*connection, static_cast<std::uint8_t>(address), edited.Device())) {
        Prompts::Message(PromptIcon::Error, MainText(cstMain::SCaptionError),
            MainText(cstMain::SDuplicateAddress).replace(QLatin1String("%s"), connectionName));
        EditDevAddr->setFocus();
        return;
    }

    if (EditedForm.isNull()) {
        TNewDevice device;
        device.ConnectionName = connectionName;
        device.TypeIndex = ComboDevice->currentIndex();
        device.TypeName = ComboDevice->currentText();
        device.Address = static_cast<std::uint8_t>(address);
        device.Memo = memo;
        accept();
        try {
            CreateDeviceWindow(device);
        } catch (const std::exception& e) {
            Prompts::Message(PromptIcon::Error, MainText(cstMain::SCaptionError), QString::fromUtf8(e.what()));
        }
        return;
    }
    if (!edited.IsDevice()) {
        reject();
        return;
    }
    TModbusDevice* device = edited.Device();
    const bool polling = registry && registry->AnyConnectionRunning();
    const TDeviceConnection* before = edited.Connection();
    const bool moved = address != edited.Address();
    if (registry && !polling && connectionName != OldConnectionName) {
        if (TDeviceConnection* old = edited.Connection())
            registry->DetachDevice(*old, *device);
        if (connection)
            registry->AttachDevice(*connection, *device);
    }
    edited.SetAddress(static_cast<std::uint8_t>(address));
    if (moved || edited.Connection() != before)
        if (auto* form = dynamic_cast<TDeviceFormBase*>(EditedForm.data()))
            form->AddressChanged(edited.Connection() && edited.Connection()->IsRunning());
    edited.SetMemo(memo);
    if (polling)
        edited.RequestCaptionRefresh();
    else
        device->SetCaption(device->DeviceCaption(device->Caption()));
    accept();
}
