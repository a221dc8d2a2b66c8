// The network modules: address texts, decoding and the three writes as rules, then the Net
// Module, mail and BACnet pages driven as a user does against the simulated meter.

#include "QuorvaKWindowFixture.h"

#include "frmQK_NetModuleSettings.h"
#include "glbQuorvaKDecode.h"
#include "glbQuorvaKNetModule.h"
#include "glbQuorvaKWrites.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(QuorvaKNetModuleRules, LongMailFormByFirmware)
{
    // The long form comes and goes with the version: 3.15 to 3.19 have it, 3.20 to 3.30 do not,
    // and 3.31 has it again. The entries stand on both sides of these switches, and a version with
    // a letter, such as A.01, has to count as long too, so a single "from version x on" test would
    // fail here.
    const std::pair<const char*, bool> forms[] = { { "3.14", false }, { "3.15", true }, { "3.19", true },
        { "3.20", false }, { "3.30", false }, { "3.31", true }, { "A.01", true } };
    for (const auto& [firmware, longForm] : forms)
        EXPECT_EQ(QuorvaKLongMailForm(firmware), longForm) << firmware;
}

TEST(QuorvaKNetModuleRules, MailBlocksByFirmware)
{
    TQuorvaKNetModule2Settings s;
    // Thirty characters fill the 15 registers of the description exactly, so a single further
    // character is already too long.
    s.DeviceDescription = QString(30, QLatin1Char('D'));
    s.MailInterval = "15";
    s.SMTPUserPassword = "abcdefghijkl";
    s.MailContents.fill(true);
    // Captures s by reference, so a change made to s further down shows in the next call. The
    // firmware goes to the conversion as well as to the request builder.
    const auto requests = [&s](const char* firmware) {
        return QuorvaKNetModule2Requests(ConvertQuorvaKNetModule2Settings(s, firmware), firmware);
    };
    // With every flag set, the word has its high byte full and the three lowest bits of its low
    // byte.
    EXPECT_EQ(ConvertQuorvaKNetModule2Settings(s, "2.09").MailContents, 0xFF07);

    const QStringList old = requests("2.09");
    // The writes come first and the read-backs after them: block 0261 is written at index 3 and
    // read at index 7. An ASSERT, because the indexes below would run past the end of a shorter
    // list.
    ASSERT_EQ(old.size(), 8);
    // 0F registers carry 1E, that is 30, data bytes, and 44 is the character D.
    EXPECT_EQ(old[0], "01,B0,02,00,00,0F,1E" + QString(",44").repeated(30));
    EXPECT_TRUE(old[3].startsWith("01,B0,02,61,00,3F,7E"));
    // The short block ends with the last password characters k and l (6B, 6C), the interval 15 as
    // 000F and the flag word FF07.
    EXPECT_TRUE(old[3].endsWith(",6B,6C,00,0F,FF,07"));
    EXPECT_EQ(old[7], "01,03,02,61,00,3F");
    // At 2.10 the function code is 10 where 2.09 has B0. The second block starts at 020F, directly
    // behind the 15 registers from 0200.
    EXPECT_TRUE(requests("2.10")[1].startsWith("01,10,02,0F,00,07,0E,00,00"));
    // Texts longer than their registers are refused, never cut: 31 characters of description, a
    // password of 16 where the short form takes 12.
    s.DeviceDescription += QLatin1Char('D');
    EXPECT_THROW(requests("3.31"), EQuorvaKFieldError);
    // Back to 30 characters, so that the next refusal can only come from the password.
    s.DeviceDescription.chop(1);
    s.SMTPUserPassword = "abcdefghijklmnop";
    EXPECT_THROW(requests("2.10"), EQuorvaKFieldError);
    const QStringList longForm = requests("3.31");
    // 49 hex is 73 registers or 146 bytes (92 hex), ten registers more than the 63 of the short
    // form.
    EXPECT_TRUE(longForm[3].startsWith("01,10,02,61,00,49,92"));
    // Every data byte adds three characters to the request text, a comma and two hex digits.
    EXPECT_EQ(longForm[3].size(), QString("01,10,02,61,00,49,92").size() + 3 * 146);
    // The long form keeps the first 12 password characters where the short form has them and puts
    // the rest behind the flag word, in ten more registers. Of the 16 characters, m to p land
    // there (6D to 70), and the remaining 16 of those 20 bytes are filled with zeros.
    EXPECT_TRUE(longForm[3].endsWith(",6D,6E,6F,70" + QString(",00").repeated(16)));
    EXPECT_EQ(longForm[7], "01,03,02,61,00,49");

    // Refused: an interval that does not fit, a language not in the list.
    s.MailInterval = "70000";
    // The interval goes into one register, which ends at 65535.
    EXPECT_THROW(ConvertQuorvaKNetModule2Settings(s, "3.31"), EQuorvaKFieldError);
    // A valid interval again, so that the language alone causes the next refusal.
    s.MailInterval = "15";
    s.Language = -1;
    EXPECT_THROW(ConvertQuorvaKNetModule2Settings(s, "3.31"), EQuorvaKFieldError);
}

