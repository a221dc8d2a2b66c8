// metersim: serves simulated meters over Modbus TCP on 127.0.0.1 and/or Modbus RTU on a
// pseudo-terminal, until interrupted.
//
//   metersim --tcp 1502 --unit 1 --profile QuorvaK
//   metersim --rtu --unit 1,2 --profile Generic --verbose
//   metersim --tcp 1502 --map meter.ini --fixed
// Measured values are live (the meter measures once a second, energies rise) unless --fixed is
// given, which freezes them at one instant.
#include "MeterSim.h"
#include "SimMapFile.h"
#include "SimProfiles.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

// Exit code 2 means the command line, a profile or a map was refused; 1 means a transport could
// not be started. The units are filled and the value mode is set before a transport opens, so a
// client does not meet a half-prepared meter.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("metersim"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated Modbus meters for trying Logrift without a meter.\n\n"
                       "Each unit serves a meter profile with live measured values: voltages near 230 V,\n"
                       "currents, powers that agree with the power factor, 50 Hz, energies that rise\n"
                       "with the power, demand, THD and spectra, measured anew every second.\n\n"
                       "Profiles (--profile <name>[:<model>[:<firmware>]]; default QuorvaK):\n")
        + SimProfileHelp());
    parser.addHelpOption();
    const QCommandLineOption tcp(QStringLiteral("tcp"),
        QStringLiteral("Serve Modbus TCP on 127.0.0.1:<port> (0: any free port)."), QStringLiteral("port"));
    const QCommandLineOption rtu(
        QStringLiteral("rtu"), QStringLiteral("Serve Modbus RTU on a new pseudo-terminal; its path is printed."));
    const QCommandLineOption units(QStringLiteral("unit"),
        QStringLiteral("Unit ids to simulate, e.g. 1 or 1,2,5 (default 1)."), QStringLiteral("ids"),
        QStringLiteral("1"));
    const QCommandLineOption profile(QStringLiteral("profile"),
        QStringLiteral("Fill each unit from a profile: %1; a model may follow after ':'.")
            .arg(SimProfileNames().join(QStringLiteral(", "))),
        QStringLiteral("name"));
    const QCommandLineOption map(
        QStringLiteral("map"), QStringLiteral("Load a register map file into each unit."), QStringLiteral("file"));
    const QCommandLineOption fixed(QStringLiteral("fixed"),
        QStringLiteral("Serve fixed values: the meter measures one instant and serves it from then on\n"
                       "(settings, presets and a clock set still take effect)."));
    const QCommandLineOption verbose(QStringLiteral("verbose"), QStringLiteral("Print every request."));
    parser.addOptions({ tcp, rtu, units, profile, map, fixed, verbose });
    // parse() leaves errors and help to this code, where process() would handle both and exit by
    // itself. That keeps the program's own prefix and exit code 2, and it is why --help is looked
    // up by hand below. An unknown option given along with --help is reported as an error.
    if (!parser.parse(QCoreApplication::arguments())) {
        err << "metersim: " << parser.errorText() << " (see metersim --help)\n";
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);

    QList<int> ids;
    // Blanks around an id are allowed, but an empty part is not a number: "1, 2" gives two units,
    // while "1,,2" is refused.
    for (const QString& part : parser.value(units).split(QLatin1Char(','))) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        // Modbus serial addresses run from 1 to 247; 0 is the broadcast address and cannot name a
        // unit.
        if (!ok || id < 1 || id > 247) {
            err << "metersim: unit ids are 1 to 247: " << part << "\n";
            return 2;
        }
        ids.append(id);
    }

    MeterSim sim;
    sim.SetLogLimit(0); // runs for hours: keep no history, only print when asked
    // A newcomer who names neither a profile nor a map gets the newest Quorva K.
    const bool useProfile = parser.isSet(profile) || !parser.isSet(map);
    const QString profileText = parser.isSet(profile) ? parser.value(profile) : QStringLiteral("QuorvaK");
    for (int id : ids) {
        sim.AddUnit(id);
        if (useProfile) {
            // Only the first colon splits here: "name:model:firmware" gives the name and
            // "model:firmware", which goes on to ApplySimProfile in one piece. Without a colon the
            // model is empty.
            const QString name = profileText.section(QLatin1Char(':'), 0, 0);
            const QString model = profileText.section(QLatin1Char(':'), 1);
            QString why;
            if (!ApplySimProfile(sim, id, name, model, &why)) {
                err << "metersim: " << why << "\n";
                return 2;
            }
        }
        QString why;
        // The map comes after the profile, so with both options it is loaded into a unit that the
        // profile has already filled.
        if (parser.isSet(map) && !LoadSimMap(sim, id, parser.value(map), &why)) {
            err << "metersim: " << why << "\n";
            return 2;
        }
    }

    if (!parser.isSet(tcp) && !parser.isSet(rtu)) {
        err << "metersim: choose --tcp <port> and/or --rtu\n";
        return 2;
    }

    // Fixed values are the live meter's of one instant, served from then on; with a map, the
    // registers stay as the map put them.
    sim.SetLiveValues(!parser.isSet(fixed) || !parser.isSet(map));
    // Together with the call above this gives three cases: without --fixed values are live and
    // time runs; with --fixed alone they are live but time stands still; with --fixed and --map
    // live values are off, even if a profile is named too.
    sim.SetLiveTimeFrozen(parser.isSet(fixed));

    if (parser.isSet(tcp)) {
        bool ok = false;
        const uint port = parser.value(tcp).toUInt(&ok);
        // The range is checked before the cast to 16 bits, which would otherwise turn 70000 into
        // 4464 and listen there. Negative numbers already fail in toUInt.
        if (!ok || port > 65535) {
            err << "metersim: not a port: " << parser.value(tcp) << "\n";
            return 2;
        }
        if (!sim.StartTcp(static_cast<std::uint16_t>(port))) {
            err << "metersim: cannot listen on 127.0.0.1:" << port << ": " << sim.LastError() << "\n";
            // The suggested port is the next one up, 1503 after 1502. After 65535 there is none,
            // so 1502 is offered instead.
            if (sim.TcpPortInUse())
                err << "Another program (perhaps a metersim started before) serves that port: stop it (Ctrl+C in "
                       "its terminal), or start this one on another port (--tcp "
                    << (port < 65535 ? port + 1 : 1502) << ") and give Logrift's connection that port.\n";
            return 1;
        }
        // The port is asked from the simulator because --tcp 0 leaves the choice open, and this
        // line is how the user learns it. Qt::endl also flushes, so the line shows at once even
        // when the output goes to a pipe.
        out << "Modbus TCP on 127.0.0.1:" << sim.TcpPort() << Qt::endl;
    }
    // Both transports may run together, serving the same units. If this one fails the program
    // ends, even though TCP is already listening.
    if (parser.isSet(rtu)) {
        if (!sim.StartRtu()) {
            err << "metersim: cannot create a pseudo-terminal: " << sim.LastError() << "\n";
            return 1;
        }
        out << "Modbus RTU on " << sim.RtuPath() << Qt::endl;
    }
    // The lambda holds a reference to out, which is declared before sim and therefore outlives it.
    if (parser.isSet(verbose))
        QObject::connect(&sim, &MeterSim::RequestReceived, [&out](const QString& text) { out << text << Qt::endl; });
    return app.exec();
}
