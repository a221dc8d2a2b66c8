/*
 * Lets the user put together a list of registers for the custom read within a fixed byte budget.
 * The category combo fills ListData, and the buttons move entries into or out of ListDataSet.
 * ItemBytes and BytesLeft are the running numbers behind the two counter edits; each button that
 * changes the list updates them and then calls ShowCounters. LoadSettings takes list and counters
 * from the form, and StoreSettings puts them back.
 */
#include "frmQKN_CustomReadSettings.h"

#include "Prompts.h"
#include "cstQuorvaK.h"
#include "frmItemListPicker.h"
#include "frmQuorvaKForm.h"
#include "glbQuorvaKCustomRead.h"
#include "glbQuorvaKDataLog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace cstQuorvaK;

TFrameQKN_CustomReadSettings::TFrameQKN_CustomReadSettings(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKSettingsPage(owner)
{
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("PanelContent"));
    TFrameDevicePage::CapToDesignWidth(content);
    layout()->addWidget(content);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(4, 4, 4, 4);

    auto* heading = new QLabel(QStringLiteral("  Custom Read Settings  "), content);
    heading->setObjectName(QStringLiteral("LabelTitle"));
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    grid->addWidget(heading, 0, 0, 1, 3);

    ComboDataType = new QComboBox(content);
    ComboDataType->setObjectName(QStringLiteral("ComboDataType"));
    ComboDataType->addItems(QuorvaKCustomReadCategories());
    ComboDataType->setCurrentIndex(0);
    grid->addWidget(ComboDataType, 1, 0);
    const TItemListPicker picker
        = AddItemListPicker(content, grid, 1, QStringLiteral("ListData"), QStringLiteral("ListDataSet"), 260);
    ListData = picker.Catalogue;
    ListData->setToolTip(QStringLiteral("CMA: Current Month TOU (Accumulated)\nCMI: Current Month TOU (Incremental)\n"
                                        "PMA: Prior Month TOU (Accumulated)\nPMI: Prior Month TOU (Incremental)"));
    ButtonAdd = picker.ButtonAdd;
    ButtonRemove = picker.ButtonRemove;
    ButtonClearAll = picker.ButtonClearAll;
    ListDataSet = picker.Chosen;

    QGroupBox* space = AddGroup(grid, QStringLiteral("GroupSpace"), QStringLiteral("Space Allocation"), 3, 0, 1, 2);
    auto* spaceGrid = static_cast<QGridLayout*>(space->layout());
    EditBytesUsed = AddCounterEdit(space, QStringLiteral("EditBytesUsed"));
    EditBytesRemaining = AddCounterEdit(space, QStringLiteral("EditBytesRemaining"));
    spaceGrid->addWidget(new QLabel(QStringLiteral("Bytes Used"), space), 0, 0);
    spaceGrid->addWidget(EditBytesUsed, 0, 1);
    spaceGrid->addWidget(new QLabel(QStringLiteral("Bytes Remaining"), space), 1, 0);
    spaceGrid->addWidget(EditBytesRemaining, 1, 1);
    ButtonUpdate = AddSendingButton(QStringLiteral("ButtonUpdate"), QStringLiteral("Update Device"), content);
    grid->addWidget(ButtonUpdate, 3, 2, Qt::AlignRight | Qt::AlignBottom);

    connect(ComboDataType, &QComboBox::currentIndexChanged, this, &TFrameQKN_CustomReadSettings::ComboDataTypeChange);
    connect(ButtonAdd, &QPushButton::clicked, this, &TFrameQKN_CustomReadSettings::ButtonAddClick);
    connect(ButtonRemove, &QPushButton::clicked, this, &TFrameQKN_CustomReadSettings::ButtonRemoveClick);
    connect(ButtonClearAll, &QPushButton::clicked, this, &TFrameQKN_CustomReadSettings::ButtonClearAllClick);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameQKN_CustomReadSettings::ButtonUpdateClick);

    ReloadOn(0x6B00, 33);
    AddWidthReference();
    LoadSettings();
    // The combo got its index 0 before its signal was connected, so the first catalogue has to be
    // filled by a direct call.
    ComboDataTypeChange();
}

void TFrameQKN_CustomReadSettings::ShowCounters()
{
    EditBytesUsed->setText(QString::number(ItemBytes));
    EditBytesRemaining->setText(QString::number(BytesLeft));
}

