// The written map keeps up with the tree: every path that docs/decisions.md and docs/layout.md name
// exists, every test an entry says checks it is a test of the suite, and every unit of a family
// folder is described by a row of the family table. A file renamed, a test merged away or a unit
// added without a row fails here, so the map cannot drift unnoticed.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

const QString SourceDir = QStringLiteral(LOGRIFT_SOURCE_DIR);

QString SourceText(const QString& path)
{
    QFile file(SourceDir + QLatin1Char('/') + path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every file of the source tree, as a path relative to it; build trees and hidden folders are left out.
const QStringList& SourceFiles()
{
    static const QStringList files = [] {
        QStringList list;
        QStringList folders { QString() };
        while (!folders.isEmpty()) {
            const QString folder = folders.takeLast();
            const QDir dir(SourceDir + QLatin1Char('/') + folder);
            const QString prefix = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
            for (const QString& name : dir.entryList(QDir::Files)) {
                list << prefix + name;
            }
            for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                if (!(folder.isEmpty() && name.startsWith(QLatin1String("build")))) {
                    folders << prefix + name;
                }
            }
        }
        return list;
    }();
    return files;
}

QString Stem(const QString& path)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QRegularExpression Wildcard(const QString& pattern)
{
    return QRegularExpression(
        QRegularExpression::wildcardToRegularExpression(pattern, QRegularExpression::UnanchoredWildcardConversion)
            .prepend(QLatin1Char('^'))
            .append(QLatin1Char('$')));
}

// A name that stands for a family of names ("devices/<family>/glb*.cpp", "...Fields.h") names no file.
bool IsPlaceholder(const QString& token)
{
    return token.contains(QLatin1Char('<')) || token.contains(QLatin1String("...")) || token.contains(QChar(0x2026));
}

bool LooksLikePath(const QString& token)
{
    static const QRegularExpression extension(QStringLiteral("\\.(cpp|h|md|sh|txt|json|py|supp|cmake)$"));
    return !token.contains(QLatin1Char(' ')) && !token.contains(QLatin1String("::"))
        && !token.startsWith(QLatin1Char('<')) && (token.contains(QLatin1Char('/')) || token.contains(extension));
}

// Every name a document may use for a file or folder of the tree: the path, the path without its
// extension, the bare file name and its stem, and every folder that holds a file.
const QSet<QString>& KnownNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> known;
        for (const QString& file : SourceFiles()) {
            const QString name = file.section(QLatin1Char('/'), -1);
            known << file << name << Stem(file) << file.left(file.size() - name.size()) + Stem(file);
            for (QString parent = file.section(QLatin1Char('/'), 0, -2); !parent.isEmpty();
                 parent = parent.contains(QLatin1Char('/')) ? parent.section(QLatin1Char('/'), 0, -2) : QString()) {
                known << parent;
            }
        }
        return known;
    }();
    return names;
}

// A path as the documents write it: a folder ("tests/fuzz/", "devices/*"), a file with or without its
// extension ("app/frmLogo"), a pattern ("devices/quorva_k/frmQK*_*.cpp"), or a bare file name found anywhere.
bool PathExists(const QString& token)
{
    const QString path = token.endsWith(QLatin1Char('/')) ? token.chopped(1) : token;
    if (!path.contains(QLatin1Char('*'))) {
        return KnownNames().contains(path);
    }
    const QRegularExpression match = Wildcard(path);
    for (const QString& name : KnownNames()) {
        if (name.contains(QLatin1Char('/')) == path.contains(QLatin1Char('/')) && match.match(name).hasMatch()) {
            return true;
        }
    }
    return false;
}

// The units of a folder (a header and its sources share a stem), its own files only, not its sub-folders'.
QStringList FolderUnits(const QString& folder)
{
    static const QRegularExpression code(QStringLiteral("\\.(cpp|h)$"));
    QStringList units;
    for (const QString& file : SourceFiles()) {
        if (file.section(QLatin1Char('/'), 0, -2) == folder && code.match(file).hasMatch()
            && !units.contains(Stem(file))) {
            units << Stem(file);
        }
    }
    return units;
}

// The units a name of the key stands for, as a pattern of stems: "frmQK*_*.cpp" -> "frmQK*_*",
// "...TouFields" -> "*TouFields"; empty for a class ("TFerix600Fields" is named beside its unit).
QString UnitPattern(QString token)
{
    static const QRegularExpression classes(QStringLiteral("^T[A-Z]"));
    token.replace(QLatin1String("..."), QLatin1String("*")).replace(QChar(0x2026), QLatin1Char('*'));
    const QString name = token.section(QLatin1Char('/'), -1);
    return classes.match(name).hasMatch() ? QString() : Stem(name);
}

