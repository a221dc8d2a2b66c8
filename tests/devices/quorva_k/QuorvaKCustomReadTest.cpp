// The custom read list: its catalogue, block 6B00 and the write as rules, then the page as a user
// drives it against the simulated meter.

#include "QuorvaKWindowFixture.h"

#include "frmQKN_CustomReadSettings.h"
#include "glbQuorvaKCustomRead.h"
#include "glbQuorvaKWrites.h"

#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Checks the list of parameters a user picks for the custom read, from catalogue position to
// register address to the block written at 0x6B00. The first two tests call free functions; the
// page tests bring up the settings page with Open, add items with Choose and follow the write and
// its read-back. The block has 33 words: the number of bytes used, then room for 32 register
// addresses, which limits the list to 64 bytes. A four-byte value takes two of these addresses.
TEST(QuorvaKCustomReadRules, CatalogueRegistersAndBytes)
{
    EXPECT_EQ(QuorvaKCustomReadCategories().size(), 13);
    EXPECT_EQ(QuorvaKCustomReadParameters(0).value(0), "Frequency (int)");
    EXPECT_EQ(CustomReadItemRegister(0, 0), 0x3200);
    EXPECT_EQ(QuorvaKCustomReadParameters(4).size(), 24); // the per-phase energies on every firmware
    const QStringList current = QuorvaKCustomReadParameters(5);
    ASSERT_EQ(current.size(), 50);
    EXPECT_EQ(current.first(), "Ep_imp_Sharp (CMA)");
    EXPECT_EQ(current[25], "Ep_imp_Sharp (CMI)");
    EXPECT_EQ(CustomReadItemRegister(5, 0), 0x7200);
    EXPECT_EQ(CustomReadRegisterBytes(0x7200), 4);
    EXPECT_EQ(QuorvaKCustomReadParameters(6).last(), "Es_Total (PMI)");
    // Four-byte items lie two registers apart, so item 49 is 98 (0x62) above 0x7300. The second
    // register of the pair, 0x7363, has no name of its own.
    EXPECT_EQ(CustomReadItemRegister(6, 49), 0x7362);
    EXPECT_EQ(CustomReadRegisterName(0x7362), "Es_Total (PMI)");
    EXPECT_EQ(CustomReadRegisterName(0x7363), "");
    // 0 is the answer for a position without an item. Categories run from 0 to 12, so 13 is one
    // past the last.
    EXPECT_EQ(CustomReadItemRegister(7, 29), 0);
    EXPECT_EQ(CustomReadItemRegister(13, 0), 0);
    EXPECT_EQ(CustomReadRegisterBytes(0x3200), 2);
    EXPECT_EQ(CustomReadRegisterBytes(0x4048), 4);
}

TEST(QuorvaKCustomReadRules, WriteOfTheFullAndTheEmptyList)
{
    // 32 one-register items: 64 bytes, nothing appended.
    QStringList items;
    for (int i = 0; i < 32; ++i)
        items += CustomReadItemEntry(0x3200 + i);
    TQuorvaKCustomReadSettings s;
    s.BytesUsed = "64";
    // In the request, 0x21 is 33 words, 0x42 is 66 bytes, and the first data word, 0x0040, is the
    // 64 bytes used. A read of the same block follows the write.
    const QStringList full = QuorvaKCustomReadRequests(ConvertQuorvaKCustomReadSettings(s, items));
    QString expected = "01,10,6B,00,00,21,42,00,40";
    for (int i = 0; i < 32; ++i)
        expected += QStringLiteral(",32,%1").arg(i, 2, 16, QLatin1Char('0')).toUpper();
    EXPECT_EQ(full, QStringList({ expected, "01,03,6B,00,00,21" }));

    s.BytesUsed = "0";
    // The empty list still writes the full 33 words, so zeros replace the addresses of a longer
    // list written before.
    EXPECT_EQ(QuorvaKCustomReadRequests(ConvertQuorvaKCustomReadSettings(s, {})).value(0),
        "01,10,6B,00,00,21,42,00,00" + QString(",00").repeated(64));

    // A list beyond 64 bytes or a count that is no number is refused.
    s.BytesUsed = "x";
    EXPECT_THROW(ConvertQuorvaKCustomReadSettings(s, {}), EQuorvaKFieldError);
    s.BytesUsed = "64";
    EXPECT_THROW(ConvertQuorvaKCustomReadSettings(s, items + QStringList { "3220: x" }), EQuorvaKFieldError);
}

