#include "QuorvaKFamily.h"

#include "frmQuorvaK.h"
#include "frmQuorvaKForm.h"

TDeviceFamilyCreator RegisterQuorvaKFamily()
{
    TDeviceFamilyCreator creator = FamilyCreatorOf<TFormQuorvaKForm>([](int modelIndex) {
        return std::make_unique<TFormQuorvaKForm>(nullptr, modelIndex, DeviceWindowClassOf<TFormQuorvaK>());
    });
    // The General page's address follows the device's address after its settings file is loaded.
    creator.SetAddressSetting = [](TFormDeviceLogic& form, int address) {
        static_cast<TFormQuorvaKForm&>(form).GeneralSettings.Address = QString::number(address);
    };
    return RegisterDeviceFamily(dfQuorvaK, std::move(creator));
}
