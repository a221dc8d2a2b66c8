#pragma once

#include <QDialog>

class QLabel;
class QTextEdit;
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
    QTextEdit* MemoVersion;
    QLabel* LabelWWW;
    QPushButton* ButtonOk;

    void LabelWWWClick();

protected:
    void AlignVersions();
    bool eventFilter(QObject* watched, QEvent* event) override;
};
