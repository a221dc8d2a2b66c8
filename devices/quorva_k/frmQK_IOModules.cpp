/*
 * Shows the readings of one set of I/O modules and switches their relays. The constructor builds
 * the panels and gives each relay row its coil number, which later serves both to pick its state
 * from a coil reply and to address the switching request. Replies for both sets arrive in one
 * piece, and each handler cuts out its part by Set. The input labels have two sources, the input
 * states and the pulse counters, and Counts decides for each input which of them may write.
 */
#include "frmQK_IOModules.h"

#include "frmQuorvaKForm.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKWrites.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Sets the colour for all three palette groups, so the text keeps it when the window is inactive
// or the label is disabled.
void Colour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        palette.setColor(group, QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

TFrameQK_IOModules::TFrameQK_IOModules(const TQuorvaKPageOwner& owner, int set)
    : TFrameQuorvaKPage(owner)
    , Set(set)
{
    // The set number becomes the second digit of the module number: set 0 builds names with M11_,
    // M21_ and M31_, set 1 with M12_, M22_ and M32_.
    const int n = set + 1;
    const QString a = QStringLiteral("M1%1_").arg(n), b = QStringLiteral("M2%1_").arg(n),
                  c = QStringLiteral("M3%1_").arg(n);
    static const char* const GroupNames[2][3]
        = { { "GroupBox10", "GroupBox13", "GroupBox15" }, { "GroupBox16", "GroupBox17", "GroupBox18" } };

    auto addRelay = [this](QFrame* panel, const QString& prefix, int index, int module, int relay, int coil) {
        TQKRelayRow& r = Relays[static_cast<std::size_t>(index)];
        r.State = AddValue(
            panel, QStringLiteral("Relay %1:").arg(relay), QStringLiteral("Label%1RO%2").arg(prefix).arg(relay), 1);
        r.Control = new QPushButton(QStringLiteral("Control"), panel);
        r.Control->setObjectName(QStringLiteral("Speed%1RO%2").arg(prefix).arg(relay));
        MarkCommandControl(r.Control);
        auto* grid = static_cast<QGridLayout*>(panel->layout());
        int row = 0, col = 0, rowSpan = 0, colSpan = 0;
        // AddValue chooses the place of the label, so the position is read back from the grid to
        // put the button in the next column of the same row.
        grid->getItemPosition(grid->indexOf(r.State), &row, &col, &rowSpan, &colSpan);
        grid->addWidget(r.Control, row, col + 1);
        r.Module = module;
        r.Relay = relay;
        r.Coil = coil;
        // Captures the index by value, because the parameters of addRelay are gone by the time of
        // a click; the row is then looked up in the member array.
        connect(r.Control, &QPushButton::clicked, this,
            [this, index] { SwitchRelay(Relays[static_cast<std::size_t>(index)]); });
    };

    GroupA = AddPanel(QString::fromLatin1(GroupNames[set][0]), QStringLiteral("QEM-IOA%1").arg(n));
    // Each set owns four consecutive coils, two for module x1 and two for module x3: set 0 has 0
    // to 3, set 1 has 4 to 7. The relay module follows with 8 and 9.
    addRelay(GroupA, a, 0, 10 + n, 1, 4 * set);
    addRelay(GroupA, a, 1, 10 + n, 2, 4 * set + 1);
    for (int k = 0; k < 6; ++k)
        DI[static_cast<std::size_t>(k)]
            = AddValue(GroupA, QStringLiteral("DI %1:").arg(k + 1), QStringLiteral("Label%1DI%2").arg(a).arg(k + 1), 1);

    GroupB = AddPanel(QString::fromLatin1(GroupNames[set][1]), QStringLiteral("QEM-IOB%1").arg(n));
    for (int k = 0; k < 2; ++k)
        AO[static_cast<std::size_t>(k)]
            = AddValue(GroupB, QStringLiteral("AO %1:").arg(k + 1), QStringLiteral("Label%1AO%2").arg(b).arg(k + 1), 1);
    // Continues the page-wide input order after the six inputs of the first module: slots 6 to 9
    // here, 10 to 13 for the third module. Counts and the reply handlers depend on this order.
    for (int k = 0; k < 4; ++k)
        DI[static_cast<std::size_t>(6 + k)]
            = AddValue(GroupB, QStringLiteral("DI %1:").arg(k + 1), QStringLiteral("Label%1DI%2").arg(b).arg(k + 1), 1);

    GroupC = AddPanel(QString::fromLatin1(GroupNames[set][2]), QStringLiteral("QEM-IOC%1").arg(n));
    addRelay(GroupC, c, 2, 30 + n, 1, 4 * set + 2);
    addRelay(GroupC, c, 3, 30 + n, 2, 4 * set + 3);
    for (int k = 0; k < 4; ++k)
        DI[static_cast<std::size_t>(10 + k)]
            = AddValue(GroupC, QStringLiteral("DI %1:").arg(k + 1), QStringLiteral("Label%1DI%2").arg(c).arg(k + 1), 1);
    for (int k = 0; k < 2; ++k) {
        QLabel* label
            = AddValue(GroupC, QStringLiteral("AI %1:").arg(k + 1), QStringLiteral("Label%1AI%2").arg(c).arg(k + 1), 1);
        label->setToolTip(QStringLiteral("Range: 0~4095"));
        AI[static_cast<std::size_t>(k)] = label;
    }

    if (set == 0) {
        GroupQEMT = AddPanel(QStringLiteral("GroupBoxQEMT"), QStringLiteral("QEM-T"));
        // The relay rows sit in a panel of their own, hidden for modules without relays.
        auto* relays = new QFrame(GroupQEMT);
        relays->setObjectName(QStringLiteral("PanelMT_RO"));
        auto* relayGrid = new QGridLayout(relays);
        relayGrid->setContentsMargins(0, 0, 0, 0);
        // The relay panel takes grid row 1 across four columns; the temperatures below start at
        // row 2.
        static_cast<QGridLayout*>(GroupQEMT->layout())->addWidget(relays, 1, 0, 1, 4);
        PanelMT_RO = relays;
        for (int k = 0; k < 2; ++k) {
            TQKRelayRow& r = Relays[static_cast<std::size_t>(4 + k)];
            auto* caption = new QLabel(QStringLiteral("Relay %1:").arg(k + 1), relays);
            r.State = new QLabel(relays);
            r.State->setObjectName(QStringLiteral("LabelMT_RO%1").arg(k + 1));
            r.State->setMinimumWidth(110);
            MarkAsValue(r.State);
            r.Control = new QPushButton(QStringLiteral("Control"), relays);
            r.Control->setObjectName(QStringLiteral("SpeedMT_RO%1").arg(k + 1));
            MarkCommandControl(r.Control);
            relayGrid->addWidget(caption, k, 0);
            relayGrid->addWidget(r.State, k, 1);
            relayGrid->addWidget(r.Control, k, 2);
            r.Module = 40;
            r.Relay = k + 1;
            r.Coil = 8 + k;
            const int index = 4 + k;
            connect(r.Control, &QPushButton::clicked, this,
                [this, index] { SwitchRelay(Relays[static_cast<std::size_t>(index)]); });
        }
        auto* grid = static_cast<QGridLayout*>(GroupQEMT->layout());
        for (int k = 0; k < 5; ++k) {
            auto* caption = new QLabel(QStringLiteral("Temperature %1:").arg(k + 1), GroupQEMT);
            auto* value = new QLabel(GroupQEMT);
            value->setObjectName(QStringLiteral("LabelMT_T%1").arg(k + 1));
            value->setMinimumWidth(110);
            MarkAsValue(value);
            grid->addWidget(caption, 2 + k, 0);
            grid->addWidget(value, 2 + k, 1);
            Temperature[static_cast<std::size_t>(k)] = value;
        }
        // The group is built for every firmware and only hidden here, so on set 0 the handlers can
        // use its labels without a firmware test.
        if (!FirmwareFrom(Form().FirmwareVersion, "A.01"))
            GroupQEMT->hide();
    }
    AddWidthReference();
}

// The masks number the inputs across both sets, 14 to a set: input 3 of set 1 is number 17.
bool TFrameQK_IOModules::Counts(int k) const
{
    return QuorvaKDiCounts(Form().IOModuleReport.DiCounterMasks, 14 * Set + k);
}

void TFrameQK_IOModules::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameQK_IOModules> Cases[] = {
        TableCase<TFrameQK_IOModules>(0x4349, &TFrameQK_IOModules::ShowCounters),
        TableCase<TFrameQK_IOModules>(0x4381, &TFrameQK_IOModules::ShowAnalog),
        { 0x9000, 5, 0, &TFrameQK_IOModules::ShowTemperatures },
    };
    // The module codes are accepted from 46 words upwards and are therefore tested apart from the
    // case table.
    if (start == 0xF009 && words.size() >= 46)
        ShowModuleCodes(words);
    else
        Dispatch<TFrameQK_IOModules>(*this, Cases, start, words);
}

