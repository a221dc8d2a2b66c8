#include "frmOmbrel850Form.h"

#include "glbOmbrel850DigitalIO.h"

// The logic form's DI, relay and event-alarm write.

void TFormOmbrel850Form::WriteDigitalIOSettings()
{
    QueueRequests(Ombrel850::BuildDigitalIOWrite(DigitalIOSettings, ModelIndex));
}
