// Send All on a live meter, whole or nothing: the Ferix 600's rig (see SendAllOnLineFixture.h). A DC
// meter scales no set point by a PT or CT ratio, and its pages show no range message of their own.

#include "Ferix600Family.h"
#include "Ferix600Profile.h"
#include "SendAllOnLineFixture.h"
#include "frmFerix600.h"
#include "frmFerix600Form.h"
#include "glbFerix600.h"
#include "glbFerix600Reads.h"

namespace {

struct Ferix600Rig {
    using Form = TFormFerix600Form;
    static constexpr TDeviceFamilyId Family = dfFerix600;
    static TDeviceFamilyCreator Register() { return RegisterFerix600Family(); }
    // A General page refused by one field after the address was typed; another page that is accepted.
    static constexpr const char* AddressEdit = "EditDevAddr";
    static constexpr const char* SpoiltEdit = "EditVMaxInput";
    static constexpr const char* SpoiltText = "abc";
    static constexpr const char* Refused = "'abc'";
    static constexpr int AddressRegister = 0x0101;
    static constexpr const char* OtherPage = "Data Log";
    static QList<PromptAnswer> OtherAnswers() { return { PromptAnswer::Yes }; }
    static std::unique_ptr<Form> Make()
    {
        return std::make_unique<Form>(nullptr, 1, DeviceWindowClassOf<TFormFerix600>());
    }
    static void LoadMeter(MeterSim& sim)
    {
        TFerix600Profile meter = TFerix600Profile::FromModelText(QStringLiteral("643:2.20:L"));
        meter.ApplyTo(sim, 5);
    }
    static bool Identified(const Form& f) { return !f.FirmwareVersion.isEmpty() && !f.Address.isEmpty(); }
    static QStringList PageReads(const Form& f)
    {
        QStringList reads;
        for (int page = 0; page <= 12; ++page)
            reads += Ferix600PageReads(page, 1, f.FirmwareVersion);
        return reads << QStringLiteral("01,03,05,00,00,25");
    }
    static void Complete(Form&) { }
    static void PutAddressBack(Form& f) { f.Address = QStringLiteral("5"); }
    static QString Marker() { return QStringLiteral("01,03,01,00,00,01"); }
    static QList<PromptAnswer> Answers() { return {}; }
    static QList<TRefusal<Form>> Refusals()
    {
        return {
            { "domain", [](Form& f) { f.LoggingInterval = "1.5"; }, "Logging Interval", { PromptAnswer::Ok } },
            { "address", [](Form& f) { f.Address = "0"; }, "Address", { PromptAnswer::Ok } },
        };
    }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Ferix600, SendAllOnLine, ::testing::Types<Ferix600Rig>);
