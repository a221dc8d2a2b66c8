// The Quorva-P5's TOU and ten-year holiday writes, alone and as groups of Send All.

#include "frmQuorvaP5Form.h"

#include "Prompts.h"
#include "cstQuorvaP.h"
#include "glbQuorvaPTou.h"

using namespace QuorvaP;

// The settings and their DST part are converted to words before anything is queued, so a field
// that fails to convert leaves the queue unchanged.
TFormQuorvaP5Form::TWriteResult TFormQuorvaP5Form::BuildTou()
{
    try {
        TSendAllRun::Queue(*this, TouRequests(TouWords(TouSettings, TouDstSettings), FirmwareVersion));
    } catch (const EConvertError& error) {
        ShowFieldError(error);
        return TWriteResult::Refused;
    }
    return TWriteResult::Queued;
}

TFormQuorvaP5Form::TWriteResult TFormQuorvaP5Form::BuildTouHoliday()
{
    try {
        // The span is checked on the header words alone, before the holidays are converted. The
        // check sits inside the try because converting the header can fail as well.
        if (!HolidaySpanValid(HolidayHeaderWords(TouHolidaySettings))) {
            // Comes before the message so that, during Send All, the group's page is already on
            // show behind it; for a single write it does nothing.
            RefuseGroup();
            Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(cstQuorvaP::ConfirmCaption),
                QString::fromLatin1(cstQuorvaP::HolidayRangeTooLong), PromptButtons::Ok);
            return TWriteResult::HolidayRange;
        }
        TSendAllRun::Queue(*this, HolidayRequests(HolidayWords(TouHolidaySettings, HolidayCodes), FirmwareVersion));
    } catch (const EConvertError& error) {
        ShowFieldError(error);
        return TWriteResult::Refused;
    }
    return TWriteResult::Queued;
}

bool TFormQuorvaP5Form::WriteTouSettings()
{
    return BuildTou() == TWriteResult::Queued;
}

bool TFormQuorvaP5Form::WriteTouHolidaySettings()
{
    return BuildTouHoliday() == TWriteResult::Queued;
}

bool TFormQuorvaP5Form::WriteTouRestoreDefaults(const TQuorvaPTouSettings& general)
{
    try {
        // Goes straight to the command queue because this write is never a group of Send All. The
        // words come from the caller's settings, and TouSettings is not changed here.
        CommandQueue += TouRestoreRequests(TouGeneralWords(general), FirmwareVersion);
    } catch (const EConvertError& error) {
        ShowFieldError(error);
        return false;
    }
    return true;
}
