/*
 * Covers the way from a type number to a running device, and the dialog that adds or edits one. A
 * type selects a family and a model index, the family's registered creator supplies the form, and
 * the factory puts it into an MDI window, attaches it to the named connection and may import a
 * settings file. Later a detected model can switch type, description and window of the same form.
 * The dialog tests create through the same factory, so the fixture's registry, host and families
 * serve both. ExeFolder is a global that the fixture points at a temporary folder and puts back.
 */
#include "TestFamilyFixture.h"

#include "DeviceFormWidget.h"
#include "Prompts.h"
#include "frmDeviceSettingsPage.h"
#include "glbMain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Stand-ins of two families, each with a class of its own.
class TTestQuorvaK : public TTestFamily {
public:
    using TTestFamily::TTestFamily;
};

class TTestOmbrel : public TTestFamily {
public:
    using TTestFamily::TTestFamily;
    // Read by the fixture's ModelDescription callback, which names model 1 "Ombrel 851" while this
    // is set.
    bool Ombrel851Variant = false;
};

// Two connections ("COM1" serial, "Net" network), the main window's MDI area, and the test family
// registered as the Quorva K and Ombrel 850 families.
class DeviceFactory : public ::testing::Test {
protected:
    DeviceFactory()
    {
        // COM1 is added first and is therefore the connection the dialog offers when no device is
        // active.
        Registry.Add("COM1");
        Registry.Add("Net", true);
        TDeviceFamilyCreator ombrel = TestFamilyCreator<TTestOmbrel>();
        ombrel.ModelDescription = [](const TFormDeviceLogic& form, int model) {
            // The cast relies on this creator making nothing but TTestOmbrel forms. For the other
            // models, or with the flag off, the callback has no name of its own to offer.
            return model == 1 && static_cast<const TTestOmbrel&>(form).Ombrel851Variant ? QStringLiteral("Ombrel 851")
                                                                                        : QString();
        };
        // Registered here and not in the member list, because the creator first needs its
        // callback.
        Ombrel = std::make_unique<TScopedFamily>(dfOmbrel850, ombrel);
        SavedExeFolder = ExeFolder;
        // The slash is needed: paths are made by plain appending, as in ExeFolder + "PMT/".
        ExeFolder = Home.path() + "/";
    }
    // The destructor body runs before the members go, so the global no longer points at Home when
    // that folder is removed.
    ~DeviceFactory() override { ExeFolder = SavedExeFolder; }

    // Takes the request by value so that it can fill in a missing type name without touching the
    // caller's copy. The result is null when the factory made no window.
    TTestFamily* Create(TNewDevice device)
    {
        if (device.TypeName.isEmpty())
            device.TypeName = DeviceTypeText(device.TypeIndex);
        return TDeviceFormWidget::DeviceOf<TTestFamily>(CreateDeviceWindow(device));
    }
    static TNewDevice New(int type, std::uint8_t address, const QString& connection = "COM1", const QString& memo = {})
    {
        TNewDevice d;
        d.ConnectionName = connection;
        d.TypeIndex = type;
        d.TypeName = DeviceTypeText(type);
        d.Address = address;
        // Without a memo the description equals the type name. That matters for a detected model,
        // which renames such a device but leaves a typed description alone.
        d.Memo = memo.isEmpty() ? d.TypeName : memo;
        return d;
    }
    // Counts every MDI child, device or not, so it also shows that a refused request left no
    // window behind.
    int Forms() const { return static_cast<int>(Host.Area->subWindowList().size()); }

    // Declared first and so destroyed last: the folder outlasts the forms and the host.
    QTemporaryDir Home;
    QString SavedExeFolder;
    TTestMainWindow Main;
    TTestRegistry Registry;
    TTestHost Host;
    TScopedFamily QuorvaK { dfQuorvaK, TestFamilyCreator<TTestQuorvaK>() };
    std::unique_ptr<TScopedFamily> Ombrel;
    ScriptedPrompts Prompts;
};

