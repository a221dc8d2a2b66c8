#pragma once

#include "frmDevicePage.h"

#include <QLabel>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <vector>

class QFrame;
class QGridLayout;
class QPushButton;
class QToolButton;
class TFormFerix600Form;

// What a page of the DC device window is built with: the window's page host and the logic form.
using TFerix600PageOwner = TPageOwner<TFormFerix600Form>;

// The base of every page of the DC device window: built in the window's PageHost, it reads and tells
// the logic form, never the window itself. The window calls the hooks for the page on show.
// The panels, value labels, lists and the confirmation are the framework's.
class TFrameFR6Page : public TFrameDevicePage {
    Q_OBJECT

public:
    explicit TFrameFR6Page(const TFerix600PageOwner& owner);

    TFormFerix600Form& Form() const { return Ferix600Logic; }
    // The word counts the family's reply table decodes the block at `start` with (TableCase).
    static std::vector<int> ReplyTableCounts(std::uint16_t start);

    virtual void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words);
    virtual void ShowCoilStatus(const QList<bool>& values);
    virtual void ShowInputStatus(const QList<bool>& values) { Q_UNUSED(values); }
    virtual void UpdatePageEnabling(bool running);
    virtual void ConnectionKnown(bool network) { Q_UNUSED(network); }
    virtual void LoadSettings() { }
    virtual void StoreSettings() { }

protected:
    void Queue(const QString& request);
    // A value preset: the label's number in an input dialog, then a 32-bit write at `reg`.
    void Preset(QLabel* label, const QString& unitMark, const char* caption, const char* prompt, std::uint16_t reg);
    void ToggleRelay(int relay, QLabel* state);
    // Shows or hides a value label of a panel together with its caption.
    static void ShowValue(QLabel* value, bool shown);
    // A device action beside the value in `row` of a panel (or at `column` of it).
    QPushButton* AddButton(QFrame* panel, int row, int column, const QString& caption, const QString& name);
    QToolButton* AddSpeedButton(
        QFrame* panel, int row, int column, const QString& name, const QString& caption, const QString& hint);
    // The cell (column, row) of a widget in its panel's grid.
    static QPoint CellOf(QWidget* value);
    // "Relay 1:" and "Relay 2:" with their states (LabelRO1, LabelRO2) and Control buttons
    // (SpeedRO1, SpeedRO2) that switch them after the question.
    void AddRelays(QFrame* panel);
    // The framework's value labels, in columns at least the design width (110 pixels at 8 pt, grown
    // with the text size) and never narrower than the value they show.
    QLabel* AddValue(QFrame* panel, const QString& caption, const QString& name, int columns = 2);
    TDeviceClickLabel* AddClickValue(QFrame* panel, const QString& caption, const QString& name, int columns = 2);
    // After the panels: their contents stand at the left, the room to the right stays free.
    void FinishPanels();
    void changeEvent(QEvent* event) override;
    // The panel of a settings page: a grid of titled groups, outside the framework's width cap so
    // that its groups take the room their texts need at every text size.
    QGridLayout* AddSettingsPanel();
    // A column of groups in the settings panel; each column keeps its groups at their own heights.
    static QGridLayout* AddSettingsColumn(QGridLayout* panel, int column);

    // Controls enabled while the connection polls.
    QList<QWidget*> DeviceActions;
    QLabel* LabelRO1 = nullptr;
    QLabel* LabelRO2 = nullptr;

private:
    void KeepValueColumn(QLabel* value);
    TFormFerix600Form& Ferix600Logic;
    QList<std::pair<QGridLayout*, int>> ValueColumns;
};

namespace Ferix600 {
// The grid a page's panel or a settings group is laid out in.
QGridLayout* GridOf(QWidget* panel);
} // namespace Ferix600
