#pragma once

// What the master fuzz targets share: the request put to the replies they are fed (one of each function
// code the masters decode, under both rule sets, or a text taken from the input itself), and the exchange
// that feeds the input back in chunks and runs the master's own state machine to its end.

#include "FuzzSupport.h"

#include "SmModbusEvents.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

inline QString FuzzRequestText(FuzzInput& in)
{
    static const std::array<const char*, 20> texts { "01,03,10,00,00,1D", "01,04,00,00,00,08", "01,01,00,00,00,13",
        "01,02,00,10,00,25", "01,05,00,01,FF,00", "01,06,10,00,00,05", "01,0F,00,00,00,0A,02,FF,03",
        "01,10,10,00,00,02,04,00,01,00,02", "01,14,07,06,00,01,00,00,00,02",
        "01,15,0D,06,00,01,00,00,00,02,12,34,56,78", "01,28,00,00,00,04", "01,29,00,00,00,02,04,01,02,03,04",
        "01,83,00,00,00,04", "01,85,00,01,FF,00", "01,91", "01,B0,10,00,00,01,02,00,07", "01,6A,10,00,00,01,02,00,07",
        "01,C3,00,00", "01,C4", "00,06,10,00,00,05" };
    const std::uint8_t pick = in.Byte();
    if (pick < texts.size())
        return QString::fromLatin1(texts[pick]);
    return QString::fromLatin1(in.Bytes(in.Byte() % 64));
}

// Every event a master raises is counted, so each handler is wired and reached.
inline int FuzzMasterEvents = 0;

inline void CountMasterEvents(TSmModbusEvents& e)
{
    auto count = [](auto&&...) { ++FuzzMasterEvents; };
    e.OnResponseError = count;
    e.OnF01Response = count;
    e.OnF02Response = count;
    e.OnF03Response = count;
    e.OnF04Response = count;
    e.OnF05Response = count;
    e.OnF06Response = count;
    e.OnF0FResponse = count;
    e.OnF10Response = count;
    e.OnF14Response = count;
    e.OnF15Response = count;
    e.OnF28Response = count;
    e.OnF29Response = count;
    e.OnF83Response = count;
    e.OnF85Response = count;
    e.OnF91Response = count;
    e.OnFB0Response = count;
    e.OnF6AResponse = count;
    e.OnFC3Response = count;
    e.OnFC4Response = count;
    e.OnAfterResponse = count;
    e.OnExceptionResponse = count;
}

// Puts the request to the master and feeds the rest of the input back as the reply: chunks of the sizes it
// names, after frame(reply, cuts) has made the line's framing right where the target asks for it (cuts are
// the chunk ends; bytes frame adds past the last cut come as one more chunk). The exchange then runs through
// the master's own timers to its end.
template <class Master, class Frame>
void RunFuzzExchange(Master& master, FuzzInput& in, const QString& request, Frame frame)
{
    CountMasterEvents(master);
    master.OnQueryData = [&request](QObject*, QString& text) { text = request; };
    if (!master.StartQuerying(false))
        return;
    QByteArray reply;
    QList<int> cuts;
    while (!in.Empty()) {
        const int n = in.Byte() % 32;
        reply += in.Bytes(static_cast<std::size_t>(n));
        cuts << int(reply.size());
    }
    frame(reply, cuts);
    int from = 0;
    for (int cut : cuts) {
        master.CommReceiveData(reply.mid(from, cut - from));
        from = cut;
    }
    if (from < reply.size())
        master.CommReceiveData(reply.mid(from));
    RunEventsUntil([&master] { return !master.Querying; });
    master.AbortQuerying();
}
