/*
 * Puts the family's question, fields and command queue into the framework's confirmed update, and
 * passes the layout calls of the settings pages on to the shared helpers. Pages build their
 * controls through the Add functions, and their sending buttons go through ConfirmedWrite. No
 * state is kept here.
 */
#include "frmQuorvaKSettingsPage.h"

#include "Prompts.h"
#include "cstQuorvaK.h"
#include "frmDeviceSettingsPage.h"
#include "frmQuorvaKForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// ---- TFrameQuorvaKSettingsPage ----

TFrameQuorvaKSettingsPage::TFrameQuorvaKSettingsPage(const TQuorvaKPageOwner& owner)
    : TDeviceSettingsPage(owner)
{
}

bool TFrameQuorvaKSettingsPage::ConfirmedWrite(const std::function<void()>& write)
{
    TFormQuorvaKForm& form = Form();
    // The cast passes the form's fields part by reference, so the update works on the form's own
    // data and not on a copy. True means the write was confirmed, not that requests were queued:
    // `write` returns nothing, and a builder may still refuse a field.
    return ConfirmedUpdate(QString::fromLatin1(cstQuorvaK::SendParametersQuestion), static_cast<TQuorvaKFields&>(form),
               form.CommandQueue, write)
        != TPageUpdate::NotConfirmed;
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

// With a range of 1 to 247, up from 247 gives 1 and down from 1 gives 247.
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
