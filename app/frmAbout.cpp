/*
 * Builds the About box and handles two events of its child widgets through one event filter. The
 * version text is plain text with tabs; AlignVersions measures it in the current font and sets the
 * tab stops, first from the constructor and again after each font change. A click on the address
 * label goes through LabelWWWClick to the browser.
 */
#include "frmAbout.h"

#include "ShellOpen.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

TFormAbout::TFormAbout(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(tr("About"));

    ImageLogo = new QLabel(this);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setPixmap(QPixmap(QStringLiteral(":/pictures/Logo.jpg")).scaledToWidth(320, Qt::SmoothTransformation));
    MemoVersion = new QTextEdit(this);
    MemoVersion->setAcceptRichText(false);
    MemoVersion->setPlainText(VersionText());
    MemoVersion->setObjectName(QStringLiteral("MemoVersion"));
    MemoVersion->setReadOnly(true);
    MemoVersion->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Needs the text in place, since it measures the lines of the document.
    AlignVersions();
    MemoVersion->installEventFilter(this);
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
    // Names are followed by one or two tabs, and the dashed line has none; AlignVersions relies on
    // both cases.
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
    // Opens what the label shows at the moment, not the constant, so a changed caption changes the
    // target.
    ShellOpen::OpenUrl(QUrl(LabelWWW->text()));
}

void TFormAbout::AlignVersions()
{
    // The names take one or two tabs, which no single tab width lines up for every font: each line
    // gets its own stops, its last tab standing one gap past the widest name.
    const QFontMetrics metrics(MemoVersion->font());
    QTextDocument* document = MemoVersion->document();
    int column = 0;
    // Lines without a tab are left out, otherwise the fifty dashes would push the versions far to
    // the right.
    for (QTextBlock line = document->begin(); line.isValid(); line = line.next())
        if (const qsizetype tab = line.text().indexOf(QLatin1Char('\t')); tab >= 0)
            column = std::max(column, metrics.horizontalAdvance(line.text().left(tab)));
    column += metrics.horizontalAdvance(QStringLiteral("  "));
    for (QTextBlock line = document->begin(); line.isValid(); line = line.next()) {
        const QString text = line.text();
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            continue;
        const int tabs = int(text.count(QLatin1Char('\t')));
        const int name = metrics.horizontalAdvance(text.left(tab));
        QList<QTextOption::Tab> stops;
        // Every tab but the last gets a stop one pixel further on, so it takes almost no room.
        // Example: if the widest name is 70 pixels and the gap 8, column is 78; a name of 50
        // pixels with two tabs gets stops at 51 and 78, one with a single tab only 78.
        for (int k = 1; k < tabs; ++k)
            stops += QTextOption::Tab(name + k, QTextOption::LeftTab);
        stops += QTextOption::Tab(column, QTextOption::LeftTab);
        QTextBlockFormat format = line.blockFormat();
        format.setTabPositions(stops);
        // Only the block format changes; the text keeps its tabs.
        QTextCursor(line).setBlockFormat(format);
    }
}

bool TFormAbout::eventFilter(QObject* watched, QEvent* event)
{
    // Not swallowed: the event goes on to the base class after the stops are renewed.
    if (watched == MemoVersion && event->type() == QEvent::FontChange)
        AlignVersions();
    if (watched == LabelWWW && event->type() == QEvent::MouseButtonRelease) {
        LabelWWWClick();
        // Ends the event here, so the label does not handle the release as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
