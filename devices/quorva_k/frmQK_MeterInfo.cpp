#include "frmQK_MeterInfo.h"

#include "frmQuorvaK.h"
#include "frmQuorvaKForm.h"
#include "glbMain.h"
#include "glbQuorvaKReads.h"

#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

namespace {

// Two characters per register, the high byte first.
QString Characters(const QList<std::uint16_t>& words, int first, int count)
{
    QString text;
    for (int k = first; k < first + count && k < words.size(); ++k) {
        text += QChar(words[k] >> 8);
        text += QChar(words[k] & 0xFF);
    }
    return text;
}

QString UpToZero(const QString& text)
{
    const int end = text.indexOf(QChar(0));
    return end < 0 ? text : text.left(end);
}

// "102" -> "1.02"
QString Version(const QString& digits)
{
    const QString v = PrintableText(digits);
    return v.isEmpty() ? v : v.left(1) + QLatin1Char('.') + v.mid(1);
}

} // namespace

QString QuorvaKModelName(const QString& identification)
{
    static const std::pair<const char*, const char*> Codes[]
        = { { "CA", "Quorva K" }, { "CD", "Quorva K" }, { "CB", "Quorva KD" }, { "CC", "Quorva KD" },
              { "CG", "Quorva KT" }, { "CH", "Quorva KT" }, { "CM", "Quorva KV" }, { "CN", "Quorva KV" } };
    const QString code = identification.left(2);
    for (auto [c, name] : Codes)
        if (code == QLatin1String(c))
            return QString::fromLatin1(name);
    if (code == "CP" || code == "CU" || code == "CR" || code == "CX") {
        static const std::pair<char, const char*> Variants[] = { { '1', "Quorva K" }, { '2', "Quorva KD" },
            { '3', "Quorva KT" }, { '4', "Quorva KV" }, { '6', "Quorva KZ" } };
        const QChar variant = identification.size() >= 4 ? identification.at(3) : QChar();
        for (auto [v, name] : Variants)
            if (variant == QLatin1Char(v))
                return QString::fromLatin1(name);
    }
    return QStringLiteral("Unknown");
}

TQuorvaKModuleRow QuorvaKModuleRow(int slot, const QString& text)
{
    const QChar kind = text.isEmpty() ? QChar() : text.at(0);
    QString name = QStringLiteral("Unknown");
    if (slot <= 6) {
        static const char* const IoNames[6]
            = { "QEM-IOA1", "QEM-IOB1", "QEM-IOC1", "QEM-IOA2", "QEM-IOB2", "QEM-IOC2" };
        const int k = QStringLiteral("ABCDEF").indexOf(kind);
        if (k >= 0 && !kind.isNull()) {
            name = QString::fromLatin1(IoNames[k]);
            const QChar variant = text.size() > 1 ? text.at(1) : QChar();
            if (QStringLiteral("BCEF").contains(kind) && variant == QLatin1Char('0'))
                name += QStringLiteral(" (V)");
            else if (QStringLiteral("BCEF").contains(kind) && variant == QLatin1Char('1'))
                name += QStringLiteral(" (A)");
        }
    } else if (slot <= 8) {
        if (kind == QLatin1Char('E'))
            name = QStringLiteral("QEM-Net");
        else if (kind == QLatin1Char('P'))
            name = QStringLiteral("QEM-Profi");
    } else if (slot == 9 && kind == QLatin1Char('T')) {
        name = QStringLiteral("QEM-T");
    } else if (slot == 10 && kind == QLatin1Char('R')) {
        name = QStringLiteral("QEM-RT");
    }
    TQuorvaKModuleRow row;
    const QString code = PrintableText(text.left(2));
    row.Caption = code.isEmpty() ? code : code + QStringLiteral(" (") + name + QLatin1Char(')');
    row.Hardware = Version(text.mid(2, 3));
    row.Software = Version(text.mid(5, 3));
    return row;
}

