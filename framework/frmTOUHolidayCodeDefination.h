#pragma once

#include "glbHolidayCodes.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;

// How one family's holiday-code dialog differs from another's: names and texts only.
struct THolidayCodeDialogStyle {
    const char* ObjectName; // the family's dialog class name, e.g. "TFormQKT_TOUHolidayCodeDefination"
    const char* GenerateButtonName; // "ButtonSetTOUHolidayCodeDefSettings" or "ButtonUpdateDevice"
    const char* PageUpdateButtonName; // the owner page's "Update Device" button, whose state Generate takes
    const char* FullYearsText; // the warning naming the years that reached 30 holidays; %s the years
    bool SaveLoadFirst = false; // buttons Save, Load, Generate, Close instead of Generate, Close, Save, Load
};

// The holiday-code definition dialog "TOU Holiday Code Defination" of every family with a ten-year
// holiday page. It edits the logic form's 50 holiday rules (the rows it is given), generates the
// page's ten year tables from them ("Generate"), and loads and saves the rules as a holiday-code
// file (section "Quorva-P5", which the device-settings files share).
//
// The owner page holds the edits Generate reads and writes, named alike in every family:
// "EditHolidayStartYear", "EditHolidayEndYear", "EditYearSettings1".."10", "EditHolidayNum1".."10",
// "EditYear0Hiliday1".."EditYear9Hiliday30".
class TFormTOUHolidayCodeDefination : public QDialog {
    Q_OBJECT

public:
    TFormTOUHolidayCodeDefination(QWidget& page, THolidayCodeRows& rows, const THolidayCodeDialogStyle& style);

    // The logic form's rows into the controls, and back (texts as typed, -1 for no choice).
    void LoadRows();
    void StoreRows();
    // The buttons.
    void ButtonGenerateClick();
    void ButtonLoadClick();
    void ButtonSaveClick();

    std::array<QLineEdit*, HolidayCodeRowCount> EditActualDate {};
    std::array<QComboBox*, HolidayCodeRowCount> CBHolidayCode {};
    std::array<QComboBox*, HolidayCodeRowCount> CBSched {};
    QPushButton* ButtonGenerate = nullptr;
    QPushButton* ButtonClose = nullptr;
    QPushButton* ButtonSave = nullptr;
    QPushButton* ButtonLoad = nullptr;

private:
    THolidayCodeRows ControlRows() const;
    void ShowRows(const THolidayCodeRows& rows);
    void ShowTableOnPage(const THolidayYearTable& table);
    QString PageText(const QString& name) const;

    QWidget& Page;
    THolidayCodeRows& Rows;
    THolidayCodeDialogStyle Style;
};
