#pragma once

#include "Ombrel850Fields.h"
#include "glbMain.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// Write builders of the Ombrel 850 settings groups, callable without a window. Each converts and
// checks every field its write carries before it lays out a single request, so a write reaches
// the meter whole or not at all: a text that is not a whole number throws EConvertError with the
// platform's message, a value its register cannot hold or a list without a choice throws
// EOmbrel850Refused naming the field.

class EOmbrel850Refused : public EConvertError {
public:
    using EConvertError::EConvertError;
};

// The General write: the requests (writes, then read-backs) and the address the device takes when
// the meter acknowledges the write at 0x0800. An address of port 1 (or of port 2 on model index
// 2-3) outside 1..247 gives InvalidAddress and no requests.
struct TOmbrel850GeneralWrite {
    bool InvalidAddress = false;
    std::uint8_t NewAddress = 0;
    QStringList Requests;
};

// `password` is the text written as the password word: the meter's own on a network connection.
TOmbrel850GeneralWrite BuildOmbrel850GeneralWrite(const TOmbrel850GeneralSettings& g,
    const TOmbrel850GeneralSettingsSeals& seals, const QString& password, int modelIndex, const QString& firmware);

// The User and CT write: 18 names and channel words, the wiring, the 18 CTs, their read-backs and,
// on model index 2-3 from firmware "1.10", the CT type with its read-back.
QStringList BuildOmbrel850UserAndCtWrite(const TOmbrel850UserAndCtSettings& u, int modelIndex, const QString& firmware);
