/*
 * Supplies the default behaviour of a logging host, for whatever an implementation does not
 * override. Errors and notices go to message boxes, while failed writes go only to the warning
 * output, so that logging does not wait for a click.
 */
#include "LoggingHost.h"

#include "Prompts.h"
#include "frmDeviceLogic.h"
#include "frmMonitorPara.h"
#include "frmPModbus.h"

#include <QDebug>

bool TLoggingHost::CheckLoggingCapacity()
{
    return CheckAllLoggingCapacity();
}

void TLoggingHost::ReportLoggingError(const QString& text)
{
    Prompts::Message(PromptIcon::Error, QStringLiteral("Error"), text);
}

void TLoggingHost::ReportLoggingNotice(const QString& text)
{
    Prompts::Message(PromptIcon::Information, QStringLiteral("Information"), text);
}

void TLoggingHost::ReportLogWriteFailure(const QString& text)
{
    qWarning().noquote() << text;
}

void TLoggingHost::RefreshLoggingTimes()
{
    if (FormMonitorPara)
        FormMonitorPara->RefreshLoggingTimes();
}

QList<TLoggedForm*> TLoggingHost::LoggedForms() const
{
    QList<TLoggedForm*> forms;
    // The conversion to TLoggedForm needs the full class from frmDeviceLogic.h.
    for (TFormDeviceLogic* form : DeviceForms())
        forms.append(form);
    return forms;
}