// The model index is the type less the first type of the family, as 12 - 8 = 4 for "Quorva KZ".
// The Quorva-R counts from 1 instead, so type 3 is model 4.
TEST(DeviceTypeTable, TypeToFamilyAndModel)
{
    const struct {
        int Type;
        TDeviceFamilyId Family;
        int Model;
        const char* Text;
    } cases[] = {
        { 0, dfQuorvaR, 1, "Quorva-R4" },
        { 3, dfQuorvaR, 4, "Quorva-R7" },
        { 4, dfQuorvaP, 0, "Quorva-P3" },
        { 7, dfQuorvaP, 3, "Quorva-P6" },
        { 8, dfQuorvaK, 0, "Quorva K" },
        { 12, dfQuorvaK, 4, "Quorva KZ" },
        { 13, dfQuorva, 0, "Quorva" },
        { 14, dfQuorva, 1, "Quorva-S" },
        { 15, dfFerix600, 0, "Ferix 620" },
        { 16, dfFerix600, 1, "Ferix 640" },
        { 17, dfOmbrel850, 0, "Ombrel 851" },
        { 19, dfOmbrel850, 2, "Ombrel 861" },
        { 20, dfOmbrel850, 3, "" },
    };
    for (const auto& c : cases) {
        TDeviceTypeEntry entry {};
        ASSERT_TRUE(DeviceTypeOf(c.Type, entry)) << c.Type;
        EXPECT_EQ(entry.Family, c.Family) << c.Type;
        EXPECT_EQ(entry.ModelIndex, c.Model) << c.Type;
        EXPECT_EQ(DeviceTypeText(c.Type), c.Text);
    }
    TDeviceTypeEntry entry {};
    // The table runs from 0 to 20; -1 and 21 are the nearest numbers outside it.
    EXPECT_FALSE(DeviceTypeOf(-1, entry));
    EXPECT_FALSE(DeviceTypeOf(21, entry));
    // Both ends belong to the family. The last one, 20, is a type the Add Device list does not
    // offer.
    EXPECT_EQ(FamilyFirstType(dfOmbrel850), 17);
    EXPECT_EQ(FamilyLastType(dfOmbrel850), 20);
}

TEST(MonItems, FieldsFillTheFamilysLogItemsInItsOrder)
{
    // "1", "true" and "2" count as set; "0", "x" and an empty field do not. The empty field still
    // holds its place, so six fields give six values.
    EXPECT_EQ(ParseMonItemsText("1,0,true,x,,2"), QList<bool>({ true, false, true, false, false, true }));
    EXPECT_TRUE(ParseMonItemsText("").isEmpty());

    TTestFamily form(0, false);
    // Starting from all true shows that items the text does not mention are cleared, not left as
    // they were.
    form.LogItems.fill(true);
    // The third field sets two items at once, THD and the harmonics. The second is demand, which
    // is off here.
    ApplyMonItems(form, dfQuorvaK, "1,0,1");
    for (int item = 0; item < LogItemCount; ++item)
        EXPECT_EQ(form.LogItems[item], item == liRealTime || item == liThd || item == liHarmonics32) << item;

    form.LogItems.fill(true);
    ApplyMonItems(form, dfQuorvaK, ""); // an empty text changes nothing
    EXPECT_TRUE(form.LogItems[liDemand]);

    // Quorva K: the eighth field is the phase angles, the tenth TOU energy; the Quorva-P has them the
    // other way round.
    form.LogItems.fill(false);
    ApplyMonItems(form, dfQuorvaK, "0,0,0,0,0,0,0,1,0,0");
    EXPECT_TRUE(form.LogItems[liPhaseAngle]);
    form.LogItems.fill(false);
    ApplyMonItems(form, dfQuorvaP, "0,0,0,0,0,0,0,1,0");
    EXPECT_TRUE(form.LogItems[liTouEnergy]);
    EXPECT_FALSE(form.LogItems[liPhaseAngle]);
    form.LogItems.fill(false);
    // The second field means energy in this family, where the Quorva K has demand.
    ApplyMonItems(form, dfFerix600, "0,1");
    EXPECT_TRUE(form.LogItems[liEnergy]);

    // Ombrel 850: the group files follow the items.
    form.LogItems.fill(false);
    // Four fields are set and four group flags come up. Demand, whose field is 0, and energy stay
    // off.
    ApplyMonItems(form, dfOmbrel850, "1,0,1,1,0,0,0,1");
    EXPECT_TRUE(form.GroupFileFlags[lgRealTime]);
    EXPECT_FALSE(form.GroupFileFlags[lgDemand]);
    EXPECT_TRUE(form.GroupFileFlags[lgThd]);
    EXPECT_TRUE(form.GroupFileFlags[lgVhs]);
    EXPECT_TRUE(form.GroupFileFlags[lgTouEnergy]);
    EXPECT_FALSE(form.GroupFileFlags[lgEnergy]);
}

