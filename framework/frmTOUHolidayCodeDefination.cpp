/*
 * Edits a list of holiday rules and turns them into year tables on the page that owns the dialog.
 * The constructor builds the controls and fills them from the caller's rows; after that, edits
 * live in the controls alone until StoreRows writes them back. Generate reads the controls and the
 * page's start and end year, writes the tables into the page's edits by name, stores the rows and
 * closes the dialog. Load and Save move rules between the controls and a file and leave the
 * caller's rows as they are.
 */
#include "frmTOUHolidayCodeDefination.h"

#include "IniFile.h"
#include "Prompts.h"
#include "frmDeviceUI.h"
#include "glbMain.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char* Caption = "TOU Holiday Code Defination";
constexpr const char* ConfirmCaption = "Confirm";
constexpr const char* MissingChoiceText = "The HolidayCode and SchedNum should not be null, please set the code.";
constexpr const char* RangeTooLongText = "The scope of Holiday-setting is more than 10!";
constexpr const char* FileFilter = "Device Settings file (*.txt, *.pmt)|*.txt; *.pmt|Any file (*.*)|*.*";
constexpr const char* CodeTexts[7] = { "0 - Holiday only occurs once", "1 - Holiday same date each year",
    "2 - First sunday on or after date", "3 - First monday on or after date", "4 - First thursday on or after date",
    "5 - Holiday moved from Sun. to  Mon.", "6 - Holiday moved from Sat. to  Fri. or Sun. to Mon." };
// With 50 rules this fills three blocks of 17, 17 and 16 rows. The headings are laid for three
// blocks, so a smaller value such as 16 would push rules into a fourth block without headings.
constexpr int RowsPerColumn = 17;

// An index outside the list, such as -1, or 7 for the seven holiday codes, clears the choice, so a
// number that fits no item shows as an empty box and not as some other rule.
void SetIndex(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void Tell(const QString& text)
{
    Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(ConfirmCaption), text, PromptButtons::Ok);
}

QPushButton* AddButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    return button;
}

} // namespace

