// The network module writes of the Quorva K logic form: convert every field, queue the writes and
// their read-backs, then offer the module's restart.

#include "frmQuorvaKForm.h"

#include "Prompts.h"
#include "cstQuorvaK.h"
#include "glbQuorvaKNetModule.h"

using namespace cstQuorvaK;

namespace {

// Only Yes returns true. The callers ask after queuing their settings, so another answer skips
// just the restart and leaves the writes queued.
bool AskRestart(const char* question)
{
    return Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(ConfirmCaption), QString::fromLatin1(question),
               PromptButtons::YesNo)
        == PromptAnswer::Yes;
}

} // namespace

// Conversion comes before the first Queue, so a field that cannot be converted leaves nothing of
// this step queued. ShowFieldError then also marks the step refused, which ends a running Send
// All.
void TFormQuorvaKForm::WriteNetModuleSettings()
{
    TNetModuleWords words;
    try {
        words = TakeNetModuleSettings(NetModuleSettings);
    } catch (const EQuorvaKFieldError& error) {
        ShowFieldError(error);
        return;
    }
    TSendAllRun::Queue(*this, NetModuleBlockRequests(QuorvaKNetModuleBase, words));
    if (AskRestart(RestartNetModuleQuestion))
        TSendAllRun::Queue(*this, { QString::fromLatin1(QuorvaKNetModuleRestart) });
}

// Does not check the firmware itself: Send All offers this page from "2.01". The same
// FirmwareVersion goes to the conversion and the request builder, so both work for one firmware.
void TFormQuorvaKForm::WriteNetModuleSettings2()
{
    TQuorvaKNetModule2Words words;
    try {
        words = ConvertQuorvaKNetModule2Settings(NetModule2Settings, FirmwareVersion);
    } catch (const EQuorvaKFieldError& error) {
        ShowFieldError(error);
        return;
    }
    TSendAllRun::Queue(*this, QuorvaKNetModule2Requests(words, FirmwareVersion));
    if (AskRestart(RestartNetModuleQuestion))
        TSendAllRun::Queue(*this, { QString::fromLatin1(QuorvaKNetModuleRestart) });
}

// Has its own question and restart request, apart from the network module's, so a Send All can ask
// about a restart once for each module page it offers.
void TFormQuorvaKForm::WriteBACnetModuleSettings()
{
    TQuorvaKBACnetModuleWords words;
    try {
        words = ConvertQuorvaKBACnetModuleSettings(BACnetModuleSettings);
    } catch (const EQuorvaKFieldError& error) {
        ShowFieldError(error);
        return;
    }
    TSendAllRun::Queue(*this, QuorvaKBACnetModuleRequests(words));
    if (AskRestart(RestartBACnetModuleQuestion))
        TSendAllRun::Queue(*this, { QString::fromLatin1(QuorvaKBACnetModuleRestart) });
}
