/*
 * Turns the reply events of a Modbus master into lines of text that a test can compare as a whole.
 * Small factories build the handlers, one factory per shape of reply, and the name passed to a
 * factory becomes the first word of its lines. The handlers keep pointers to the caller's log and
 * error kind, so both must stay alive for as long as the master can raise events. Handlers already
 * bound to these events are replaced.
 */
#include "ModbusEventLogFixture.h"

QString ModbusWords(const QVector<std::uint16_t>& Words)
{
    QStringList parts;
    // Padded with zeros to four digits: 0x1F becomes "001F".
    for (auto w : Words)
        parts << QStringLiteral("%1").arg(w, 4, 16, QLatin1Char('0')).toUpper();
    return parts.join(' ');
}

QString ModbusBits(const QVector<bool>& Bits)
{
    QString s;
    for (bool b : Bits)
        s += b ? '1' : '0';
    return s;
}

void LogModbusEvents(
    TSmModbusEvents& Master, const std::uint8_t& ErrorKind, QStringList& Log, std::function<void()> AfterResponse)
{
    QStringList* log = &Log;
    const auto bits = [log](const char* name) {
        return [log, name](QObject*, std::uint8_t s, std::uint16_t a, const QVector<bool>& v) {
            *log << QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(name)).arg(s).arg(a).arg(ModbusBits(v));
        };
    };
    const auto words = [log](const char* name) {
        return [log, name](QObject*, std::uint8_t s, std::uint16_t a, const QVector<std::uint16_t>& v) {
            *log << QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(name)).arg(s).arg(a).arg(ModbusWords(v));
        };
    };
    // Unlike the register lists, the value is lower-case hex without padding: 0x00FF is logged as
    // "ff".
    const auto single = [log](const char* name) {
        return [log, name](QObject*, std::uint8_t s, std::uint16_t a, std::uint16_t v) {
            *log << QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(name)).arg(s).arg(a).arg(v, 0, 16);
        };
    };
    const auto count = [log](const char* name) {
        return [log, name](QObject*, std::uint8_t s, std::uint16_t a, std::uint16_t n) {
            *log << QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(name)).arg(s).arg(a).arg(n);
        };
    };
    Master.OnF01Response = bits("F01");
    Master.OnF02Response = bits("F02");
    Master.OnF03Response = words("F03");
    Master.OnF04Response = words("F04");
    Master.OnF05Response = single("F05");
    Master.OnF06Response = single("F06");
    Master.OnF0FResponse = count("F0F");
    Master.OnF10Response = count("F10");
    Master.OnF6AResponse = count("F6A");
    Master.OnFB0Response = count("FB0");
    Master.OnFExResponse = [log](QObject*, std::uint8_t s, std::uint8_t f, int code) {
        *log << QStringLiteral("FEx %1 %2 %3").arg(s).arg(f).arg(code);
    };
    Master.OnExceptionResponse
        = [log](QObject*, std::uint8_t s, int code) { *log << QStringLiteral("Ex %1 %2").arg(s).arg(code); };
    // Read through the pointer when the event comes, so the line shows the kind of that moment,
    // not the one at binding.
    const std::uint8_t* kind = &ErrorKind;
    Master.OnResponseError = [log, kind](QObject*) { *log << QStringLiteral("error %1").arg(*kind); };
    Master.OnAfterResponse = [log, after = std::move(AfterResponse)](QObject*) {
        *log << QStringLiteral("after");
        // The default is an empty function, and calling that would throw.
        if (after)
            after();
    };
}
