#include "Ombrel850Family.h"

#include "cstOmbrel850.h"
#include "frmOmbrel850.h"
#include "frmOmbrel850Form.h"

TDeviceFamilyCreator RegisterOmbrel850Family()
{
    TDeviceFamilyCreator creator = FamilyCreatorOf<TFormOmbrel850Form>([](int modelIndex) {
        return std::make_unique<TFormOmbrel850Form>(nullptr, modelIndex, DeviceWindowClassOf<TFormOmbrel850>());
    });
    // The General page's address follows the device's address after its settings file is loaded.
    creator.SetAddressSetting = [](TFormDeviceLogic& form, int address) {
        static_cast<TFormOmbrel850Form&>(form).GeneralSettings.Address = QString::number(address);
    };
    // An Ombrel 851 of the firmware that runs as an 852 keeps its own name.
    creator.ModelDescription = [](const TFormDeviceLogic& form, int modelIndex) {
        return modelIndex == 1 && static_cast<const TFormOmbrel850Form&>(form).Ombrel851Variant
            ? QString::fromLatin1(cstOmbrel850::VariantName)
            : QString();
    };
    return RegisterDeviceFamily(dfOmbrel850, std::move(creator));
}
