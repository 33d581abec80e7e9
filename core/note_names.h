#pragma once
// The note-name file ("NoteNames.txt" beside the program): line n, counted from 0, names MIDI note n.
// Decoding touches nothing but its argument; App::RunNoteNameArray reads the file and stores the
// names.
#include <array>
#include <string>
#include <string_view>

inline constexpr int kNoteNames = 120;
using NoteNames = std::array<std::string, kNoteNames>;

// The first 120 lines of a text, each without its line end (LF, CR or CR LF); lines the text does
// not have are empty, lines after the 120th are ignored.
NoteNames DecodeNoteNames(std::string_view text);
// A text that gives `names` back: one line each, LF ended. A name holds no line end.
std::string EncodeNoteNames(const NoteNames& names);
