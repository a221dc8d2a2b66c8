// The INI reader and the configuration read from it: any file loads, every value reads with every
// typed read, writing the text back and loading it again gives the same text, and without its unread
// lines the text reads whole.

#include "FuzzSupport.h"

#include "Config.h"
#include "IniFile.h"

#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    EnsureFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureFuzzApplication();
    const QString path = FuzzScratchFolder() + QStringLiteral("/Logrift.ini");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const IniFile ini(path);
    for (const QString& section : ini.ReadSections()) {
        ini.ReadSectionValues(section);
        for (const QString& key : ini.ReadSection(section)) {
            ini.ReadString(section, key, {});
            ini.ReadInteger(section, key, 0);
            ini.ReadBool(section, key, false);
            ini.ReadFloat(section, key, 0);
            ini.ReadDate(section, key, {});
            ini.ReadTime(section, key, {});
            ini.ReadDateTime(section, key, {});
        }
    }
    const QString text = ini.ToText();
    IniFile again;
    again.SetText(text);
    if (again.ToText() != text)
        std::abort();

    // Once the lines that could not be read are dropped, what is left reads whole.
    again.DropUnreadLines();
    IniFile dropped;
    dropped.SetText(again.ToText());
    if (!dropped.UnreadLines().isEmpty())
        std::abort();

    const TConfigFile config(path);
    config.DamageMessage();
    config.ReadOptions();
    config.ReadConnections();
    config.ReadDevices(FuzzScratchFolder() + QStringLiteral("/"));
    config.ReadSerialPortPaths();
    config.ReadExcelSheetMaxRow();
    return 0;
}