void TFrameQK_IOModules::ShowCoilStatus(const QList<bool>& values)
{
    // Eight values cover the relays of both sets, ten include the relay module. The size test also
    // guards the indexing below, since coils 8 and 9 exist only in the longer reply.
    if (values.size() != 8 && values.size() != 10)
        return;
    for (int k = 0; k < 4; ++k)
        ShowOnOff(Relays[static_cast<std::size_t>(k)].State, values[Relays[static_cast<std::size_t>(k)].Coil]);
    if (Set == 0 && values.size() == 10)
        for (int k = 4; k < 6; ++k)
            ShowOnOff(Relays[static_cast<std::size_t>(k)].State, values[Relays[static_cast<std::size_t>(k)].Coil]);
}

void TFrameQK_IOModules::ShowInputStatus(const QList<bool>& values)
{
    if (values.size() != 28)
        return;
    // Inputs that count are skipped, because ShowCounters writes to the same labels and the two
    // would overwrite each other.
    for (int k = 0; k < 14; ++k)
        if (!Counts(k))
            ShowOnOff(DI[static_cast<std::size_t>(k)], values[14 * Set + k]);
}

void TFrameQK_IOModules::ShowCounters(std::uint16_t, const QList<std::uint16_t>& words)
{
    for (int k = 0; k < 14; ++k)
        if (Counts(k)) {
            // A counter takes two words, in the numbering that Counts uses: input 3 of set 1 reads
            // words 34 and 35. The highest index reached is 55.
            const int first = 2 * (14 * Set + k);
            QLabel* label = DI[static_cast<std::size_t>(k)];
            label->setText(FormatUInt32(words[first], words[first + 1]));
            Colour(label, QColor(0, 0, 255));
        }
}

