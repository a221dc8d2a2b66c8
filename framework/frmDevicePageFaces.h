#pragma once

// What some pages ask of the shared page base beyond its own interface (frmDevicePage.h): how a
// confirmation is asked and how an unused field is drawn.
class QLineEdit;
class QWidget;

// The page asks its confirmations (TFrameDevicePage::Confirmed) with no icon, as some pages' commands
// ask them; every other page asks with the question icon.
void AskConfirmationsWithoutIcon(QWidget* page);

// An edit drawn grey like a panel (a field its setting leaves unused), or in its usual colour; it
// stays editable. The style paints an edit's face from its palette's Base, not from its background role.
void ShowGreyed(QLineEdit* edit, bool greyed);