TEST_F(DeviceFactory, CreatesTheFamilysFormAsAnAttachedMdiChild)
{
    // Type 10 is two past the family's first type, 8, which gives the model index 2 expected
    // below.
    TNewDevice d = New(10, 5, "COM1", "Feeder");
    d.LoggingEnabled = true;
    d.MonItems = "1,1";
    d.LogInterval = 30;
    d.LogIntervalInSeconds = true;
    // The trailing slash is dropped on the way into the form, which keeps "/data/logs".
    d.LogFilePath = "/data/logs/";
    d.LogFileName = "feeder";
    TTestFamily* form = Create(d);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ModelIndex, 2);
    EXPECT_EQ(form->DeviceTypeIndex, 10);
    EXPECT_EQ(form->DeviceTypeName, "Quorva KT");
    EXPECT_EQ(form->DeviceAddress, 5);
    // The caption is the description with connection and address in brackets; the star is there
    // because logging is enabled.
    EXPECT_EQ(form->Caption(), "Feeder (COM1,5) *");
    EXPECT_EQ(form->LogInterval, 30);
    EXPECT_TRUE(form->LogIntervalInSeconds);
    EXPECT_EQ(form->LogFilePath, "/data/logs");
    EXPECT_EQ(form->LogFileName, "feeder");
    EXPECT_TRUE(form->LogItems[liDemand]);
    EXPECT_EQ(form->AddressSetting, -1); // settings were not loaded
    EXPECT_NE(dynamic_cast<TTestPagedWindow*>(form->DeviceWindow), nullptr);
    EXPECT_EQ(Host.Area->activeSubWindow()->widget(), form->DeviceForm());
    EXPECT_TRUE(Host.Area->activeSubWindow()->isMaximized());
    EXPECT_EQ(form->Connection, Registry.FindConnection("COM1"));
    // The whole list is compared, so a device attached twice would fail as well.
    EXPECT_EQ(Registry.Devices(*form->Connection), QList<TModbusDevice*> { form });

    // Type 20 exists only for saved devices: the Ombrel 850 family, model 3.
    auto* ombrel = Create(New(20, 6));
    // The dynamic type shows that the Ombrel creator was used and not the one of the Quorva K.
    ASSERT_NE(dynamic_cast<TTestOmbrel*>(ombrel), nullptr);
    EXPECT_EQ(ombrel->ModelIndex, 3);
    EXPECT_TRUE(Prompts.Asked().isEmpty());
}

TEST_F(DeviceFactory, RefusesWhatCannotBeCreated)
{
    EXPECT_EQ(Create(New(8, 5, "COM9")), nullptr); // no such connection: silently nothing
    EXPECT_EQ(Create(New(8, 5, "com1")), nullptr); // names match exactly
    EXPECT_EQ(Create(New(21, 5)), nullptr);
    EXPECT_EQ(Create(New(-1, 5)), nullptr);
    EXPECT_TRUE(Prompts.Asked().isEmpty());

    // A family not built into the program is refused with a message.
    ASSERT_FALSE(IsFamilyRegistered(dfFerix600));
    // The message opens inside the creation call, so its answer has to be waiting before that.
    Prompts.Answer(PromptAnswer::Ok);
    EXPECT_EQ(Create(New(15, 5)), nullptr);
    // No scripted dialog is open in this test, so the message itself is entry 0.
    ASSERT_EQ(Prompts.Asked().size(), 1);
    EXPECT_EQ(Prompts.Asked()[0].Caption, "Error");
    EXPECT_TRUE(Prompts.Asked()[0].Text.contains("'Ferix 620'"));
    // A refusal comes before anything is built or attached: neither a window nor a device remains.
    EXPECT_EQ(Forms(), 0);
    EXPECT_TRUE(Registry.Devices(*Registry.FindConnection("COM1")).isEmpty());
}

