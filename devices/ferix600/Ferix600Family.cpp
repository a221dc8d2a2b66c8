#include "Ferix600Family.h"

#include "frmFerix600.h"
#include "frmFerix600Form.h"

TDeviceFamilyCreator RegisterFerix600Family()
{
    TDeviceFamilyCreator creator = FamilyCreatorOf<TFormFerix600Form>([](int modelIndex) {
        return std::make_unique<TFormFerix600Form>(nullptr, modelIndex, DeviceWindowClassOf<TFormFerix600>());
    });
    // The General page's address follows the device's address after its settings file is loaded.
    creator.SetAddressSetting = [](TFormDeviceLogic& form, int address) {
        static_cast<TFormFerix600Form&>(form).Address = QString::number(address);
    };
    return RegisterDeviceFamily(dfFerix600, std::move(creator));
}
