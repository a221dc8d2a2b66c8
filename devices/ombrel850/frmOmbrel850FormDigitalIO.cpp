#include "frmOmbrel850Form.h"

#include "glbOmbrel850DigitalIO.h"

// The logic form's DI, relay and event-alarm write.

void TFormOmbrel850Form::WriteDigitalIOSettings()
{
    TSendAllRun::Queue(*this, Ombrel850::BuildDigitalIOWrite(DigitalIOSettings, ModelIndex));
}
