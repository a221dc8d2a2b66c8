#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The About box: the program's version and that of each meter family's support, and the maker's
// web address, which opens in the default browser.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);

    static QString VersionText();
    static QString WebAddress();

    QLabel* ImageLogo;
    QPlainTextEdit* MemoVersion;
    QLabel* LabelWWW;
    QPushButton* ButtonOk;

    void LabelWWWClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
