/*
 * Picks the Mac or Linux word set for a host system, then builds the pause notice and the About
 * window's version line from that set's shortcut key and system name.
 */
#include "core/system_words.h"

#include "platform/application.h"

const SystemWords& WordsFor(HostSystem system)
{
    static const SystemWords mac_words{"Command", "Com.", "Macintosh OS X", {"PowerMac", "OSX"}};
    static const SystemWords linux_words{"Ctrl", "Ctrl", "Linux", {"Linux", "FluidSynth with a General MIDI sound font"}};
    // Any system other than MacOS gets the Linux words.
    return system == HostSystem::MacOS ? mac_words : linux_words;
}

std::string PauseNoticeText(HostSystem system)
{
    return std::string("PAUSED - press ") + WordsFor(system).shortcut_key + " \".\" to Resume";
}

std::string VersionLine(HostSystem system)
{
    return "version " + plat::Application::ShortVersion() + " " + WordsFor(system).system_name;
}
