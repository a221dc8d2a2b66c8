// Send All Settings of the X-series form: every Settings page of the model, in tree order.

#include "Prompts.h"
#include "cstMain.h"
#include "cstQuorvaR.h"
#include "frmQuorvaRForm.h"
#include "glbQuorvaRWrites.h"

#include <QCoreApplication>

namespace {

struct TSendPage {
    const char* Node;
    bool (TFormQuorvaRForm::*Write)();
};

const TSendPage General { "General", &TFormQuorvaRForm::WriteGeneralSettings };
const TSendPage DigitalIO { "Digital I/O", &TFormQuorvaRForm::WriteDigitalIOSettings };
const TSendPage Demand { "Demand", &TFormQuorvaRForm::WriteDemandSettings };
const TSendPage Energy { "Energy", &TFormQuorvaRForm::WriteEnergySettings };
const TSendPage Tou { "TOU Schedules", &TFormQuorvaRForm::WriteTouSettings };
const TSendPage Alarm { "Alarm", &TFormQuorvaRForm::WriteAlarmSettings };
const TSendPage Eligibility { "Voltage Eligibility Ratio", &TFormQuorvaRForm::WriteVoltageEligibilitySettings };
const TSendPage Other { "Other", &TFormQuorvaRForm::WriteOtherSettings };

// The Settings pages each model keeps, in the order of its tree.
QList<TSendPage> PagesOf(int model)
{
    switch (model) {
    case 1:
        return { General, DigitalIO, Demand, Energy, Tou };
    case 2:
        return { General, DigitalIO, Demand, Energy, Alarm, Eligibility, Other };
    case 3:
        return { General, DigitalIO, Demand, Energy, Alarm, Other };
    default:
        return { General, DigitalIO, Demand, Energy, Tou, Alarm, Eligibility, Other };
    }
}

} // namespace

bool TFormQuorvaRForm::SendAllSettingsPages()
{
    // The General write needs the connection's type; a device without one sends nothing.
    if (!Connection) {
        Prompts::Message(PromptIcon::Information, QCoreApplication::translate("cstMain", cstMain::SCaptionPrompt),
            QCoreApplication::translate("cstQuorvaR", cstQuorvaR::SendAllNoConnection));
        return false;
    }
    // One password question for all the pages.
    if (!CheckDevicePassword())
        return false;
    struct TClear {
        TFormQuorvaRForm& Form;
        ~TClear()
        {
            Form.FailingPage.clear();
            Form.RunRatios.reset();
        }
    } clear { *this };
    TSendAllRun run(*this);
    // General goes first: the set points after it are scaled by the PT and CT it sends.
    RunRatios = QuorvaR::SentRatios(Settings, CurrentInputRating);
    for (const TSendPage& page : PagesOf(ModelIndex)) {
        FailingPage = QString::fromLatin1(page.Node);
        // Any refusal, an address outside 1..247 included, ends the run with nothing of it queued:
        // half a configuration is no configuration.
        if (!(this->*page.Write)()) {
            run.Refuse();
            return false;
        }
    }
    // A run the connection's stop emptied meanwhile sent nothing either.
    return run.Close();
}
