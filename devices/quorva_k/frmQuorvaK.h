#pragma once

#include "frmFamilyDeviceUI.h"
#include "frmQuorvaKPage.h"

#include <span>

class TFormQuorvaKForm;

// A row of the page index table: the page, how its frame is built (from the page host and the
// logic form) and its node (see TPageRow).
using TQuorvaKPageRow = TPageRow<TQuorvaKPageOwner, TFrameQuorvaKPage>;

// The page index table, in the order a selected node is matched.
std::span<const TQuorvaKPageRow> QuorvaKPageTable();

// The device window of the second-generation meters (Quorva K, KD, KT, KV, KZ): the Readings and
// Settings trees of the model and firmware, one page frame at a time, the pages' buttons enabled
// while the connection polls, and every register reply shown on the page on show.
//
// Replies are dispatched in two steps: the window's own cases (identification, module presence,
// voltage wiring, and transfers that go on whatever page is shown) from one table, then the page
// on show, whose cases are its own (TFrameQuorvaKPage::ShowRegisterReply).
class TFormQuorvaK : public TFamilyDeviceUI<TFormQuorvaKForm, TFrameQuorvaKPage> {
    Q_OBJECT

public:
    // The owner must be a Quorva K logic form.
    explicit TFormQuorvaK(TFormDeviceLogic& owner);
    ~TFormQuorvaK() override;

    TFormQuorvaKForm& QuorvaKForm() const { return FamilyForm(); }

    // Hooks, in slot order.
    void BuildPageTrees() override;
    void SelectFirstPages() override;
    QWidget* CreatePageFrame(int index) override;
    void PageFrameCreated() override;
    void UpdatePageEnabling() override;
    void HandleExceptionReply(std::uint8_t funcCode, int exceptionCode) override;
    void HandleRegisterReply(std::uint16_t startAddr, const QList<std::uint16_t>& values) override;

    void TreeViewDataChange(QTreeWidgetItem* node) override;
    void TreeViewSettingsChange(QTreeWidgetItem* node) override;
    // The page-change guard (the base asks it for the tab control too): false, after telling the
    // user, while the page on show reads a log.
    bool PageChangeAllowed() override;

    // Window routines run after a page is created and by the replies that change what they show.
    void UpdateModuleDependents();
    void UpdateWiringDependentLabels();

    // Deletes or re-inserts the nodes that depend on the firmware text.
    void ApplyFirmwareToTrees();
    // The identification reply's steps for the page on show, then PageFrameCreated again.
    void IdentificationReceived();

private:
    static int TreePageIndex(const QTreeWidgetItem* node, TPageTree tree);
};
