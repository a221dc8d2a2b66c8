#pragma once

// A family's form with its real device window, on the family fixture's simulated meter: the window's
// trees and the page on show, as a person meets them.

#include "FormatSettings.h"
#include "frmDeviceUI.h"

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

template <class FixtureT, class WindowT> class FamilyWindowFixture : public FixtureT {
protected:
    // Builds the form for a model with its real window, on the fixture's Meter as set before.
    void CreateWindowed(int modelIndex)
    {
        this->Form = std::make_unique<std::remove_reference_t<decltype(*this->Form)>>(
            nullptr, modelIndex, DeviceWindowClassOf<WindowT>());
        this->Form->FormCreate();
        this->Form->DeviceAddress = 5;
        this->Form->SetConnection(&this->Connection);
        this->LoadMeter();
    }
    // Waits for the window's first pages and exchanges until the identification and the page reads are
    // done: the first window identifies the meter, the one built after it reads its page.
    void Start()
    {
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(
                QTest::qWaitFor([this] { return Win() && Win()->PageFrame && !Win()->TimerOnShow->isActive(); }));
            this->Drain();
        }
    }
    WindowT* Win() const { return dynamic_cast<WindowT*>(this->Form->DeviceWindow); }
    // A label of the page on show; fails the test when there is none.
    QLabel* Label(const char* name) const
    {
        QLabel* label
            = Win() && Win()->PageFrame ? Win()->PageFrame->template findChild<QLabel*>(QLatin1String(name)) : nullptr;
        EXPECT_TRUE(label) << name;
        return label;
    }
    // The node paths of a tree ("Energy > Real-Time"), top to bottom.
    static QStringList Paths(QTreeWidget* tree)
    {
        QStringList paths;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            paths += TFormDeviceUI::NodePath(*it);
        return paths;
    }
    // Selects the node at a path, as a click would.
    void Select(QTreeWidget* tree, const QString& path)
    {
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(tree, path);
        ASSERT_TRUE(node) << path.toStdString();
        tree->setCurrentItem(node);
    }
    // The page on show by its class (or the class an empty page stands for).
    QString PageClass() const
    {
        QWidget* page = Win()->PageFrame;
        if (!page)
            return {};
        const QVariant empty = page->property("frameClass");
        return empty.isValid() ? empty.toString() : QString::fromLatin1(page->metaObject()->className());
    }

    // Numbers read "." whatever the machine's locale.
    FormatSettingsOverride Neutral { FormatSettings() };
};
