#include "frmQP5_PulseInput.h"

#include "DeviceHost.h"
#include "FormatSettings.h"
#include "MainWindowLink.h"
#include "Prompts.h"
#include "cstQuorvaP.h"
#include "frmDeviceUI.h"
#include "frmQuorvaP5.h"
#include "frmQuorvaP5Form.h"
#include "glbMain.h"
#include "glbSettingsField.h"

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

TFrameQP5_PulseInputSettings::TFrameQP5_PulseInputSettings(TFormQuorvaP5& owner)
    : TFrameQuorvaPPage(owner)
{
    setObjectName(QStringLiteral("FrameQP5_PulseInputSettings"));
    QFrame* panel = AddPanel(QStringLiteral("Panel1"));
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    const char* heads[] = { "DI Name", "DI Type", "Name", "Category", "Unit", "Ratio" };
    for (int c = 0; c < 6; ++c)
        grid->addWidget(new QLabel(QString::fromLatin1(heads[c]), panel), 0, c);
    for (int k = 1; k <= 4; ++k) {
        grid->addWidget(new QLabel(QStringLiteral("DI%1").arg(k), panel), k, 0);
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
    grid->addWidget(ButtonAdvanced, 5, 3);
    grid->addWidget(ButtonUpdate, 5, 5);
    connect(ButtonAdvanced, &QPushButton::clicked, this, &TFrameQP5_PulseInputSettings::ButtonAdvancedClick);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameQP5_PulseInputSettings::ButtonUpdateClick);
    AddWidthReference();
    ApplyTextSize(this);
    FillCategoryLists();
    LoadSettings();
    LockDuringLogging();
}

void TFrameQP5_PulseInputSettings::FillCategoryLists()
{
    TMainWindowLink* main = TMainWindowLink::Current();
    const QStringList categories = main ? main->PulseInputCategories() : QStringList();
    const QStringList units = main ? main->PulseInputUnits() : QStringList();
    for (int k = 0; k < 4; ++k) {
        auto* category = Row<QComboBox>(*this, "ComboBoxDI%1", k);
        category->clear();
        category->addItems(categories);
        auto* unit = Row<QComboBox>(*this, "ComboBoxDI%1_Unit", k);
        unit->clear();
        unit->addItems(units);
    }
}

void TFrameQP5_PulseInputSettings::LoadSettings()
{
    const TQuorvaPPulseInputSettings& p = Form().PulseInputSettings;
    for (int k = 0; k < 4; ++k) {
        const auto n = static_cast<std::size_t>(k);
        Row<QLineEdit>(*this, "EditDI%1", k)->setText(p.Name[n]);
        auto* category = Row<QComboBox>(*this, "ComboBoxDI%1", k);
        category->setCurrentIndex(category->findText(p.Category[n], Qt::MatchExactly));
        auto* unit = Row<QComboBox>(*this, "ComboBoxDI%1_Unit", k);
        unit->setCurrentIndex(unit->findText(p.Unit[n], Qt::MatchExactly));
        Row<QLineEdit>(*this, "EditDI%1_Ratio", k)->setText(FloatToStr(p.Ratio[n]));
    }
}

bool TFrameQP5_PulseInputSettings::StorePage()
{
    std::array<double, 4> ratios {};
    for (int k = 0; k < 4; ++k) {
        const QString text = Row<QLineEdit>(*this, "EditDI%1_Ratio", k)->text().trimmed();
        double value = 0;
        bool ok = TryStrToFloat(text, value);
        if (!ok)
            value = text.toDouble(&ok);
        if (!ok || !std::isfinite(value)) {
            Prompts::Message(PromptIcon::Error, QString::fromLatin1(cstQuorvaP::ErrorCaption),
                QStringLiteral("DI%1_Ratio: '%2' is not a valid number").arg(k + 1).arg(text), PromptButtons::Ok);
            return false;
        }
        // A ratio of 0 would empty the log column: it counts as 1.
        ratios[static_cast<std::size_t>(k)] = value == 0 ? 1.0 : value;
    }
    TQuorvaPPulseInputSettings& p = Form().PulseInputSettings;
    for (int k = 0; k < 4; ++k) {
        const auto n = static_cast<std::size_t>(k);
        p.Name[n] = CleanCategoryName(Row<QLineEdit>(*this, "EditDI%1", k)->text());
        p.Category[n] = CleanCategoryName(Row<QComboBox>(*this, "ComboBoxDI%1", k)->currentText());
        p.Unit[n] = CleanCategoryName(Row<QComboBox>(*this, "ComboBoxDI%1_Unit", k)->currentText());
        p.Ratio[n] = ratios[n];
    }
    Form().ApplyPulseInputColumns();
    return true;
}

void TFrameQP5_PulseInputSettings::StoreSettings()
{
    StorePage();
}

void TFrameQP5_PulseInputSettings::ButtonUpdateClick()
{
    // Nothing goes to the meter; the cleaned texts are shown.
    if (StorePage())
        LoadSettings();
}

void TFrameQP5_PulseInputSettings::ButtonAdvancedClick()
{
    TMainWindowLink* main = TMainWindowLink::Current();
    if (!main || !main->EditPulseInputLists(this))
        return;
    FillCategoryLists();
    LoadSettings();
}

void TFrameQP5_PulseInputSettings::LockDuringLogging()
{
    TDeviceHost* host = TDeviceHost::Current();
    if (!host || !host->LoggingRunning())
        return;
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QPushButton*>(w))
            w->setEnabled(false);
}

void TFrameQP5_PulseInputSettings::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static constexpr TReplyCase<TFrameQP5_PulseInputSettings> Cases[] = {
        { 0x03D0, 2, 0, &TFrameQP5_PulseInputSettings::ShowDIKinds },
        { 0x1900, 17, 0, &TFrameQP5_PulseInputSettings::ShowDIKinds },
    };
    Dispatch<TFrameQP5_PulseInputSettings>(*this, Cases, start, words);
}

void TFrameQP5_PulseInputSettings::ShowDIKinds(std::uint16_t, const QList<std::uint16_t>& words)
{
    for (int k = 0; k < 4; ++k) {
        const bool counter = (words[0] >> k) & 1;
        Row<QLabel>(*this, "LabelDI%1", k)->setText(counter ? QStringLiteral("Counter") : QStringLiteral("State"));
        if (counter)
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
