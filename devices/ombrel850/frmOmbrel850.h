#pragma once

#include "frmFamilyDeviceUI.h"
#include "frmOmbrel850Page.h"

#include <span>

class TFormOmbrel850Form;

// The page frame class a page index shows for a model index ("" for an index without a page).
QString Ombrel850FrameClass(int pageIndex, int modelIndex);

// One row of the page index table: the page and the frame that shows it (nullptr: the page of a
// later version, shown empty).
using TOmbrel850PageRow = TPageRow<TOmbrel850PageOwner, TFrameOmbrel850Page>;
std::span<const TOmbrel850PageRow> Ombrel850PageTable();

// The Ombrel 850 device window: the Readings and Settings trees of the model, one page frame at a
// time, the pages' command controls enabled while the connection polls, and every reply shown on
// the page on show (the page's own case table).
class TFormOmbrel850 : public TFamilyDeviceUI<TFormOmbrel850Form, TFrameOmbrel850Page> {
    Q_OBJECT

public:
    // The owner must be an Ombrel 850 logic form.
    explicit TFormOmbrel850(TFormDeviceLogic& owner);
    ~TFormOmbrel850() override;

    TFormOmbrel850Form& Ombrel850Form() const { return FamilyForm(); }

    // Hooks, in slot order.
    void BuildPageTrees() override;
    void SelectFirstPages() override;
    QWidget* CreatePageFrame(int index) override;
    void PageFrameCreated() override;
    void UpdatePageEnabling() override;
    void HandleExceptionReply(std::uint8_t funcCode, int exceptionCode) override;
    void HandleRegisterReply(std::uint16_t startAddr, const QList<std::uint16_t>& values) override;
    void HandleWriteReply(std::uint16_t startAddr, std::uint16_t dataCount) override;

    // A page reading a log cannot be left until the read ends or is stopped.
    bool PageChangeAllowed() override;
    void TreeViewDataChange(QTreeWidgetItem* node) override;
    void TreeViewSettingsChange(QTreeWidgetItem* node) override;

    // The page index of a Readings node and of a Settings node (-1 for none).
    static int ReadingsPageIndex(const QTreeWidgetItem* node);
    static int SettingsPageIndex(const QTreeWidgetItem* node);

    // The pages' radio pair helpers (TFrameOmbrel850Page), by the window's name too.
    static int CheckedRadioIndex(const class QRadioButton* first, const QRadioButton* second);
    static void CheckRadioByIndex(int index, QRadioButton* first, QRadioButton* second);
};