TEST(QuorvaKNetModuleRules, MailBlockDecoding)
{
    TQuorvaKFields fields;
    // 73 words are the whole long block, so index n stands for register 0261 + n: the password
    // starts at 55 (0298), the interval is at 61 and the flag word at 62 (029F).
    QVector<std::uint16_t> words(73, 0);
    words[55] = 0x6162; // "ab", then a 0 byte
    words[56] = 0x6300;
    words[57] = 0x6465;
    words[63] = 0x7778; // the long form's characters after the 0 byte are not taken
    words[61] = 30;
    // Bits 15, 8 and 0 are set; they have to come out as the flags 0, 7 and 10 checked below.
    words[62] = 0x8101;
    TQuorvaKReply reply(0x0261, words, fields, "3.31", false);
    EXPECT_EQ(DispatchQuorvaKReply(reply).Outcome, TReplyOutcome::Decoded);
    const TQuorvaKNetModule2Settings& m = fields.NetModule2Settings;
    EXPECT_EQ(m.SMTPUserPassword, "abc");
    EXPECT_EQ(m.MailInterval, "30");
    EXPECT_TRUE(m.MailContents[0]);
    EXPECT_TRUE(m.MailContents[7]);
    EXPECT_TRUE(m.MailContents[10]);
    EXPECT_FALSE(m.MailContents[1]);
}

class QuorvaKNetModulePages : public QuorvaKWindowFixture {
protected:
    // Opens a settings page by selecting "Power Meter" and then the node below it, and drains the
    // queue so that the page's first requests are answered before the test touches it. The cast
    // gives null if another page came up, which is why the callers assert the pointer first.
    template <class Page> Page* Open(const char* profile, const char* node, int model = 1)
    {
        CreateWindowed(model, QString::fromLatin1(profile));
        Start();
        Win()->PageControlIndex->setCurrentWidget(Win()->TabSheetParaSet);
        Select(Win()->TreeViewSettings, "Power Meter");
        Select(Win()->TreeViewSettings, QStringLiteral("Power Meter > ") + QString::fromLatin1(node));
        Drain();
        return qobject_cast<Page*>(Win()->PageFrame);
    }
    // Returns only what goes out while the queue is drained. The list is cleared after the action,
    // so earlier traffic is dropped, and so is whatever the action itself might send directly
    // instead of queueing.
    QStringList SentAfter(const std::function<void()>& action)
    {
        action();
        Sent.clear();
        Drain();
        return Sent;
    }
};