TFrameQK_MeterInfo::TFrameQK_MeterInfo(TFormQuorvaK& owner)
    : TFrameQuorvaKPage(owner)
{
    setObjectName(QStringLiteral("FrameQK_MeterInfo"));
    QFrame* panel = AddPanel(QStringLiteral("Panel1"));
    AddValue(panel, QStringLiteral("Device Type"), QStringLiteral("LabelDevName"));
    AddValue(panel, QStringLiteral("Hardware Version"), QStringLiteral("LabelFirmVersion"));
    AddValue(panel, QStringLiteral("Software Version"), QStringLiteral("LabelSoftVersion"));
    AddValue(panel, QStringLiteral("Release Date"), QStringLiteral("LabelReleaseDate"));
    QLabel* frequency = AddValue(panel, QStringLiteral("Default Frequency"), QStringLiteral("LabelSysFreq"));
    AddValue(panel, QStringLiteral("Serial Number"), QStringLiteral("LabelSerialNo"));
    if (FirmwareFrom(Form().FirmwareVersion, "3.01")) {
        frequency->hide();
        // Its caption sits just before it in the grid.
        auto* grid = static_cast<QGridLayout*>(panel->layout());
        const int index = grid->indexOf(frequency);
        if (QLayoutItem* caption = grid->itemAt(index - 1); caption && caption->widget())
            caption->widget()->hide();
    }

    ListViewModule = new QTreeWidget(this);
    ListViewModule->setObjectName(QStringLiteral("ListViewModule"));
    FitColumns(ListViewModule);
    ListViewModule->setRootIsDecorated(false);
    ListViewModule->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewModule->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewModule->setHeaderLabels(
        { QStringLiteral("Module Type"), QStringLiteral("Hardware Version"), QStringLiteral("Software Version") });
    ListViewModule->setColumnWidth(0, 294);
    ListViewModule->setColumnWidth(1, 126);
    ListViewModule->setColumnWidth(2, 126);
    TFrameDevicePage::CapToDesignWidth(ListViewModule);
    QPalette palette = ListViewModule->palette();
    palette.setColor(QPalette::Text, QColor(0, 0, 255));
    ListViewModule->setPalette(palette);
    for (int k = 0; k < 10; ++k)
        new QTreeWidgetItem(ListViewModule, { QString(), QString(), QString() });
    layout()->addWidget(ListViewModule);
    AddWidthReference();
}

void TFrameQK_MeterInfo::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameQK_MeterInfo> cases[] = {
        { 0xF000, 9, 0, &TFrameQK_MeterInfo::ShowIdentification },
        { 0xF009, 32, 46, &TFrameQK_MeterInfo::ShowModules },
        { 0xF040, 16, 0, &TFrameQK_MeterInfo::ShowSerialNumber },
        { 0xF050, 16, 0, &TFrameQK_MeterInfo::ShowDeviceName },
        { 0xF112, 3, 0, &TFrameQK_MeterInfo::ShowFrequency },
    };
    Dispatch<TFrameQK_MeterInfo>(*this, cases, start, words);
}

void TFrameQK_MeterInfo::ShowIdentification(std::uint16_t, const QList<std::uint16_t>& words)
{
    TFormQuorvaKForm& form = Form();
    const QString text = Characters(words, 0, 9);
    form.ModelCodeText = PrintableText(text.left(4));
    findChild<QLabel*>(QStringLiteral("LabelFirmVersion"))->setText(PrintableText(text.mid(4, 4)));
    findChild<QLabel*>(QStringLiteral("LabelSoftVersion"))->setText(PrintableText(text.mid(8, 4)));
    findChild<QLabel*>(QStringLiteral("LabelReleaseDate"))
        ->setText(QStringLiteral("20") + text.mid(12, 2) + QLatin1Char('-') + text.mid(14, 2) + QLatin1Char('-')
            + text.mid(16, 2));
    const QString& firmware = form.FirmwareVersion;
    // These firmware lines name the device in block F050.
    if (QuorvaKHasDeviceNameBlock(firmware))
        form.CommandQueue += QuorvaKDeviceNameRead();
    else
        findChild<QLabel*>(QStringLiteral("LabelDevName"))
            ->setText(form.ModelCodeText + QStringLiteral(" (") + QuorvaKModelName(text) + QLatin1Char(')'));
}

void TFrameQK_MeterInfo::ShowModules(std::uint16_t, const QList<std::uint16_t>& words)
{
    static const int SlotWord[10] = { 0, 4, 8, 12, 16, 20, 24, 28, 32, 39 };
    const int slotCount = words.size() == 46 ? 10 : 8;
    for (int s = 0; s < slotCount; ++s) {
        const TQuorvaKModuleRow row = QuorvaKModuleRow(s + 1, Characters(words, SlotWord[s], 4));
        QTreeWidgetItem* item = ListViewModule->topLevelItem(s);
        item->setText(0, row.Caption);
        item->setText(1, row.Hardware);
        item->setText(2, row.Software);
    }
}

void TFrameQK_MeterInfo::ShowSerialNumber(std::uint16_t, const QList<std::uint16_t>& words)
{
    findChild<QLabel*>(QStringLiteral("LabelSerialNo"))
        ->setText(FirmwareFrom(Form().FirmwareVersion, "1.40") ? UpToZero(Characters(words, 0, 16)) : QString());
}

void TFrameQK_MeterInfo::ShowDeviceName(std::uint16_t, const QList<std::uint16_t>& words)
{
    findChild<QLabel*>(QStringLiteral("LabelDevName"))
        ->setText(Form().ModelCodeText + QStringLiteral(" (") + UpToZero(Characters(words, 0, 16)) + QLatin1Char(')'));
}

void TFrameQK_MeterInfo::ShowFrequency(std::uint16_t, const QList<std::uint16_t>& words)
{
    findChild<QLabel*>(QStringLiteral("LabelSysFreq"))
        ->setText(words[0] == 1 ? QStringLiteral("60 Hz") : QStringLiteral("50 Hz"));
}
