#include "frmQuorvaPSettingsPage.h"

#include "cstQuorvaP.h"
#include "frmDeviceSettingsPage.h"
#include "frmQuorvaP5Form.h"

#include <QFrame>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFrameQuorvaPSettingsPage::TFrameQuorvaPSettingsPage(TFormQuorvaP5& owner)
    : TFrameQuorvaPPage(owner)
{
}

void TFrameQuorvaPSettingsPage::ReloadOn(std::uint16_t start, int count)
{
    ReloadBlocks.append({ start, count });
}

void TFrameQuorvaPSettingsPage::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The logic form has decoded the block into its fields already.
    for (const TBlock& block : ReloadBlocks)
        if (block.Start == start && block.Count == words.size()) {
            LoadSettings();
            return;
        }
}

QPushButton* TFrameQuorvaPSettingsPage::AddSendingButton(const QString& name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Every sending button writes to the meter: none goes while the connection is stopped.
    SendingButtons.append(button);
    MarkCommandControl(button);
    return button;
}

void TFrameQuorvaPSettingsPage::UpdatePageEnabling(bool running)
{
    for (QPushButton* button : SendingButtons)
        button->setEnabled(running);
}

bool TFrameQuorvaPSettingsPage::ConfirmedWrite(const std::function<void()>& write)
{
    if (!Confirmed(QString::fromLatin1(cstQuorvaP::SendQuestion)))
        return false;
    TFormQuorvaP5Form& form = Form();
    StagedPageUpdate(static_cast<TQuorvaPFields&>(form), form.CommandQueue, [this] { StoreSettings(); }, write);
    return true;
}

QGridLayout* TFrameQuorvaPSettingsPage::AddSettingsPanel()
{
    return static_cast<QGridLayout*>(AddPanel(QStringLiteral("Panel165"))->layout());
}
