#pragma once

#include "frmFamilyDeviceUI.h"

class TFormFerix600Form;
class TFrameFR6Page;
class QCheckBox;

// The device window of a Ferix 600 DC meter: the Readings and Settings trees of the group, the
// firmware and the logging option, one page frame at a time, the pages' device actions enabled while
// the connection polls, and every reply routed to the page on show.
class TFormFerix600 : public TFamilyDeviceUI<TFormFerix600Form, TFrameFR6Page> {
    Q_OBJECT

public:
    // The owner must be a Ferix 600 logic form.
    explicit TFormFerix600(TFormDeviceLogic& owner);
    ~TFormFerix600() override;

    TFormFerix600Form& Ferix600Form() const { return FamilyForm(); }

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
    // False (after telling the user) while the record log is read on the Data Log page.
    bool PageChangeAllowed() override;
};
