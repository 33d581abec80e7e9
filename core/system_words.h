#pragma once
// The one place that decides how the program's texts name the system they run on: the key that
// goes with menu shortcuts, the system's name on the About window's version line and the system
// requirements of the help text. On a Mac the texts keep their Mac words; elsewhere the shortcut
// key is Ctrl, so a text that told a Linux user to press Command would send them looking for a
// key they do not have.
#include <string>

enum class HostSystem { MacOS, Linux };

#ifdef __APPLE__
inline constexpr HostSystem kThisSystem = HostSystem::MacOS;
#else
inline constexpr HostSystem kThisSystem = HostSystem::Linux;
#endif

struct SystemWords {
    const char* shortcut_key;        // as a notice names it: "Command"
    const char* shortcut_key_short;  // as the help text names it: "Com."
    const char* system_name;         // on the version line: "Macintosh OS X"
    const char* requirements[2];     // the help text's bullets
};
const SystemWords& WordsFor(HostSystem system);

// "PAUSED - press Command "." to Resume", the notice of the presets window and the editor.
std::string PauseNoticeText(HostSystem system = kThisSystem);
// "version 4.2.0 Macintosh OS X", the About window's version line.
std::string VersionLine(HostSystem system = kThisSystem);
// The help text of "Aerolune Info" (help_texts.cpp).
std::string AeroluneHelpText(HostSystem system = kThisSystem);
