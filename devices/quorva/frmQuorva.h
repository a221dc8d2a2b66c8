#pragma once

#include "frmFamilyDeviceUI.h"

#include <span>

class TFormQuorvaForm;
class TFrameQuorvaPage;
class TFormQuorva;

// One row of the page index table: the page, how its frame is built and its node (see TPageRow).
using TQuorvaPageRow = TPageRow<TPageOwner<TFormQuorvaForm>, TFrameQuorvaPage>;

std::span<const TQuorvaPageRow> QuorvaPageTable();

// The device window of a classic power meter: the Readings and Settings trees of the model, one
// page frame at a time, the page's buttons enabled while the connection polls, and every reply
// shown on the page on show (each page holds its own reply cases).
class TFormQuorva : public TFamilyDeviceUI<TFormQuorvaForm, TFrameQuorvaPage> {
    Q_OBJECT

public:
    // The owner must be a classic Quorva logic form.
    explicit TFormQuorva(TFormDeviceLogic& owner);
    ~TFormQuorva() override;

    TFormQuorvaForm& QuorvaForm() const { return FamilyForm(); }

    // Hooks, in slot order.
    void BuildPageTrees() override;
    void SelectFirstPages() override;
    QWidget* CreatePageFrame(int index) override;
    void PageFrameCreated() override;
    void UpdatePageEnabling() override;
    void HandleRegisterReply(std::uint16_t startAddr, const QList<std::uint16_t>& values) override;

    void TreeViewDataChange(QTreeWidgetItem* node) override;
    void TreeViewSettingsChange(QTreeWidgetItem* node) override;
    void ApplyWiringVisibility();

private:
    static int TreePageIndex(const QTreeWidgetItem* node, TPageTree tree);
};
