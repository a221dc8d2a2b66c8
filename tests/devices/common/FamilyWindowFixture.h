#pragma once

// A family's form with its real device window, on the family fixture's simulated meter: the window's
// trees and the page on show, as a person meets them.

#include "FormatSettings.h"
#include "Prompts.h"
#include "frmDevicePage.h"
#include "frmDeviceUI.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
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
        this->HostForm();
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

    // With the connection stopped, every page of both trees as a person would try it: no command
    // control is enabled, and clicking every button that is asks no confirmation and queues no write.
    // Returns the pages walked.
    int WalkPagesStopped()
    {
        this->Connection.Running = false;
        this->Form->ResetRequestQueues();
        this->Form->ForwardUpdatePageEnabling();
        // File dialogs and the like are cancelled; a confirmation would be a fault, checked below.
        this->Asked->Unexpected = [](const QString&) {};
        int pages = 0;
        for (QTreeWidget* tree : { Win()->TreeViewData, Win()->TreeViewSettings }) {
            Win()->PageControlIndex->setCurrentIndex(tree == Win()->TreeViewData ? 0 : 1);
            for (const QString& path : Paths(tree)) {
                SCOPED_TRACE(path.toStdString());
                Select(tree, path);
                QWidget* page = Win()->PageFrame;
                if (!page)
                    continue;
                ++pages;
                for (QWidget* control : page->findChildren<QWidget*>()) {
                    if (TFrameDevicePage::IsCommandControl(control)) {
                        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
                    }
                }
                for (QPushButton* button : page->findChildren<QPushButton*>()) {
                    if (!button->isEnabled() || !button->isVisibleTo(page))
                        continue;
                    this->Asked->ClearAsked();
                    button->click();
                    for (const auto& q : this->Asked->Asked()) {
                        EXPECT_NE(q.Caption, QStringLiteral("Confirm"))
                            << button->objectName().toStdString() << ": " << q.Text.toStdString();
                    }
                    if (Win()->PageFrame != page)
                        break;
                }
                for (const QString& queued : this->Form->CommandQueue) {
                    EXPECT_TRUE(queued.mid(3, 2) == QLatin1String("03") || queued.mid(3, 2) == QLatin1String("04"))
                        << "a write queued while stopped: " << queued.toStdString();
                }
            }
        }
        return pages;
    }

    // Numbers read "." whatever the machine's locale.
    FormatSettingsOverride Neutral { FormatSettings() };
};
