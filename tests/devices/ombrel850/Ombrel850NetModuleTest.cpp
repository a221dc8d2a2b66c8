/*
 * Takes network settings through the whole trip between form fields and a simulated meter's
 * holding registers. A test sets fields on the form and calls a write method, which either throws
 * with nothing queued or fills CommandQueue. Drain then carries the queue to the simulator, after
 * which registers and re-read fields are compared. The restart question is answered from a script,
 * so the answer has to be set before the write that asks it.
 */
#include "Ombrel850FormFixture.h"

#include "glbOmbrel850Writes.h"

#include <gtest/gtest.h>

namespace {

class Ombrel850NetModule : public Ombrel850FormFixture {
protected:
    static constexpr int NetPage = 14;
    static constexpr int NetPage2 = 15;

    QVector<std::uint16_t> Holding(int start, int count) const { return Sim.Words(5, SimBank::Holding, start, count); }
    // Looks in what went out, where the frame starts with 05, and not in CommandQueue, where
    // requests start with 01.
    bool SentRestart() const { return Sent.join(' ').contains("05,10,00,FF,00,01,02,00,01"); }
};

TEST_F(Ombrel850NetModule, AddressesAndPortsReadEditSendAndReadBack)
{
    Meter = TOmbrel850Profile::ForModel(2, "1.10");
    Create(2, NetPage);
    Identify();
    Form->QueuePageReads();
    Drain();
    TOmbrel850NetModuleSettings& n = Form->NetModuleSettings;
    EXPECT_FALSE(n.MNet_AutoIP);
    // Address texts read from the meter are padded with spaces to three places per octet, which
    // makes them 15 characters long.
    EXPECT_EQ(n.MNet_IPAddr, "192.168.  1.  5");
    EXPECT_EQ(n.MNet_SubnetMask, "255.255.255.  0");
    EXPECT_EQ(n.MNet_DNS2, "  8.  8.  4.  4");
    EXPECT_EQ(n.MNet_ModbusPort, "502");
    EXPECT_EQ(n.MNet_WebPort, "80");
    EXPECT_EQ(Form->IpAddress2Text, "  0.  0.  0.  0");

    // The padded text writes back what it was read from; a plain one is taken too.
    n.MNet_IPAddr = "10.0.0.7";
    n.MNet_WebPort = "8080";
    Asked->Answer(PromptAnswer::No);
    Form->WriteNetModuleSettings();
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked()[0].Text, "Are you sure you want to restart QEM-Net module?");
    EXPECT_EQ(Form->CommandQueue.size(), 3) << "No leaves the writes and sends no restart";
    Drain();
    EXPECT_FALSE(SentRestart());
    EXPECT_EQ(Holding(0x0103, 2), QVector<std::uint16_t>({ 0x0A00, 0x0007 }));
    EXPECT_EQ(Holding(0x010D, 2), QVector<std::uint16_t>({ 502, 8080 }));
    EXPECT_EQ(n.MNet_IPAddr, " 10.  0.  0.  7") << "read back";

    // Automatic addresses write the switch alone; Yes restarts the module.
    n.MNet_AutoIP = true;
    // This text is no address, yet the write goes through: the addresses are not checked while the
    // automatic switch is on.
    n.MNet_IPAddr = "junk";
    Asked->Answer(PromptAnswer::Yes);
    Form->WriteNetModuleSettings();
    EXPECT_EQ(Form->CommandQueue[0], "01,10,01,02,00,01,02,00,01");
    Drain();
    EXPECT_TRUE(SentRestart());
    EXPECT_EQ(Holding(0x0102, 3), QVector<std::uint16_t>({ 1, 0x0A00, 0x0007 }));
    EXPECT_EQ(Form->ErrorCount, 0);
}

TEST_F(Ombrel850NetModule, BadAddressesAndPortsQueueNothingAndAskNothing)
{
    struct Case {
        const char* Ip;
        const char* Port;
        const char* Field; // the caption the refusal names
    };
    // 300 is above an octet's 255 and 65536 is one more than a 16-bit register holds. The others
    // are a missing octet, a letter and an empty port.
    const Case cases[] = {
        { "192.168.  1.300", "502", "IP Address" },
        { "192.168.1", "502", "IP Address" },
        { "192.168.  x.  5", "502", "IP Address" },
        { "192.168.  1.  5", "65536", "Modbus Port" },
        { "192.168.  1.  5", "", "Modbus Port" },
    };
    Create(0, NetPage);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Ip) + " " + c.Port);
        Form->NetModuleSettings.MNet_IPAddr = c.Ip;
        Form->NetModuleSettings.MNet_ModbusPort = c.Port;
        Form->NetModuleSettings.MNet_WebPort = "80";
        // The remaining addresses get valid text, so that a refusal can come only from the field
        // under test.
        for (QString* t : { &Form->NetModuleSettings.MNet_SubnetMask, &Form->NetModuleSettings.MNet_Gateway,
                 &Form->NetModuleSettings.MNet_DNS1, &Form->NetModuleSettings.MNet_DNS2 })
            *t = "0.0.0.0";
        try {
            Form->WriteNetModuleSettings();
            ADD_FAILURE() << "not refused";
        } catch (const ESettingsFieldError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QLatin1String(c.Field) + ": ")) << e.what();
        }
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
        EXPECT_TRUE(Asked->Asked().isEmpty());
    }
}

