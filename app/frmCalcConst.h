#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

// "Calculate Pulse Constant": from the PT and CT ratios, the largest primary power and the pulse
// timing of a meter's energy pulse output, the largest and smallest pulse constants that the output
// can follow, and the conversion of one constant between the secondary and the primary side.
// An ordinary window that keeps its fields between uses; it talks to no device.
class TFormCalcConst : public QDialog {
    Q_OBJECT
public:
    explicit TFormCalcConst(QWidget* parent = nullptr);

    void ButtonCalcConstClick();
    void ButtonUpdateClick();

    // The conversion field left last: 0 none, 1 the primary field, 2 the secondary field.
    int LastEdited = 0;

    QLineEdit* EditPT1 = nullptr;
    QLineEdit* EditPT2 = nullptr;
    QLineEdit* EditCT1 = nullptr;
    QLineEdit* EditCT2 = nullptr;
    QLineEdit* EditMaxPower1 = nullptr;
    QLineEdit* EditMaxPower2 = nullptr;
    QLineEdit* EditPulseWidth = nullptr;
    QLineEdit* EditMinInterval = nullptr;
    QLineEdit* EditMaxPulseConst2 = nullptr;
    QLineEdit* EditMinPulseConst2 = nullptr;
    QLineEdit* EditMaxPulseConst1 = nullptr;
    QLineEdit* EditMinPulseConst1 = nullptr;
    QLineEdit* EditCurPulseConst2 = nullptr;
    QLineEdit* EditCurPulseConst1 = nullptr;
    QPushButton* ButtonCalcConst = nullptr;
    QPushButton* ButtonUpdate = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Each step either gives its number or has told the user why not.
    std::optional<double> ReadFloat(const QLineEdit* edit);
    std::optional<double> ReadInt(const QLineEdit* edit);
    std::optional<double> Divide(double dividend, double divisor);
    std::optional<double> Ratio();
    void Fail(const QString& text);
};