TEST_F(QuorvaKNetModulePages, ManualIPWithRestartAndAutomaticWithout)
{
    auto* page = Open<TFrameQK_NetModuleSettings>("KD:3.01", "Net Module");
    ASSERT_TRUE(page);
    // A serial line: no MAC address.
    EXPECT_FALSE(page->LabelMACAddr->isVisibleTo(page));
    page->Ip->RadioManualIP->setChecked(true);
    EXPECT_TRUE(page->Ip->MaskEdits[0]->isEnabled());
    page->Ip->MaskEdits[0]->setText("192.168.1.2");
    page->Ip->MaskEdits[1]->setText("255.255.255.0");
    page->Ip->MaskEdits[2]->setText("192.168.1.1");
    page->Ip->MaskEdits[3]->setText("8.8.8.8");
    page->Ip->MaskEdits[4]->setText("0.0.0.0");
    page->EditModbusPort->setText("502");
    page->EditWebPort->setText("8080");
    // The answers are laid out in advance, in the order of the questions: first the write, then
    // the restart.
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Yes);
    const QStringList sent = SentAfter([&] { page->ButtonSetNetModuleSettings->click(); });
    EXPECT_EQ(Asked->Asked().value(1).Text, "Are you sure you want to restart QEM-Net module?");
    // Only the first four requests matter; others may follow them during the drain.
    ASSERT_GE(sent.size(), 4);
    // One flag register (0 for manual) and five addresses of two registers make 0B registers, or
    // 16 hex bytes. C0,A8,01,02 is 192.168.1.2. Requests are built for unit 01 and leave with the
    // meter's address 05.
    EXPECT_EQ(sent[0], "05,10,01,02,00,0B,16,00,00,C0,A8,01,02,FF,FF,FF,00,C0,A8,01,01,08,08,08,08,00,00,00,00");
    // The ports follow the addresses at 0102 + 0B = 010D: 502 is 01F6 and 8080 is 1F90.
    EXPECT_EQ(sent[1], "05,10,01,0D,00,02,04,01,F6,1F,90");
    // One read of 0D registers covers both writes, 11 and 2.
    EXPECT_EQ(sent[2], "05,03,01,02,00,0D");
    EXPECT_EQ(sent[3], "05,10,10,1A,00,01,02,00,01") << "the restart after the read-back";
    EXPECT_EQ(Sim.Holding(5, 0x0103), 0xC0A8);
    EXPECT_EQ(Form->NetModuleSettings.MNet_IPAddr, "192.168.  1.  2");

    // Automatic: the flag alone, and answered No no restart.
    page->Ip->RadioAutoIP->setChecked(true);
    EXPECT_FALSE(page->Ip->MaskEdits[0]->isEnabled());
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::No);
    EXPECT_EQ(SentAfter([&] { page->ButtonSetNetModuleSettings->click(); }),
        QStringList({ "05,10,01,02,00,01,02,00,01", "05,10,01,0D,00,02,04,01,F6,1F,90", "05,03,01,02,00,0D" }));
    EXPECT_EQ(Sim.Holding(5, 0x0103), 0xC0A8) << "the stored addresses stay";

    // Refused before anything is queued: an address part above 255, a port that is no number.
    page->Ip->RadioManualIP->setChecked(true);
    page->Ip->MaskEdits[2]->setText("192.168.300.1");
    // The second answer closes the message that reports the refusal.
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    // Clicked without SentAfter, since a drain would empty the queue that is checked below.
    page->ButtonSetNetModuleSettings->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Default Gateway: '300' is out of range (0~255)");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    // The gateway is made valid again, so that the port is the only field left to refuse.
    page->Ip->MaskEdits[2]->setText("192.168.1.1");
    page->EditWebPort->setText("99999");
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    page->ButtonSetNetModuleSettings->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Web Port (HTTP): '99999' is out of range (0~65535)");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());

    // Restore to defaults: the module's factory settings come back on the page.
    Asked->Answer(PromptAnswer::Yes);
    // Register 101A takes both commands: 1 restarts the module, 2 restores its defaults. The read
    // behind it brings the restored values onto the page.
    EXPECT_EQ(SentAfter([&] { page->ButtonResetInitiallization->click(); }),
        QStringList({ "05,10,10,1A,00,01,02,00,02", "05,03,01,02,00,0D" }));
    EXPECT_TRUE(page->Ip->RadioAutoIP->isChecked());
    EXPECT_EQ(page->EditModbusPort->text(), "502");
    EXPECT_EQ(page->EditWebPort->text(), "80");
}

