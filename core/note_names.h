#pragma once
// The note-name file ("NoteNames.txt" beside the program): line n, counted from 0, names MIDI note n.
// Decoding touches nothing but its argument; App::RunNoteNameArray reads the file and stores the
// names.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr int kNoteNames = 120;
using NoteNames = std::array<std::string, kNoteNames>;
// A note name labels a row of the editor's chime list; a longer line is no name anyone wrote, and
// only its first 255 bytes are kept.
inline constexpr std::size_t kLongestNoteName = 255;
// All that 120 names and their line ends (CR LF at most) can take: the reader reads no further,
// however large the file.
inline constexpr std::size_t kNoteNamesMostBytes = kNoteNames * (kLongestNoteName + 2);

// The first 120 lines of a text, each without its line end (LF, CR or CR LF) and cut to its first
// 255 bytes (never inside a UTF-8 character); lines the text does not have are empty, lines after
// the 120th are ignored.
NoteNames DecodeNoteNames(std::string_view text);
// A text that gives `names` back: one line each, LF ended. A name holds no line end.
std::string EncodeNoteNames(const NoteNames& names);
