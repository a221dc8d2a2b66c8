#include "frmQuorvaKSettingsPage.h"

#include "Prompts.h"
#include "frmDeviceSettingsPage.h"
#include "cstQuorvaK.h"
#include "frmQuorvaK.h"
#include "frmQuorvaKForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// ---- TFrameQuorvaKSettingsPage ----

TFrameQuorvaKSettingsPage::TFrameQuorvaKSettingsPage(TFormQuorvaK& owner)
    : TFrameQuorvaKPage(owner)
{
}

void TFrameQuorvaKSettingsPage::ReloadOn(std::uint16_t start, int count)
{
    ReloadBlocks.append({ start, count });
}

void TFrameQuorvaKSettingsPage::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The logic form has decoded the block into its fields already.
    for (const TBlock& block : ReloadBlocks)
        if (block.Start == start && block.Count == words.size()) {
            LoadSettings();
            return;
        }
}

QPushButton* TFrameQuorvaKSettingsPage::AddSendingButton(const QString& name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    SendingButtons.append(button);
    return button;
}

void TFrameQuorvaKSettingsPage::UpdatePageEnabling(bool running)
{
    for (QPushButton* button : SendingButtons)
        button->setEnabled(running);
}

bool TFrameQuorvaKSettingsPage::ConfirmedWrite(const std::function<void()>& write)
{
    if (!Confirmed(QString::fromLatin1(cstQuorvaK::SendParametersQuestion)))
        return false;
    TFormQuorvaKForm& form = Form();
    StagedPageUpdate(static_cast<TQuorvaKFields&>(form), form.CommandQueue, [this] { StoreSettings(); }, write);
    return true;
}

QGroupBox* TFrameQuorvaKSettingsPage::AddGroup(
    QGridLayout* grid, const QString& name, const QString& caption, int row, int column, int rowSpan, int columnSpan)
{
    return DeviceSettingsLayout::AddGroup(grid, name, caption, row, column, rowSpan, columnSpan);
}

QString TFrameQuorvaKSettingsPage::CaptionName(const QString& controlName)
{
    return DeviceSettingsLayout::CaptionName(controlName);
}

QLineEdit* TFrameQuorvaKSettingsPage::AddEdit(
    QGroupBox* group, const QString& caption, const QString& name, const QString& unit, const QString& hint)
{
    return DeviceSettingsLayout::AddEdit(group, caption, name, unit, hint);
}

QComboBox* TFrameQuorvaKSettingsPage::AddCombo(
    QGroupBox* group, const QString& caption, const QString& name, const QStringList& items, const QString& unit)
{
    return DeviceSettingsLayout::AddCombo(group, caption, name, items, unit);
}

TQKUpDown* TFrameQuorvaKSettingsPage::AddUpDown(const QString& name, QLineEdit* edit, int min, int max)
{
    // Every up-down of the Quorva K pages goes round at the ends of its range.
    return DeviceSettingsLayout::AddUpDown(name, edit, min, max, TUpDownEnds::Wrap);
}

TQKRadioGroup* TFrameQuorvaKSettingsPage::AddRadio(QGridLayout* grid, const QString& name, const QString& caption,
    const QStringList& items, int row, int column, int columnSpan, int itemColumns)
{
    return DeviceSettingsLayout::AddRadio(grid, name, caption, items, row, column, columnSpan, itemColumns);
}
