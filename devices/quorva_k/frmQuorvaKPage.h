#pragma once

#include <QColor>
#include <QGroupBox>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <span>
#include <utility>

class QButtonGroup;
class QFrame;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFormQuorvaK;
class TFormQuorvaKForm;

// The base of every page frame of the Quorva K device window. A page is built with the window as
// owner and the window's PageHost as parent; it reaches the logic form through the window and
// keeps no state that must outlive it. The window calls the hooks below for the page on show;
// each does nothing unless the page has something to show or enable.
//
// A page's register-reply cases are its own: ShowRegisterReply walks the page's table of
// (start register, word count, handler), so a new page adds its cases without touching the
// window's dispatcher or any other page.
class TFrameQuorvaKPage : public QWidget {
    Q_OBJECT

public:
    explicit TFrameQuorvaKPage(TFormQuorvaK& owner);

    TFormQuorvaK& Window() const { return Owner; }
    TFormQuorvaKForm& Form() const;

    // A register reply (function 03) while the page is on show.
    virtual void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words);
    // The identification reply has been decoded (firmware text and model known).
    virtual void IdentificationReceived() { }
    // Command buttons follow the connection's polling state.
    virtual void UpdatePageEnabling(bool running) { Q_UNUSED(running); }
    // Module presence (register 0x1036) has changed or the page was created.
    virtual void UpdateModuleDependents() { }
    // The voltage wiring has been decoded or the page was created.
    virtual void UpdateWiringDependentLabels() { }
    // After creation, when the device has a connection.
    virtual void ConnectionKnown(bool network) { Q_UNUSED(network); }
    virtual void ShowCoilStatus(const QList<bool>& values) { Q_UNUSED(values); }
    virtual void ShowInputStatus(const QList<bool>& values) { Q_UNUSED(values); }
    // Settings pages: the logic form's fields to the controls and back.
    virtual void LoadSettings() { }
    virtual void StoreSettings() { }
    // A log is being read: the page must not be left.
    virtual bool IsReadingLog() const { return false; }

    // The confirmation of a command that changes the meter: the device password gate, then the
    // question captioned "Confirm" with Yes and No. True only when the command may go.
    bool Confirmed(const QString& question);

    // The Save action of every list page: asks for a file (text, CSV or workbook) and saves the
    // list in the format of its extension, or of the chosen filter when the extension is another.
    void SaveList(const QTreeWidget* list);
    // The save dialog of the list pages: 0 text, 1 CSV, 2 workbook by the name's extension (or
    // the chosen filter, whose extension is then added to `fileName`), -1 cancelled.
    int AskSaveFile(QString& fileName);
    // The colour of a list cell's text (column 0 is the row caption); blue unless a page says.
    virtual QColor CellColour(const QTreeWidget* list, int column, const QString& text) const;

protected:
    // One case of a page: a block with an exact word count (or a second accepted count).
    template <class Page> struct TReplyCase {
        std::uint16_t Start;
        int Count;
        int OtherCount; // 0: none
        void (Page::*Show)(std::uint16_t start, const QList<std::uint16_t>& words);
    };
    // Runs the case of the start register when the count fits; anything else changes nothing.
    template <class Page>
    static void Dispatch(
        Page& page, std::span<const TReplyCase<Page>> cases, std::uint16_t start, const QList<std::uint16_t>& words)
    {
        for (const TReplyCase<Page>& c : cases)
            if (c.Start == start) {
                if (words.size() == c.Count || (c.OtherCount && words.size() == c.OtherCount))
                    (page.*c.Show)(start, words);
                return;
            }
    }

    // Builders of the pages' layouts.
    // A panel of the page's column, aligned to the top.
    QFrame* AddPanel(const QString& name);
    // The width reference panel of the page ("PanelButtom", 765 pixels); call after the panels.
    QWidget* AddWidthReference();
    // A caption and a value label in the next cell of a panel's grid (`columns` pairs per row).
    QLabel* AddValue(QFrame* panel, const QString& caption, const QString& name, int columns = 2);
    // A measured-value label: blue and empty at first.
    static void MarkAsValue(QLabel* label);

    // A read-only report list with fixed columns (caption, width) and `captions.size()` rows,
    // the list's width at most 765.
    QTreeWidget* AddListView(const QString& name, const QList<std::pair<const char*, int>>& columns,
        const QStringList& captions, QWidget* parent = nullptr);
    // A "Save" button (hint "Save to File") that saves `list`.
    QPushButton* AddSaveButton(QWidget* parent, QTreeWidget* list);
    // Sets a cell of a list row, coloured by CellColour; unchanged text is left alone unless forced.
    void SetCell(QTreeWidgetItem* item, int column, const QString& text, bool force = false) const;

private:
    TFormQuorvaK& Owner;
};

// A titled group of radio buttons with one chosen item, -1 for none.
class TQKRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    // Items run down the first column, or across `columns` columns row by row.
    TQKRadioGroup(
        const QString& name, const QString& caption, const QStringList& items, QWidget* parent, int columns = 1);

    int ItemIndex() const;
    void SetItemIndex(int index);
    int ItemCount() const;
    // Drops the items from `count` on (firmware rules shorten lists from their end).
    void SetItemCount(int count);

signals:
    // The user or the program chose another item.
    void Clicked();

private:
    QButtonGroup* Buttons;
};
