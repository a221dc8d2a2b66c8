#pragma once

#include "frmDevicePage.h"
#include "frmDeviceUI.h"

#include <stdexcept>

// The device window of a family whose logic form is a `TForm` and whose page frames all derive
// from `TPage` (ShowCoilStatus, ShowInputStatus, LoadSettings, StoreSettings): the coil and input
// replies and the settings go to the page on show. A family overrides what it adds.
template <class TForm, class TPage> class TFamilyDeviceUI : public TFormDeviceUI {
public:
    // Only the logic form of the family can own its window: another one is refused with `wrongForm`.
    TFamilyDeviceUI(TFormDeviceLogic& owner, const char* wrongForm)
        : TFormDeviceUI(owner)
        , Family(dynamic_cast<TForm*>(&owner))
    {
        if (!Family)
            throw std::invalid_argument(wrongForm);
    }

    TForm& FamilyForm() const { return *Family; }
    // What the family's pages are built with: the page host and the logic form, not this window.
    TPageOwner<TForm> PageOwner() const { return { PageHost, *Family }; }
    // The page frame on show, when it is one of the family's.
    TPage* Page() const { return qobject_cast<TPage*>(PageFrame); }

    void HandleCoilStatus(std::uint16_t, const QList<bool>& values) override
    {
        if (TPage* page = Page())
            page->ShowCoilStatus(values);
    }
    void HandleInputStatus(std::uint16_t, const QList<bool>& values) override
    {
        if (TPage* page = Page())
            page->ShowInputStatus(values);
    }
    void LoadSettingsToPage() override
    {
        TFormDeviceUI::LoadSettingsToPage();
        if (TPage* page = Page())
            page->LoadSettings();
    }
    void StoreSettingsFromPage() override
    {
        TFormDeviceUI::StoreSettingsFromPage();
        if (TPage* page = Page())
            page->StoreSettings();
    }

protected:
    // Tells the page on show whether its connection is a network one.
    void TellPageConnectionKind()
    {
        if (TPage* page = Page(); page && LogicForm().Connection)
            page->ConnectionKnown(LogicForm().Connection->IsNetworkConnection());
    }

private:
    TForm* Family;
};
