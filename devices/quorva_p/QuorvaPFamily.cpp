#include "QuorvaPFamily.h"

#include "frmQuorvaP5.h"
#include "frmQuorvaP5Form.h"

TDeviceFamilyCreator RegisterQuorvaPFamily()
{
    TDeviceFamilyCreator creator = FamilyCreatorOf<TFormQuorvaP5Form>([](int modelIndex) {
        return std::make_unique<TFormQuorvaP5Form>(nullptr, modelIndex, DeviceWindowClassOf<TFormQuorvaP5>());
    });
    // The General page's address follows the device's address after its settings file is loaded.
    creator.SetAddressSetting = [](TFormDeviceLogic& form, int address) {
        static_cast<TFormQuorvaP5Form&>(form).GeneralSettings.Address = QString::number(address);
    };
    return RegisterDeviceFamily(dfQuorvaP, std::move(creator));
}
