// The MDI area's child order and its strip of devices parked minimised, and restoring one.

#include "frmDevice.h"

#include "frmDeviceParts.h"

#include "DeviceHost.h"
#include "MainWindowLink.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>

#include <algorithm>

using DeviceParts::DeviceArea;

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

namespace DeviceParts {

QMdiArea* DeviceArea()
{
    TDeviceHost* host = TDeviceHost::Current();
    return host ? host->DeviceArea() : nullptr;
}

void BringToFront(QMdiArea& area, QWidget* form)
{
    TChildOrder::Of(area).ToFront(form);
}

void NoteCreated(QMdiArea& area, QWidget* form)
{
    TChildOrder::Of(area).Created(form);
}

void Park(QMdiArea& area, QWidget& form)
{
    TMinimisedStrip::Of(area).Park(form);
}

} // namespace DeviceParts
