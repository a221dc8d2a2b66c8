#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

// The reads of the Ferix 600 meters: after an identification, when a page is chosen, in turn on the
// page on show and in a logging cycle, by group and firmware.

inline constexpr const char* Ferix600IdentificationRead = "99,03,F0,00,00,09";

// The first reads after an identification of a group with a firmware.
QStringList Ferix600FirstReads(int group, const QString& firmware);

enum TFerix600Page { fpRealTime = 0, fpDeviceInfo = 1, fpGeneral = 2, fpDataLog = 3, fpDataLogSettings = 4 };

QStringList Ferix600PageReads(int page, int group, const QString& firmware);
// The cyclic read of the page on show at `step`, advancing the step; empty when the page has none.
QString Ferix600CyclicRead(int page, int group, const QString& firmware, int& step);
// The clock write with a date and time.
QString Ferix600ClockWrite(int year, int month, int day, int hour, int minute, int second);
// The clock write with a date and time the user picked.
QString Ferix600ClockWrite(const QDate& date, const QTime& time);
// Reads of one monitoring cycle for the logged items.
QStringList Ferix600MonitoringReads(int group, const QString& firmware, bool realTime, bool energy);