// The paragraphs of a Markdown text that begin with a bold label, e.g. "**Where.**", each on one line.
QStringList Paragraphs(const QString& text, const QString& label)
{
    QStringList found;
    for (const QString& paragraph : text.split(QRegularExpression(QStringLiteral("\\n\\s*\\n")))) {
        if (paragraph.startsWith(label)) {
            found << QString(paragraph).replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
    }
    return found;
}

QStringList Quoted(const QString& text)
{
    QStringList tokens;
    static const QRegularExpression code(QStringLiteral("`([^`]+)`"));
    for (auto it = code.globalMatch(text); it.hasNext();) {
        tokens << it.next().captured(1);
    }
    return tokens;
}

// The suite's tests as GoogleTest names them: suite -> test names, read from the test sources.
const QHash<QString, QSet<QString>>& SuiteTests()
{
    static const QHash<QString, QSet<QString>> suites = [] {
        QHash<QString, QSet<QString>> tests;
        static const QRegularExpression macro(
            QStringLiteral("\\b(?:TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\s*\\(\\s*(\\w+)\\s*,\\s*(\\w+)\\s*\\)"));
        for (const QString& file : SourceFiles()) {
            if (!file.startsWith(QLatin1String("tests/"))
                || !(file.endsWith(QLatin1String(".cpp")) || file.endsWith(QLatin1String(".h")))) {
                continue;
            }
            for (auto it = macro.globalMatch(SourceText(file)); it.hasNext();) {
                const auto m = it.next();
                tests[m.captured(1)].insert(m.captured(2));
            }
        }
        return tests;
    }();
    return suites;
}

bool IsTestName(const QString& name)
{
    for (const QSet<QString>& names : SuiteTests()) {
        if (names.contains(name)) {
            return true;
        }
    }
    return false;
}

// Every word of the code (sources, headers, build and script files): the names a class, a function,
// a target or a variable of the tree can have.
const QSet<QString>& CodeWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> known;
        static const QRegularExpression code(QStringLiteral("\\.(cpp|h|txt|cmake|sh|py)$"));
        static const QRegularExpression word(QStringLiteral("[A-Za-z_]\\w*"));
        for (const QString& file : SourceFiles()) {
            if (!code.match(file).hasMatch()) {
                continue;
            }
            for (auto it = word.globalMatch(SourceText(file)); it.hasNext();) {
                known.insert(it.next().captured());
            }
        }
        return known;
    }();
    return words;
}

// A unit is named by its prefix ("frmQuorvaKForm", "glbTou*"): such a name is a file of the tree.
bool IsUnitName(const QString& token)
{
    static const QRegularExpression unit(QStringLiteral("^(frm|glb|cst|Sm)[A-Z*][\\w*]*$"));
    return unit.match(token).hasMatch();
}

// The names a table of `section` defines in its first two columns (a prefix, a short form, the pieces
// a name is made of), not names of the tree.
QSet<QString> DefinedNames(const QString& text, const QString& section)
{
    QSet<QString> names;
    const QString body = text.section(section, 1).section(QStringLiteral("\n## "), 0, 0);
    for (const QString& line : body.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('|'))) {
            for (const QString& name : Quoted(line.section(QLatin1Char('|'), 1, 2))) {
                names.insert(name);
            }
        }
    }
    return names;
}

TEST(DocsMap, EveryPathTheDecisionsAndTheKeyNameExists)
{
    ASSERT_FALSE(SourceFiles().isEmpty());
    const QString decisions = SourceText(QStringLiteral("docs/decisions.md"));
    const QString layout = SourceText(QStringLiteral("docs/layout.md"));
    ASSERT_FALSE(decisions.isEmpty());
    ASSERT_FALSE(layout.isEmpty());
    int checked = 0;
    for (const QString& where : Paragraphs(decisions, QStringLiteral("**Where.**"))) {
        for (const QString& token : Quoted(where)) {
            if ((LooksLikePath(token) || IsUnitName(token)) && !IsPlaceholder(token)) {
                ++checked;
                EXPECT_TRUE(PathExists(token)) << "docs/decisions.md names " << token.toStdString()
                                               << " under Where, and no such file is in the tree";
            }
        }
    }
    for (const QString& token : Quoted(layout)) {
        if (LooksLikePath(token) && !IsPlaceholder(token)) {
            ++checked;
            EXPECT_TRUE(PathExists(token))
                << "docs/layout.md names " << token.toStdString() << ", and no such file is in the tree";
        }
    }
    std::printf("paths checked: %d\n", checked);
    EXPECT_GT(checked, 100);
}

