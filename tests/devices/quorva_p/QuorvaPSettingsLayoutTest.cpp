// The settings pages as a user sees them on a meter: every caption whole, with the meter's values and
// with each list showing its longest item, at the normal and the largest text size, in a wide and a
// narrower window.
#include "LayoutCheckFixture.h"
#include "QuorvaPPageFixture.h"
#include "frmDeviceUI.h"

#include <QComboBox>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

class QuorvaPSettingsLayout : public QuorvaPPageFixture {
protected:
    void TearDown() override
    {
        TextSizeIndex = 1;
        QuorvaPPageFixture::TearDown();
    }
};

TEST_F(QuorvaPSettingsLayout, CaptionsStayWholeWithTheLongestItems)
{
    struct Meter {
        int Model;
        const char* Firmware;
    };
    for (const Meter m : { Meter { 2, "2.00" }, Meter { 2, "3.12" } })
        for (const char* path : { "General", "Digital I/O" }) {
            for (const int size : { 1, 3 }) {
                TextSizeIndex = size;
                OpenPage(m.Model, QLatin1String(m.Firmware), QLatin1String(path));
                QWidget* window = Win()->window();
                // Each list shows its longest item.
                for (QComboBox* combo : Shown()->findChildren<QComboBox*>()) {
                    int longest = 0;
                    for (int k = 1; k < combo->count(); ++k)
                        if (combo->itemText(k).size() > combo->itemText(longest).size())
                            longest = k;
                    combo->setCurrentIndex(longest);
                }
                for (const QSize screen : { QSize(1600, 1000), QSize(1280, 800), QSize(1060, 700) }) {
                    window->resize(screen);
                    window->show();
                    Settle();
                    const QString where = QStringLiteral("model %4 %5 %1, text size %2, %3 px")
                                              .arg(path)
                                              .arg(size)
                                              .arg(screen.width())
                                              .arg(m.Model)
                                              .arg(m.Firmware);
                    LayoutChecker checker(where, false);
                    checker.Check(Shown());
                    EXPECT_TRUE(checker.Faults.isEmpty()) << checker.Faults.join('\n').toStdString();
                }
            }
        }
}

} // namespace
