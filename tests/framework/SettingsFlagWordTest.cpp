// A check box with a register of its own keeps the meter's word on its page: shown ticked for any
// word but 0; stored back untouched it keeps the word, unticked it is 0, ticked anew the field's
// own on word.

#include "frmDeviceSettingsPage.h"

#include <QCheckBox>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct TFlags {
    TFlagWord Plain;
    TFlagWord Wiring;
};

TEST(SettingsFlagWord, ABoxKeepsTheMetersWordUntilTheUserChangesIt)
{
    TDeviceBindings<TFlags> bindings;
    bindings.Check("CheckPlain", &TFlags::Plain).Check("CheckWiring", &TFlags::Wiring, 10);
    QWidget page;
    auto* plain = new QCheckBox(&page);
    plain->setObjectName(QStringLiteral("CheckPlain"));
    auto* wiring = new QCheckBox(&page);
    wiring->setObjectName(QStringLiteral("CheckWiring"));

    enum class TClicks { None, Once, Twice };
    const struct {
        const char* Name;
        std::uint16_t Held;
        TClicks Clicks;
        std::uint16_t Plain;
        std::uint16_t Wiring;
    } cases[] = {
        { "untouched over 3", 3, TClicks::None, 3, 3 },
        { "untouched over 0", 0, TClicks::None, 0, 0 },
        { "unticked over 5", 5, TClicks::Once, 0, 0 },
        { "unticked and ticked again over 2", 2, TClicks::Twice, 2, 2 },
        { "ticked over 0", 0, TClicks::Once, 1, 10 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFlags f { TFlagWord(c.Held), TFlagWord(c.Held) };
        bindings.Load(page, f);
        EXPECT_EQ(plain->isChecked(), c.Held != 0);
        EXPECT_EQ(wiring->isChecked(), c.Held != 0);
        for (int k = 0; k < (c.Clicks == TClicks::None ? 0 : c.Clicks == TClicks::Once ? 1 : 2); ++k) {
            plain->click();
            wiring->click();
        }
        bindings.Store(page, f);
        EXPECT_EQ(f.Plain.Word, c.Plain);
        EXPECT_EQ(f.Wiring.Word, c.Wiring);
    }
}

} // namespace
