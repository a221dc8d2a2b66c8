#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class MeterSim;
class QSocketNotifier;
class QTimer;

// Modbus RTU on a pseudo-terminal made in this process. The program opens the slave side by its path;
// the simulator reads and writes the master side from the event loop. A request ends where its
// function code says it ends, or, for codes of unknown length, at a silence on the line.
class SimRtuPort : public QObject {
    Q_OBJECT
public:
    explicit SimRtuPort(MeterSim* sim);
    ~SimRtuPort() override;

    bool Open();
    QString Path() const { return SlavePath; }
    QString ErrorText() const { return Error; }

    // Silence that ends a frame of unknown length or discards a damaged one.
    static constexpr int SilenceMs = 20;

private:
    void ReadMaster();
    void ParseFrames();
    void SilenceElapsed();
    void Serve(const QByteArray& frame);
    void Write(const QByteArray& bytes);
    void FlushOutput();
    void Close();

    MeterSim* Sim;
    int MasterFd = -1;
    int SlaveFd = -1; // held open so the master side never sees a hang-up while no program has the port open
    QString SlavePath;
    std::unique_ptr<QSocketNotifier> ReadNotifier; // closed before the descriptor
    std::unique_ptr<QSocketNotifier> WriteNotifier;
    QTimer* Silence;
    QByteArray Input;
    QByteArray Output;
    QString Error;
};
