#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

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
    // Opens an address with the desktop's default handler; tests replace it.
    static std::function<bool(const QUrl&)>& UrlOpener();

    QLabel* ImageLogo;
    QPlainTextEdit* MemoVersion;
    QLabel* LabelWWW;
    QPushButton* ButtonOk;

    void LabelWWWClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
