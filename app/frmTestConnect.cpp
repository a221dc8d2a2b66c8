/*
 * Walks the manager's entries by index and tests those that still need it, with a progress bar and
 * a count. Showing the window arms a 50 ms timer; each tick handles one entry and arms the next,
 * until the count reaches the total or the index passes the last entry. Both ends accept the
 * dialog, while a hidden window just lets the chain of ticks stop.
 */
#include "frmTestConnect.h"

#include "cstMain.h"
#include "frmPortManager.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

TFormTestConnnetion::TFormTestConnnetion(TFormPortManager& manager, QWidget* parent)
    : QDialog(parent)
    , Manager(manager)
{
    setObjectName(QStringLiteral("FormTestConnnetion"));
    setWindowTitle(tr("Testing Connection"));

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    LabelProgress = new QLabel(this);
    LabelProgress->setObjectName(QStringLiteral("LabelProgress"));
    LabelTested = new QLabel(this);
    LabelTested->setObjectName(QStringLiteral("LabelTested"));
    TimerTest = new QTimer(this);
    TimerTest->setObjectName(QStringLiteral("TimerTest"));
    TimerTest->setInterval(50);
    // The next tick is armed only after a test has returned, so ticks cannot overlap even if a
    // test processes events.
    TimerTest->setSingleShot(true);

    auto* testedRow = new QHBoxLayout;
    testedRow->addWidget(LabelTested);
    testedRow->addWidget(new QLabel(tr("have been tested."), this));
    testedRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelProgress);
    layout->addWidget(ProgressBar);
    layout->addLayout(testedRow);
    resize(360, 110);

    // Entries that need no test count as done from the start: with 5 entries, 2 of them tested,
    // the display opens at 2/5.
    Total = Manager.EntryCount();
    for (int i = 0; i < Total; ++i)
        if (!Manager.EntryNeedsTest(i))
            ++Tested;

    connect(TimerTest, &QTimer::timeout, this, [this] { TimerTestTimer(); });
}

void TFormTestConnnetion::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    NextIndex = 0;
    ProgressBar->setRange(0, Total);
    ProgressBar->setValue(Tested);
    LabelProgress->clear();
    ShowTested();
    TimerTest->start();
}

void TFormTestConnnetion::keyPressEvent(QKeyEvent* event)
{
    // Only the window's close button ends it early; Escape does not.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormTestConnnetion::ShowTested()
{
    LabelTested->setText(QStringLiteral("%1/%2").arg(Tested).arg(Total));
}

void TFormTestConnnetion::TimerTestTimer()
{
    TimerTest->stop();
    // Closed by its system menu: test nothing more.
    if (!isVisible())
        return;
    // The count is asked anew because Total was fixed in the constructor; a list that has shrunk
    // since ends the run here.
    if (Manager.EntryCount() == 0 || NextIndex >= Manager.EntryCount()) {
        accept();
        return;
    }
    if (Manager.EntryNeedsTest(NextIndex)) {
        LabelProgress->setText(QCoreApplication::translate("cstMain", cstMain::SBeingTested)
                                   .replace(QLatin1String("%s"), Manager.EntryName(NextIndex)));
        ++Tested;
        Manager.TestConnection(NextIndex);
    }
    // With 3 entries, the first already tested, Tested goes 1, 2, 3 over three ticks, and the
    // third accepts.
    if (Tested < Total) {
        ++NextIndex;
        ProgressBar->setValue(Tested);
        ShowTested();
        TimerTest->start();
    } else {
        ProgressBar->setValue(Total);
        ShowTested();
        LabelProgress->setText(QCoreApplication::translate("cstMain", cstMain::SAllConnectionsTested));
        accept();
    }
}
