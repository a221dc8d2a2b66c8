/*
 * Holds English user texts as compile-time character arrays, with no code beyond one lookup from a
 * status number to its text. What the arrays hold is the source text; a translation has to be
 * looked up at run time with the context "cstMain" and exactly these characters. Two kinds of
 * placeholder occur: "%s", filled by position, and "%1" to "%4", the numbered markers of
 * QString::arg, so a text must be filled by the method that fits its markers. Several entries are
 * fragments meant to stand inside or beside another text, which is why some lack a capital, a full
 * stop or a trimmed end.
 */
#pragma once

#include <QtGlobal>

// User texts shared by the main window, the connection and device dialogs and data logging.
// Marked for translation under the context "cstMain"; "%s" is where a text is put in.
namespace cstMain {

// QT_TRANSLATE_NOOP expands to the bare literal, so the array is the source text and the lookup
// key at once: changing even a blank or a "\r\n" in it parts it from its existing translations.
// "inline constexpr" lets several source files include the header and share one array for each
// name. The macro is undefined at the end so that it does not leak into the files that include
// this one.
#define LR_TEXT(name, text) inline constexpr const char name[] = QT_TRANSLATE_NOOP("cstMain", text)

// Program
LR_TEXT(SAppTitle, "Logrift");
// A bare file name without a folder; the place of the file has to come from elsewhere.
LR_TEXT(SHelpFileName, "Logrift.pdf");
LR_TEXT(SCannotOpenHelp,
    "No program on this computer opens PDF files, so the user guide cannot be shown.\r\nThe guide is the file:\r\n%s");

// Message box captions
LR_TEXT(SCaptionPrompt, "Prompt");
LR_TEXT(SCaptionError, "Error");
LR_TEXT(SCaptionWarning, "Warning");
LR_TEXT(SCaptionConfirm, "Confirm");

// Main window questions and errors
LR_TEXT(SQuitQuestion, "Are you sure you want to quit the application?");
LR_TEXT(SExcelNotInstalled, "Microsoft Excel not installed");
LR_TEXT(SStopLoggingBeforeQuit, "Please stop data logging before quitting the application.");
LR_TEXT(SStopLoggingBeforeDisconnect, "Please stop data logging before disconnecting.");
LR_TEXT(SDuplicateAddress, "Device address in '%s' does not allow duplicates");
// Adjacent literals join without a separator, so the blank at the end of a piece is what keeps
// "Logging" and "Data Interval" apart where the source line breaks. The break itself adds no line
// to the message.
LR_TEXT(STooManyMonitoringDevices,
    "Too many monitoring devices and options in list. Please disable some devices in '%s', or change the Logging "
    "Data Interval to a greater value, or deselect some Logging Items.");
LR_TEXT(SStartLoggingQuestion, "Are you sure you want to start data logging?");
LR_TEXT(SExcelDoubleClickWarning,
    "Attention: Never double click any EXCEL files (including data log files) on your computer when data logging "
    "is active, otherwise it may cause the software to become unstable and produce inaccurate results (such as "
    "out-of-order and loss of data etc.). \r\n\r\nThe correct options to open the excel files are: \r\n\r\n1) Click "
    "'Start > Program > Microsoft Office > Microsoft Office Excel' to open the Excel application. When the main "
    "window of Excel is open, click 'File > Open' and choose the desired files in the dialog box. \r\n\r\n2) Or copy "
    "the desired files to another computer and open them on that computer. ");
LR_TEXT(SStopLoggingQuestion, "Are you sure you want to stop data logging?");
LR_TEXT(SDeleteDeviceWindowQuestion, "Are you sure you want to delete the device window '%s'?");
LR_TEXT(SSettingsLoaded, "Load the device settings successfully.");
// %1 is a number and %2 the keys themselves, so the two have to be given in that order.
LR_TEXT(SSettingsLoadedKeysMissing,
    "The device settings were loaded, but the file does not hold %1 of their keys; those settings were left as "
    "they are: %2");
// A fragment with a marker of its own: 5 gives "and 5 more".
LR_TEXT(SSettingsKeysMore, "and %1 more");
// Takes the file, the number of keys, the keys and a reason, in that order. The sentence breaks
// off at %4 without a full stop, and the reasons below begin in lower case and bring the full
// stop: "... from the meter first, and the device's connection is not polling." With chained calls
// of arg, a file name that contains "%2" would itself be filled by the next call; the form of arg
// that takes several strings at once replaces the markers in one pass.
LR_TEXT(SSendAllNotRead,
    "Nothing was sent to the device. The file '%1' does not hold %2 of its settings keys (%3); Send All sends "
    "those settings as the meter holds them, so it reads them from the meter first, and %4");
LR_TEXT(SSendAllNotPolling, "the device's connection is not polling.");
LR_TEXT(SSendAllNoWindow, "the device window, whose settings pages read them, is not open.");
LR_TEXT(SSendAllReadFailed, "the meter did not answer every one of those reads.");
LR_TEXT(SSendAllMoved, "the device's address or connection changed while they were read.");
LR_TEXT(SSendAllFileChanged, "the file has changed since it was imported: import it again.");
LR_TEXT(SSendAllFileRefused, "the file could not be taken again over what the meter answered.");
LR_TEXT(SSendAllOtherFile, "another file was imported while they were read.");
LR_TEXT(SSavedSettingsRefused,
    "The device settings file '%1' was not loaded: none of its values were taken, and the "
    "file is kept as it is until an Import replaces the device's settings.");
LR_TEXT(SExportSettingsWarning,
    "Please make sure you have read and checked each device settings page. Otherwise, the export is only part of "
    "the device settings. \r\nAre you sure you want to continue?");
LR_TEXT(SSendAllSettingsQuestion, "Are you sure you want to send the parameters of all pages to the device?");
LR_TEXT(SWrongPassword, "Password is wrong. Can't send the parameters to the device!");
LR_TEXT(SMeterChangedNothingSent, "The meter at %s has changed while a question was open; nothing was sent to it.");
LR_TEXT(SMeterChangedNotLoaded,
    "The meter at %s has changed while a question was open; the device settings file was not loaded.");

// A command the meter did not take, and why
LR_TEXT(SCommandGivenUp, "A command to the meter was given up after %1: %2. It may not have been applied.");
// The markers shift by one against the singular above, where %1 is the attempts and %2 the reason.
// Here %1 is the number of commands: 3, "2 attempts" and "the meter did not respond" give "3
// commands to the meter were given up after 2 attempts: the meter did not respond."
LR_TEXT(SCommandsGivenUp, "%1 commands to the meter were given up after %2: %3. They may not have been applied.");
// Has no marker, unlike SAttempts, where 3 gives "3 attempts".
LR_TEXT(SOneAttempt, "one attempt");
LR_TEXT(SAttempts, "%1 attempts");
// %1 takes a subject together with its verb, SOneCommandWaiting or SCommandsWaiting, and %2 a
// reason: "A command waiting for the meter was not sent: the meter did not respond."
LR_TEXT(SCommandsNotSent, "%1 not sent: %2.");
// The "0x" is part of the text, so the markers take hexadecimal digits alone: register 4096 goes
// in as "1000".
LR_TEXT(SBlockNotWritten,
    "The settings of registers 0x%1 to 0x%2 were not written: the meter did not give the words of the "
    "registers it holds there, which the write keeps as they are.");
LR_TEXT(SOneCommandWaiting, "A command waiting for the meter was");
// Its own %1 is the number of commands; filled before this goes into SCommandsNotSent, it leaves
// no second %1 in the sentence.
LR_TEXT(SCommandsWaiting, "%1 commands waiting for the meter were");
// This and the next three texts are reasons. They start in lower case and end without a full stop
// because the sentences that take them put a colon before and a full stop after.
LR_TEXT(SGatewayMeterNoResponse, "the gateway reports that the meter did not respond (exception 0Bh)");
LR_TEXT(SGatewayNoPath, "the gateway reports no path to the meter (exception 0Ah)");
LR_TEXT(SMeterNoResponse, "the meter did not respond");
LR_TEXT(SReplyNotTheAnswer, "the meter's reply was not the answer");

// Status bar
LR_TEXT(STxdPrefix, "TXD:  ");
// The two blanks at the end belong to the text and keep it apart from what is appended.
LR_TEXT(SRxdPrefix, "RXD:  ");

// Device types, in the order of the Add Device list
inline constexpr int DeviceTypeCount = 20;
// An entry's position is its type number, from 0 for "Quorva-R4" to 19 for "Ombrel 861", so an
// insertion in the middle renumbers those after it. Change DeviceTypeCount together with the list:
// a surplus name does not compile, while a missing one leaves a null pointer at the end without
// any error.
inline constexpr const char* SDeviceTypeNames[DeviceTypeCount] = {
    QT_TRANSLATE_NOOP("cstMain", "Quorva-R4"),
    QT_TRANSLATE_NOOP("cstMain", "Quorva-R5"),
    QT_TRANSLATE_NOOP("cstMain", "Quorva-R6"),
    QT_TRANSLATE_NOOP("cstMain", "Quorva-R7"),
    QT_TRANSLATE_NOOP("cstMain", "Quorva-P3"),
    QT_TRANSLATE_NOOP("cstMain", "Quorva-P4"),
    QT_TRANSLATE_NOOP("cstMain", "Quorva-P5"),
    QT_TRANSLATE_NOOP("cstMain", "Quorva-P6"),
    QT_TRANSLATE_NOOP("cstMain", "Quorva K"),
    QT_TRANSLATE_NOOP("cstMain", "Quorva KD"),
    QT_TRANSLATE_NOOP("cstMain", "Quorva KT"),
    QT_TRANSLATE_NOOP("cstMain", "Quorva KV"),
    QT_TRANSLATE_NOOP("cstMain", "Quorva KZ"),
    QT_TRANSLATE_NOOP("cstMain", "Quorva"),
    QT_TRANSLATE_NOOP("cstMain", "Quorva-S"),
    QT_TRANSLATE_NOOP("cstMain", "Ferix 620"),
    QT_TRANSLATE_NOOP("cstMain", "Ferix 640"),
    QT_TRANSLATE_NOOP("cstMain", "Ombrel 851"),
    QT_TRANSLATE_NOOP("cstMain", "Ombrel 852"),
    QT_TRANSLATE_NOOP("cstMain", "Ombrel 861"),
};

// Device and connection dialogs
LR_TEXT(SDeviceProperties, "Device Properties");
LR_TEXT(SInvalidDeviceAddress, "Invalid device address");
LR_TEXT(SNewConnection, "New Connection");
LR_TEXT(SConnectionSettings, "Connection Settings");
LR_TEXT(SInvalidName, "Invalid name");
LR_TEXT(SNameInUse, "Name already in use");
LR_TEXT(SHelpComPortCaption, "Help - Com Port");
LR_TEXT(SHelpComPort,
    "How to find communication port (comm. port):\r\n"
    "1. Right-click 'Computer' on the desktop or in the start menu and choose 'Properties'.\r\n"
    "2. Open the 'Device Manager'.\r\n"
    "3. Open the group 'Ports (COM & LPT)'.\r\n"
    "4. Read the number x of the entry 'USB Serial Port (COMx)', for example COM4.\r\n"
    "Please select corresponding Comm. Port here.");
LR_TEXT(SHelpIpAddressCaption, "Help - IP Address");
LR_TEXT(SHelpIpAddress,
    "1. Connecting from an external network: Enter publicly forwarded IP address for the meter.\r\n2. Connecting "
    "from an internal network: Must match internal IP address on meter.\r\n3. Connecting directly from the meter: "
    "Local Area Network(LAN) setting on this computer must be configured to 192.168.1.10 or within meter's IP "
    "network. Enter IP address of meter here.");

// Connection manager and connection test
LR_TEXT(SSerial, "Serial");
LR_TEXT(SNetwork, "Network");
LR_TEXT(SAvailable, "Available");
LR_TEXT(SNotAvailable, "Not Available");
LR_TEXT(STesting, "Testing");
LR_TEXT(SDeleteConnectionQuestion, "Are you sure you want to delete the connection?");
LR_TEXT(SCannotOpenSerialPort, "Cannot open the serial port '%s'");
// The host comes first, then what stands after "at". "%s" carries no number, so a translation has
// to keep this order.
LR_TEXT(SCannotConnectHost, "Cannot connect the host '%s' at %s");
LR_TEXT(SCheckHostAdvice,
    "Please check the host address and the port, and that the meter or gateway is switched on and connected.");
LR_TEXT(SBeingTested, "'%s' is being testing...");
LR_TEXT(SAllConnectionsTested, "All the connnections have been tested.");

// Logging dialog and log files
LR_TEXT(SChooseDestinationFolder, "Choose the destination folder");
LR_TEXT(SFailedToOpenTemplate, "Failed to open the template - ");
LR_TEXT(SMinutes, "min");
LR_TEXT(SSeconds, "sec");
LR_TEXT(SOneMonth, "1 Month");
LR_TEXT(SOneWeek, "1 Week");
LR_TEXT(SOneDay, "1 Day");
// The leading blank lets a number stand directly before it: "7" and " Days" give "7 Days". One day
// has a text of its own, with the number in it.
LR_TEXT(SDays, " Days");
LR_TEXT(SFileExists, "The file already exists!");
LR_TEXT(SEof, "EOF");
LR_TEXT(SSum, "Sum");
LR_TEXT(STime, "Time");
LR_TEXT(SUnused, "Unused");

// Two-state values
LR_TEXT(SOn, "ON");
LR_TEXT(SOff, "OFF");

// Pulse and analog input categories and units
LR_TEXT(SEnergy, "Energy");
LR_TEXT(SWater, "Water");
LR_TEXT(SGas, "Gas");
LR_TEXT(SElectricity, "Electricity");
LR_TEXT(STemperature, "Temperature");
// Sixteen units, "kWh" at 0 to "W" at 15, with no translation mark, so they stay as written. The
// size follows from the list, and an index kept elsewhere depends on the order.
inline constexpr const char* SInputUnits[]
    = { "kWh", "US gal", "Imp gal", "qt", "pt", "L", "mL", "fl oz", "t", "m3", "yd3", "ft3", "in3", "V", "A", "W" };

// Communication status and the Device Manager
LR_TEXT(SStatusUnknown, "Unknown");
LR_TEXT(SStatusNormal, "Normal");
LR_TEXT(SStatusFailure, "Failure");
LR_TEXT(SStatusNotIdentified, "Not identified");
LR_TEXT(SComFailure, "Com Failure= ");
LR_TEXT(SLogFailure, "Log Failure= ");
LR_TEXT(SYes, "Yes");
LR_TEXT(SNo, "No");
LR_TEXT(SResetCountersQuestion, "Are you sure you want to reset all of the communication counter?");

#undef LR_TEXT

// The status texts by communication status 0, 1, 2, 3.
inline const char* CommStatusText(int status)
{
    // The position is the status number. Entry 0 is there to keep 1, 2 and 3 at their own places,
    // though the range test below already answers 0.
    constexpr const char* Texts[] = { SStatusUnknown, SStatusNormal, SStatusFailure, SStatusNotIdentified };
    // The range is tested before the index is used, so a number outside 1 to 3 reads as unknown: 2
    // gives "Failure", while -1, 0 and 7 give "Unknown". The result is untranslated and points to
    // static storage, so the caller does not free it.
    return status >= 1 && status <= 3 ? Texts[status] : SStatusUnknown;
}

} // namespace cstMain
