#pragma once

#include "Config.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// The Options dialog: edits the program options of [Comm] and [Monitoring]. They take effect at
// once; the visible-window limit is applied through ApplyWindowLimit as soon as OK is pressed.
class TFormOptions : public QDialog {
    Q_OBJECT
public:
    // options: the main window's option fields; applyWindowLimit: minimises device windows, the
    // last in child order first, until at most the given number are open.
    TFormOptions(TProgramOptions& options, bool loggingRunning, std::function<void(int)> applyWindowLimit,
        QWidget* parent = nullptr);

    void FormShow();
    void ButtonOkClick();

    QCheckBox* CheckOnlyIdlePort;
    QCheckBox* CheckPassword;
    QCheckBox* CheckAutoTime;
    QLineEdit* EditMaxMDIChildCount;
    QToolButton* UpDownUp;
    QToolButton* UpDownDown;
    QCheckBox* CheckMultiWindow;
    QCheckBox* CheckDeviceAllSaved;
    QCheckBox* CheckMonSumEnabled;
    QCheckBox* CheckInsertEmptyRow;
    QCheckBox* CheckAddEOFLine;
    QCheckBox* CheckOnlyLogTHD;
    QCheckBox* CheckNoWindow;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void StepCount(int step);

    TProgramOptions& Options;
    bool LoggingRunning;
    std::function<void(int)> ApplyWindowLimit;
};
