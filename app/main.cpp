#include "Ferix600Family.h"
#include "Ombrel850Family.h"
#include "ProgramStart.h"
#include "PromptDialogs.h"
#include "QuorvaFamily.h"
#include "QuorvaKFamily.h"
#include "QuorvaPFamily.h"
#include "QuorvaRFamily.h"
#include "TerminationSignals.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Logrift"));
    QApplication::setOrganizationName(QStringLiteral("Strandmere"));
    InstallPromptDialogs();
    // The meter families built into the program.
    RegisterQuorvaKFamily();
    RegisterQuorvaPFamily();
    RegisterFerix600Family();
    RegisterQuorvaFamily();
    RegisterOmbrel850Family();
    RegisterQuorvaRFamily();

    const QStringList arguments = QApplication::arguments().mid(1);
    QString refusal;
    std::unique_ptr<TFormOrblink> main = StartProgram(arguments, QString(), &refusal);
    if (!main)
        return RefuseStart(refusal, arguments);
    main->show();
    // A stop by the system ends logging as Stop does, so that no row stays outside its file.
    StopOnTerminationSignals([&main](int) { main->StopAtSystemRequest(); });
    return QApplication::exec();
}