// Beside its paths, the key names units ("glbQuorvaKAlarms", "LoggingRun", "glbTou*"), classes,
// functions and build targets: a unit name is a file of the tree, any other name a file or a word of
// the code ("TFormDevice", "TFormDeviceLogic::NextCyclicCommand", "lr_framework_runtime").
TEST(DocsMap, EveryUnitAndNameTheKeyUsesExists)
{
    const QString layout = SourceText(QStringLiteral("docs/layout.md"));
    ASSERT_FALSE(CodeWords().isEmpty());
    const QSet<QString> defined
        = DefinedNames(layout, QStringLiteral("## Prefixes")) + DefinedNames(layout, QStringLiteral("## Short forms"));
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][\\w*]*(::[A-Za-z_]\\w*)?(\\(\\))?$"));
    int units = 0;
    int names = 0;
    for (const QString& token : Quoted(layout)) {
        if (LooksLikePath(token) || IsPlaceholder(token) || defined.contains(token) || !name.match(token).hasMatch()) {
            continue;
        }
        if (IsUnitName(token)) {
            ++units;
            EXPECT_TRUE(PathExists(token))
                << "docs/layout.md names the unit " << token.toStdString() << ", and no such file is in the tree";
            continue;
        }
        ++names;
        const QString bare = token.endsWith(QLatin1String("()")) ? token.chopped(2) : token;
        bool known = token.contains(QLatin1Char('*')) ? PathExists(bare) : KnownNames().contains(bare);
        if (!known && !bare.contains(QLatin1Char('*'))) {
            known = true;
            for (const QString& part : bare.split(QStringLiteral("::"))) {
                known = known && CodeWords().contains(part);
            }
        }
        EXPECT_TRUE(known) << "docs/layout.md names " << token.toStdString()
                           << ", which is neither a file of the tree nor a name in its code";
    }
    std::printf("unit names checked: %d, other names checked: %d\n", units, names);
    EXPECT_GT(units, 100);
}

// "Checked by" names tests as `Suite.Name`, as `Suite` (`Name`, `Name`), or as a suite alone.
TEST(DocsMap, EveryTestAnEntryIsCheckedByIsATestOfTheSuite)
{
    const QString decisions = SourceText(QStringLiteral("docs/decisions.md"));
    ASSERT_FALSE(SuiteTests().isEmpty());
    static const QRegularExpression pair(QStringLiteral("^([A-Za-z_]\\w*)\\.([A-Za-z_]\\w*)$"));
    static const QRegularExpression identifier(QStringLiteral("^[A-Z]\\w*$"));
    static const QRegularExpression group(QStringLiteral("`([A-Za-z_]\\w*)`\\s*\\(([^)]*)\\)"));
    int checked = 0;
    for (const QString& paragraph : Paragraphs(decisions, QStringLiteral("**Checked by.**"))) {
        for (auto it = group.globalMatch(paragraph); it.hasNext();) {
            const auto m = it.next();
            const QString suite = m.captured(1);
            if (!SuiteTests().contains(suite)) {
                continue; // reported below as a name that is no suite
            }
            for (const QString& name : Quoted(m.captured(2))) {
                if (identifier.match(name).hasMatch()) {
                    ++checked;
                    EXPECT_TRUE(SuiteTests()[suite].contains(name))
                        << "docs/decisions.md: " << suite.toStdString() << " has no test " << name.toStdString();
                }
            }
        }
        for (const QString& token : Quoted(paragraph)) {
            if (const auto m = pair.match(token); m.hasMatch() && !LooksLikePath(token)) {
                ++checked;
                EXPECT_TRUE(SuiteTests().value(m.captured(1)).contains(m.captured(2)))
                    << "docs/decisions.md is checked by " << token.toStdString() << ", which is no test of the suite";
            } else if (identifier.match(token).hasMatch()) {
                ++checked;
                EXPECT_TRUE(SuiteTests().contains(token) || IsTestName(token))
                    << "docs/decisions.md is checked by " << token.toStdString()
                    << ", which is neither a test suite nor a test of the suite";
            }
        }
    }
    std::printf("test names checked: %d\n", checked);
    EXPECT_GT(checked, 100);
}

