/*
 * Gives the page frames their common base: access checks handed to the parent frame, ratios read
 * from the logic form, and commands queued on that form after confirmation.
 */
#include "frmQuorvaRPage.h"

#include "glbQuorvaRDecode.h"

#include "frmDeviceUI.h"
#include "frmQuorvaRForm.h"

std::vector<int> TFrameQuorvaRPage::ReplyTableCounts(std::uint16_t start)
{
    return QuorvaR::ReplyTableCounts(start);
}

// The lambda holds a reference to the form, so the form must outlive the page. The password check
// runs only while the connection is running.
TFrameQuorvaRPage::TFrameQuorvaRPage(const TQuorvaRPageOwner& owner)
    : TFrameDevicePage(
        owner.PageHost, [&form = owner.Form] { return form.ConnectionRunning() && form.CheckDevicePassword(); })
    , Logic(owner.Form)
{
}

QuorvaR::TQuorvaRRatios TFrameQuorvaRPage::Ratios() const
{
    return Form().Ratios();
}

void TFrameQuorvaRPage::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    Q_UNUSED(start);
    Q_UNUSED(words);
}

bool TFrameQuorvaRPage::Command(const QString& question, const QString& command)
{
    if (!Confirmed(question))
        return false;
    Form().CommandQueue.append(command);
    return true;
}

void TFrameQuorvaRPage::SetText(QLabel* label, const QString& text)
{
    if (label && label->text() != text)
        label->setText(text);
}
