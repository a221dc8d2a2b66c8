#include "frmOmb850_PulseInputSettings.h"

#include "DeviceHost.h"
#include "FormatSettings.h"
#include "MainWindowLink.h"
#include "Prompts.h"
#include "cstOmbrel850.h"
#include "frmOmbrel850.h"
#include "frmOmbrel850Form.h"
#include "glbMain.h"
#include "glbOmbrel850Settings.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

template <class T> T* Row(const QWidget& page, const char* pattern, int k)
{
    return page.findChild<T*>(QString::fromLatin1(pattern).arg(k + 1));
}

} // namespace

TFrameOmbrel850PulseInputPage::TFrameOmbrel850PulseInputPage(TFormOmbrel850& owner, int inputs)
    : TFrameOmbrel850Page(owner)
    , Inputs(inputs)
{
    QFrame* panel = AddPanel(QStringLiteral("Panel1"));
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    const char* heads[] = { "DI Name", "DI Type", "Name", "Category", "Unit", "Ratio" };
    for (int c = 0; c < 6; ++c)
        grid->addWidget(new QLabel(QString::fromLatin1(heads[c]), panel), 0, c);
    for (int k = 1; k <= Inputs; ++k) {
        grid->addWidget(new QLabel(QStringLiteral("DI %1").arg(k), panel), k, 0);
        auto* type = new QLabel(panel);
        type->setObjectName(QStringLiteral("LabelDI%1").arg(k));
        auto* name = new QLineEdit(panel);
        name->setObjectName(QStringLiteral("EditDI%1").arg(k));
        name->setMaxLength(40);
        auto* category = new QComboBox(panel);
        category->setObjectName(QStringLiteral("ComboBoxDI%1").arg(k));
        auto* unit = new QComboBox(panel);
        unit->setObjectName(QStringLiteral("ComboBoxDI%1_Unit").arg(k));
        auto* ratio = new QLineEdit(panel);
        ratio->setObjectName(QStringLiteral("EditDI%1_Ratio").arg(k));
        int c = 1;
        for (QWidget* w : std::initializer_list<QWidget*> { type, name, category, unit, ratio })
            grid->addWidget(w, k, c++);
    }
    ButtonAdvanced = new QPushButton(QStringLiteral("Advanced Options ..."), panel);
    ButtonAdvanced->setObjectName(QStringLiteral("ButtonAdvanced"));
    ButtonUpdate = new QPushButton(QStringLiteral("Apply"), panel);
    ButtonUpdate->setObjectName(QStringLiteral("ButtonUpdate"));
    grid->addWidget(ButtonAdvanced, Inputs + 1, 3);
    grid->addWidget(ButtonUpdate, Inputs + 1, 5);
    connect(ButtonAdvanced, &QPushButton::clicked, this, &TFrameOmbrel850PulseInputPage::ButtonAdvancedClick);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameOmbrel850PulseInputPage::ButtonUpdateClick);
    AddWidthReference();
    FillPulseCategoryLists();
    LoadSettings();
    LockPulseInputsWhileLogging();
}

void TFrameOmbrel850PulseInputPage::FillPulseCategoryLists()
{
    TMainWindowLink* main = TMainWindowLink::Current();
    const QStringList categories = main ? main->PulseInputCategories() : QStringList();
    const QStringList units = main ? main->PulseInputUnits() : QStringList();
    for (int k = 0; k < Inputs; ++k) {
        auto* category = Row<QComboBox>(*this, "ComboBoxDI%1", k);
        category->clear();
        category->addItems(categories);
        auto* unit = Row<QComboBox>(*this, "ComboBoxDI%1_Unit", k);
        unit->clear();
        unit->addItems(units);
    }
}

void TFrameOmbrel850PulseInputPage::LoadSettings()
{
    const TOmbrel850PulseInputSettings& p = Form().PulseInputSettings;
    for (int k = 0; k < Inputs; ++k) {
        const auto n = static_cast<std::size_t>(k);
        Row<QLineEdit>(*this, "EditDI%1", k)->setText(p.DI_Name[n]);
        auto* category = Row<QComboBox>(*this, "ComboBoxDI%1", k);
        category->setCurrentIndex(category->findText(p.DI_Category[n], Qt::MatchExactly));
        auto* unit = Row<QComboBox>(*this, "ComboBoxDI%1_Unit", k);
        unit->setCurrentIndex(unit->findText(p.DI_Unit[n], Qt::MatchExactly));
        Row<QLineEdit>(*this, "EditDI%1_Ratio", k)->setText(QString::number(p.DI_Ratio[n], 'g', 15));
    }
}

