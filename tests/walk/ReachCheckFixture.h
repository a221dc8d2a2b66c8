#pragma once

// What a user cannot reach on the page a maximised device window shows: a page wider than its view,
// which scrolls sideways, and each button and group box lying beyond the view's right edge, where a
// user would not look for it.
#include <QString>
#include <QStringList>

class QWidget;

// `window`: the device window (the widget of its MDI child); `where` names the screen in the faults.
QStringList SidewaysFaults(QWidget* window, const QString& where);
