/*
 * Runs a settings page's write through the framework's confirmed update with the Quorva-P
 * question, and builds the top panel these pages share.
 */
#include "frmQuorvaPSettingsPage.h"

#include "cstQuorvaP.h"
#include "frmDeviceSettingsPage.h"
#include "frmQuorvaP5Form.h"

#include <QFrame>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFrameQuorvaPSettingsPage::TFrameQuorvaPSettingsPage(const TQuorvaPPageOwner& owner)
    : TDeviceSettingsPage(owner)
{
}

bool TFrameQuorvaPSettingsPage::ConfirmedWrite(const std::function<void()>& write)
{
    TFormQuorvaP5Form& form = Form();
    return ConfirmedUpdate(QString::fromLatin1(cstQuorvaP::SendQuestion), static_cast<TQuorvaPFields&>(form),
               form.CommandQueue, write)
        != TPageUpdate::NotConfirmed;
}

QGridLayout* TFrameQuorvaPSettingsPage::AddSettingsPanel()
{
    // The cast is unchecked, so the layout AddPanel gives this panel must be a QGridLayout.
    return static_cast<QGridLayout*>(AddPanel(QStringLiteral("Panel165"))->layout());
}
