#include "PageWheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QChildEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QRadioButton>
#include <QSlider>
#include <QWheelEvent>
#include <QWidget>

namespace {

constexpr char GuardName[] = "PageWheelGuard";

// The widgets whose value a wheel turn changes.
bool ChoosesByWheel(const QObject* object)
{
    return qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object)
        || qobject_cast<const QSlider*>(object);
}

class TPageWheelGuard : public QObject {
public:
    explicit TPageWheelGuard(QWidget* host)
        : QObject(host)
    {
        setObjectName(QLatin1String(GuardName));
        Watch(host);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            // A child in construction is not yet what it will be: its kind is known by its Polish.
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
                Watch(static_cast<QWidget*>(child));
            break;
        case QEvent::Polish:
            TakeWheelOnlyWithFocus(watched);
            break;
        case QEvent::Wheel:
            // Not taken here: the view the control sits in scrolls instead (neither a list box nor a
            // radio button hands the wheel on to its parents by itself); a radio button never takes it.
            if ((ChoosesByWheel(watched) && !static_cast<QWidget*>(watched)->hasFocus())
                || qobject_cast<QRadioButton*>(watched)) {
                ScrollView(static_cast<QWidget*>(watched), static_cast<QWheelEvent*>(event));
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void ScrollView(QWidget* control, QWheelEvent* wheel)
    {
        QAbstractScrollArea* view = nullptr;
        for (QWidget* w = control->parentWidget(); w && !view; w = w->parentWidget())
            view = qobject_cast<QAbstractScrollArea*>(w);
        if (!view) {
            wheel->ignore();
            return;
        }
        QWidget* viewport = view->viewport();
        const QPointF at = viewport->mapFromGlobal(wheel->globalPosition());
        QWheelEvent passed(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
            wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
        QCoreApplication::sendEvent(viewport, &passed);
        wheel->accept();
    }

    void Watch(QWidget* widget)
    {
        // A second install only moves the guard to the front of the widget's filters.
        widget->installEventFilter(this);
        if (widget->testAttribute(Qt::WA_WState_Polished))
            TakeWheelOnlyWithFocus(widget);
        for (QObject* child : widget->children())
            if (child->isWidgetType())
                Watch(static_cast<QWidget*>(child));
    }

    // A wheel turn must not give the focus either (Qt::WheelFocus): then it would take the value next.
    static void TakeWheelOnlyWithFocus(QObject* object)
    {
        if (!ChoosesByWheel(object))
            return;
        auto* widget = static_cast<QWidget*>(object);
        if (widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
    }
};

} // namespace

void PageWheelGuard::Install(QWidget* host)
{
    if (!host || host->findChild<QObject*>(QLatin1String(GuardName), Qt::FindDirectChildrenOnly))
        return;
    new TPageWheelGuard(host);
}