TEST_F(DeviceFactory, ImportsTheDeviceSettingsFileWhenAsked)
{
    // Opening a file for writing does not create its folder, so PMT has to be made first.
    QDir(Home.path()).mkpath("PMT");
    // The file is found by the caption the device will have, "Main (COM1,7)", so description,
    // connection and address all take part in the match.
    const QString file = Home.path() + "/PMT/Main (COM1,7).pmt";
    QFile(file).open(QIODevice::WriteOnly);

    TNewDevice d = New(8, 7, "COM1", "Main");
    d.LoadSettings = true;
    TTestFamily* loaded = Create(d);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->ImportedFiles, QStringList { file });
    EXPECT_EQ(loaded->AddressSetting, 7); // the address overrides the one in the file

    d.Address = 8; // no file for this one
    TTestFamily* missing = Create(d);
    EXPECT_TRUE(missing->ImportedFiles.isEmpty());
    // The address is set even when no file is found, as long as settings were asked for.
    EXPECT_EQ(missing->AddressSetting, 8);

    d.LoadSettings = false;
    // The file for address 7 exists, so only the switched-off flag keeps it from being read. The
    // first device still holds that address on COM1: the factory accepts duplicates, and refusing
    // them is the dialog's part.
    d.Address = 7;
    EXPECT_TRUE(Create(d)->ImportedFiles.isEmpty());
}

TEST_F(DeviceFactory, SettingsFileNameStaysInsideThePmtFolder)
{
    const QString pmt = ExeFolder + "PMT/";
    const struct {
        QString Caption;
        QString Name;
    } cases[] = {
        { "Main (COM1,7) *?", "Main (COM1,7).pmt" },
        { "../../etc/x (COM1,7)", "....etcx (COM1,7).pmt" },
        { "a\\b:c*d?e\"f<g>h|i (COM1,7)", "abcdefghi (COM1,7).pmt" },
        { QString("tab\tnew\nline (N,1)"), "tabnewline (N,1).pmt" },
        { "..", "...pmt" },
        { "/", ".pmt" },
    };
    for (const auto& c : cases) {
        // Characters are removed, not replaced: "../../etc/x" loses its three slashes and becomes
        // "....etcx". The dots may stay, because without a separator they are ordinary characters
        // of a name. The logging mark after the bracket goes too, so a device finds the same file
        // whether it logs or not.
        const QString name = DeviceSettingsFileName(c.Caption);
        EXPECT_EQ(name, pmt + c.Name) << c.Caption.toStdString();
        // Compares the resolved folder as well, so a name that climbed out of PMT would fail even
        // if its text looked right.
        EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(pmt).absolutePath()) << c.Caption.toStdString();
    }

    // A description from a hand-edited configuration cannot reach a file outside "PMT/".
    QFile outside(Home.path() + "/secret (COM1,3).pmt");
    // Lies one level above PMT, just where "../secret" would lead if the slash survived. With the
    // slash removed the factory looks for "..secret (COM1,3).pmt" inside PMT, which does not
    // exist.
    outside.open(QIODevice::WriteOnly);
    TNewDevice d = New(8, 3, "COM1", "../secret");
    d.LoadSettings = true;
    TTestFamily* form = Create(d);
    EXPECT_TRUE(form->ImportedFiles.isEmpty());
}

