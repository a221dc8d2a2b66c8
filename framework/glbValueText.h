#pragma once

#include <QString>

#include <initializer_list>

// Texts of measured values that the families' formatters share.

// Fixed decimals with the regional separator; empty for a value that is not a number.
QString FiniteFixed(double v, int decimals);
// The decimals of a value by its magnitude: `most` below the first limit, one fewer below each
// further limit, and one fewer again above the last.
int DecimalsByMagnitude(double v, std::initializer_list<double> limits, int most);
// The number followed by its unit ("12.3" " V"); empty for an empty number.
QString WithUnit(const QString& number, const char* unit);
// The one character of a load type code (its low byte); empty for a value that is not a 32-bit number
// and for a control character (a meter reports 0 before it knows the load).
QString LoadTypeCharacter(double v);