void TFrameQK_IOModules::ShowAnalog(std::uint16_t, const QList<std::uint16_t>& words)
{
    // Output types 0 and 1 are formatted as milliampere, higher ones are not.
    const bool milliampere = Form().IOModuleReport.AoTypes[static_cast<std::size_t>(Set)] < 2;
    for (int k = 0; k < 2; ++k) {
        // Words 4 to 7 hold the analog inputs, two per set, and words 8 to 15 the outputs as
        // two-word values. Set 1 therefore reads its inputs from words 6 and 7 and its outputs
        // from the pairs at 12 and 14.
        AI[static_cast<std::size_t>(k)]->setText(QString::number(words[4 + 2 * Set + k]));
        const int first = 8 + 4 * Set + 2 * k;
        AO[static_cast<std::size_t>(k)]->setText(FormatFloatAnalogValue(words[first], words[first + 1], milliampere));
    }
}

void TFrameQK_IOModules::ShowTemperatures(std::uint16_t, const QList<std::uint16_t>& words)
{
    // The temperature labels are created for set 0 only; on the other page these pointers are
    // null.
    if (Set != 0)
        return;
    // The cast restores the sign of readings below zero: 0xFFF6 becomes -10 instead of 65526.
    for (int k = 0; k < 5; ++k)
        Temperature[static_cast<std::size_t>(k)]->setText(FormatTemperature(static_cast<std::int16_t>(words[k])));
}

void TFrameQK_IOModules::ShowModuleCodes(const QList<std::uint16_t>& words)
{
    // Null on the page of set 1, which has no relay module.
    if (!PanelMT_RO)
        return;
    PanelMT_RO->setVisible(QuorvaKRelayModuleHasRelays(words));
}

void TFrameQK_IOModules::UpdateModuleDependents()
{
    const std::array<bool, 8>& present = Form().ModulePresent;
    // Touches the buttons and the widgets whose object name starts with "Label", and leaves the
    // group itself enabled. The search is recursive, so it also reaches the relay rows in their
    // inner panel; a new value label needs that name prefix to follow its module.
    const auto enable = [](QFrame* group, bool on) {
        for (QWidget* w : group->findChildren<QWidget*>())
            if (qobject_cast<QPushButton*>(w) || w->objectName().startsWith(QLatin1String("Label")))
                w->setEnabled(on);
    };
    enable(GroupA, present[static_cast<std::size_t>(Set == 0 ? qkModule11 : qkModule12)]);
    enable(GroupB, present[static_cast<std::size_t>(Set == 0 ? qkModule21 : qkModule22)]);
    enable(GroupC, present[static_cast<std::size_t>(Set == 0 ? qkModule31 : qkModule32)]);
    if (GroupQEMT)
        enable(GroupQEMT, present[qkRelayModule]);
}

void TFrameQK_IOModules::UpdatePageEnabling(bool running)
{
    // Stops at the four rows that both pages have. Rows 4 and 5 belong to the relay module and
    // hold null pointers on the page of set 1.
    for (int k = 0; k < 4; ++k)
        Relays[static_cast<std::size_t>(k)].Control->setEnabled(running);
}

void TFrameQK_IOModules::SwitchRelay(const TQKRelayRow& relay)
{
    // The direction comes from the text on the page: "ON" asks for off, any other text for on. It
    // is taken once before the question, so the question and the request agree even if the label
    // changes meanwhile.
    const bool on = relay.State->text() == QLatin1String("ON");
    // Module and relay number are joined without a space: relay 2 of module 31 is asked about as
    // "Relay 312".
    const QString question = QStringLiteral("Are you sure you want to switch Relay %1%2 %3?")
                                 .arg(relay.Module)
                                 .arg(relay.Relay)
                                 .arg(on ? QStringLiteral("off") : QStringLiteral("on"));
    if (!Confirmed(question))
        return;
    TFormQuorvaKForm& form = Form();
    form.CommandQueue << QuorvaKRelayRequests(relay.Coil, !on, form.FirmwareVersion);
}