TEST_F(DeviceFactory, DetectedModelSwitchesTypeDescriptionAndWindow)
{
    TTestFamily* named = Create(New(8, 5)); // description = type name
    TTestFamily* typed = Create(New(8, 6, "COM1", "Boiler"));
    for (TTestFamily* form : { named, typed }) {
        // A freed window's address may be handed out again: follow the object, not the pointer.
        ASSERT_NE(form->DeviceWindow, nullptr);
        // A QPointer turns null when its object is destroyed, which makes the check after the
        // exchange possible.
        const QPointer<QWidget> before = form->DeviceWindow->Widget();
        // Stands for what the identification reply would have found; the switch itself happens
        // only when the reply to the request below is handled.
        form->DetectedModelIndex = 3;
        form->ModelChangePending = true;
        form->CommandQueue << "01,03,F0,00,00,09"; // the identification reply arrives
        // The first byte of the queued command is replaced by the device's own address on sending,
        // so 01 goes out as 05 or 06.
        EXPECT_EQ(Exchange(*form), (form == named ? "05,03,F0,00,00,09" : "06,03,F0,00,00,09"));
        EXPECT_EQ(form->ModelIndex, 3);
        // The new type is counted from the family's first one: 8 + 3 = 11.
        EXPECT_EQ(form->DeviceTypeIndex, 11);
        EXPECT_EQ(form->DeviceTypeName, "Quorva KV");
        EXPECT_FALSE(form->ModelChangePending);
        ASSERT_NE(form->DeviceWindow, nullptr);
        EXPECT_TRUE(before.isNull()); // the old window was freed and a new one built
    }
    // This description still equalled the old type name, so it follows the new one; the typed
    // description below does not.
    EXPECT_EQ(named->DeviceMemo, "Quorva KV");
    EXPECT_EQ(named->Caption(), "Quorva KV (COM1,5)");
    EXPECT_EQ(typed->DeviceMemo, "Boiler");
    EXPECT_EQ(typed->Caption(), "Boiler (COM1,6)");

    // A model beyond the family's last frees the window and leaves it freed.
    named->DetectedModelIndex = 5;
    // The Quorva K has models 0 to 4. Model 5 would be type 8 + 5 = 13, which already belongs to
    // the next family, so type and model stay as they are.
    named->DeliverRegisters(0xF000, { 1 });
    EXPECT_EQ(named->DeviceWindow, nullptr);
    EXPECT_EQ(named->ModelIndex, 3);
    // A second delivery shows that the missing window is neither rebuilt nor touched.
    named->DeliverRegisters(0xF000, { 1 });
    EXPECT_EQ(named->DeviceWindow, nullptr);

    // The Ombrel 851 meter that runs with the pages of model 1 keeps its own name.
    auto* ombrel = static_cast<TTestOmbrel*>(Create(New(17, 9)));
    ombrel->Ombrel851Variant = true;
    // 17 + 1 = 18 gives the type name "Ombrel 852", while the description comes from the family's
    // callback because the variant flag is set.
    ApplyDetectedModel(*ombrel, 1);
    EXPECT_EQ(ombrel->DeviceTypeName, "Ombrel 852");
    EXPECT_EQ(ombrel->DeviceMemo, "Ombrel 851");
    ApplyDetectedModel(*ombrel, 3); // no list name: the type name stays
    EXPECT_EQ(ombrel->DeviceTypeIndex, 20);
    EXPECT_EQ(ombrel->DeviceTypeName, "Ombrel 852");

    // A form of no registered family is left alone.
    TTestFamily stranger(0, DeviceWindowClassOf<TTestPagedWindow>());
    stranger.FormCreate();
    TScopedFamily none(dfQuorvaK, {});
    // Model 2 would be a valid one for the Quorva K, so it is the absent family that keeps the
    // window and model 0 in place.
    ApplyDetectedModel(stranger, 2);
    EXPECT_NE(stranger.DeviceWindow, nullptr);
    EXPECT_EQ(stranger.ModelIndex, 0);
}

// ---- Add Device ----