// Addresses read from the meter show as the module keeps them, every part right-aligned in its
// three places; an address typed over one is sent as typed and comes back in the same form.
TEST_F(QuorvaKNetModulePages, AddressesReadFromTheMeterShowRightAlignedAndTypedOnesGoOut)
{
    auto* page = Open<TFrameQK_NetModuleSettings>("KD:3.01", "Net Module");
    ASSERT_TRUE(page);
    const QVector<std::uint16_t> addresses = { 0x0A00, 0x0001, 0xFFFF, 0xFF00, 0x0A00, 0x00FE, 0x0808, 0x0808, 0, 0 };
    const QStringList shown
        = { " 10.  0.  0.  1", "255.255.255.  0", " 10.  0.  0.254", "  8.  8.  8.  8", "  0.  0.  0.  0" };
    const auto edits = [](TQKIpSettingsGroup* ip) {
        QStringList texts;
        // displayText keeps the blanks that pad the parts, and these are what the comparison is
        // about.
        for (QLineEdit* edit : ip->MaskEdits)
            texts += edit->displayText();
        return texts;
    };
    // The layout of the write: flag 0 for manual, ten address words and two ports, together the 0D
    // registers read next.
    Sim.SetHolding(5, 0x0102, QVector<std::uint16_t> { 0 } + addresses + QVector<std::uint16_t> { 502, 80 });
    Form->QueueRequests({ "01,03,01,02,00,0D" });
    Drain();
    EXPECT_TRUE(page->Ip->RadioManualIP->isChecked());
    EXPECT_EQ(edits(page->Ip), shown);

    QLineEdit* gateway = page->Ip->MaskEdits[2];
    gateway->setFocus();
    // Selects the old address so that the typed one replaces it.
    gateway->selectAll();
    QTest::keyClicks(gateway, "10.0.0.2");
    // While being typed, a part stands at the left of its three places, because the dot moves on
    // to the next part; only the read-back aligns it to the right.
    EXPECT_EQ(gateway->displayText(), "10 .0  .0  .2  ");
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::No);
    const QStringList sent = SentAfter([&] { page->ButtonSetNetModuleSettings->click(); });
    ASSERT_FALSE(sent.isEmpty());
    // Only the gateway differs from what was read (0A,00,00,02); the other padded addresses turn
    // back into the same bytes.
    EXPECT_EQ(sent[0], "05,10,01,02,00,0B,16,00,00,0A,00,00,01,FF,FF,FF,00,0A,00,00,02,08,08,08,08,00,00,00,00");
    EXPECT_EQ(gateway->displayText(), " 10.  0.  0.  2") << "the read-back";

    // The BACnet page shows its addresses the same way.
    auto* bacnet = Open<TFrameQKN_BACnetModuleSettings>("KD:3.01", "BACnet Module");
    ASSERT_TRUE(bacnet);
    Sim.SetHolding(5, 0x0400, QVector<std::uint16_t> { 0 } + addresses);
    Form->QueueRequests({ "01,03,04,00,00,14" });
    Drain();
    EXPECT_EQ(edits(bacnet->Ip), shown);
}

TEST_F(QuorvaKNetModulePages, MacAddressOnANetworkConnectionFrom201)
{
    // The same profile on a serial line hides the label in the first test, so the connection alone
    // makes the difference. It is set before the page is opened.
    Connection.Network = true;
    auto* page = Open<TFrameQK_NetModuleSettings>("KD:3.01", "Net Module");
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->LabelMACAddr->isVisibleTo(page));
    EXPECT_EQ(page->LabelMACAddrCaption->text(), "00-12-34-AB-CD-EF");
}

TEST_F(QuorvaKNetModulePages, MailBlocksWithB0BelowFirmware210)
{
    auto* page = Open<TFrameQK_NetModuleSettings2>("KD:2.09", "Net Module 2");
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->ButtonSetNetModuleSettings->isEnabled()) << "a serial line";
    EXPECT_EQ(page->EditPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page->EditSMTPUserPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page->EditSMTPUserPassword->toolTip(), "At most 12 chars (ASCII)");
    page->EditDeviceDescription->setText("Main feeder");
    page->EditMailInterval->setText("60");
    page->EditSMTPUserPassword->setText("secret");
    for (QCheckBox* check : page->CheckMail)
        check->setChecked(true);
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::No);
    const QStringList sent = SentAfter([&] { page->ButtonSetNetModuleSettings->click(); });
    ASSERT_GE(sent.size(), 8);
    // 4D,61,69,6E is "Main", the start of the description.
    EXPECT_TRUE(sent[0].startsWith("05,B0,02,00,00,0F,1E,4D,61,69,6E")) << sent[0].toStdString();
    EXPECT_EQ(Sim.Text(5, 0x0200, 15), "Main feeder");
    // Register 029F is 0261 + 62, the flag word, here with all boxes ticked.
    EXPECT_EQ(Sim.Holding(5, 0x029F), 0xFF07);
    EXPECT_EQ(Sim.Text(5, 0x0298, 6), "secret");
    EXPECT_EQ(page->EditMailInterval->text(), "60");
    EXPECT_TRUE(page->CheckMail[10]->isChecked());
}

