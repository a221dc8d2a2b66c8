// The include graph of each family folder: the window names its pages (its page table) and the
// pages know the logic form, so neither the window nor the logic form may be reached back from what
// they include. A page that names its window, or a logic form that names a page or its window, ties
// a family into one knot that no unit of it can be read or built without; this fails on the first.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString SourceDir = QStringLiteral(LOGRIFT_SOURCE_DIR);

// A family folder's units (a header and its sources share a stem) and which of them each includes.
struct TFolderGraph {
    QHash<QString, QSet<QString>> Includes;
    QHash<QString, QString> HeaderText;
};

QString Stem(const QString& name)
{
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

TFolderGraph ReadFolder(const QString& folder)
{
    TFolderGraph graph;
    const QDir dir(SourceDir + QLatin1Char('/') + folder);
    const QStringList files = dir.entryList({ QStringLiteral("*.h"), QStringLiteral("*.cpp") }, QDir::Files);
    for (const QString& name : files)
        graph.Includes[Stem(name)];
    static const QRegularExpression include(
        QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""), QRegularExpression::MultilineOption);
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        if (name.endsWith(QLatin1String(".h")))
            graph.HeaderText[Stem(name)] = text;
        for (auto match = include.globalMatch(text); match.hasNext();) {
            const QString included = Stem(match.next().captured(1).section(QLatin1Char('/'), -1));
            if (included != Stem(name) && graph.Includes.contains(included))
                graph.Includes[Stem(name)].insert(included);
        }
    }
    return graph;
}

// The units that declare a class deriving from one of `bases` (a class name at the start of a base).
QStringList UnitsDeclaring(const TFolderGraph& graph, const QString& bases)
{
    const QRegularExpression declares(QStringLiteral("^class\\s+\\w+\\s*:[^{;]*\\bpublic\\s+(?:%1)\\b").arg(bases),
        QRegularExpression::MultilineOption);
    QStringList units;
    for (auto it = graph.HeaderText.cbegin(); it != graph.HeaderText.cend(); ++it)
        if (declares.match(it.value()).hasMatch())
            units << it.key();
    units.sort();
    return units;
}

// The units `from` reaches through its includes, itself left out unless a circle leads back to it.
QSet<QString> Reached(const TFolderGraph& graph, const QString& from)
{
    QSet<QString> seen;
    QStringList open = graph.Includes.value(from).values();
    while (!open.isEmpty()) {
        const QString unit = open.takeLast();
        if (seen.contains(unit))
            continue;
        seen.insert(unit);
        open += graph.Includes.value(unit).values();
    }
    return seen;
}

const char* const FamilyFolders[] = { "devices/ferix600", "devices/ombrel850", "devices/quorva", "devices/quorva_k",
    "devices/quorva_p", "devices/quorva_r" };

class SourceMap : public ::testing::TestWithParam<const char*> { };

TEST_P(SourceMap, NeitherTheWindowNorTheLogicFormIsReachedBackFromWhatTheyInclude)
{
    const TFolderGraph graph = ReadFolder(QString::fromLatin1(GetParam()));
    // The family's window: the framework's family window, or a window link of its own (the X-series).
    const QStringList windows = UnitsDeclaring(graph, QStringLiteral("TFamilyDeviceUI|TDeviceWindowLink"));
    const QStringList forms = UnitsDeclaring(graph, QStringLiteral("TFormDeviceLogic|TDeviceFormBase"));
    ASSERT_EQ(windows.size(), 1) << windows.join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(forms.size(), 1) << forms.join(QLatin1Char(' ')).toStdString();
    for (const QString& unit : windows + forms) {
        QStringList back;
        for (const QString& reached : Reached(graph, unit))
            if (Reached(graph, reached).contains(unit))
                back << reached;
        back.sort();
        EXPECT_TRUE(back.isEmpty()) << unit.toStdString() << " is in a circle with "
                                    << back.join(QLatin1Char(' ')).toStdString();
    }
}

