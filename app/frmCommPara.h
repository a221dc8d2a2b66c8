#pragma once

#include "Config.h"
#include "SmSerialPort.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The connection settings dialog: edits one connection of the Connection Manager's list. The Manager
// prepares it with the entry to start from and the names of the other entries, shows it modally and,
// when it closes with OK, takes Result.
class TFormCommPara : public QDialog {
    Q_OBJECT
public:
    // The port list is built here only: a change of onlyIdlePort takes effect at the next start.
    TFormCommPara(bool onlyIdlePort, const TPortPathMap& portPaths, QWidget* parent = nullptr);

    // "COM1" .. "COM128"; with onlyIdle only the ports that can be opened exclusively right now.
    static QStringList ListPorts(bool onlyIdle, const TPortPathMap& portPaths);
    static bool PortIsIdle(int portNum, const TPortPathMap& portPaths);
    // The serial devices of the system by their device names: USB and built-in adapters under devFolder
    // (ttyUSB, ttyACM, ttyAMA, ttyXRUSB, rfcomm), pseudo-terminals under devFolder/pts and the stable
    // names under devFolder/serial/by-id, plus the devices the [SerialPorts] keys name. "/dev/ttyS" n
    // is left out: it is "COM" (n + 1) already. Sorted, each once.
    static QStringList ListSerialDevices(
        const TPortPathMap& portPaths, const QString& devFolder = QStringLiteral("/dev"));
    // The port number that reaches a device: its "COM" n key when one names it, "/dev/ttyS" (n - 1)
    // for n 1..128, else a new key taken from the highest free number down (added to portPaths).
    // 0 when every number is taken.
    static int PortNumberFor(const QString& devicePath, TPortPathMap& portPaths);

    // What the dialog shows when it opens: the caption, the start entry (or the defaults of creation
    // when there is none), and the enabling for running connections and data logging. otherNames are
    // the captions that the new name must not equal (when creating: every entry's).
    void Prepare(bool isNew, const TConnectionSettings* start, const QStringList& otherNames, bool connectionsRunning,
        bool loggingRunning);

    // The [SerialPorts] keys: those of the file and those added for the devices picked here, which the
    // main window writes into the file at close.
    const TPortPathMap& PortPaths() const { return Paths; }
    // The settings confirmed by OK.
    TConnectionSettings Result;

    bool OnlyIdlePort = false;
    bool IsNew = false;
    QString LastPortName;
    QString LastHostText;

    QLineEdit* EditConnName;
    QRadioButton* RadioSerial;
    QRadioButton* RadioNet;
    QComboBox* ComboPortName;
    QLabel* LabelDevicePath; // the device that the chosen "COM" n stands for
    QComboBox* ComboBaudrate;
    QComboBox* ComboParity;
    QLineEdit* EditHost;
    QLineEdit* EditTcpPort;
    QLineEdit* EditQueryInterval;
    QToolButton* ImageHelp;
    QLabel* LabelNoteBaudrate;
    QLabel* LabelNoteMbPort;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

    void ButtonOkClick();
    void ImageHelpClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetDefaults();
    void UpdateControls();
    void PortChanged();
    void HostChanged();
    void TypeChanged();
    void ShowDevicePath();
    // Rebuilds the device names after the "COM" n items (devices come and go while the program runs).
    void ListDevices();
    // The port text the automatic name follows: "COM" n, or the device's file name ("ttyUSB0"), since a
    // connection name holds no "/".
    QString PortNameText() const;
    // The chosen port's number (for a device, see PortNumberFor); 0 when nothing is chosen.
    int ChosenPortNumber();

    TPortPathMap Paths;
    QStringList OtherNames;
    QString StartParity; // a network entry keeps the parity text it had
    bool ConnectionsRunning = false;
    bool Loading = false;
    QList<QWidget*> SerialWidgets;
    QList<QWidget*> NetworkWidgets;
};
