// The shared pieces of the data-log pages: the read range of each count mode, the start record
// <-> start time sums, the grid model over a family's records, the item-list walks and the settings
// pages' record count.

#include "frmDataLogGrid.h"
#include "frmDataLogSettingsParts.h"
#include "glbDataLogWindow.h"
#include "frmItemListPicker.h"

#include <QListWidget>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct TTwoRecords {
    void Reset(int rows) { Rows = rows; }
    int RowCount() const { return Rows; }
    int ColumnCount() const { return 2; }
    QString Cell(int row, int column) const { return QStringLiteral("%1/%2").arg(row).arg(column); }
    const QStringList& Titles() const { return Heads; }
    int Rows = 0;
    QStringList Heads { QStringLiteral("No."), QStringLiteral("Time") };
};

} // namespace

TEST(DataLogGrid, ReadRangeByMode)
{
    struct Case {
        int Mode;
        std::int64_t Used, Start, First, Last;
    };
    const Case cases[] = {
        { 0, 30, 1, 0, 29 }, // fewer than 50: all of them
        { 0, 120, 1, 70, 119 }, // the newest 50
        { 1, 5000, 10, 9, 1008 }, // 1000 from record 10
        { 1, 500, 10, 9, 499 }, // up to the log's end
        { 2, 70000, 1, 0, 63999 },
    };
    for (const Case& c : cases) {
        const TDataLogReadRange r = DataLogReadRange(c.Mode, c.Used, c.Start);
        EXPECT_EQ(r.First, c.First) << c.Mode << " " << c.Used;
        EXPECT_EQ(r.Last, c.Last) << c.Mode << " " << c.Used;
    }
}

TEST(DataLogGrid, StartRecordAndTimeAreInverse)
{
    const QDateTime first(QDate(2024, 1, 17), QTime(8, 0));
    EXPECT_EQ(DataLogStartRecordAt(first, 15, first.addSecs(45 * 60)), 4);
    EXPECT_EQ(DataLogStartRecordAt(first, 15, first.addSecs(-3600)), 1); // before the first record
    EXPECT_EQ(DataLogStartRecordAt(first, 0, first.addSecs(3600)), 1); // no interval
    EXPECT_EQ(DataLogStartTimeOf(first, 15, 4), first.addSecs(45 * 60));
    EXPECT_EQ(DataLogStartTimeOf(QDateTime(), 15, 4), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    EXPECT_EQ(DataLogProgressPercent(150, 100), 100);
    EXPECT_EQ(DataLogProgressPercent(5, 0), 100);
}

TEST(DataLogGrid, ModelShowsRecordsAndTitles)
{
    TDataLogRecordsModel<TTwoRecords> model(nullptr);
    model.Reset(3);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("2/1"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Time"));
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
}

TEST(ItemListPicker, AddSkipsChosenAndStopsWhenFull)
{
    QListWidget catalogue;
    QListWidget chosen;
    catalogue.setSelectionMode(QAbstractItemView::ExtendedSelection);
    chosen.setSelectionMode(QAbstractItemView::ExtendedSelection);
    catalogue.addItems({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D") });
    chosen.addItem(QStringLiteral("0001: B"));
    for (int i = 0; i < 4; ++i)
        catalogue.item(i)->setSelected(true);
    int room = 2;
    const auto nameOf = [&catalogue](int i) { return catalogue.item(i)->text(); };
    const auto chosenName = [](const QString& entry) { return entry.mid(6); };
    const bool all = AddSelectedItems(
        &catalogue, &chosen, nameOf, chosenName, [&room] { return room < 1; },
        [&](int, const QString& name) {
            chosen.addItem(QStringLiteral("0002: ") + name);
            --room;
        });
    EXPECT_FALSE(all);
    ASSERT_EQ(chosen.count(), 3); // B kept once, A and C added, D did not fit
    EXPECT_EQ(chosen.item(2)->text(), QStringLiteral("0002: C"));

    chosen.item(0)->setSelected(true);
    chosen.item(2)->setSelected(true);
    EXPECT_EQ(RemoveSelectedItems(&chosen, [](const QString& entry) { return entry.startsWith('0') ? 2 : 1; }), 4);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.item(0)->text(), QStringLiteral("0002: A"));
}

TEST(DataLogSettingsParts, MaxRecordsFitWholeRecordsIntoTheSectors)
{
    const struct {
        const char* Registers;
        const char* Sectors;
        int BytesPerRegister;
        QString Expected;
    } cases[] = {
        { "10", "10", 2, "20480" }, // 32-byte records, 2048 a sector
        { "114", "100", 2, "27300" }, // 240-byte records, 273 a sector
        { "38", "50", 6, "13650" }, // 240-byte records of log 4
        { "", "3", 2, "14043" }, // no registers count as one
        { "10", "", 2, "" },
        { "10", "x", 2, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            DataLogMaxRecordsText(QLatin1String(c.Registers), QLatin1String(c.Sectors), c.BytesPerRegister), c.Expected)
            << c.Registers << " / " << c.Sectors;
}
