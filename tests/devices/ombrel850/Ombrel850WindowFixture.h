#pragma once

#include "FormatSettings.h"
#include "Ombrel850FormFixture.h"
#include "frmOmbrel850.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

// An Ombrel 850 device with its real device window, on a simulated meter.
class Ombrel850Window : public Ombrel850FormFixture {
protected:
    void CreateWindowed(int modelIndex, const QString& letters, QChar digit, const QString& firmware)
    {
        Meter = TOmbrel850Profile {};
        Meter.Letters = letters;
        Meter.Digit = digit;
        Meter.Firmware = firmware;
        Form = std::make_unique<TFormOmbrel850Form>(nullptr, modelIndex, DeviceWindowClassOf<TFormOmbrel850>());
        Form->FormCreate();
        Form->DeviceAddress = 5;
        Form->SetConnection(&Connection);
        LoadMeter();
    }
    void CreateWindowed(int modelIndex)
    {
        static const char* const Letters[4] = { "HC", "HC", "HS", "HS" };
        CreateWindowed(modelIndex, Letters[modelIndex], modelIndex == 1 ? '2' : '1',
            modelIndex >= 2       ? "1.10"
                : modelIndex == 1 ? "2.60"
                                  : "2.20");
    }
    // Waits for the first pages and exchanges until the identification and the page reads are done
    // (the window is rebuilt once the model is known).
    void Start()
    {
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(
                QTest::qWaitFor([this] { return Win() && Win()->PageFrame && !Win()->TimerOnShow->isActive(); }));
            Drain();
        }
    }
    TFormOmbrel850* Win() const { return dynamic_cast<TFormOmbrel850*>(Form->DeviceWindow); }
    QLabel* Label(const char* name) const
    {
        QLabel* label = Win() && Win()->PageFrame ? Win()->PageFrame->findChild<QLabel*>(QLatin1String(name)) : nullptr;
        EXPECT_TRUE(label) << name;
        return label;
    }
    QString Text(const char* name) const
    {
        QLabel* label = Label(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    QComboBox* Users() const { return Win()->PageFrame->findChild<QComboBox*>(QStringLiteral("ComboUser")); }
    void ChooseUser(int index)
    {
        QComboBox* combo = Users();
        ASSERT_TRUE(combo);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    static QStringList Paths(QTreeWidget* tree)
    {
        QStringList paths;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            paths += TFormDeviceUI::NodePath(*it);
        return paths;
    }
    void Select(QTreeWidget* tree, const QString& path)
    {
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(tree, path);
        ASSERT_TRUE(node) << path.toStdString();
        tree->setCurrentItem(node);
    }
    QString PageClass() const
    {
        QWidget* page = Win()->PageFrame;
        if (!page)
            return {};
        const QVariant empty = page->property("frameClass");
        return empty.isValid() ? empty.toString() : QString::fromLatin1(page->metaObject()->className());
    }
    // One round of the metering page's five cyclic reads.
    void MeteringRound()
    {
        for (int k = 0; k < 5; ++k)
            Exchange();
    }
    void SetFloat(int address, float value) { Sim.SetFloat(5, address, value); }

    FormatSettingsOverride Neutral { FormatSettings() };
};
