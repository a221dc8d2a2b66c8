#include "frmQP5_DIDO.h"

#include "Prompts.h"
#include "cstQuorvaP.h"
#include "frmDeviceUI.h"
#include "frmQuorvaP5Form.h"
#include "glbMain.h"
#include "glbQuorvaPWrites.h"
#include "glbRegisterWords.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TFrameQP5_DIDO::TFrameQP5_DIDO(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPPage(owner)
{
    setObjectName(QStringLiteral("FrameQP5_DIDO"));
    QFrame* states = AddPanel(QStringLiteral("Panel20"));
    auto* stateGrid = static_cast<QGridLayout*>(states->layout());
    for (int k = 1; k <= 4; ++k) {
        QLabel* label = AddValue(states, QStringLiteral("DI %1:").arg(k), QStringLiteral("LabelDI%1").arg(k), 4);
        // The discrete-input display colours the states itself.
        label->setPalette(palette());
    }
    QPushButton* controls[2] = {};
    for (int k = 1; k <= 2; ++k) {
        auto* caption = new QLabel(QStringLiteral("RO %1:").arg(k), states);
        caption->setObjectName(QStringLiteral("LabelDO%1Caption").arg(k));
        auto* state = new QLabel(states);
        state->setObjectName(QStringLiteral("LabelDO%1").arg(k));
        state->setMinimumWidth(60);
        auto* control = new QPushButton(QStringLiteral("Control"), states);
        control->setObjectName(QStringLiteral("SpeedDO%1").arg(k));
        control->setFlat(true);
        MarkCommandControl(control);
        // The state and its "Control" share the value's cell: a narrow view wraps the row by whole
        // caption and value pairs, so a caption never ends a line without its state.
        auto* value = new QHBoxLayout;
        value->setContentsMargins(0, 0, 0, 0);
        value->addWidget(state);
        value->addWidget(control);
        value->addStretch(1);
        stateGrid->addWidget(caption, 1, (k - 1) * 2);
        stateGrid->addLayout(value, 1, (k - 1) * 2 + 1);
        controls[k - 1] = control;
    }
    SpeedDO1 = controls[0];
    SpeedDO2 = controls[1];
    connect(SpeedDO1, &QPushButton::clicked, this, &TFrameQP5_DIDO::SpeedDO1Click);
    connect(SpeedDO2, &QPushButton::clicked, this, &TFrameQP5_DIDO::SpeedDO2Click);

    QFrame* counters = AddPanel(QStringLiteral("Panel1"));
    for (int k = 1; k <= 4; ++k)
        AddValue(counters, QStringLiteral("DI %1 Counter:").arg(k), QStringLiteral("LabelDI%1Counter").arg(k), 2);
    ButtonClearDICounters = new QPushButton(QStringLiteral("Clear DI Counters"), counters);
    ButtonClearDICounters->setObjectName(QStringLiteral("ButtonClearDICounters"));
    MarkCommandControl(ButtonClearDICounters);
    // Below the counters across the panel: its foot, which stays under them as they refill.
    static_cast<QGridLayout*>(counters->layout())->addWidget(ButtonClearDICounters, 2, 0, 1, 4, Qt::AlignLeft);
    // Inputs, relays and counters are read in number order, along the rows.
    MarkValuePairs(states, 2, PairOrder::AlongRows);
    MarkValuePairs(counters, 2, PairOrder::AlongRows);
    connect(ButtonClearDICounters, &QPushButton::clicked, this, &TFrameQP5_DIDO::ButtonClearDICountersClick);
    AddWidthReference();
    ApplyTextSize(this);

    // Relays are shown from "2.01" and switched from here from "3.12".
    const QString& firmware = Form().FirmwareVersion;
    if (!FirmwareFrom(firmware, "3.12")) {
        SpeedDO1->hide();
        SpeedDO2->hide();
    }
    if (!FirmwareFrom(firmware, "2.01"))
        for (const char* name : { "LabelDO1Caption", "LabelDO1", "LabelDO2Caption", "LabelDO2" })
            findChild<QLabel*>(QLatin1String(name))->hide();
}

void TFrameQP5_DIDO::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameQP5_DIDO> Cases[] = {
        TableCase<TFrameQP5_DIDO>(0x03A0, &TFrameQP5_DIDO::ShowCounters),
        TableCase<TFrameQP5_DIDO>(0x2160, &TFrameQP5_DIDO::ShowCounters),
    };
    Dispatch<TFrameQP5_DIDO>(*this, Cases, start, words);
}

void TFrameQP5_DIDO::ShowCounters(std::uint16_t, const QList<std::uint16_t>& words)
{
    for (int k = 0; k < 4; ++k) {
        findChild<QLabel*>(QStringLiteral("LabelDI%1Counter").arg(k + 1))
            ->setText(QString::number(SignedPairAt(words, 2 * k)));
    }
}

void TFrameQP5_DIDO::ShowCoilStatus(const QList<bool>& values)
{
    // A short reply is shown as far as it goes.
    for (int k = 0; k < 2 && k < values.size(); ++k)
        ShowOnOff(findChild<QLabel*>(QStringLiteral("LabelDO%1").arg(k + 1)), values[k]);
}

void TFrameQP5_DIDO::ShowInputStatus(const QList<bool>& values)
{
    for (int k = 0; k < 4 && k < values.size(); ++k)
        ShowOnOff(findChild<QLabel*>(QStringLiteral("LabelDI%1").arg(k + 1)), values[k]);
}

void TFrameQP5_DIDO::UpdatePageEnabling(bool running)
{
    ButtonClearDICounters->setEnabled(running);
}

void TFrameQP5_DIDO::ButtonClearDICountersClick()
{
    // Confirmed asks for the meter's password first (the page's password gate).
    if (!Confirmed(QString::fromLatin1(cstQuorvaP::ClearDICountersQuestion)))
        return;
    Form().CommandQueue += QuorvaP::DICounterClearRequests(FirmwareFrom(Form().FirmwareVersion, "3.01"));
}

void TFrameQP5_DIDO::SwitchRelay(int relay)
{
    if (!Form().CheckDevicePassword())
        return;
    const bool on = findChild<QLabel*>(QStringLiteral("LabelDO%1").arg(relay + 1))->text() == QLatin1String("ON");
    const QString question = QStringLiteral("Are you sure you want to switch Relay %1 %2?")
                                 .arg(relay + 1)
                                 .arg(on ? QStringLiteral("off") : QStringLiteral("on"));
    if (Prompts::Message(
            PromptIcon::Confirm, QString::fromLatin1(cstQuorvaP::PromptCaption), question, PromptButtons::YesNo)
        != PromptAnswer::Yes)
        return;
    // No read-back: the page's cyclic coil reads show the new state.
    Form().CommandQueue += QuorvaP::RelayWrite(relay + 1, !on);
}
