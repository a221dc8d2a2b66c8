#pragma once

#include <QString>

class QLineEdit;

// The address edits of the network modules' pages, one rule for every family.

// Makes `edit` the masked address edit: four groups of three digit places joined by fixed dots, a
// place not typed being a blank. An address as the meter's registers give it ("%3d" parts,
// " 10.  0.  0.  1") shows as it is, each part right-aligned in its group; the empty edit reads
// "   .   .   .   ".
void MakeIpAddressEdit(QLineEdit* edit);

// The text of an edit as the user sees it: for a masked edit the blanks and the fixed characters
// included (the form the address fields keep, "192.168.  1.  2"), else its text.
QString ShownEditText(const QLineEdit* edit);
