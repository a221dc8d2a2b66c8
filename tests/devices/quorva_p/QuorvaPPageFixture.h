#pragma once

#include "FamilyWindowFixture.h"
#include "FormatSettings.h"
#include "QuorvaPFormFixture.h"
#include "frmQuorvaP5.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

// A Quorva-P device with its real device window on one page, on a simulated meter.
class QuorvaPPageFixture : public FamilyWindowFixture<QuorvaPFormFixture, TFormQuorvaP5> {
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
        CreateWindowed(modelIndex);
        Start();
        ASSERT_EQ(Form->FirmwareVersion, firmware);
        Win()->PageControlIndex->setCurrentIndex(settings ? 1 : 0);
        Select(settings ? Win()->TreeViewSettings : Win()->TreeViewData, path);
        Drain();
        ASSERT_TRUE(Win()->PageFrame);
        Asked->ClearAsked();
    }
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
};
