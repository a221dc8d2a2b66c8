// The device password gate and the foreign-meter notice of the logic form.

#include "frmDeviceLogic.h"

#include "Prompts.h"
#include "cstMain.h"

#include <QCoreApplication>

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("cstMain", text);
}

} // namespace

bool TFormDeviceLogic::NoteDeviceType(bool known, const QString& unknownMessage)
{
    if (known == !WrongDeviceType)
        return known;
    WrongDeviceType = !known;
    CaptionRefreshPending = true;
    // Another type's meter answers at the address: what it would answer to the open cycle's reads
    // is no reading of this device's.
    if (!known) {
        EndCycleReads();
        HoldChangeBehindQuestion();
    }
    if (!known && DeviceWindow) {
        // Titled with the device's caption up to its connection, without the status marks after it.
        const QString caption = Caption();
        const int close = caption.indexOf(QLatin1Char(')'));
        Prompts::Message(PromptIcon::Error, close < 0 ? caption : caption.left(close + 1), unknownMessage);
    }
    return known;
}

bool TFormDeviceLogic::CheckDevicePassword()
{
    return PassPasswordGate(Connection && Connection->IsNetworkConnection(), DevicePassword, PasswordAccepted,
        Text(cstMain::SCaptionPrompt), Text(cstMain::SWrongPassword));
}
