// A Ferix 640 with its real window on a network connection: the connection object polls the simulated
// meter over Modbus TCP on 127.0.0.1.

#include "ConnectionFixture.h"
#include "Ferix600Family.h"
#include "Ferix600Profile.h"
#include "FormatSettings.h"
#include "MeterSim.h"
#include "Prompts.h"
#include "ShellOpen.h"
#include "Workbook.h"
#include "cstFerix600.h"
#include "frmFR64_DataLog.h"
#include "frmFerix600.h"
#include "frmFerix600Form.h"
#include "frmPModbus.h"
#include "frmPassword.h"
#include "glbFerix600DataLog.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class Ferix600OverTcp : public ConnectedFormFixture<TFormFerix600Form, TFormFerix600> {
protected:
    // Added as a 620: the meter identifies as a 640.
    Ferix600OverTcp()
        : ConnectedFormFixture(dfFerix600, RegisterFerix600Family, 0)
    {
    }
    void LoadMeter() override { TFerix600Profile::FromModelText(QStringLiteral("642:2.01")).ApplyTo(Sim, 5); }
};

TEST_F(Ferix600OverTcp, ReadsThenChangesThePasswordBehindTheGate)
{
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Text("LabelVa") == "230.4 V"; }, 15000))
        << Text("LabelVa").toStdString();
    EXPECT_EQ(Form->ModelIndex, 1);
    EXPECT_EQ(Form->DeviceTypeName, "Ferix 640");
    EXPECT_EQ(Form->DevicePassword, "1234");

    // The General page: on a network the password is changed in the dialog.
    Win()->PageControlIndex->setCurrentIndex(1);
    Win()->TreeViewSettings->setCurrentItem(Win()->TreeViewSettings->findItems("General", Qt::MatchExactly).value(0));
    auto* change = Find<QPushButton>("ButtonChangePassword");
    ASSERT_TRUE(change);
    ASSERT_FALSE(change->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Find<QLineEdit>("EditVMaxInput")->text() == "1000"; }, 10000));
    Asked.OnDialog([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("EditOldPassword")->setText("1234");
        dialog.findChild<QLineEdit*>("EditNewPassword")->setText("0042");
        dialog.findChild<QLineEdit*>("EditRepeatPassword")->setText("0042");
        dialog.findChild<QPushButton*>("ButtonOK")->click();
    });
    change->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->DevicePassword == "0042"; }, 10000));
    EXPECT_EQ(Sim.Holding(5, 0x0100), 42);
    EXPECT_TRUE(Sim.RequestLog().contains("05,10,01,00,00,01,02,00,2A"));

    // The next write asks for the new password, and the old one no longer passes.
    EnterPassword("1234").Answer(PromptAnswer::Ok);
    Find<QPushButton>("ButtonUpdate")->click();
    EXPECT_EQ(Asked.Pending(), 0);
    EXPECT_TRUE(Asked.Asked().last().Text.contains("Password is wrong"));

    Find<QLineEdit>("EditVMaxInput")->setText("1100");
    EnterPassword("0042").Answer(PromptAnswer::Yes);
    Find<QPushButton>("ButtonUpdate")->click();
    EXPECT_EQ(Asked.Pending(), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Sim.Holding(5, 0x0107) == 1100; }, 10000));
    EXPECT_EQ(Sim.Holding(5, 0x0100), 42) << "the meter's password goes with the write";
}

