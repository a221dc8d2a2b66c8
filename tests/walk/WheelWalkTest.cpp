// The mouse wheel over a settings page scrolls the page: over every list box, spin box, slider and
// radio group of every settings page of every family the wheel changes nothing and the page's view
// moves; a list box with the focus takes the wheel. The wheel is sent as the window system sends
// it (spontaneous), so Qt's own hand-on to the parents and its focus on wheel take part.
#include "LayoutCheckFixture.h"
#include "WalkFixture.h"

#include "frmDevicePage.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace {

// What a user sees a control hold.
QString ValueOf(QWidget* control)
{
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return QStringLiteral("%1 \"%2\"").arg(combo->currentIndex()).arg(combo->currentText());
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        return spin->text();
    if (auto* slider = qobject_cast<QSlider*>(control))
        return QString::number(slider->value());
    if (auto* group = qobject_cast<TDeviceRadioGroup*>(control))
        return QString::number(group->ItemIndex()) + group->title();
    return {};
}

// The view a control scrolls in: its nearest scroll area.
QAbstractScrollArea* ViewOf(QWidget* control)
{
    for (QWidget* w = control->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
            return area;
    return nullptr;
}

// One notch of the wheel at the middle of `target`, as the window system delivers it.
void Wheel(QWidget* target, int notches)
{
    const QPointF at = QRectF(target->rect()).center();
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(target, &wheel);
}

class WheelWalk : public WalkWindow {
protected:
    // Every control of the page on show that a wheel could choose with, visible now.
    static QList<QWidget*> Choosers(QWidget* page)
    {
        QList<QWidget*> found;
        for (QWidget* w : page->findChildren<QWidget*>()) {
            const bool chooser = qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)
                || qobject_cast<QSlider*>(w) || qobject_cast<TDeviceRadioGroup*>(w);
            if (chooser && w->isVisible())
                found += w;
        }
        return found;
    }

    // The wheel over `control`: nothing chosen, and its view scrolled when it can be.
    void WheelOver(QWidget* control, const QString& where)
    {
        QAbstractScrollArea* view = ViewOf(control);
        ASSERT_TRUE(view) << where.toStdString();
        if (auto* area = qobject_cast<QScrollArea*>(view))
            area->ensureWidgetVisible(control, 0, 0);
        Settle();
        // Over a radio group the pointer is on one of its items.
        QWidget* target = control;
        if (qobject_cast<TDeviceRadioGroup*>(control))
            if (QRadioButton* item = control->findChild<QRadioButton*>(); item && item->isVisible())
                target = item;
        QScrollBar* bar = view->verticalScrollBar();
        const int before = bar->value();
        const QString value = ValueOf(control);
        // Towards the end with room left, so that the view can move.
        Wheel(target, before < bar->maximum() ? -1 : 1);
        Settle();
        const QString name = where + QStringLiteral(" > ") + control->objectName() + QStringLiteral(" (")
            + QString::fromLatin1(control->metaObject()->className()) + QLatin1Char(')');
        EXPECT_EQ(ValueOf(control), value) << "the wheel chose on " << name.toStdString();
        ++Controls;
        if (bar->maximum() > bar->minimum() && control->isEnabled()) {
            EXPECT_NE(bar->value(), before) << "the view did not scroll over " << name.toStdString();
            ++Scrolled;
        }
    }

    // Every chooser on the page, on each tab of its tab controls.
    void WheelOverPage(QWidget* page, const QString& where)
    {
        std::set<QWidget*> done;
        const auto all = [&] {
            for (QWidget* control : Choosers(page))
                if (done.insert(control).second)
                    WheelOver(control, where);
        };
        all();
        for (QTabWidget* tabs : page->findChildren<QTabWidget*>()) {
            const QPointer<QTabWidget> alive(tabs);
            for (int k = 0; alive && k < tabs->count(); ++k) {
                tabs->setCurrentIndex(k);
                Settle();
                all();
            }
        }
    }

    // A list box with the focus takes the wheel: the one control of the page the user clicked into.
    void FocusedListTakesTheWheel(QWidget* page, const QString& where)
    {
        for (QComboBox* combo : page->findChildren<QComboBox*>()) {
            if (!combo->isVisible() || !combo->isEnabled() || combo->count() < 2 || FocusChecked)
                continue;
            combo->setCurrentIndex(0);
            Window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
            combo->setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(QTest::qWaitFor([combo] { return combo->hasFocus(); }, 2000)) << where.toStdString();
            Wheel(combo, -1);
            Settle();
            EXPECT_EQ(combo->currentIndex(), 1) << "a focused list took no wheel: " << where.toStdString() << " > "
                                                << combo->objectName().toStdString();
            FocusChecked = true;
        }
    }

    void Check(TDeviceFamilyId family)
    {
        ForEachNewTrees(family, [&](QMdiSubWindow* sub, const QString& device, std::set<QString>& seen) {
            // Small enough that the settings pages scroll.
            sub->showNormal();
            sub->resize(800, 300);
            Settle();
            ForEachPage(sub, { QStringLiteral("Settings") }, [&](const TPage& shown) {
                const QString where = device + QStringLiteral(": ") + shown.Path;
                if (!seen.insert(shown.Path + QString::fromLatin1(shown.Page->metaObject()->className())).second)
                    return;
                ++Pages;
                WheelOverPage(shown.Page, where);
                FocusedListTakesTheWheel(shown.Page, where);
            });
        });
        std::printf("[ wheel    ] %d settings pages, %d controls, %d views scrolled\n", Pages, Controls, Scrolled);
        std::fflush(stdout);
        EXPECT_GT(Controls, 0) << "the walk met no list, spin box or radio group";
        EXPECT_GT(Scrolled, 0) << "no page scrolled";
        EXPECT_TRUE(FocusChecked) << "no list box took the focus";
    }

    int Pages = 0;
    int Controls = 0;
    int Scrolled = 0;
    bool FocusChecked = false;
};

TEST_F(WheelWalk, QuorvaK)
{
    Check(dfQuorvaK);
}
TEST_F(WheelWalk, QuorvaR)
{
    Check(dfQuorvaR);
}
TEST_F(WheelWalk, QuorvaP)
{
    Check(dfQuorvaP);
}
TEST_F(WheelWalk, Ombrel850)
{
    Check(dfOmbrel850);
}
TEST_F(WheelWalk, Quorva)
{
    Check(dfQuorva);
}
TEST_F(WheelWalk, Ferix600)
{
    Check(dfFerix600);
}

} // namespace
