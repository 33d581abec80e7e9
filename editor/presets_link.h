#pragma once
// The editor's side of the presets window's link to it (presets/editor_link.h); the application
// sets it at start.
#include "presets/editor_link.h"

EditorLink& UserwinLink();
