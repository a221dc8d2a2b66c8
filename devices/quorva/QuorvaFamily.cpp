#include "QuorvaFamily.h"

#include "frmQuorva.h"
#include "frmQuorvaForm.h"

TDeviceFamilyCreator RegisterQuorvaFamily()
{
    TDeviceFamilyCreator creator = FamilyCreatorOf<TFormQuorvaForm>([](int modelIndex) {
        return std::make_unique<TFormQuorvaForm>(nullptr, modelIndex, DeviceWindowClassOf<TFormQuorva>());
    });
    // The General page's address follows the device's address after its settings file is loaded.
    creator.SetAddressSetting = [](TFormDeviceLogic& form, int address) {
        static_cast<TFormQuorvaForm&>(form).GeneralSettings.Address = QString::number(address);
    };
    return RegisterDeviceFamily(dfQuorva, std::move(creator));
}
