// helpdoc: lays the user guide (Markdown text) out as a PDF, run by the build to make "Logrift.pdf".
//
//   helpdoc docs/guide/Logrift.md build/release/bin/Logrift.pdf
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextStream>

int main(int argc, char** argv)
{
    // Build machines have no display: lay the text out off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 3) {
        err << "usage: helpdoc <guide.md> <output.pdf>\n";
        return 2;
    }
    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly)) {
        err << "helpdoc: cannot read " << args[1] << ": " << source.errorString() << "\n";
        return 1;
    }
    const QString text = QString::fromUtf8(source.readAll());

    // Written beside the target and renamed over it, so a failed build never leaves half a file.
    QSaveFile target(args[2]);
    if (!target.open(QIODevice::WriteOnly)) {
        err << "helpdoc: cannot write " << args[2] << ": " << target.errorString() << "\n";
        return 1;
    }
    {
        QPdfWriter pdf(&target);
        pdf.setTitle(QStringLiteral("Logrift User Guide"));
        pdf.setCreator(QStringLiteral("Logrift"));
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(
            QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter));

        QTextDocument doc;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(10);
        doc.setDefaultFont(font);
        doc.setDefaultStyleSheet(QStringLiteral("code, pre { font-family: 'DejaVu Sans Mono'; }"));
        doc.setMarkdown(text);
        // QTextDocument pages it for the writer's page and numbers the pages.
        doc.print(&pdf);
    }
    if (!target.commit()) {
        err << "helpdoc: cannot write " << args[2] << ": " << target.errorString() << "\n";
        return 1;
    }
    return 0;
}
