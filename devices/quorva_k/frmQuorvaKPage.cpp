#include "frmQuorvaKPage.h"

#include "Prompts.h"
#include "cstQuorvaK.h"
#include "frmQuorvaK.h"
#include "frmQuorvaKForm.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int PageWidth = 765;
constexpr const char* CellCount = "qkCells";

// The pages are drawn in Tahoma where the desktop has it, else in its own sans-serif face.
QFont PageFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        font.setFamily(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    return font;
}

} // namespace

TFrameQuorvaKPage::TFrameQuorvaKPage(TFormQuorvaK& owner)
    : QWidget(owner.PageHost)
    , Owner(owner)
{
    setFont(PageFont());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

TFormQuorvaKForm& TFrameQuorvaKPage::Form() const
{
    return Owner.QuorvaKForm();
}

void TFrameQuorvaKPage::ShowRegisterReply(std::uint16_t, const QList<std::uint16_t>&) { }

bool TFrameQuorvaKPage::Confirmed(const QString& question)
{
    return Form().CheckDevicePassword()
        && Prompts::Message(
               PromptIcon::Confirm, QString::fromLatin1(cstQuorvaK::ConfirmCaption), question, PromptButtons::YesNo)
        == PromptAnswer::Yes;
}

QFrame* TFrameQuorvaKPage::AddPanel(const QString& name)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    static_cast<QVBoxLayout*>(layout())->addWidget(panel, 0, Qt::AlignTop);
    return panel;
}

