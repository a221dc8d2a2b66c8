// A walk over every Settings page of every family, device type and firmware generation that reads
// each range hint a page shows beside an edit ("Range: 1~31" as a label or a tool tip), finds the
// settings-file key that edit feeds (the device's own export, with the edit holding a marker), and
// loads the device's file with that key at both ends of the hint and one step outside each: the
// ends are taken, the values outside refused naming the key. A hint the walk cannot pair with a
// key, or whose text it cannot read as numbers, is listed as it goes, so a hint left unchecked
// shows. Pages are found through the Settings tree, so a page added later is walked with no change
// here.
#include "LayoutCheckFixture.h"
#include "Prompts.h"
#include "WalkFixture.h"
#include "frmDevice.h"
#include "frmDeviceLogic.h"
#include "frmDeviceUI.h"
#include "frmMain.h"
#include "glbMain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace {

// The numbers a hint gives: its intervals ("1~31"), lone values ("1 or 5", "0 for disable") and
// the step of its last decimal. Empty when the hint names no number range ("The same as reading
// data", "1~Used").
struct TRange {
    QList<std::pair<double, double>> Spans;
    double Step = 1;
    bool Contains(double v) const
    {
        for (const auto& [low, high] : Spans)
            if (v >= low - Step / 1000 && v <= high + Step / 1000)
                return true;
        return false;
    }
};

TRange ParseHint(const QString& hint)
{
    TRange range;
    const QRegularExpressionMatch at = HintForm().match(hint);
    if (!at.hasMatch())
        return range;
    QString body = hint.mid(at.capturedEnd());
    // A span with its condition right after it ("50~690(3LL)") holds only under that condition: the
    // span that always holds is the one checked.
    body.remove(QRegularExpression(QStringLiteral("(,|\\bor\\b)\\s*[-\\d.]+\\s*~\\s*[-\\d.]+\\([^)]*\\)")));
    // A remark in brackets ("(should be 300 multiples)") is not a bound.
    body.remove(QRegularExpression(QStringLiteral("\\([^)]*\\)")));
    const QString number = QStringLiteral("(-?\\d+(?:\\.(\\d+))?)");
    const QRegularExpression span(QStringLiteral("^\\s*%1\\s*~\\s*%1\\s*$").arg(number));
    const QRegularExpression single(QStringLiteral("^\\s*%1\\s*(?:for disable|:\\s*None)?\\s*$").arg(number));
    int decimals = 0;
    for (const QString& part : body.split(QRegularExpression(QStringLiteral(",| or ")))) {
        if (const auto m = span.match(part); m.hasMatch()) {
            range.Spans.append({ m.captured(1).toDouble(), m.captured(3).toDouble() });
            decimals = std::max<int>(
                { decimals, static_cast<int>(m.captured(2).size()), static_cast<int>(m.captured(4).size()) });
        } else if (const auto s = single.match(part); s.hasMatch()) {
            range.Spans.append({ s.captured(1).toDouble(), s.captured(1).toDouble() });
            decimals = std::max<int>(decimals, static_cast<int>(s.captured(2).size()));
        } else {
            return {};
        }
    }
    range.Step = std::pow(10.0, -decimals);
    return range;
}

QString Number(double v, double step)
{
    const int decimals = step < 1 ? static_cast<int>(std::lround(-std::log10(step))) : 0;
    return QString::number(v, 'f', decimals);
}

// The real main window with one serial connection that is never opened; every family built in.
class RangeHintWalk : public WalkWindow {
protected:
    void SetUp() override
    {
        WalkWindow::SetUp();
        Script.Unexpected = [](const QString&) {};
    }

    // The device's file with the page's edits in it, as text lines.
    QStringList Export(const TDeviceFormRef& device)
    {
        const QString file = Dir.filePath(QStringLiteral("walk.pmt"));
        QFile::remove(file);
        Script.ClearAsked();
        device.ExportSettingsFile(file, true);
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    }