// The family table of docs/layout.md has a row "folder" naming each column's folder; every unit
// (file name without extension) of that folder is a name of its column or matches one of its patterns
// ("frmQK*_*.cpp", "...TouFields"), or the prefix table's names; and every unit the column names is
// in that folder. A name covers itself only: a new unit needs its row even when it shares a beginning.
TEST(DocsMap, EveryUnitOfAFamilyFolderHasARowThatDescribesIt)
{
    const QString layout = SourceText(QStringLiteral("docs/layout.md"));
    const QString section
        = layout.section(QStringLiteral("## A family folder"), 1).section(QStringLiteral("\n## "), 0, 0);
    ASSERT_FALSE(section.isEmpty());
    QList<QStringList> rows;
    for (const QString& line : section.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('|')) && !line.startsWith(QLatin1String("|---"))) {
            QStringList cells = line.split(QLatin1Char('|'));
            rows << cells.mid(1, cells.size() - 2);
        }
    }
    QStringList folders;
    for (const QStringList& row : rows) {
        if (row.value(0).trimmed() == QLatin1String("folder")) {
            for (int column = 1; column < row.size(); ++column) {
                folders << Quoted(row[column]).value(0);
            }
        }
    }
    ASSERT_EQ(folders.size(), 6) << "the family table has no row \"folder\" naming six family folders";
    // What the prefix table says every family folder holds.
    const QStringList everyFamily = { QStringLiteral("*Family") };
    int units = 0;
    for (int column = 0; column < folders.size(); ++column) {
        QList<QRegularExpression> names;
        for (const QString& pattern : everyFamily) {
            names << Wildcard(pattern);
        }
        QStringList columnUnits;
        for (const QStringList& row : rows) {
            for (const QString& token : Quoted(row.value(column + 1))) {
                // A path (the simulated meter's units in sim/) names a unit of another folder.
                if (const QString unit = UnitPattern(token); !token.contains(QLatin1Char('/')) && !unit.isEmpty()) {
                    names << Wildcard(unit);
                    columnUnits << unit;
                }
            }
        }
        const QString prefix = folders[column] + QLatin1Char('/');
        for (const QString& unit : columnUnits) {
            EXPECT_TRUE(PathExists(prefix + unit)) << "the family table in docs/layout.md names " << unit.toStdString()
                                                   << ", which is no unit of " << folders[column].toStdString();
        }
        for (const QString& unit : FolderUnits(folders[column])) {
            ++units;
            bool described = false;
            for (const QRegularExpression& name : names) {
                described = described || name.match(unit).hasMatch();
            }
            EXPECT_TRUE(described) << "no row of the family table in docs/layout.md describes "
                                   << folders[column].toStdString() << "/" << unit.toStdString();
        }
    }
    std::printf("family units checked: %d\n", units);
    EXPECT_GT(units, 150);
}

// Outside the family folders the key names units where they are described: in prose and lists, by
// name ("LoggingRun"), by path ("app/frmLogo", "sim/QuorvaKProfile") or by a pattern ("Workbook*",
// "app/frmMain*.cpp"); a name with a folder names units of that folder only. A prefix alone ("glb*")
// and the prefix table's kinds ("...Profile") name none: they would pass every unit the prefix ever
// begins, and a unit added needs its word.
TEST(DocsMap, EveryUnitOutsideTheFamilyFoldersIsNamedInTheKey)
{
    const QString layout = SourceText(QStringLiteral("docs/layout.md"));
    ASSERT_FALSE(layout.isEmpty());
    const QSet<QString> prefixes = DefinedNames(layout, QStringLiteral("## Prefixes"));
    QList<QPair<QString, QRegularExpression>> names; // folder (empty: any), pattern of stems
    for (const QString& token : Quoted(layout)) {
        const QString unit = UnitPattern(token);
        const QString fixed = QString(unit).remove(QLatin1Char('*'));
        if (token.contains(QLatin1Char('<')) || fixed.isEmpty() || prefixes.contains(token)
            || prefixes.contains(fixed)) {
            continue;
        }
        names.append({ token.section(QLatin1Char('/'), 0, -2), Wildcard(unit) });
    }
    int units = 0;
    for (const QString& folder : { QStringLiteral("platform"), QStringLiteral("comm"), QStringLiteral("framework"),
             QStringLiteral("logging"), QStringLiteral("app"), QStringLiteral("sim") }) {
        const QStringList folderUnits = FolderUnits(folder);
        EXPECT_FALSE(folderUnits.isEmpty()) << folder.toStdString() << " holds no unit: was it moved?";
        for (const QString& unit : folderUnits) {
            ++units;
            bool named = false;
            for (const auto& [where, pattern] : names) {
                named = named || ((where.isEmpty() || where == folder) && pattern.match(unit).hasMatch());
            }
            EXPECT_TRUE(named) << "docs/layout.md names " << folder.toStdString() << "/" << unit.toStdString()
                               << " nowhere: give it a word in its folder's row";
        }
    }
    std::printf("units outside the family folders checked: %d\n", units);
    EXPECT_GT(units, 100);
}

} // namespace
