#include "QuorvaKWindowFixture.h"

#include "frmQuorvaKPage.h"

#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

void QuorvaKWindowFixture::CreateWindowed(int modelIndex, const QString& profile, TDeviceWindowClass windowClass)
{
    Meter = TQuorvaKProfile::FromModelText(profile);
    Form = std::make_unique<TFormQuorvaKForm>(nullptr, modelIndex, std::move(windowClass));
    Form->FormCreate();
    Form->DeviceAddress = 5;
    Form->DeviceMemo = QStringLiteral("Feeder");
    Form->SetConnection(&Connection);
    LoadMeter();
}

void QuorvaKWindowFixture::Start()
{
    // Two rounds: the first window identifies the meter, the one built after it reads its page.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(QTest::qWaitFor([this] { return Win() && Win()->PageFrame && !Win()->TimerOnShow->isActive(); }));
        Drain();
    }
}

bool QuorvaKWindowFixture::ExchangeUntil(const std::function<bool()>& condition, int limit)
{
    while (!condition()) {
        if (limit-- <= 0)
            return false;
        Exchange();
    }
    return true;
}

QLabel* QuorvaKWindowFixture::Label(const char* name) const
{
    QLabel* label = Win() && Win()->PageFrame ? Win()->PageFrame->findChild<QLabel*>(QLatin1String(name)) : nullptr;
    EXPECT_TRUE(label) << name;
    return label;
}

QStringList QuorvaKWindowFixture::Paths(QTreeWidget* tree)
{
    QStringList paths;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        paths += TFormDeviceUI::NodePath(*it);
    return paths;
}

void QuorvaKWindowFixture::Select(QTreeWidget* tree, const QString& path)
{
    QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(tree, path);
    ASSERT_TRUE(node) << path.toStdString();
    tree->setCurrentItem(node);
}