// A masked password typed one character too long is refused by its name: the hidden edit once cut
// the thirteenth character and sent twelve without a word.
TEST_F(QuorvaKNetModulePages, AMaskedPasswordTooLongIsRefusedNotCut)
{
    auto* page = Open<TFrameQK_NetModuleSettings2>("KD:2.09", "Net Module 2");
    ASSERT_TRUE(page);
    for (QLineEdit* edit : { page->EditPassword, page->EditSMTPUserPassword }) {
        SCOPED_TRACE(edit->objectName().toStdString());
        const QString before = edit->text();
        edit->clear();
        // Typed key by key, because a length limit on the edit would cut typed characters without
        // a message.
        QTest::keyClicks(edit, "abcdefghijklm");
        EXPECT_EQ(edit->text(), "abcdefghijklm");
        Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
        const QStringList sent = SentAfter([&] { page->ButtonSetNetModuleSettings->click(); });
        EXPECT_EQ(Asked->Asked().last().Text,
            (edit == page->EditPassword ? QStringLiteral("Password") : QStringLiteral("SMTP User Password"))
                + QStringLiteral(": the text has 13 characters; the meter takes at most 12"));
        // Reads may still go out during the drain; what must be missing is a write, with either
        // function code.
        for (const QString& request : sent)
            EXPECT_FALSE(request.startsWith("05,B0") || request.startsWith("05,10")) << request.toStdString();
        // Puts the old text back, so that in the second round the SMTP password is the only one
        // too long.
        edit->setText(before);
    }
}

TEST_F(QuorvaKNetModulePages, MailUpdateNeedsFirmware210OnANetwork)
{
    Connection.Network = true;
    auto* page = Open<TFrameQK_NetModuleSettings2>("KD:2.09", "Net Module 2");
    ASSERT_TRUE(page);
    // The same firmware may write over a serial line, as the test with the B0 blocks shows.
    EXPECT_FALSE(page->ButtonSetNetModuleSettings->isEnabled());
}

TEST_F(QuorvaKNetModulePages, BACnetBaudRatesAndRestore)
{
    auto* page = Open<TFrameQKN_BACnetModuleSettings>("KD:3.01", "BACnet Module");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->LabelMACAddrCaption->text(), "00-12-34-AB-CD-F0");
    page->Ip->RadioAutoIP->setChecked(true);
    page->EditBACnetPort->setText("47808");
    page->EditNodeAddr->setText("12");
    page->ComboBaudrate->setCurrentText("76800");
    page->EditMaxInfoFrames->setText("3");
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Yes);
    const QStringList sent = SentAfter([&] { page->ButtonSetBACnetModuleSettings->click(); });
    EXPECT_EQ(Asked->Asked().value(1).Text, "Are you sure you want to restart QEM-BACnet module?");
    EXPECT_EQ(sent,
        QStringList({ "05,10,04,00,00,01,02,00,01", "05,10,04,0B,00,04,08,BA,C0,00,0C,00,03,00,03", "05,03,04,00,00,14",
            "05,10,04,0F,00,01,02,00,01" }));
    EXPECT_EQ(page->ComboBaudrate->currentText(), "76800");

    // A baud rate the list does not have is shown as none and refused, never sent as 0xFFFF.
    Form->BACnetModuleSettings.Baudrate = "57600";
    // Shows the changed settings on the page without asking the meter.
    page->LoadSettings();
    EXPECT_EQ(page->ComboBaudrate->currentIndex(), -1);
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    page->ButtonSetBACnetModuleSettings->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Baud Rate: no item is selected");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());

    Asked->Answer(PromptAnswer::Yes);
    // As with the Net Module, 2 restores the defaults where 1 restarts, here in register 040F.
    EXPECT_EQ(SentAfter([&] { page->ButtonResetInitiallization->click(); }),
        QStringList({ "05,10,04,0F,00,01,02,00,02", "05,03,04,00,00,14" }));
    EXPECT_EQ(page->EditBACnetPort->text(), "47808");
    EXPECT_EQ(page->ComboBaudrate->currentText(), "9600");
    EXPECT_EQ(page->EditNodeAddr->text(), "0");
}

} // namespace
