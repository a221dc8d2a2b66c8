#pragma once

#include "DeviceWindowLink.h"
#include "frmDeviceUI.h"
#include "frmQuorvaRForm.h"
#include "frmQuorvaRPage.h"

#include <QPointer>
#include <QWidget>

#include <span>

class QFrame;
class QLabel;
class QPainter;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// One row of the page table: a page index and how its frame is built (nullptr while the page is
// not built yet: the window then shows an empty page).
using TQuorvaRPageRow = TPageRow<TQuorvaRPageOwner, TFrameQuorvaRPage>;

// The page table, indexes 0-50.
std::span<const TQuorvaRPageRow> QuorvaRPageTable();

// The page index of a node of the Readings or the Settings tree; -1 for a group node. Four
// captions carry a time stamp at run time, so they and the nodes under them match by prefix.
int QuorvaRDataNodePage(const QTreeWidgetItem* node);
int QuorvaRSettingsNodePage(const QTreeWidgetItem* node);

// The device window of an X-series meter: the Readings and Settings trees pruned for the model,
// one page frame at a time (its index held by the logic form), the pages' buttons enabled
// while the connection polls, and every reply shown on the page on show. Created by its logic
// form, client-aligned inside it.
//
// Register replies are dispatched in two steps: the window's own cases (the wiring after a
// general block, the time stamps of four tree captions) from one table, then the page on show,
// whose cases are its own (TFrameQuorvaRPage::ShowRegisterReply).
class TFormQuorvaR : public QWidget, public TDeviceWindowLink, public TDeviceWindowParts, public TQuorvaRWindowHooks {
    Q_OBJECT

public:
    explicit TFormQuorvaR(TFormQuorvaRForm& owner);
    ~TFormQuorvaR() override;

    TFormQuorvaRForm& Form() const { return Owner; }
    // What the pages are built with: the page host and the logic form, not this window.
    TQuorvaRPageOwner PageOwner() const { return { PageHost, Owner }; }
    // The page frame on show, when it is one of this window's.
    TFrameQuorvaRPage* Page() const;

    // TDeviceWindowLink
    QWidget* Widget() override { return this; }
    int CurrentPageIndex() const override;
    void PageFrameCreated() override { }
    void UpdatePageEnabling() override;
    void HandleExceptionReply(std::uint8_t, int) override { }
    void HandleCoilStatus(std::uint16_t startAddr, const QList<bool>& values) override;
    void HandleInputStatus(std::uint16_t startAddr, const QList<bool>& values) override;
    void HandleRegisterReply(std::uint16_t startAddr, const QList<std::uint16_t>& values) override;
    void HandleWriteReply(std::uint16_t, std::uint16_t) override { }
    void LoadSettingsToPage() override;
    void StoreSettingsFromPage() override;
    void ShowSettingsPage(const QString& caption) override;

    // TQuorvaRWindowHooks
    void RefreshPage() override { PageControlIndexChange(); }
    void SetTreePanelVisible(bool visible) override;
    void ShowFirstReadingPage() override;
    bool LogRetrieved(QuorvaR::TRetrievedLog log) override;
    void LogRetrievalFailed(QuorvaR::TRetrievedLog log) override;

    void TimerOnShowTimer();
    void PageControlIndexChange();
    void TreeViewDataChange(QTreeWidgetItem* node);
    void TreeViewSettingsChange(QTreeWidgetItem* node);
    void CreatePageFrame(int index);
    void ShowPagePath(QTreeWidgetItem* node);
    void UpdateWiringVisibility();
    // After every finished exchange: a log retrieval whose replies stopped is ended with a message.
    void CheckLogRetrievalFailure();

    // The page frame on show; it goes with this window.
    QPointer<QWidget> PageFrame;

private:
    void BuildPageTrees();
    void StampCaption(std::uint16_t start, const QList<std::uint16_t>& words);
    void AfterGeneralBlock(std::uint16_t start, const QList<std::uint16_t>& words);

    TFormQuorvaRForm& Owner;
};
