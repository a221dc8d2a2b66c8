#pragma once

// The requests a builder lays out against the texts the meter takes, byte for byte: each case is
// (built, expected), so that a builder that moves a register, a count or a value shows by name.

#include <QDate>
#include <QStringList>
#include <QTime>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using TRequestCases = std::vector<std::pair<QStringList, QStringList>>;

inline void ExpectRequests(const TRequestCases& cases)
{
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(cases[k].first, cases[k].second);
    }
}

// A date and time picked on a page's clock: a Tuesday, every field in two digits but the day.
inline const QDate PickedDate(2024, 3, 5);
inline const QTime PickedTime(14, 7, 9);