// The record log with the real window: 1,000 records read window by window, the page kept while
// reading, saved as CSV and as a workbook, then a long read stopped with a confirmed write queued.
TEST_F(Ferix600OverTcp, RecordLogReadStoppedAndSaved)
{
    Sim.RemoveUnit(5);
    std::shared_ptr<TFerix600RecordLog> log
        = TFerix600Profile::FromModelText(QStringLiteral("643:2.20:L")).ApplyTo(Sim, 5);
    ASSERT_TRUE(log);
    log->Last = 5000;
    SetFerix600LogChannels(Sim, 5, { 0x0200 }); // 24 records a window
    RecordedShellOpen opened;
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    const auto node = [this](const char* text) {
        return Win() ? Win()->TreeViewData->findItems(QString::fromLatin1(text), Qt::MatchExactly).value(0) : nullptr;
    };
    // The window of the 643 with its first pages selected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return node("Data Log") != nullptr && Text("LabelVa") == "230.4 V"; }, 15000));
    Win()->TreeViewData->setCurrentItem(node("Data Log"));
    auto* page = qobject_cast<TFrameFR64_DataLog*>(Win()->PageFrame);
    ASSERT_TRUE(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->LabelUsedRecords->text() == "5000"; }, 10000));
    EXPECT_EQ(page->LabelDataLogStatus->text(), "Normal");
    EXPECT_EQ(page->LabelFirstRecordTime->text(), "2024-03-05 10:30:00");

    // "Read 1000 records" from record 1.
    page->ComboReadRecordsCount->setCurrentIndex(1);
    page->EditStartRecordNum->setText("1");
    Asked.Answer(PromptAnswer::Yes);
    page->ButtonRead->click();
    ASSERT_TRUE(Form->DataLogReading);
    EXPECT_FALSE(page->ButtonRead->isEnabled());
    EXPECT_TRUE(page->ButtonStop->isEnabled());

    // Leaving the page is refused while reading.
    Asked.Answer(PromptAnswer::Ok);
    Win()->TreeViewData->setCurrentItem(node("Real-Time Metering"));
    EXPECT_EQ(Win()->PageFrame, page);
    EXPECT_EQ(Asked.Asked().last().Text, QString::fromLatin1(cstFerix600::DataLogBeingReadText));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->DataLogReading; }, 60000));
    EXPECT_EQ(page->RecordRows(), 1000);
    EXPECT_EQ(page->LabelDescription->text(), "(1~1000)");
    EXPECT_EQ(page->ProgressRead->value(), 100);
    EXPECT_EQ(log->WindowReads, 42);
    EXPECT_EQ(page->GridCell(999, 0), "1000");

    // Saved as CSV (name without an extension, CSV filter) and as a workbook, and read back.
    QTemporaryDir dir;
    Asked.AnswerFile(dir.filePath("records"), 2);
    page->ButtonSaveToFile->click();
    QFile csv(dir.filePath("records.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    ASSERT_EQ(lines.size(), 1002); // captions, 1000 records, the empty rest after the last CRLF
    EXPECT_EQ(lines[0], "Record Number,Time,Voltage (V)\r");
    EXPECT_EQ(lines[1000], "1000,2024-03-15 20:15:00,1001\r");
    Asked.AnswerFile(dir.filePath("records.XLS"), 1);
    page->ButtonSaveToFile->click();
    Workbook book;
    ASSERT_TRUE(book.Open(dir.filePath("records.XLS"))) << book.LastError().toStdString();
    WorkbookCell cell;
    ASSERT_TRUE(book.ReadCell(1, 1001, 1, &cell));
    EXPECT_EQ(cell, WorkbookCell::FromNumber(1000));
    ASSERT_TRUE(book.ReadCell(1, 1002, 1, &cell));
    EXPECT_TRUE(cell.IsBlank());

    // A long read is stopped; a confirmed write queued meanwhile still goes out.
    page->ComboReadRecordsCount->setCurrentIndex(2);
    page->EditStartRecordNum->setText("1");
    Asked.Answer(PromptAnswer::Yes);
    page->ButtonRead->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->RecordRows() >= 48; }, 20000));
    Form->CommandQueue += QString::fromLatin1(DataLogClearWrite);
    page->ButtonStop->click();
    EXPECT_FALSE(Form->DataLogReading);
    EXPECT_TRUE(page->ButtonRead->isEnabled());
    EXPECT_EQ(Form->CommandQueue, QStringList { QString::fromLatin1(DataLogClearWrite) });
    ASSERT_TRUE(QTest::qWaitFor([&] { return log->Last == 0; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->LabelUsedRecords->text() == "0"; }, 10000));
    Win()->TreeViewData->setCurrentItem(node("Real-Time Metering"));
    EXPECT_NE(Win()->PageFrame, page);
}

} // namespace
