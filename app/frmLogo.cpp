/*
 * Builds a fixed-size splash window from a scaled picture with a raised frame over it, and can
 * hold the caller in a loop that alternates event handling with short sleeps.
 */
#include "frmLogo.h"

#include "Clock.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <algorithm>

TFormLogo* FormLogo = nullptr;

TFormLogo::TFormLogo(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormLogo"));
    // Black background with a one-pixel border around the picture.
    setStyleSheet(QStringLiteral("#FormLogo { background: black; }"));
    setAutoFillBackground(true);
    const QSize picture = PictureSize();
    // A 514 x 303 picture gives a 516 x 305 window, so the label placed at (1, 1) leaves one pixel
    // free on each side.
    setFixedSize(picture + QSize(2, 2));

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(1, 1, picture.width(), picture.height());
    image->setPixmap(QPixmap(QStringLiteral(":/pictures/Logo.jpg")));
    image->setScaledContents(true);

    // Created after the label, so it stacks above the picture.
    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bevel->setGeometry(rect());
    bevel->setAttribute(Qt::WA_TransparentForMouseEvents);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFormLogo::WaitMilliseconds(int ms)
{
    Clock& clock = Clock::Current();
    const QDateTime end = clock.Now().addMSecs(ms);
    // With ms zero or negative the loop is not entered and no events are handled.
    while (clock.Now() < end) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
        // Sleeps at most 20 ms so that painting stays prompt: with 50 ms left it sleeps 20, with 5
        // left it sleeps 5. The lower bound of 1 covers an end time that passed during event
        // handling, when the difference is zero or negative.
        clock.Sleep(static_cast<int>(std::clamp<qint64>(clock.Now().msecsTo(end), 1, 20)));
    }
}