// The rows are held by reference and must outlive the dialog. The style is copied, but its texts
// are only pointers, and FullYearsText is read again at Generate, so they must stay valid too.
TFormTOUHolidayCodeDefination::TFormTOUHolidayCodeDefination(
    QWidget& page, THolidayCodeRows& rows, const THolidayCodeDialogStyle& style)
    : QDialog(&page)
    , Page(page)
    , Rows(rows)
    , Style(style)
{
    setObjectName(QString::fromLatin1(style.ObjectName));
    setWindowTitle(QString::fromLatin1(Caption));
    resize(839, 622);
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QString::fromLatin1(Caption), this);
    group->setObjectName(QStringLiteral("GroupBoxHolidayCode"));
    outer->addWidget(group);
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(1);
    const QStringList codes = { "0", "1", "2", "3", "4", "5", "6" };
    QStringList scheds;
    for (int s = 1; s <= 14; ++s)
        scheds += QString::number(s);
    for (int block = 0; block < 3; ++block) {
        // A block takes five grid columns: number, date, code, schedule and one left free as a
        // gap.
        const int c = block * 5;
        const QStringList headings
            = { "Holiday \nSched #", "Actual Date\n(MM/DD/YYYY)", "Holiday \nCode", "Sched\nSetting" };
        for (int h = 0; h < 4; ++h)
            grid->addWidget(new QLabel(headings[h], group), 0, c + h);
    }
    // Rules run down a block before the next begins: r = 20 gives column 5 and row 4, with 21 in
    // its caption and object names. Row 0 holds the headings.
    for (int r = 0; r < HolidayCodeRowCount; ++r) {
        const int column = (r / RowsPerColumn) * 5;
        const int row = 1 + r % RowsPerColumn;
        const QString n = QString::number(r + 1);
        grid->addWidget(new QLabel(n + QLatin1Char('.'), group), row, column);
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QStringLiteral("EditActualDate") + n);
        grid->addWidget(edit, row, column + 1);
        auto* code = new QComboBox(group);
        code->setObjectName(QStringLiteral("CBHolidayCode") + n);
        code->addItems(codes);
        grid->addWidget(code, row, column + 2);
        auto* sched = new QComboBox(group);
        sched->setObjectName(QStringLiteral("CBSched") + n);
        sched->addItems(scheds);
        grid->addWidget(sched, row, column + 3);
        // Index r here is the same row in THolidayCodeRows; ShowRows and ControlRows rely on that
        // match.
        EditActualDate[static_cast<std::size_t>(r)] = edit;
        CBHolidayCode[static_cast<std::size_t>(r)] = code;
        CBSched[static_cast<std::size_t>(r)] = sched;
    }
    auto* explain = new QVBoxLayout;
    explain->addWidget(new QLabel(QStringLiteral("Holiday code explain:"), group));
    for (const char* text : CodeTexts)
        explain->addWidget(new QLabel(QString::fromLatin1(text), group));
    // The last block ends at row 16 (50 % 17), so the explanation starts at row 17, in the free
    // space under it.
    grid->addLayout(explain, 1 + HolidayCodeRowCount % RowsPerColumn, 10, RowsPerColumn, 4, Qt::AlignTop);

    ButtonGenerate = AddButton(this, QString::fromLatin1(style.GenerateButtonName), QStringLiteral("Generate"),
        QStringLiteral("Click to get holidays"));
    ButtonClose = AddButton(
        this, QStringLiteral("ButtonClose"), QStringLiteral("Close"), QStringLiteral("Click to close the window"));
    ButtonSave = AddButton(
        this, QStringLiteral("ButtonSave"), QStringLiteral("Save"), QStringLiteral("Save the Settings to a file"));
    ButtonLoad = AddButton(
        this, QStringLiteral("ButtonLoad"), QStringLiteral("Load"), QStringLiteral("Load a Settings from a file"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const QList<QPushButton*> order = style.SaveLoadFirst
        ? QList<QPushButton*> { ButtonSave, ButtonLoad, ButtonGenerate, ButtonClose }
        : QList<QPushButton*> { ButtonGenerate, ButtonClose, ButtonSave, ButtonLoad };
    for (QPushButton* b : order)
        buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(ButtonGenerate, &QPushButton::clicked, this, &TFormTOUHolidayCodeDefination::ButtonGenerateClick);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonSave, &QPushButton::clicked, this, &TFormTOUHolidayCodeDefination::ButtonSaveClick);
    connect(ButtonLoad, &QPushButton::clicked, this, &TFormTOUHolidayCodeDefination::ButtonLoadClick);

    ApplyTextSize(this);
    LoadRows();
    // The button's state is taken once, here; a later change on the page does not reach Generate.
    // A page without a button of that name leaves Generate off.
    const auto* update = page.findChild<QPushButton*>(QString::fromLatin1(style.PageUpdateButtonName));
    ButtonGenerate->setEnabled(update && update->isEnabled());
}

void TFormTOUHolidayCodeDefination::ShowRows(const THolidayCodeRows& rows)
{
    for (std::size_t k = 0; k < EditActualDate.size(); ++k) {
        EditActualDate[k]->setText(rows.ActualDate[k]);
        SetIndex(CBHolidayCode[k], rows.HolidayCode[k]);
        SetIndex(CBSched[k], rows.Sched[k]);
    }
}

// An empty box gives -1. The schedule is kept as a list index, not as its number: schedule "1" is
// 0 and "14" is 13.
THolidayCodeRows TFormTOUHolidayCodeDefination::ControlRows() const
{
    THolidayCodeRows rows;
    for (std::size_t k = 0; k < EditActualDate.size(); ++k) {
        rows.ActualDate[k] = EditActualDate[k]->text();
        rows.HolidayCode[k] = CBHolidayCode[k]->currentIndex();
        rows.Sched[k] = CBSched[k]->currentIndex();
    }
    return rows;
}

void TFormTOUHolidayCodeDefination::LoadRows()
{
    ShowRows(Rows);
}

void TFormTOUHolidayCodeDefination::StoreRows()
{
    Rows = ControlRows();
}

