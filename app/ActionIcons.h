#pragma once

class QMainWindow;

// Gives the main window's actions icons from the desktop's icon theme (Adwaita when the desktop
// names none), each with a fallback from the widget style, and turns the tool bar into a bar of
// icons with tool tips, so that its buttons are recognisable and it fits a 1024-pixel screen.
void ApplyActionIcons(QMainWindow& window);
