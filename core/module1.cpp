#include "core/module1.h"

Module1State Module1;

// The arrays in the order the program creates them.
Module1State::Module1State()
    : charr(kLastChimeSlot, "charr"),
      ptch(kLastChimeSlot, "ptch"),
      RndmPresets(12, "RndmPresets"),
      patches(9, "patches"),
      chimenames(9, "chimenames"),
      modenames(9, "modenames"),
      mode(15, "mode"),
      NoteNameArray(119, "NoteNameArray"),
      autochime(10, "autochime")
{
}

void ResetModule1() { Module1 = Module1State(); }