// Opens the dialog the way the main window does and runs `script` in it.
int RunDialog(ScriptedPrompts& prompts, QWidget* edited, const std::function<void(TFormDevice&)>& script)
{
    prompts.OnDialog([&script](QDialog& dialog) { script(static_cast<TFormDevice&>(dialog)); });
    // Without an edited form the dialog adds a device; with one it shows and changes the
    // properties of that device.
    TFormDevice dialog(nullptr, edited);
    return Prompts::ShowModal(dialog);
}

TEST_F(DeviceFactory, AddDeviceDefaults)
{
    RunDialog(Prompts, nullptr, [](TFormDevice& f) {
        EXPECT_EQ(f.windowTitle(), "Add Device");
        // One entry for each type from 0 to 19, so the index in the list is the type number, as
        // with 10 for "Quorva KT" below.
        EXPECT_EQ(f.ComboDevice->count(), 20);
        // With no active device to copy from, the dialog falls back on type 8, address 1 and the
        // first connection.
        EXPECT_EQ(f.ComboDevice->currentText(), "Quorva K");
        EXPECT_EQ(f.EditMemo->text(), "Quorva K");
        EXPECT_EQ(f.EditDevAddr->text(), "1");
        EXPECT_EQ(f.ComboConn->count(), 2);
        EXPECT_EQ(f.ComboConn->currentText(), "COM1");
        EXPECT_TRUE(f.ButtonOk->isEnabled());

        // The description follows the type until the user types one.
        f.ComboDevice->setCurrentIndex(10);
        EXPECT_EQ(f.EditMemo->text(), "Quorva KT");
        f.EditMemo->setText("Pump");
        f.ComboDevice->setCurrentIndex(9);
        EXPECT_EQ(f.EditMemo->text(), "Pump");
        f.reject();
    });

    // Takes the place of the fixture's registry, which still holds its two connections, so the
    // list comes up empty.
    TTestRegistry empty; // no connection at all
    RunDialog(Prompts, nullptr, [](TFormDevice& f) {
        EXPECT_EQ(f.ComboConn->count(), 0);
        EXPECT_FALSE(f.ButtonOk->isEnabled());
        f.reject();
    });
}

TEST_F(DeviceFactory, AddDeviceProposesTheNextAddressOfTheActiveDevice)
{
    // 247 is the highest slave address, which makes the proposed next one, 248, invalid.
    Create(New(10, 247, "COM1", "Last"));
    RunDialog(Prompts, nullptr, [this](TFormDevice& f) {
        EXPECT_EQ(f.ComboDevice->currentText(), "Quorva KT");
        // Type and connection are taken over from the active device, but its description "Last" is
        // not.
        EXPECT_EQ(f.EditMemo->text(), "Quorva KT");
        EXPECT_EQ(f.ComboConn->currentText(), "COM1");
        EXPECT_EQ(f.EditDevAddr->text(), "248");
        // 248 is no slave address: the dialog says so and stays open for a correction.
        Prompts.Answer(PromptAnswer::Ok);
        f.ButtonOk->click();
        EXPECT_TRUE(f.isVisible());
        // Still the one device from above: the refused OK created nothing.
        EXPECT_EQ(Forms(), 1);
        // The arrows go round at the ends of 1-247: Up brings 248 into the range, then from 247 to 1;
        // Down from 1 to 247.
        auto* up = f.findChild<QToolButton*>("UpDownAddrUp");
        auto* down = f.findChild<QToolButton*>("UpDownAddrDown");
        // Fatal, since the clicks below need both buttons.
        ASSERT_TRUE(up && down);
        QTest::mouseClick(up, Qt::LeftButton);
        EXPECT_EQ(f.EditDevAddr->text(), "247");
        QTest::mouseClick(up, Qt::LeftButton);
        EXPECT_EQ(f.EditDevAddr->text(), "1");
        QTest::mouseClick(down, Qt::LeftButton);
        EXPECT_EQ(f.EditDevAddr->text(), "247");
        QTest::mouseClick(up, Qt::LeftButton);
        EXPECT_EQ(f.EditDevAddr->text(), "1");
        // Address 1 is free on COM1, where only 247 is taken, so this OK goes through and closes
        // the dialog.
        f.ButtonOk->click();
    });
    // The dialog is entry 0 and the refusal entry 1; the second OK asked nothing.
    ASSERT_EQ(Prompts.Asked().size(), 2);
    EXPECT_EQ(Prompts.Asked()[1].Caption, "Prompt");
    EXPECT_EQ(Prompts.Asked()[1].Text, "Invalid device address");
    EXPECT_EQ(Prompts.Asked()[1].Icon, PromptIcon::Information);
    ASSERT_EQ(Forms(), 2);
    auto* added = TDeviceFormWidget::DeviceOf<TTestFamily>(Host.Area->activeSubWindow()->widget());
    EXPECT_EQ(added->DeviceAddress, 1);
    EXPECT_EQ(added->Caption(), "Quorva KT (COM1,1)");

    // On a network connection every meter has its own host: address 1.
    Create(New(9, 20, "Net"));
    RunDialog(Prompts, nullptr, [this](TFormDevice& f) {
        EXPECT_EQ(f.ComboConn->currentText(), "Net");
        EXPECT_EQ(f.EditDevAddr->text(), "1");
        // 300 would become 44 if it were cut down to a std::uint8_t, which is a valid address, so
        // the range has to be checked on the full number.
        for (const QString bad : { "0", "x", "", "-3", "300" }) {
            f.EditDevAddr->setText(bad);
            // One answer for each round, because every click brings up its own message.
            Prompts.Answer(PromptAnswer::Ok);
            f.ButtonOk->click();
            EXPECT_TRUE(f.isVisible()) << bad.toStdString();
        }
        f.reject();
    });
}