class QuorvaKCustomReadPage : public QuorvaKWindowFixture {
protected:
    TFrameQKN_CustomReadSettings* Open()
    {
        CreateWindowed(1, "KD:3.53");
        Start();
        Win()->PageControlIndex->setCurrentWidget(Win()->TabSheetParaSet);
        Select(Win()->TreeViewSettings, "Power Meter");
        Select(Win()->TreeViewSettings, "Power Meter > Custom Read");
        Drain();
        return qobject_cast<TFrameQKN_CustomReadSettings*>(Win()->PageFrame);
    }
    static void Choose(TFrameQKN_CustomReadSettings* page, int category, const QList<int>& items)
    {
        // The category comes first because it decides what ListData holds. Clearing the selection
        // then makes the click add just the given items.
        page->ComboDataType->setCurrentIndex(category);
        page->ListData->clearSelection();
        for (int i : items)
            page->ListData->item(i)->setSelected(true);
        page->ButtonAdd->click();
    }
};

TEST_F(QuorvaKCustomReadPage, AnEnergyItemReachesTheMeterAndComesBack)
{
    // The meter's block: 70 bytes claimed gives at most 32 entries and -6 remaining.
    TFrameQKN_CustomReadSettings* page = Open();
    ASSERT_TRUE(page);
    QVector<std::uint16_t> block(33, 0);
    // 5 / 2 gives two whole addresses, 0x3200 and 0x4048; the 0x4049 in the third place is not
    // reached.
    block[0] = 5;
    block[1] = 0x3200;
    block[2] = 0x4048;
    block[3] = 0x4049;
    Form->DeliverRegisters(0x6B00, block);
    EXPECT_EQ(page->ListDataSet->count(), 2) << "5 bytes: entries for registers 0 and 1";
    // 70 / 2 would be 35 addresses, but the block has 32. The remainder is 64 - 70 = -6, and below
    // zero the update is refused.
    block[0] = 70;
    for (int k = 1; k < 33; ++k)
        block[k] = static_cast<std::uint16_t>(0x3200 + k - 1);
    Form->DeliverRegisters(0x6B00, block);
    EXPECT_EQ(page->ListDataSet->count(), 32);
    EXPECT_EQ(page->EditBytesRemaining->text(), "-6");
    Asked->Answer(PromptAnswer::Ok);
    page->ButtonUpdate->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Too many Read Parameters!");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());

    page->ButtonClearAll->click();
    EXPECT_EQ(page->EditBytesRemaining->text(), "64");
    Choose(page, 4, { 1 }); // Ep_exp
    Choose(page, 4, { 1 }); // already chosen: nothing
    EXPECT_EQ(page->EditBytesUsed->text(), "4");
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonUpdate->click();
    // Cleared between the click and Drain, so the write comes first in Sent. It goes out with the
    // meter's address 05, the pair 404A and 404B for the one energy, and 60 zero bytes that fill
    // the block.
    Sent.clear();
    Drain();
    EXPECT_EQ(Sent.value(0), "05,10,6B,00,00,21,42,00,04,40,4A,40,4B" + QString(",00").repeated(60));
    EXPECT_EQ(Sim.Holding(5, 0x6B00), 4);
    EXPECT_EQ(Sim.Holding(5, 0x6B02), 0x404B);
    // The read-back joins the two addresses into one entry again.
    ASSERT_EQ(page->ListDataSet->count(), 1);
    EXPECT_EQ(page->ListDataSet->item(0)->text(), "404A: Ep_exp");
    EXPECT_EQ(page->EditBytesRemaining->text(), "60");

    // Removing the energy frees its 4 bytes.
    page->ListDataSet->item(0)->setSelected(true);
    page->ButtonRemove->click();
    EXPECT_EQ(page->EditBytesUsed->text(), "0");
}

TEST_F(QuorvaKCustomReadPage, FullListAndAMismatchedCount)
{
    TFrameQKN_CustomReadSettings* page = Open();
    ASSERT_TRUE(page);
    page->ButtonClearAll->click();
    // 16 four-byte items fill the list; a further one is refused.
    QList<int> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen += i;
    Choose(page, 1, sixteen);
    EXPECT_EQ(page->EditBytesRemaining->text(), "0");
    Asked->Answer(PromptAnswer::Ok);
    Choose(page, 7, { 0 });
    EXPECT_EQ(Asked->Asked().last().Text, "Read Parameters are full.");
    EXPECT_EQ(Asked->Asked().last().Caption, "Confirm");
    EXPECT_EQ(page->ListDataSet->count(), 16);

    // A count that disagrees with the items is refused by the write.
    page->EditBytesUsed->setText("60");
    // Two prompts follow one another, so the answers are given in that order: the confirmation,
    // then the error, as 60 differs from the 16 x 4 = 64 bytes in the list.
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    page->ButtonUpdate->click();
    EXPECT_EQ(Asked->Asked().last().Text,
        "The value of Bytes Used is wrong. Please click the [Clear All] button, and try again.");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
}

} // namespace