void TFrameQKN_CustomReadSettings::LoadSettings()
{
    TFormQuorvaKForm& form = Form();
    const TQuorvaKCustomReadSettings& s = form.CustomReadSettings;
    EditBytesUsed->setText(s.BytesUsed);
    EditBytesRemaining->setText(s.BytesRemaining);
    // toInt gives 0 for an empty or unreadable text, which makes BytesLeft the whole budget while
    // the edit stays empty. BytesLeft is always derived from the bytes used, not from the stored
    // remaining text.
    ItemBytes = s.BytesUsed.trimmed().toInt();
    BytesLeft = QuorvaKCustomReadBytes - ItemBytes;
    // The form's item list is rebuilt from the stored text, so that it and the list box start out
    // equal.
    form.CustomReadItems = TextToItemList(s.DataSet);
    ListDataSet->clear();
    ListDataSet->addItems(form.CustomReadItems);
}

// The list box is the source here: CustomReadItems and DataSet are both written from the same
// entries and so cannot drift apart.
void TFrameQKN_CustomReadSettings::StoreSettings()
{
    TFormQuorvaKForm& form = Form();
    TQuorvaKCustomReadSettings& s = form.CustomReadSettings;
    s.BytesUsed = EditBytesUsed->text();
    s.BytesRemaining = EditBytesRemaining->text();
    QStringList items;
    for (int k = 0; k < ListDataSet->count(); ++k)
        items += ListDataSet->item(k)->text();
    form.CustomReadItems = items;
    s.DataSet = ItemListToText(items);
}

// ListData must hold exactly the current category's parameters in their order, because
// ButtonAddClick finds the register from the category and the row index.
void TFrameQKN_CustomReadSettings::ComboDataTypeChange()
{
    ListData->clear();
    ListData->addItems(QuorvaKCustomReadParameters(ComboDataType->currentIndex()));
}

void TFrameQKN_CustomReadSettings::ButtonAddClick()
{
    const int category = ComboDataType->currentIndex();
    const int bytes = CustomReadCategoryBytes(category);
    // True when nothing is left or when one more item would pass the budget: with 2 bytes left and
    // 4 per item the second test stops it. The first test is skipped while the remaining counter
    // is empty.
    const auto full = [this, bytes] {
        return (!EditBytesRemaining->text().isEmpty() && BytesLeft < 1) || ItemBytes + bytes > QuorvaKCustomReadBytes;
    };
    // Category and item size are captured by value, as all selected rows come from the one
    // category shown.
    const auto add = [this, category, bytes](int i, const QString&) {
        ListDataSet->addItem(CustomReadItemEntry(CustomReadItemRegister(category, i)));
        ItemBytes = std::min(ItemBytes + bytes, QuorvaKCustomReadBytes);
        BytesLeft = QuorvaKCustomReadBytes - ItemBytes;
        ShowCounters();
    };
    if (!AddSelectedItems(
            ListData, ListDataSet, [this](int i) { return ListData->item(i)->text(); }, DataLogEntryName, full, add))
        Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(ConfirmCaption),
            QString::fromLatin1(CustomReadFullText), PromptButtons::Ok);
}

// The chosen entries may come from several categories, so each one's size is looked up from its
// own register and not from the combo.
void TFrameQKN_CustomReadSettings::ButtonRemoveClick()
{
    ItemBytes -= RemoveSelectedItems(
        ListDataSet, [](const QString& entry) { return CustomReadRegisterBytes(DataLogEntryRegister(entry)); });
    // Needed when the loaded count was empty and read as 0 although the list has entries: removing
    // 4 bytes would give -4.
    ItemBytes = std::max(ItemBytes, 0);
    BytesLeft = QuorvaKCustomReadBytes - ItemBytes;
    ShowCounters();
}

// Changes only the page; the form keeps its items until StoreSettings runs.
void TFrameQKN_CustomReadSettings::ButtonClearAllClick()
{
    ListDataSet->clear();
    ItemBytes = 0;
    BytesLeft = QuorvaKCustomReadBytes;
    ShowCounters();
}

void TFrameQKN_CustomReadSettings::ButtonUpdateClick()
{
    // Adding caps the count at the budget, so a negative rest comes from a loaded count above it:
    // budget + 4 used leaves -4. The update is refused until enough entries are removed.
    if (!EditBytesRemaining->text().isEmpty() && BytesLeft < 0) {
        Prompts::Message(PromptIcon::Prompt, QString::fromLatin1(PromptCaption),
            QString::fromLatin1(CustomReadTooManyText), PromptButtons::Ok);
        return;
    }
    ConfirmedWrite([this] { Form().WriteCustomReadSettings(); });
}
