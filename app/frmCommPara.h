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

    // What the dialog shows when it opens: the caption, the start entry (or the defaults of creation
    // when there is none), and the enabling for running connections and data logging. otherNames are
    // the captions that the new name must not equal (when creating: every entry's).
    void Prepare(bool isNew, const TConnectionSettings* start, const QStringList& otherNames, bool connectionsRunning,
        bool loggingRunning);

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

    TPortPathMap Paths;
    QStringList OtherNames;
    QString StartParity; // a network entry keeps the parity text it had
    bool ConnectionsRunning = false;
    bool Loading = false;
    QList<QWidget*> SerialWidgets;
    QList<QWidget*> NetworkWidgets;
};