QWidget* TFrameQuorvaKPage::AddWidthReference()
{
    // It only carries the width: outside the layout and never shown.
    auto* reference = new QWidget(this);
    reference->setObjectName(QStringLiteral("PanelButtom"));
    reference->setGeometry(0, 0, PageWidth, 0);
    reference->hide();
    static_cast<QVBoxLayout*>(layout())->addStretch(1);
    // No panel grows wider than the layout the page was designed for.
    for (QFrame* panel : findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
        panel->setMaximumWidth(reference->width());
    return reference;
}

QLabel* TFrameQuorvaKPage::AddValue(QFrame* panel, const QString& caption, const QString& name, int columns)
{
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    const int cell = panel->property(CellCount).toInt();
    panel->setProperty(CellCount, cell + 1);
    const int row = cell / columns;
    const int col = (cell % columns) * 2;
    auto* text = new QLabel(caption, panel);
    auto* value = new QLabel(panel);
    value->setObjectName(name);
    value->setMinimumWidth(110);
    MarkAsValue(value);
    grid->addWidget(text, row, col);
    grid->addWidget(value, row, col + 1);
    return value;
}

void TFrameQuorvaKPage::MarkAsValue(QLabel* label)
{
    QPalette palette = label->palette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
        palette.setColor(group, QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
    label->clear();
}

// ---- TQKRadioGroup ----

TQKRadioGroup::TQKRadioGroup(
    const QString& name, const QString& caption, const QStringList& items, QWidget* parent, int columns)
    : QGroupBox(caption, parent)
    , Buttons(new QButtonGroup(this))
{
    setObjectName(name);
    auto* layout = new QGridLayout(this);
    const int across = qMax(1, columns);
    for (int k = 0; k < items.size(); ++k) {
        auto* button = new QRadioButton(items[k], this);
        Buttons->addButton(button, k);
        layout->addWidget(button, k / across, k % across);
    }
    connect(Buttons, &QButtonGroup::idClicked, this, [this] { emit Clicked(); });
}

int TQKRadioGroup::ItemIndex() const
{
    return Buttons->checkedId();
}

void TQKRadioGroup::SetItemIndex(int index)
{
    if (index == ItemIndex())
        return;
    if (QAbstractButton* button = Buttons->button(index)) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = Buttons->checkedButton()) {
        Buttons->setExclusive(false);
        checked->setChecked(false);
        Buttons->setExclusive(true);
    }
    emit Clicked();
}

int TQKRadioGroup::ItemCount() const
{
    return static_cast<int>(Buttons->buttons().size());
}

void TQKRadioGroup::SetItemCount(int count)
{
    for (int k = ItemCount() - 1; k >= count && k >= 0; --k) {
        QAbstractButton* button = Buttons->button(k);
        if (button->isChecked())
            SetItemIndex(-1);
        Buttons->removeButton(button);
        const std::unique_ptr<QAbstractButton> gone(button);
    }
}

// ---- List pages ----

QTreeWidget* TFrameQuorvaKPage::AddListView(const QString& name, const QList<std::pair<const char*, int>>& columns,
    const QStringList& captions, QWidget* parent)
{
    auto* list = new QTreeWidget(parent ? parent : this);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSortingEnabled(false);
    list->header()->setSectionsClickable(false);
    // Grid lines between the cells.
    list->setStyleSheet(QStringLiteral("QTreeWidget::item { border: 1px solid #d9d9d9; }"));
    QStringList headers;
    for (const auto& column : columns)
        headers += QString::fromLatin1(column.first);
    list->setHeaderLabels(headers);
    for (int c = 0; c < columns.size(); ++c)
        list->setColumnWidth(c, columns[c].second);
    list->setMaximumWidth(PageWidth);
    for (const QString& caption : captions) {
        auto* item = new QTreeWidgetItem(list);
        for (int c = 0; c < columns.size(); ++c)
            SetCell(item, c, c == 0 ? caption : QString(), true);
    }
    if (!parent)
        static_cast<QVBoxLayout*>(layout())->addWidget(list, 1);
    return list;
}

QPushButton* TFrameQuorvaKPage::AddSaveButton(QWidget* parent, QTreeWidget* list)
{
    auto* button = new QPushButton(QStringLiteral("Save"), parent);
    button->setObjectName(QStringLiteral("ButtonSave"));
    button->setToolTip(QStringLiteral("Save to File"));
    connect(button, &QPushButton::clicked, this, [this, list] { SaveList(list); });
    return button;
}

QColor TFrameQuorvaKPage::CellColour(const QTreeWidget*, int, const QString&) const
{
    return QColor(0, 0, 255);
}

void TFrameQuorvaKPage::SetCell(QTreeWidgetItem* item, int column, const QString& text, bool force) const
{
    if (!item || (!force && item->text(column) == text))
        return;
    item->setText(column, text);
    item->setForeground(column, CellColour(item->treeWidget(), column, text));
}

int TFrameQuorvaKPage::AskSaveFile(QString& fileName)
{
    FileDialogOptions options;
    options.Filter = QStringLiteral("Text file (*.txt)|*.txt|CSV file (*.csv)|*.csv|Excel file (*.xls)|*.xls");
    options.DefaultExt = QStringLiteral("xls");
    options.InitialDir = QStringLiteral(".");
    options.OverwritePrompt = true;
    const FileChoice choice = Prompts::SaveFile(options);
    if (!choice.Accepted())
        return -1;
    static const char* const Extensions[3] = { "txt", "csv", "xls" };
    fileName = choice.FileName;
    const QString extension = QFileInfo(fileName).suffix().toLower();
    for (int k = 0; k < 3; ++k)
        if (extension == QLatin1String(Extensions[k]))
            return k;
    // Another extension: the chosen filter decides and its extension is added.
    if (choice.FilterIndex < 1 || choice.FilterIndex > 3)
        return -1;
    const int format = choice.FilterIndex - 1;
    fileName += QLatin1Char('.') + QLatin1String(Extensions[format]);
    return format;
}

void TFrameQuorvaKPage::SaveList(const QTreeWidget* list)
{
    QString fileName;
    const int format = AskSaveFile(fileName);
    TFormQuorvaKForm& form = Form();
    if (format == 0)
        form.ExportListText(list, fileName);
    else if (format == 1)
        form.ExportListCsv(list, fileName);
    else if (format == 2)
        form.ExportListExcel(list, fileName);
}
