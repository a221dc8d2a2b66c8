#pragma once

#include "FamilyFormFixture.h"
#include "FormatSettings.h"
#include "MainWindowLink.h"
#include "QuorvaRFamily.h"
#include "QuorvaRProfile.h"
#include "frmDeviceUI.h"
#include "frmQuorvaR.h"
#include "frmQuorvaRForm.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

// One X-series device at address 5 on a running serial connection, answered from a simulated
// meter's registers.
class QuorvaRFormFixture : public FamilyFormFixture<TFormQuorvaRForm, TQuorvaRProfile> {
protected:
    QuorvaRFormFixture()
        : FamilyFormFixture({ .FailUnexpectedQuestions = true })
    {
    }

    // The registers of a block as the simulated meter holds them.
    QList<std::uint16_t> Block(int start, int count) const
    {
        const QVector<std::uint16_t> words = Sim.Words(5, SimBank::Holding, start, count);
        return QList<std::uint16_t>(words.cbegin(), words.cend());
    }
};

// The main window's password option, for the gate: the password is asked once, not before every write.
class PasswordOnce : public TMainWindowLink {
public:
    PasswordOnce() { Install(this); }
    ~PasswordOnce() override { Install(nullptr); }
    QObject* MessageReceiver() override { return nullptr; }
    void RefreshDeviceRow(TModbusDevice&) override { }
    void ApplyWindowCountLimit(QWidget*) override { }
    int MaxSheetRows() const override { return 65536; }
    int ExcelSheetMaxRow() const override { return 64800; }
    bool PasswordAlways() const override { return false; }
};

// The page frame on show in the form's device window; nullptr without a window or a page.
inline QWidget* PageOnShow(const TFormQuorvaRForm& form)
{
    const auto* window = dynamic_cast<const TFormQuorvaR*>(form.DeviceFrame);
    return window ? window->PageFrame.data() : nullptr;
}

// The X-series form with its real window, driven through its trees and the controls of the page on show.
class QuorvaRWindowFixture : public QuorvaRFormFixture {
protected:
    // The form with its real window, once the window's first show has built page 0.
    void Open(int model)
    {
        Create(model, 0, QuorvaRWindowClass());
        ASSERT_TRUE(QTest::qWaitFor([this] { return PageOnShow(*Form) != nullptr; }, 5000));
    }
    // The same, with the identification read.
    void OpenAndIdentify(int model)
    {
        Open(model);
        Drain();
    }
    TFormQuorvaR* Win() const { return dynamic_cast<TFormQuorvaR*>(Form->DeviceFrame); }
    QWidget* Page() const { return PageOnShow(*Form); }
    template <class T> T* Find(const QString& name) const { return Page() ? Page()->findChild<T*>(name) : nullptr; }
    QString Text(const QString& name) const
    {
        const QLabel* label = Find<QLabel>(name);
        return label ? label->text() : QStringLiteral("<no label>");
    }
    void Click(const QString& name)
    {
        auto* button = Find<QPushButton>(name);
        ASSERT_TRUE(button) << name.toStdString();
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        button->click();
    }
    // Selects a node of the Readings tree by its path ("Energy > Prior Month TOU > B").
    void SelectReading(const QString& path)
    {
        Win()->PageControlIndex->setCurrentWidget(Win()->TabSheetDataView);
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(Win()->TreeViewData, path);
        ASSERT_TRUE(node) << path.toStdString();
        Win()->TreeViewData->setCurrentItem(node);
    }
    // Selects a node of the Settings tree as a user does: the tab, then the node.
    // The tab shows the tree's first node ("General") before the node is chosen.
    void SelectSettings(const QString& caption)
    {
        Win()->PageControlIndex->setCurrentWidget(Win()->TabSheetParaSet);
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(Win()->TreeViewSettings, caption);
        ASSERT_TRUE(node) << caption.toStdString();
        if (Win()->TreeViewSettings->currentItem() == node)
            return;
        Drain();
        Win()->TreeViewSettings->setCurrentItem(node);
    }

    FormatSettingsOverride Neutral { FormatSettings() };
};
