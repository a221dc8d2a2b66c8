#pragma once

// What the units of framework/frmDevice.h share among themselves (frmDevice, DeviceTypes,
// frmDeviceFormRef, frmDeviceChildOrder, frmDeviceFactory); not for use outside them.

#include <QString>

class QMdiArea;
class QWidget;

namespace DeviceParts {

// A text of the program's own ("cstMain").
QString MainText(const char* text);

// The MDI area the devices live in, none without a main window.
QMdiArea* DeviceArea();

// The area's child order and its strip of parked devices, as the factory fills them.
void BringToFront(QMdiArea& area, QWidget* form);
void NoteCreated(QMdiArea& area, QWidget* form);
void Park(QMdiArea& area, QWidget& form);

} // namespace DeviceParts
