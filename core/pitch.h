#pragma once
// Pitches as files keep them. In memory a pitch of 0..127 is a MIDI note and anything above is a
// fixed-point pitch (note x 256 + 256ths of a semitone); chime-set files and the preferences file
// store the whole semitone and the fraction in hundredths. These two conversions are the only way
// between the two forms, so that every writer and reader agrees and a tuning survives any number of
// save-and-open round trips: both round to the nearest step, and since a 256th is finer than a
// hundredth, every hundredths value written comes back as the same hundredths value.
#include <algorithm>
#include <cstdint>
#include <limits>

// The fraction of a fixed-point pitch in hundredths of a semitone, rounded to the nearest; 0 for a
// plain note. Kept within 0..99, the range a file's hundredths field holds: the one fraction that
// would round up to a whole semitone (255/256) is written as 99.
inline int32_t PitchHundredths(int32_t pitch)
{
    if (pitch <= 127)
        return 0;
    const int32_t fraction = pitch % 256; // in 256ths
    return std::min<int32_t>((fraction * 100 + 128) / 256, 99);
}

// The fixed-point pitch of a whole semitone and its hundredths, rounded to the nearest 256th. A
// plain note n becomes n x 256, the same note in fixed-point form. A result that would fall among
// the plain note numbers (only note 0 with less than half a semitone does) would sound a different
// note altogether, so it stays on its whole semitone.
inline int32_t PitchFromHundredths(int32_t whole, int32_t hundredths)
{
    // Worked in 64 bits and kept within 32: values from a damaged file must not overflow.
    const int64_t pitch = int64_t(whole) * 256 + (int64_t(hundredths) * 256 + 50) / 100;
    const int32_t made =
        pitch <= 127 ? whole : int32_t(std::min<int64_t>(pitch, std::numeric_limits<int32_t>::max()));
    if (hundredths >= 0 && hundredths <= 99 && pitch <= std::numeric_limits<int32_t>::max())
        return made;
    // Only a damaged file gets here. Hundredths below 0 carry down to a fraction no hundredths value
    // gives, or to a whole semitone kept as it is although it is no note number, and a pitch beyond
    // 32 bits is held at the largest, whose fraction is none either: the next save would write such
    // a pitch as a different one. It is taken at once as the pitch that save gives back, so that it
    // survives every later save unchanged.
    return PitchFromHundredths(made <= 127 ? made : made / 256, PitchHundredths(made));
}

// The pitch of a chime a file stores as a whole semitone and hundredths, as the one writer gives it
// back unchanged. A hundredths field holds 0..99; a larger value is damage and holds at 99 rather
// than carrying into the semitone (255 and 238 hundredths would carry past any byte). A whole
// semitone above 127 is no note number: it stays that semitone, in fixed-point form, rather than
// reading as a fraction above note 0.
inline int32_t PitchFromRecord(int32_t whole, int32_t hundredths)
{
    hundredths = std::clamp<int32_t>(hundredths, 0, 99);
    if (whole <= 127 && hundredths == 0)
        return whole;
    return PitchFromHundredths(whole, hundredths);
}

// The whole semitone a pitch is stored under: the note itself, or the note below its fraction.
inline int32_t PitchSemitone(int32_t pitch) { return pitch <= 127 ? pitch : pitch / 256; }

// The key that shows a pitch: the note itself, or the next whole semitone at or above a fixed-point
// pitch.
inline int32_t PitchKey(int32_t pitch) { return pitch <= 127 ? pitch : pitch / 256 + (pitch % 256 != 0); }