// No unit of a family is in an include circle: the rule units (values, decoders, writes, the settings
// file) are read and built from what they include alone. A topic's decoders take the family's reply
// from a header of its own, not from the table that names them all.
TEST_P(SourceMap, NoUnitIsReachedBackFromWhatItIncludes)
{
    const TFolderGraph graph = ReadFolder(QString::fromLatin1(GetParam()));
    QStringList inCircle;
    for (auto it = graph.Includes.cbegin(); it != graph.Includes.cend(); ++it)
        if (Reached(graph, it.key()).contains(it.key()))
            inCircle << it.key();
    inCircle.sort();
    EXPECT_TRUE(inCircle.isEmpty()) << "in a circle: " << inCircle.join(QLatin1Char(' ')).toStdString();
}

// The logic form and its parts (the units named after it) tell no page: a page tells the device.
TEST_P(SourceMap, TheLogicFormIncludesNoPage)
{
    const TFolderGraph graph = ReadFolder(QString::fromLatin1(GetParam()));
    const QStringList forms = UnitsDeclaring(graph, QStringLiteral("TFormDeviceLogic|TDeviceFormBase"));
    ASSERT_EQ(forms.size(), 1);
    const QSet<QString> pages = [&] {
        static const QRegularExpression page(
            QStringLiteral("^class\\s+TFrame\\w*\\s*:"), QRegularExpression::MultilineOption);
        QSet<QString> units;
        for (auto it = graph.HeaderText.cbegin(); it != graph.HeaderText.cend(); ++it)
            if (page.match(it.value()).hasMatch())
                units.insert(it.key());
        return units;
    }();
    ASSERT_FALSE(pages.isEmpty());
    for (auto it = graph.Includes.cbegin(); it != graph.Includes.cend(); ++it) {
        if (!it.key().startsWith(forms.front()))
            continue;
        for (const QString& included : it.value())
            EXPECT_FALSE(pages.contains(included))
                << it.key().toStdString() << " includes the page " << included.toStdString();
    }
}

// The pages' layout engine is read and built from what it includes alone: it is in no include circle
// and reaches no page (a unit declaring a `TFrame` class), so that the page base can forward to it
// without the two growing into one knot again.
TEST(FrameworkSourceMap, ThePageLayoutReachesNoPage)
{
    const TFolderGraph graph = ReadFolder(QStringLiteral("framework"));
    const QString engine = QStringLiteral("PageLayout");
    ASSERT_TRUE(graph.Includes.contains(engine));
    const QSet<QString> reached = Reached(graph, engine);
    EXPECT_FALSE(reached.contains(engine)) << "PageLayout is in an include circle";
    static const QRegularExpression page(
        QStringLiteral("^class\\s+TFrame\\w*\\s*:"), QRegularExpression::MultilineOption);
    for (const QString& unit : reached)
        EXPECT_FALSE(page.match(graph.HeaderText.value(unit)).hasMatch())
            << "PageLayout reaches the page unit " << unit.toStdString();
}

// The framework's device units (the runtime library, named in `LOGRIFT_FRAMEWORK_RUNTIME` of the top
// CMakeLists.txt: the request book-keeping, the device base, the logic form base, the rule units) are in
// no include circle, so that each is read and built from what it includes alone.
TEST(FrameworkSourceMap, NoDeviceUnitIsReachedBackFromWhatItIncludes)
{
    QFile lists(SourceDir + QStringLiteral("/CMakeLists.txt"));
    ASSERT_TRUE(lists.open(QIODevice::ReadOnly));
    static const QRegularExpression runtimeList(QStringLiteral("set\\(LOGRIFT_FRAMEWORK_RUNTIME\\s+([^)]*)\\)"));
    const QRegularExpressionMatch match = runtimeList.match(QString::fromUtf8(lists.readAll()));
    ASSERT_TRUE(match.hasMatch());
    const QStringList units = match.captured(1).simplified().split(QLatin1Char(' '));
    const TFolderGraph graph = ReadFolder(QStringLiteral("framework"));
    ASSERT_GT(units.size(), 10);
    QStringList inCircle;
    for (const QString& unit : units) {
        EXPECT_TRUE(graph.Includes.contains(unit)) << "no unit " << unit.toStdString();
        if (Reached(graph, unit).contains(unit))
            inCircle << unit;
    }
    EXPECT_TRUE(inCircle.isEmpty()) << "in a circle: " << inCircle.join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Families, SourceMap, ::testing::ValuesIn(FamilyFolders), [](const ::testing::TestParamInfo<const char*>& info) {
        return QString::fromLatin1(info.param).section(QLatin1Char('/'), -1).toStdString();
    });

} // namespace
