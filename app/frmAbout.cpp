#include "frmAbout.h"

#include "ShellOpen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TFormAbout::TFormAbout(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(tr("About"));

    ImageLogo = new QLabel(this);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setPixmap(QPixmap(QStringLiteral(":/pictures/Logo.jpg")).scaledToWidth(320, Qt::SmoothTransformation));
    MemoVersion = new QPlainTextEdit(VersionText(), this);
    MemoVersion->setObjectName(QStringLiteral("MemoVersion"));
    MemoVersion->setReadOnly(true);
    MemoVersion->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoVersion->setTabStopDistance(8 * MemoVersion->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    LabelWWW = new QLabel(WebAddress(), this);
    LabelWWW->setObjectName(QStringLiteral("LabelWWW"));
    LabelWWW->setCursor(Qt::PointingHandCursor);
    LabelWWW->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    LabelWWW->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // A plain text caption; the click is ours so that the caption itself is what opens.
    LabelWWW->setTextFormat(Qt::PlainText);
    LabelWWW->installEventFilter(this);
    ButtonOk = new QPushButton(tr("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(LabelWWW);
    bottom->addStretch();
    bottom->addWidget(ButtonOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ImageLogo);
    layout->addWidget(MemoVersion);
    layout->addLayout(bottom);

    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
}

QString TFormAbout::VersionText()
{
    return QStringList { QStringLiteral("Logrift:\t\tV3.6.7"), QString(50, QLatin1Char('-')),
        QStringLiteral("Quorva-R:\tV1.3.5"), QStringLiteral("Quorva-P:\t\tV1.7.5"),
        QStringLiteral("Quorva K:\tV1.11.1"), QStringLiteral("Quorva:\t\tV1.4.4"), QStringLiteral("Ferix600:\tV1.1.6"),
        QStringLiteral("Ombrel850:\tV1.2.3") }
        .join(QLatin1Char('\n'));
}

QString TFormAbout::WebAddress()
{
    return QStringLiteral("https://www.strandmere.example/");
}

void TFormAbout::LabelWWWClick()
{
    ShellOpen::OpenUrl(QUrl(LabelWWW->text()));
}

bool TFormAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LabelWWW && event->type() == QEvent::MouseButtonRelease) {
        LabelWWWClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