QString TFormTOUHolidayCodeDefination::PageText(const QString& name) const
{
    const auto* edit = Page.findChild<QLineEdit*>(name);
    return edit ? edit->text() : QString();
}

void TFormTOUHolidayCodeDefination::ShowTableOnPage(const THolidayYearTable& table)
{
    const auto set = [this](const QString& name, const QString& text) {
        if (auto* edit = Page.findChild<QLineEdit*>(name))
            edit->setText(text);
    };
    // The names count differently: the year and number edits from 1, the year part of the holiday
    // edits from 0. Slot 0 goes to EditYearSettings1, EditHolidayNum1 and EditYear0Hiliday1
    // onwards. An edit the page lacks is passed over.
    for (int k = 0; k < HolidayYearSlots; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        set(QStringLiteral("EditYearSettings%1").arg(k + 1), table.YearTexts[slot]);
        set(QStringLiteral("EditHolidayNum%1").arg(k + 1), QString::number(table.YearCounts[slot]));
        for (int i = 0; i < HolidaysPerYear; ++i)
            set(QStringLiteral("EditYear%1Hiliday%2").arg(k).arg(i + 1),
                table.YearHolidays[slot][static_cast<std::size_t>(i)]);
    }
    Page.update();
}

void TFormTOUHolidayCodeDefination::ButtonGenerateClick()
{
    QString error;
    // Declared outside the try block because GenerateHolidayYears fills it in place: what it wrote
    // before throwing is still there for the full-years warning below.
    THolidayGenerateResult result;
    try {
        GenerateHolidayYears(ControlRows(), PageText(QStringLiteral("EditHolidayStartYear")),
            PageText(QStringLiteral("EditHolidayEndYear")), result);
        switch (result.Outcome) {
        case THolidayGenerateOutcome::RangeTooLong:
            Tell(QString::fromLatin1(RangeTooLongText));
            break;
        case THolidayGenerateOutcome::MissingChoice:
            Tell(QString::fromLatin1(MissingChoiceText));
            break;
        case THolidayGenerateOutcome::Generated:
            ShowTableOnPage(result.Table);
            break;
        }
    } catch (const EConvertError& e) {
        // The page stays as it was; the years that filled before the error are still named.
        error = QString::fromStdString(e.what());
    }
    if (!result.Table.FullYears.isEmpty())
        Tell(QString::fromLatin1(Style.FullYearsText).replace(QStringLiteral("%s"), result.Table.FullYears.join(',')));
    // Generate keeps the rules whatever became of the table.
    StoreRows();
    if (!error.isEmpty())
        Prompts::Message(PromptIcon::Error, QStringLiteral("Error"), error, PromptButtons::Ok);
    // Closes after every outcome handled above, failures included. As the rows are already stored,
    // a dialog built again on them shows the same rules for correction.
    accept();
}

void TFormTOUHolidayCodeDefination::ButtonLoadClick()
{
    FileDialogOptions options;
    options.Filter = QString::fromLatin1(FileFilter);
    options.DefaultExt = QStringLiteral("pmt");
    options.FileMustExist = true;
    const FileChoice choice = Prompts::OpenFile(options);
    if (!choice.Accepted())
        return;
    // Loaded rules reach the controls only: Close then drops them, while Generate stores them.
    ShowRows(ReadHolidayCodeRows(IniFile(choice.FileName)));
}

void TFormTOUHolidayCodeDefination::ButtonSaveClick()
{
    FileDialogOptions options;
    options.Filter = QString::fromLatin1(FileFilter);
    options.DefaultExt = QStringLiteral("pmt");
    options.OverwritePrompt = true;
    const FileChoice choice = Prompts::SaveFile(options);
    if (!choice.Accepted())
        return;
    IniFile ini(choice.FileName);
    // Saves what is on screen, including edits that have not been stored in Rows.
    WriteHolidayCodeRows(ini, ControlRows());
    if (!ini.UpdateFile())
        Prompts::Message(PromptIcon::Error, QStringLiteral("Error"),
            QStringLiteral("Cannot write the file \"%1\".").arg(choice.FileName), PromptButtons::Ok);
}