// One step of an up-down: a text that is no number starts from the low end, one outside the range
// comes to the nearer end, and a step past an end stops or goes round.
TEST(UpDownStep, StopsOrWrapsAtTheEnds)
{
    struct Case {
        const char* Text;
        int Delta;
        TUpDownEnds Ends;
        int Expected;
    };
    // Coming back into the range uses up the step: "300" with +1 and Wrap gives 247, not 1, and an
    // empty text gives 1, not 2. Only a value already at an end goes round, as 247 does to 1.
    // Blanks around a number are ignored, so " 12 " steps to 13.
    const Case cases[] = { { "5", 1, TUpDownEnds::Stop, 6 }, { "5", -1, TUpDownEnds::Wrap, 4 },
        { "247", 1, TUpDownEnds::Stop, 247 }, { "247", 1, TUpDownEnds::Wrap, 1 }, { "1", -1, TUpDownEnds::Stop, 1 },
        { "1", -1, TUpDownEnds::Wrap, 247 }, { " 12 ", 1, TUpDownEnds::Wrap, 13 }, { "", 1, TUpDownEnds::Wrap, 1 },
        { "x", -1, TUpDownEnds::Stop, 1 }, { "300", 1, TUpDownEnds::Wrap, 247 }, { "300", -1, TUpDownEnds::Stop, 247 },
        { "0", -1, TUpDownEnds::Wrap, 1 }, { "-4", 1, TUpDownEnds::Stop, 1 } };
    for (const Case& c : cases)
        EXPECT_EQ(UpDownStep(QString::fromLatin1(c.Text), c.Delta, 1, 247, c.Ends), c.Expected)
            << c.Text << " " << c.Delta << " " << int(c.Ends);
}