bool TFrameOmbrel850PulseInputPage::StorePage()
{
    std::array<double, 18> ratios {};
    for (int k = 0; k < Inputs; ++k) {
        const QString text = Row<QLineEdit>(*this, "EditDI%1_Ratio", k)->text().trimmed();
        double value = 0;
        bool ok = TryStrToFloat(text, value);
        if (!ok)
            value = text.toDouble(&ok);
        if (!ok || !std::isfinite(value)) {
            Prompts::Message(PromptIcon::Error, QString::fromLatin1(cstOmbrel850::ErrorCaption),
                QStringLiteral("DI%1_Ratio: '%2' is not a valid number").arg(k + 1).arg(text), PromptButtons::Ok);
            return false;
        }
        // A ratio of 0 would empty the log column: it counts as 1.
        ratios[static_cast<std::size_t>(k)] = value == 0 ? 1.0 : value;
    }
    TFormOmbrel850Form& form = Form();
    TOmbrel850PulseInputSettings& p = form.PulseInputSettings;
    for (int k = 0; k < Inputs; ++k) {
        const auto n = static_cast<std::size_t>(k);
        p.DI_Name[n] = CleanCategoryName(Row<QLineEdit>(*this, "EditDI%1", k)->text());
        p.DI_Category[n] = CleanCategoryName(Row<QComboBox>(*this, "ComboBoxDI%1", k)->currentText());
        p.DI_Unit[n] = CleanCategoryName(Row<QComboBox>(*this, "ComboBoxDI%1_Unit", k)->currentText());
        p.DI_Ratio[n] = ratios[n];
    }
    // The page's inputs get their log columns again; a state input's column is unused.
    const QList<TPulseInputColumn> columns = Ombrel850::PulseInputColumnsOf(form);
    for (int k = 0; k < Inputs && k < columns.size(); ++k) {
        if (k >= form.PulseInputColumns.size())
            form.PulseInputColumns.append(columns[k]);
        else
            form.PulseInputColumns[k] = columns[k];
    }
    return true;
}

void TFrameOmbrel850PulseInputPage::StoreSettings()
{
    StorePage();
}

void TFrameOmbrel850PulseInputPage::ButtonUpdateClick()
{
    // Nothing goes to the meter; the cleaned texts are shown.
    if (StorePage())
        LoadSettings();
}

void TFrameOmbrel850PulseInputPage::ButtonAdvancedClick()
{
    TMainWindowLink* main = TMainWindowLink::Current();
    if (!main || !main->EditPulseInputLists(this))
        return;
    FillPulseCategoryLists();
    LoadSettings();
}

void TFrameOmbrel850PulseInputPage::LockPulseInputsWhileLogging()
{
    TDeviceHost* host = TDeviceHost::Current();
    if (!host || !host->LoggingRunning())
        return;
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QPushButton*>(w))
            w->setEnabled(false);
}

void TFrameOmbrel850PulseInputPage::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    using P = TFrameOmbrel850PulseInputPage;
    const TReplyCase<P> cases[] = {
        { static_cast<std::uint16_t>(Inputs == 8 ? 0x080F : 0x08B9), Inputs == 8 ? 28 : 56, 0, &P::ShowDiKinds },
    };
    Dispatch<P>(*this, cases, start, words);
}

void TFrameOmbrel850PulseInputPage::ShowDiKinds(std::uint16_t, const QList<std::uint16_t>&)
{
    for (int k = 0; k < Inputs; ++k) {
        const bool state = Form().DiIsState[static_cast<std::size_t>(k)];
        Row<QLabel>(*this, "LabelDI%1", k)->setText(state ? QStringLiteral("State") : QStringLiteral("Counter"));
        if (!state)
            continue;
        // A state input has no log column: its row is locked until the page is built again.
        for (QWidget* w : { static_cast<QWidget*>(Row<QLineEdit>(*this, "EditDI%1", k)),
                 static_cast<QWidget*>(Row<QLineEdit>(*this, "EditDI%1_Ratio", k)),
                 static_cast<QWidget*>(Row<QComboBox>(*this, "ComboBoxDI%1", k)),
                 static_cast<QWidget*>(Row<QComboBox>(*this, "ComboBoxDI%1_Unit", k)) }) {
            w->setEnabled(false);
            w->setBackgroundRole(QPalette::Button);
            w->setAutoFillBackground(true);
        }
    }
}

TFrameOmb850_PulseInputSettings::TFrameOmb850_PulseInputSettings(TFormOmbrel850& owner)
    : TFrameOmbrel850PulseInputPage(owner, 8)
{
    setObjectName(QStringLiteral("FrameOmb850_PulseInputSettings"));
}

TFrameOmb860_PulseInputSettings::TFrameOmb860_PulseInputSettings(TFormOmbrel850& owner)
    : TFrameOmbrel850PulseInputPage(owner, 18)
{
    setObjectName(QStringLiteral("FrameOmb860_PulseInputSettings"));
}
