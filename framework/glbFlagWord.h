#pragma once

#include <cstdint>

// A check box with a register of its own: the meter says "on" with any word but 0 (1, 3, 5, 10),
// and the field keeps that word, so that an untouched page, the settings file and its import write
// back the word the meter held. Only the user's change of the tick gives a word of the program's:
// on over 0 is the field's own on word, off is 0.
struct TFlagWord {
    std::uint16_t Word = 0;

    constexpr TFlagWord() = default;
    // No conversion from bool: a builder or decoder says which word it means.
    constexpr explicit TFlagWord(std::uint16_t word)
        : Word(word)
    {
    }
    constexpr bool On() const { return Word != 0; }
    // The box as the user left it: a tick that did not change keeps the word; a new tick gives
    // `onWord`, an untick 0.
    constexpr void Tick(bool on, std::uint16_t onWord = 1)
    {
        if (on != On())
            Word = on ? onWord : 0;
    }
    constexpr bool operator==(const TFlagWord&) const = default;
};