    // Loads `lines` as the device's file: empty when taken, else what the refusal said.
    QString Import(const TDeviceFormRef& device, const QStringList& lines)
    {
        const QString file = Dir.filePath(QStringLiteral("walk-in.pmt"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write the file");
        f.write(lines.join(QStringLiteral("\r\n")).toUtf8());
        f.close();
        Script.ClearAsked();
        const bool taken = device.ImportSettingsFile(file);
        if (taken)
            return {};
        return Script.Asked().isEmpty() ? QStringLiteral("refused without a word") : Script.Asked().last().Text;
    }

    // The one line of the file that differs between two exports.
    static int LineFed(const QStringList& a, const QStringList& b)
    {
        if (a.isEmpty() || a.size() != b.size())
            return -1;
        int found = -1;
        for (int k = 0; k < a.size(); ++k) {
            if (a[k] == b[k])
                continue;
            if (found >= 0)
                return -1;
            found = k;
        }
        return found;
    }

    // What the device said since the last look (an export it refused), and no more.
    QString Said()
    {
        const QString said = Script.Asked().isEmpty() ? QString() : Script.Asked().last().Text;
        Script.ClearAsked();
        return said;
    }

    void CheckHint(const TDeviceFormRef& device, const THint& hint, const QString& where)
    {
        const TRange range = ParseHint(hint.Text);
        const QString name = QStringLiteral("%1 %2 \"%3\"").arg(where, hint.Edit->objectName(), hint.Text);
        if (range.Spans.isEmpty()) {
            Unpaired += name + QStringLiteral(": no number range in the hint");
            return;
        }
        QStringList inside;
        QStringList outside;
        for (const auto& [low, high] : range.Spans) {
            inside << Number(low, range.Step) << Number(high, range.Step);
            for (double v : { low - range.Step, high + range.Step })
                if (!range.Contains(v))
                    outside << Number(v, range.Step);
        }
        inside.removeDuplicates();
        outside.removeDuplicates();
        if (inside.size() < 2) {
            Unpaired += name + QStringLiteral(": a single value cannot show which key the edit feeds");
            return;
        }
        // The edit at the hint's first and last value: the file's line that changes with it is the
        // key it feeds (values outside its domain the device would not save).
        const QPointer<QLineEdit> edit = hint.Edit;
        const QString before = edit->text();
        edit->setText(inside.first());
        const QStringList a = Export(device);
        const QString refusedA = Said();
        edit->setText(inside.last());
        const QStringList b = Export(device);
        const QString refusedB = Said();
        // The page and the device's fields as they were, for the next hint.
        const auto restore = [&] {
            if (edit) {
                edit->setText(before);
                Export(device);
            }
        };
        if (!refusedA.isEmpty() || !refusedB.isEmpty()) {
            restore();
            ADD_FAILURE() << qPrintable(name) << ": an end of the hint is refused: "
                          << qPrintable(refusedA.isEmpty() ? refusedB : refusedA);
            return;
        }
        const int line = LineFed(a, b);
        if (line < 0) {
            restore();
            Unpaired += name + QStringLiteral(": no one key of the file changes with the edit");
            return;
        }
        // Where the two lines differ is the edit's value within its line (a part of an entry).
        const QString& la = a[line];
        const QString& lb = b[line];
        qsizetype head = 0;
        while (head < la.size() && head < lb.size() && la[head] == lb[head])
            ++head;
        qsizetype tail = 0;
        while (
            tail < la.size() - head && tail < lb.size() - head && la[la.size() - 1 - tail] == lb[lb.size() - 1 - tail])
            ++tail;
        // A difference inside a number widens to the whole number.
        while (head > 0 && (la[head - 1].isDigit() || la[head - 1] == QLatin1Char('.')))
            --head;
        while (tail > 0 && (la[la.size() - tail].isDigit() || la[la.size() - tail] == QLatin1Char('.')))
            --tail;
        const qsizetype equals = la.indexOf(QLatin1Char('='));
        if (equals < 0 || head <= equals) {
            restore();
            Unpaired += name + QStringLiteral(": the edit changes the key's name");
            return;
        }
        const QString key = la.left(equals);
        const auto with = [&](const QString& value) {
            QStringList lines = a;
            lines[line] = la.left(head) + value + la.right(tail);
            return lines;
        };
        // A key the device's file load leaves alone (the address the device was added with) is not
        // a field the file sets: only the page's own send can refuse it.
        // Two values of the range, since the one the file leaves may be the value the device holds.
        const auto leftAlone = [&](const QString& value) {
            return Import(device, with(value)).isEmpty() && Export(device).value(line) != with(value)[line];
        };
        if (leftAlone(inside.first()) || leftAlone(inside.last())) {
            restore();
            Unpaired += name + QStringLiteral(": the device's file load does not read ") + key;
            return;
        }
        ++Checked;
        std::printf("[ hint     ] %s -> %s\n", qPrintable(name), qPrintable(key));
        std::fflush(stdout);
        QStringList faults;
        for (const QString& v : std::as_const(inside)) {
            const QString said = Import(device, with(v));
            if (!said.isEmpty())
                faults += QStringLiteral("%1=%2 is refused: %3").arg(key, v, said);
        }
        for (const QString& v : std::as_const(outside)) {
            const QString said = Import(device, with(v));
            if (said.isEmpty())
                faults += QStringLiteral("%1=%2 is taken").arg(key, v);
            else if (!said.contains(key))
                faults += QStringLiteral("%1=%2 is refused without naming the key: %3").arg(key, v, said);
        }
        const QString id = QStringLiteral("%1 \"%2\"").arg(edit ? edit->objectName() : QString(), hint.Text);
        if (!NotYet.contains(id)) {
            for (const QString& fault : std::as_const(faults))
                ADD_FAILURE() << qPrintable(name) << ": " << qPrintable(fault);
        } else if (faults.isEmpty()) {
            ADD_FAILURE() << qPrintable(name) << ": its domain follows the hint now; take " << qPrintable(id)
                          << " off the family's list of hints not yet followed";
        } else {
            for (const QString& fault : std::as_const(faults))
                std::printf("[ not yet  ] %s: %s\n", qPrintable(name), qPrintable(fault));
        }
        restore();
    }

    // Every page of the Settings tree of the device window in `sub`.
    void WalkSettings(QMdiSubWindow* sub, const TDeviceFormRef& device, const QString& where, std::set<QString>& seen)
    {
        ForEachPage(sub, { QStringLiteral("Settings") }, [&](const TPage& shown) {
            ++Pages;
            QStringList unpaired;
            const QList<THint> hints = HintsOf(shown.Page, unpaired);
            for (const QString& u : unpaired)
                Unpaired += where + QStringLiteral(", ") + shown.Path + QStringLiteral(": ") + u;
            for (const THint& hint : hints) {
                // A hint met again on the same page (another model or firmware of the family) is
                // checked once: each import costs a file.
                if (!seen.insert(shown.Path + hint.Edit->objectName() + hint.Text).second)
                    continue;
                CheckHint(device, hint, where + QStringLiteral(", ") + shown.Path);
            }
        });
    }

    // `notYet`: the hints (edit and hint text) whose fields' domains do not follow them yet; their
    // faults are printed, not failed, and a listed hint that passes fails until it leaves the list.
    void WalkFamily(TDeviceFamilyId family, const QStringList& notYet = {})
    {
        NotYet = notYet;
        std::set<QString> seen;
        ForEachDevice(family, [&](QMdiSubWindow* sub, QWidget* form, const QString& device) {
            sub->showMaximized();
            WalkSettings(sub, TDeviceFormRef::Of(form), device, seen);
        });
        for (const QString& u : std::as_const(Unpaired))
            std::printf("[ unpaired ] %s\n", qPrintable(u));
        std::printf("[ hints    ] %d pages, %d hints checked, %d not paired\n", Pages, Checked,
            static_cast<int>(Unpaired.size()));
        EXPECT_GT(Checked, 0);
    }

    QStringList Unpaired;
    QStringList NotYet;
    int Pages = 0;
    int Checked = 0;
};

TEST(RangeHintText, ReadsIntervalsLoneValuesAndDecimals)
{
    const TRange r = ParseHint(QStringLiteral("Range: 5~1440, 0 for disable"));
    ASSERT_EQ(r.Spans.size(), 2);
    EXPECT_TRUE(r.Contains(0) && r.Contains(5) && r.Contains(1440));
    EXPECT_FALSE(r.Contains(1) || r.Contains(1441));
    const TRange d = ParseHint(QStringLiteral("Range: 0.00~655.35"));
    EXPECT_DOUBLE_EQ(d.Step, 0.01);
    EXPECT_EQ(ParseHint(QStringLiteral("Range: 1 or 5")).Spans.size(), 2);
    const TRange rated = ParseHint(QStringLiteral("Range: 50~400 or 50~690(3LL)"));
    EXPECT_TRUE(rated.Contains(400) && !rated.Contains(401));
    EXPECT_EQ(ParseHint(QStringLiteral("Range: 0~76500 (should be 300 multiples)")).Spans.size(), 1);
    EXPECT_TRUE(ParseHint(QStringLiteral("Range: The same as reading data")).Spans.isEmpty());
    // The range may follow what the edit is.
    EXPECT_TRUE(HintForm().match(QStringLiteral("Setting - Range: 0~127")).hasMatch());
    EXPECT_FALSE(HintForm().match(QStringLiteral("Schedule - Format: Su,Mo,Tu,We,Th,Fr,Sa")).hasMatch());
    const TRange after = ParseHint(QStringLiteral("Setting - Range: 0~127"));
    ASSERT_EQ(after.Spans.size(), 1);
    EXPECT_TRUE(after.Contains(0) && after.Contains(127) && !after.Contains(128));
}

TEST_F(RangeHintWalk, QuorvaK)
{
    WalkFamily(dfQuorvaK);
}
TEST_F(RangeHintWalk, QuorvaR)
{
    WalkFamily(dfQuorvaR);
}
TEST_F(RangeHintWalk, QuorvaP)
{
    WalkFamily(dfQuorvaP);
}
TEST_F(RangeHintWalk, Ombrel850)
{
    WalkFamily(dfOmbrel850);
}
TEST_F(RangeHintWalk, Quorva)
{
    WalkFamily(dfQuorva);
}
TEST_F(RangeHintWalk, Ferix600)
{
    WalkFamily(dfFerix600);
}

} // namespace
