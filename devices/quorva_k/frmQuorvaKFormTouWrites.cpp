// The TOU and ten-year holiday writes of the Quorva K logic form: convert, check, queue whole.

#include "frmQuorvaKForm.h"

#include "Prompts.h"
#include "cstQuorvaK.h"
#include "glbQuorvaKTou.h"

void TFormQuorvaKForm::WriteTouSettings()
{
    try {
        // The weekend block is converted with the others, so a bad season week setting leaves
        // nothing half sent.
        TSendAllRun::Queue(
            *this, QuorvaKTouRequests(ConvertQuorvaKTouSettings(TouSettings, TouDstSettings, FirmwareVersion)));
    } catch (const EQuorvaKFieldError& error) {
        ShowFieldError(error);
    }
}

void TFormQuorvaKForm::WriteTouRestoreDefaults(const TQuorvaKTouSettings& fromPage)
{
    try {
        TSendAllRun::Queue(*this, QuorvaKTouRestoreRequests(ConvertQuorvaKTouGeneral(fromPage, true), FirmwareVersion));
    } catch (const EQuorvaKFieldError& error) {
        ShowFieldError(error);
    }
}

void TFormQuorvaKForm::WriteTouHolidaySettings()
{
    try {
        if (!QuorvaKHolidaySpanValid(ConvertQuorvaKHolidayHeader(TouHolidaySettings))) {
            RefuseStep();
            Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(cstQuorvaK::ConfirmCaption),
                QString::fromLatin1(cstQuorvaK::HolidaySpanText), PromptButtons::Ok);
            return;
        }
        TSendAllRun::Queue(
            *this, QuorvaKHolidayRequests(ConvertQuorvaKHolidaySettings(TouHolidaySettings, HolidayCodes)));
    } catch (const EQuorvaKFieldError& error) {
        ShowFieldError(error);
    }
}
