#pragma once

#include "frmFamilyDeviceUI.h"

class TFormQuorvaP5Form;
class TFrameQuorvaPPage;

// The page frame class a page index shows for a model index and firmware text ("" for an index
// without a page); the classes not built yet show an empty page named after their class.
QString QuorvaPFrameClass(int pageIndex, int modelIndex, const QString& firmware);

// The Quorva-P device window: the Readings and Settings trees of the model and firmware, one page
// frame at a time, the pages' command controls enabled while the connection polls, and every
// register reply shown on the page on show.
//
// Replies are dispatched in two steps: the page on show, whose cases are its own
// (TFrameQuorvaPPage::ShowRegisterReply), then the window's own cases (the General blocks, which
// carry the voltage wiring, refresh the wiring-dependent labels).
class TFormQuorvaP5 : public TFamilyDeviceUI<TFormQuorvaP5Form, TFrameQuorvaPPage> {
    Q_OBJECT

public:
    // The owner must be a Quorva-P logic form.
    explicit TFormQuorvaP5(TFormDeviceLogic& owner);
    ~TFormQuorvaP5() override;

    TFormQuorvaP5Form& QuorvaPForm() const { return FamilyForm(); }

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

    // The line-to-line wiring applied to the page on show.
    void UpdateReadOnlyState();

    // The page index of a Readings node (-1 for a group node or none).
    int ReadingsPageIndex(const QTreeWidgetItem* node) const;
    // The page index of a Settings node (-1 for none).
    static int SettingsPageIndex(const QTreeWidgetItem* node);
};
