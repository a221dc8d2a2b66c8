// The Readings tree of a family with a page guard names the page on show: while a data log is being
// read, a click on another node is refused and the tree goes back to "Data Log", also after the read
// stops; then a click leaves the page as usual. (The Quorva K and the Ombrel 850; the Ferix 640 takes
// the same shared road, TFormDeviceUI::ShowReadingsNodePage.)
#include "DeviceFormWidget.h"
#include "LayoutCheckFixture.h"
#include "WalkFixture.h"

#include "frmDeviceLogic.h"
#include "frmDeviceUI.h"
#include "glbMain.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace {

class PageGuardTree : public WalkWindow {
protected:
    static QTreeWidgetItem* Node(QTreeWidget* tree, const QString& text)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == text)
                return *it;
        return nullptr;
    }

    // A mouse click on a node's row, as a user chooses a page.
    static void Click(QTreeWidget* tree, QTreeWidgetItem* node)
    {
        tree->scrollToItem(node);
        const QRect row = tree->visualItemRect(node);
        ASSERT_FALSE(row.isEmpty()) << node->text(0).toStdString();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
        Settle();
    }

    // The tree shows `node` as the one chosen: current, and the only row highlighted.
    static void ExpectChosen(QTreeWidget* tree, QTreeWidgetItem* node, const QString& where)
    {
        EXPECT_EQ(tree->currentItem(), node) << where.toStdString();
        EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*> { node }) << where.toStdString();
    }

    void Check(TDeviceFamilyId family)
    {
        Window->showMaximized();
        Settle();
        for (int type = FamilyFirstType(family); type <= FamilyLastType(family); ++type) {
            TNewDevice added;
            added.ConnectionName = QStringLiteral("Line 1");
            added.TypeIndex = type;
            added.Address = 1;
            QWidget* form = CreateDeviceWindow(added);
            ASSERT_TRUE(form);
            WaitForFirstPages(form);
            auto* logic = TDeviceFormWidget::DeviceOf<TFormDeviceLogic>(form);
            ASSERT_TRUE(logic);
            auto* window = dynamic_cast<TFormDeviceUI*>(logic->DeviceWindow);
            ASSERT_TRUE(window);
            QTreeWidget* tree = window->TreeViewData;
            QTreeWidgetItem* dataLog = Node(tree, QStringLiteral("Data Log"));
            Seen += QStringLiteral("%1:%2").arg(type).arg(
                TreePaths(qobject_cast<QMdiSubWindow*>(form->parentWidget())).join(','));
            QTreeWidgetItem* other = Node(tree, QStringLiteral("Real-Time Metering"));
            if (dataLog && other) {
                const QString where = DeviceTypeText(type);
                Click(tree, dataLog);
                QWidget* page = window->PageFrame;
                ASSERT_TRUE(page) << where.toStdString();
                // A read running, as the page and the form know it.
                auto* stop = page->findChild<QPushButton*>(QStringLiteral("ButtonStopReading"));
                ASSERT_TRUE(stop) << where.toStdString();
                stop->setEnabled(true);

                Script.Answer(PromptAnswer::Ok);
                Click(tree, other);
                EXPECT_EQ(Script.Asked().size(), 1) << where.toStdString();
                EXPECT_EQ(window->PageFrame, page) << where.toStdString();
                ExpectChosen(tree, dataLog, where + QStringLiteral(", refused while reading"));
                // Stopped: the tree still names the page on show, and a click leaves it.
                stop->setEnabled(false);
                Settle();
                ExpectChosen(tree, dataLog, where + QStringLiteral(", after Stop"));
                Click(tree, other);
                EXPECT_NE(window->PageFrame, page) << where.toStdString();
                ExpectChosen(tree, other, where + QStringLiteral(", after the read"));
                ++Checked;
            }
            Window->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
            Script.Answer(PromptAnswer::Yes);
            Window->Action(QStringLiteral("OperateDeleteDevice"))->trigger();
            ASSERT_TRUE(QTest::qWaitFor([] { return MdiChildForms(true).isEmpty(); }));
            Script.ClearAsked();
            if (Checked > 0)
                return;
        }
        ADD_FAILURE() << "no device type of the family has a Data Log page: " << Seen.join(' ').toStdString();
    }

    int Checked = 0;
    QStringList Seen;
};

TEST_F(PageGuardTree, QuorvaK)
{
    Check(dfQuorvaK);
}
TEST_F(PageGuardTree, Ombrel850)
{
    Check(dfOmbrel850);
}

} // namespace
