/*
 * Builds the page for four TOU seasons and binds its controls straight to the season and section
 * entries of the form's settings. The constructor makes one group per season, holding an enable
 * tick, a start and an end, and a table of eight sections. The button and reload registrations
 * follow, and FinishCreate then fills the controls. On an update, the edits go back through the
 * same bindings and WriteTouSettings builds the write.
 */
#include "frmQR_TimeEnergyZone.h"

#include "frmQuorvaRForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

using namespace DeviceSettingsLayout;

namespace {

// Unlike AddTime, it adds no caption and places nothing: the section table has column headers and
// its own grid, so the caller sets the cell.
QTimeEdit* NewTime(QWidget* parent, const QString& name)
{
    auto* edit = new QTimeEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return edit;
}

} // namespace

TFrameQR_TimeEnergyZone::TFrameQR_TimeEnergyZone(const TQuorvaRPageOwner& owner)
    : TFrameQRSettingsPage(owner, QStringLiteral("FrameQR_TimeEnergyZone"))
{
    const QStringList months
        = { QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
              QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
              QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec") };
    // The order matters, as BindIndex works with list positions: choosing Normal, the fourth item,
    // hands index 3 to the store. Reordering the items would change what a stored tariff means.
    const QStringList tariffs = { tr("Sharp"), tr("Peak"), tr("Valley"), tr("Normal") };
    QGridLayout* grid = Grid();
    for (int s = 1; s <= 4; ++s) {
        const QString zone = QStringLiteral("TimeEnergyZone%1").arg(s);
        // A reference, not a copy: the bindings made below keep pointing into the form's settings
        // after the constructor has ended. Numbers start at 1 and array entries at 0, hence s - 1.
        TQuorvaRTouSeason& season = Form().Settings.Tou.at(static_cast<std::size_t>(s - 1));
        // Two groups per row: schedule 3 goes to row 1, column 0, and schedule 4 to row 1, column
        // 1.
        QGroupBox* group = AddGroup(
            grid, QStringLiteral("GroupBox") + zone, tr("TOU Schedule #%1").arg(s), (s - 1) / 2, (s - 1) % 2);
        auto* g = static_cast<QGridLayout*>(group->layout());
        auto* enable = new QCheckBox(tr("Enable"), group);
        enable->setObjectName(QStringLiteral("CheckEnabled") + zone);
        g->addWidget(enable, 0, 0);

        // Start and end: month, day and time.
        struct TEnd {
            const char* Stem;
            const char* TimeCaption;
            // These references name the season's own fields, so a binding made through a TEnd
            // stays valid when the `ends` array goes out of scope. Plain values here would leave
            // the bindings dangling.
            int& Month;
            QString& Day;
            double& Time;
        };
        const TEnd ends[] = { { "Begin", "Start Time", season.FromMonth, season.FromDay, season.FromTime },
            { "End", "End Time", season.ToMonth, season.ToDay, season.ToTime } };
        for (const TEnd& e : ends) {
            const QString stem = QLatin1String(e.Stem);
            QComboBox* month = AddCombo(group, tr("Month"), QStringLiteral("Combo") + zone + stem + "_M", months);
            QLineEdit* day
                = AddEdit(group, tr("Day"), QStringLiteral("Edit") + zone + stem + "_D", {}, tr("Range: 1~31"));
            // Only a starting text: the load in FinishCreate replaces it with the season's day.
            day->setText(QStringLiteral("1"));
            AddUpDown(QStringLiteral("UpDown") + zone + stem + "_D", day, 1, 31, TUpDownEnds::Wrap);
            QTimeEdit* time = AddTime(group, tr(e.TimeCaption), QStringLiteral("TimePicker") + zone + stem);
            BindIndex(month, e.Month, 1);
            BindEdit(day, e.Day);
            BindTime(time, e.Time);
        }

        // The section table.
        auto* table = new QWidget(group);
        table->setObjectName(QStringLiteral("Panel") + zone + QStringLiteral("Sections"));
        // The table has a grid of its own, so its five columns do not disturb the column widths of
        // the group around it.
        auto* t = new QGridLayout(table);
        t->setContentsMargins(0, 0, 0, 0);
        const char* const headers[] = { "Section", "Enable", "Start Time", "End Time", "Tariff" };
        for (int c = 0; c < 5; ++c)
            t->addWidget(new QLabel(tr(headers[c]), table), 0, c);
        // Row 0 holds the headers, so section k stands in row k while its data is entry k - 1.
        for (int k = 1; k <= 8; ++k) {
            const QString per = zone + QStringLiteral("Per%1").arg(k);
            TQuorvaRTouSector& sector = season.Sectors.at(static_cast<std::size_t>(k - 1));
            t->addWidget(new QLabel(QStringLiteral("#%1").arg(k), table), k, 0);
            auto* on = new QCheckBox(table);
            on->setObjectName(QStringLiteral("CheckEnabled") + per);
            QTimeEdit* from = NewTime(table, QStringLiteral("TimePicker") + per + QStringLiteral("Begin"));
            QTimeEdit* to = NewTime(table, QStringLiteral("TimePicker") + per + QStringLiteral("End"));
            auto* charge = new QComboBox(table);
            charge->setObjectName(QStringLiteral("Combo") + per + QStringLiteral("Charge"));
            charge->addItems(tariffs);
            t->addWidget(on, k, 1);
            t->addWidget(from, k, 2);
            t->addWidget(to, k, 3);
            t->addWidget(charge, k, 4);
            BindCheck(on, sector.Enabled);
            BindTime(from, sector.FromTime);
            BindTime(to, sector.ToTime);
            BindIndex(charge, sector.Tariff);
        }
        // Added after the start and end controls, so rowCount gives the row below them.
        g->addWidget(table, g->rowCount(), 0, 1, 3);
        // The tick is bound like other fields and is not connected to the controls around it: a
        // season that is not enabled still has its dates and sections stored.
        BindCheck(enable, season.Enabled);
    }
    // Must follow the loop: the season groups fill rows 0 and 1, so the button lands in row 2.
    ButtonSetTimeEnergyZone
        = AddUpdateButton(QStringLiteral("ButtonSetTimeEnergyZone"), &TFormQuorvaRForm::WriteTouSettings);
    ReloadOn(0x1086, 75);
    ReloadOn(0x10D1, 76);
    ReloadOn(0x111C, 75);
    ReloadOn(0x1167, 76);
    // By now each season has 39 bindings: the tick, three for each of its two ends and four for
    // each of its eight sections. This call loads all 156.
    FinishCreate();
}

// Starts the same update as a click on the button, whose own connection does not pass through
// here. The result of UpdateDevice is dropped, so a caller cannot tell whether anything was
// queued.
void TFrameQR_TimeEnergyZone::ButtonSetTimeEnergyZoneClick()
{
    UpdateDevice(&TFormQuorvaRForm::WriteTouSettings);
}