TEST_F(DeviceFactory, AddDeviceRefusesADuplicateAddressOnTheChosenConnection)
{
    Create(New(8, 5, "COM1"));
    RunDialog(Prompts, nullptr, [this](TFormDevice& f) {
        f.EditDevAddr->setText("5");
        // On OK the outer blanks, the colon and the brackets are taken out, which leaves "New
        // meter" in the caption below.
        f.EditMemo->setText("  New: (meter) ");
        Prompts.Answer(PromptAnswer::Ok);
        f.ButtonOk->click();
        EXPECT_TRUE(f.isVisible());
        // The message left the dialog open with its input intact, so changing the connection is
        // enough for a second try.
        f.ComboConn->setCurrentText("Net"); // the same address on another connection is fine
        f.ButtonOk->click();
    });
    ASSERT_EQ(Prompts.Asked().size(), 2);
    EXPECT_EQ(Prompts.Asked()[1].Caption, "Error");
    EXPECT_EQ(Prompts.Asked()[1].Text, "Device address in 'COM1' does not allow duplicates");
    EXPECT_EQ(Prompts.Asked()[1].Icon, PromptIcon::Error);
    auto* added = TDeviceFormWidget::DeviceOf<TTestFamily>(Host.Area->activeSubWindow()->widget());
    EXPECT_EQ(added->Caption(), "New meter (Net,5)");

    // Round brackets are refused although file names may hold them; the caption sets connection
    // and address in them.
    for (const QChar refused : QString("\"()*/:<>?[\\]|"))
        EXPECT_FALSE(TFormDevice::EditMemoKeyPress(refused)) << refused.toLatin1();
    // The control character \x08 is backspace, which must pass or the field could not be
    // corrected.
    for (const QChar allowed : QString("aZ0 -_.,\x08\xe4"))
        EXPECT_TRUE(TFormDevice::EditMemoKeyPress(allowed)) << int(allowed.unicode());
}

TEST_F(DeviceFactory, DevicePropertiesMovesAndRenamesADevice)
{
    TTestFamily* form = Create(New(10, 5, "COM1", "Old"));
    // Puts address 6 on the target connection, so the move to address 7 does not meet a duplicate.
    Create(New(8, 6, "Net"));
    RunDialog(Prompts, form->DeviceForm(), [](TFormDevice& f) {
        EXPECT_EQ(f.windowTitle(), "Device Properties");
        EXPECT_EQ(f.ComboDevice->currentText(), "Quorva KT");
        // The type of an existing device cannot be changed here; it is shown for information.
        EXPECT_FALSE(f.ComboDevice->isEnabled());
        EXPECT_EQ(f.EditDevAddr->text(), "5");
        EXPECT_EQ(f.EditMemo->text(), "Old");
        f.ComboConn->setCurrentText("Net");
        f.EditDevAddr->setText("7");
        f.EditMemo->setText("Renamed");
        f.ButtonOk->click();
    });
    EXPECT_EQ(form->Connection, Registry.FindConnection("Net"));
    // The device is moved, not added a second time: its old connection no longer lists it.
    EXPECT_TRUE(Registry.Devices(*Registry.FindConnection("COM1")).isEmpty());
    EXPECT_EQ(form->Caption(), "Renamed (Net,7)");

    // While a connection polls, only the description can change, and the caption follows after the
    // exchange in progress.
    Registry.Connections[0]->Running = true;
    // Kept off so that polling alone decides which fields are locked; logging locks more and is
    // tested last.
    Host.Logging = false;
    RunDialog(Prompts, form->DeviceForm(), [](TFormDevice& f) {
        EXPECT_FALSE(f.ComboConn->isEnabled());
        EXPECT_FALSE(f.EditDevAddr->isEnabled());
        EXPECT_TRUE(f.EditMemo->isEnabled());
        f.EditMemo->setText("Live");
        f.ButtonOk->click();
    });
    // The new description is taken at once, but the caption keeps its old text until ReplyFinished
    // clears the pending refresh.
    EXPECT_TRUE(form->CaptionRefreshPending);
    EXPECT_EQ(form->Caption(), "Renamed (Net,7)");
    form->ReplyFinished();
    EXPECT_EQ(form->Caption(), "Live (Net,7)");

    // With logging on, the description is locked too, leaving nothing to edit.
    Host.Logging = true;
    EXPECT_EQ(RunDialog(Prompts, form->DeviceForm(),
                  [](TFormDevice& f) {
                      EXPECT_FALSE(f.EditMemo->isEnabled());
                      f.reject();
                  }),
        QDialog::Rejected);
}

} // namespace
