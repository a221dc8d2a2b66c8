#include "Ferix600Family.h"
#include "Ombrel850Family.h"
#include "ProgramStart.h"
#include "QuorvaFamily.h"
#include "QuorvaKFamily.h"
#include "QuorvaPFamily.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Logrift"));
    QApplication::setOrganizationName(QStringLiteral("Strandmere"));
    // The meter families built into the program.
    RegisterQuorvaKFamily();
    RegisterQuorvaPFamily();
    RegisterFerix600Family();
    RegisterQuorvaFamily();
    RegisterOmbrel850Family();

    std::unique_ptr<TFormOrblink> main = StartProgram(QApplication::arguments().mid(1));
    if (!main)
        return 0;
    main->show();
    return QApplication::exec();
}