TEST_F(Ombrel850NetModule, DescriptionPasswordAndMailOnEveryForm)
{
    const QString longPassword = "abcdefghijklmnopqrstuvwxyz012345"; // 32 characters
    struct Case {
        int Model;
        const char* Firmware;
        QString Password; // as read back
    };
    const Case cases[] = {
        { 0, "2.20", longPassword },
        { 1, "2.10", longPassword.left(12) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Firmware);
        Meter = TOmbrel850Profile::ForModel(c.Model, c.Firmware);
        Create(c.Model, NetPage2);
        Asked->ClearAsked();
        Identify();
        Form->QueuePageReads();
        Drain();
        TOmbrel850NetModule2Settings& m = Form->NetModule2Settings;
        EXPECT_EQ(m.MNet_DeviceDescription, "Meter room");
        // The description has 15 registers of two characters each, so 40 characters are too many
        // and 30 just fit.
        m.MNet_DeviceDescription = QString(40, 'd');
        m.MNet_Language = 1;
        m.MNet_Password = "web";
        m.MNet_MailFrom = "meter@plant.example";
        m.MNet_MailTo[2] = "ops@plant.example";
        m.MNet_MailSubject = "Readings";
        m.MNet_MailServer = "smtp.plant.example";
        m.MNet_SMTPUserName = "meter";
        m.MNet_SMTPUserPassword = longPassword;
        m.MNet_MailInterval = "60";
        m.MNet_Mail_Energy = true;
        m.MNet_Mail_SOEEvent = true;
        // Texts longer than their registers are refused with nothing queued, never cut.
        Form->CommandQueue.clear();
        EXPECT_THROW(Form->WriteNetModuleSettings2(), ESettingsFieldError);
        // The description now fits, so a further refusal can come only from the password, of which
        // the second case keeps 12 characters instead of 32.
        m.MNet_DeviceDescription = QString(30, 'd');
        if (c.Password != longPassword) {
            EXPECT_THROW(Form->WriteNetModuleSettings2(), ESettingsFieldError);
        }
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
        m.MNet_SMTPUserPassword = c.Password;
        Asked->Answer(PromptAnswer::No);
        Form->WriteNetModuleSettings2();
        EXPECT_EQ(Asked->Asked().size(), 1);
        Drain();
        EXPECT_EQ(Form->ErrorCount, 0);
        EXPECT_EQ(m.MNet_DeviceDescription, QString(30, 'd'));
        EXPECT_EQ(m.MNet_Language, 1);
        EXPECT_EQ(m.MNet_Password, "web");
        EXPECT_EQ(m.MNet_MailTo[2], "ops@plant.example");
        EXPECT_EQ(m.MNet_SMTPUserName, "meter");
        EXPECT_EQ(m.MNet_SMTPUserPassword, c.Password);
        EXPECT_EQ(m.MNet_MailInterval, "60");
        EXPECT_TRUE(m.MNet_Mail_Energy);
        EXPECT_TRUE(m.MNet_Mail_SOEEvent);
        EXPECT_FALSE(m.MNet_Mail_RealTimeMetering);
        // The two ticked mail items come out as two bits of one register: 0x4000 + 0x0002 =
        // 0x4002.
        EXPECT_EQ(Holding(0x029F, 1), QVector<std::uint16_t>({ 0x4002 }));
    }

    // Model 2 keeps only a description and is never asked to restart.
    Meter = TOmbrel850Profile::ForModel(2, "1.10");
    Create(2, NetPage2);
    Asked->ClearAsked();
    Form->NetModule2Settings.MNet_DeviceDescription = "Hall";
    // Not a number, but the write for this model goes through without looking at it.
    Form->NetModule2Settings.MNet_MailInterval = "x";
    Form->WriteNetModuleSettings2();
    // 0x0F registers are 0x1E = 30 bytes: the four letters of Hall and 26 zeros, which overwrite
    // the rest of a longer old text. The second request reads the same 15 registers back.
    EXPECT_EQ(Form->CommandQueue,
        QStringList({ "01,10,02,00,00,0F,1E,48,61,6C,6C" + QString(",00").repeated(26), "01,03,02,00,00,0F" }));
    EXPECT_TRUE(Asked->Asked().isEmpty());
}

} // namespace
