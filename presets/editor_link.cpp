/*
 * Keeps the current editor link, a do-nothing one until another is set.
 */
#include "presets/editor_link.h"

namespace {
EditorLink no_editor;
EditorLink* current = &no_editor;
} // namespace

EditorLink& Editor() { return *current; }

void SetEditorLink(EditorLink* link) { current = link ? link : &no_editor; }
