#pragma once

#include "Config.h"
#include "ConnectionManagerHost.h"
#include "SmSerialPort.h"

#include <QDialog>
#include <QList>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFormCommPara;

// The Connection Manager: the list of connections in the order of the configuration file and of
// Connections, and the operations that create, set, test and delete the connection objects.
// The list is the source of truth for the configuration file (ConnectionSettingsList).
class TFormPortManager : public QDialog {
    Q_OBJECT
public:
    // Columns of ListViewPorts: the caption and sub-items 0..5.
    enum { ColName, ColType, ColStatus, ColPortHost, ColBaudPort, ColInterval, ColParity, ColumnCount };
    static constexpr int MaxConnections = MaxConfigConnections;

    TFormPortManager(TConnectionManagerHost& host, TFormCommPara& commPara, QWidget* parent = nullptr);

    // Creation: one entry per connection read from the configuration (at most 128), the first selected.
    // The connection objects are made by CreateConnection, entry by entry.
    void LoadConnections(const QList<TConnectionSettings>& connections);
    QList<TConnectionSettings> ConnectionSettingsList() const;

    int EntryCount() const;
    TConnectionSettings EntrySettings(int index) const;
    QString EntryName(int index) const;
    QString EntryStatus(int index) const;
    // Not tested in this run, or tested and not available: the meter or gateway may have been
    // switched on since, so Connect tries it again.
    bool EntryNeedsTest(int index) const;
    int SelectedIndex() const;
    void SelectEntry(int index);

    void CreateConnection(int index);
    void ApplyConnectionSettings(int index, const QString& oldName);
    // Tests the entry and sets its status; returns the failure message (empty when the port opened,
    // the host answered, or nothing was tested). A failure shows its message box, unless unattended:
    // then nothing waits for a person, the caller reports the message, and a network host that
    // refused is kept open without a connection, to be tried again at the next request as a lost link
    // is.
    QString TestConnection(int index, bool unattended = false);
    // Unattended: tests every entry that needs a test (EntryNeedsTest), in list order; the failure messages.
    QStringList TestUntestedConnections();
    void DeleteConnection(int index);
    void UpdateConnectionButtons();

    // "New...", "Edit" and "Delete"; also run by the main window's start-up wizard and actions.
    // True when the dialog closed with OK (or the entry was deleted).
    bool ButtonNewClick();
    bool ButtonEditClick();
    bool ButtonDeleteClick();

    TFormCommPara& CommPara() { return Para; }

    QTreeWidget* ListViewPorts;
    QPushButton* ButtonNew;
    QPushButton* ButtonDelete;
    QPushButton* ButtonEdit;
    QPushButton* ButtonClose;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidgetItem* Entry(int index) const;
    void WriteEntry(QTreeWidgetItem* item, const TConnectionSettings& settings);
    void SetStatus(int index, const QString& status);
    QStringList NamesExcept(int index) const;

    TConnectionManagerHost& Host;
    TFormCommPara& Para;
};
