#pragma once

#include <QWidget>

// The splash form: the program's picture in a borderless window on top of the others, centred on
// the screen, shown while the program starts.
class TFormLogo : public QWidget {
    Q_OBJECT
public:
    explicit TFormLogo(QWidget* parent = nullptr);

    // Returns when ms milliseconds have passed on the program clock. Only paint events are handled
    // meanwhile (no input), so the splash stays painted without the program doing anything else.
    void WaitMilliseconds(int ms);

    static QSize PictureSize() { return { 514, 303 }; }
};

// Global reference, set while the splash form exists.
extern TFormLogo* FormLogo;
