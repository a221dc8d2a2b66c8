#pragma once

#include "FormatSettings.h"
#include "QuorvaPFormFixture.h"
#include "frmQuorvaP5.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

// A Quorva-P device with its real device window on one page, on a simulated meter.
class QuorvaPPageFixture : public QuorvaPFormFixture {
protected:
    // A device of the model and firmware with its window on the page of `path` in the Settings
    // tree (or the Readings tree).
    void OpenPage(
        int modelIndex, const QString& firmware, const QString& path, bool settings = true, bool network = false)
    {
        Meter = TQuorvaPProfile::ForModel(modelIndex, firmware);
        Meter.Password = 12;
        Meter.Address = 5;
        Meter.CurrentInputType = InputType;
        Connection.Network = network;
        Form = std::make_unique<TFormQuorvaP5Form>(nullptr, modelIndex, DeviceWindowClassOf<TFormQuorvaP5>());
        Form->FormCreate();
        Form->DeviceAddress = 5;
        Form->SetConnection(&Connection);
        LoadMeter();
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(
                QTest::qWaitFor([this] { return Win() && Win()->PageFrame && !Win()->TimerOnShow->isActive(); }));
            Drain();
        }
        ASSERT_EQ(Form->FirmwareVersion, firmware);
        QTreeWidget* tree = settings ? Win()->TreeViewSettings : Win()->TreeViewData;
        Win()->PageControlIndex->setCurrentIndex(settings ? 1 : 0);
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(tree, path);
        ASSERT_TRUE(node) << path.toStdString();
        tree->setCurrentItem(node);
        Drain();
        ASSERT_TRUE(Win()->PageFrame);
        Asked->ClearAsked();
    }
    TFormQuorvaP5* Win() const { return dynamic_cast<TFormQuorvaP5*>(Form->DeviceWindow); }
    QWidget* Shown() const { return Win() ? Win()->PageFrame : nullptr; }
    template <class T> T* Child(const char* name) const
    {
        T* child = Shown() ? Shown()->findChild<T*>(QLatin1String(name)) : nullptr;
        EXPECT_TRUE(child) << name;
        return child;
    }
    bool Visible(const char* name) const
    {
        auto* w = Shown()->findChild<QWidget*>(QLatin1String(name));
        return w && w->isVisibleTo(Shown());
    }
    QStringList Items(const char* combo) const
    {
        QStringList items;
        auto* c = Child<QComboBox>(combo);
        for (int k = 0; c && k < c->count(); ++k)
            items += c->itemText(k);
        return items;
    }
    QString Text(const char* label) const
    {
        auto* l = Child<QLabel>(label);
        return l ? l->text() : QStringLiteral("<no label>");
    }

    int InputType = 0;
    FormatSettingsOverride Neutral { FormatSettings() };
};
