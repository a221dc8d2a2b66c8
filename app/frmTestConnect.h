#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QTimer;
class TFormPortManager;

// The connection test window of the connect action: tests every connection of the Manager that has
// not been tested in this run, one per timer tick so that the window repaints between tests, and
// closes itself with OK after the last.
class TFormTestConnnetion : public QDialog {
    Q_OBJECT
public:
    explicit TFormTestConnnetion(TFormPortManager& manager, QWidget* parent = nullptr);

    int Total = 0;
    int Tested = 0;
    int NextIndex = 0;

    QProgressBar* ProgressBar;
    QLabel* LabelProgress;
    QLabel* LabelTested;
    QTimer* TimerTest;

    void TimerTestTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowTested();

    TFormPortManager& Manager;
};
