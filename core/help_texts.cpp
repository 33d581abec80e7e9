// The texts of the information windows: the help text of "Aerolune Info", the Setweaver text and the
// bamboo-and-wood hint. Paragraphs are separated by a blank line; bullets are a tab and a dot.
#include "core/info_windows.h"
#include "core/system_words.h"

// Builds the help text for one host system; only the shortcut key and the two requirement lines
// depend on the system, and the rest is fixed.
std::string AeroluneHelpText(HostSystem system)
{
    // WordsFor supplies the system-dependent words: the shortcut key's short form and the two
    // requirement lines used below.
    const SystemWords& words = WordsFor(system);
    // The key is copied into a std::string so that it can start or continue a + chain with string
    // literals, as in the "Save your set with" sentence.
    const std::string key = words.shortcut_key_short;
    // Adjacent literals are joined at compile time; wrapping the first requirement in std::string
    // is what turns the following + operators into string appends, because two character pointers
    // cannot be added.
    return
        "\n"
        "WELCOME TO AEROLUNE!\n"
        "Let the wind play while you work.\n"
        "\n"
        "Aerolune is a companion for your working day. It runs quietly in the background while you "
        "write, draw or browse, and rings a set of wind chimes for you, following the rhythms of real "
        "chimes in a real breeze. The wind is drawn afresh all the time, so Aerolune never plays the "
        "same way twice.\n"
        "\n"
        "Every chime sound has been shaped with care. There are no looped recordings here: each strike "
        "is played anew, and twelve chime sounds take you from deep bells to crystal glass to hollow "
        "bamboo.\n"
        "\n"
        "Your chime sets can span ten octaves. Make your own, blend chime types within one set, save "
        "your sets to disk and load them again whenever you like.\n"
        "\n"
        "Aerolune is light on your computer and runs smoothly in the background, so you can forget it "
        "is there until you want to change the weather.\n"
        "\n"
        "SYSTEM REQUIREMENTS\n"
        "\t\xE2\x80\xA2 " + std::string(words.requirements[0]) + "\n"
        "\t\xE2\x80\xA2 " + words.requirements[1] + "\n"
        "\n"
        "OPERATION\n"
        "\n"
        "SLIDERS\n"
        "\n"
        "Volume: the volume slider sets how loudly the chimes ring. It changes only the chimes, not "
        "the volume of your computer.\n"
        "\n"
        "Wind intensity: at the lower settings the breeze is light, with more silence and longer "
        "pauses between the chimes. At the highest settings the chimes ring almost without a break.\n"
        "\n"
        "Gusty: tick the Gusty box for an occasional gust of wind, which brings a flurry of chimes at "
        "a quicker pace and a higher volume before the breeze settles again.\n"
        "\n"
        "Random play: let Aerolune change by itself, at random, among your favourite presets and your "
        "own chime sets. Choose which ones take part and how often they change in the Random Play "
        "settings.\n"
        "\n"
        "All settings are automatically saved when you quit Aerolune, and will be reloaded when you "
        "run it again.\n"
        "\n"
        "MAKE YOUR OWN CHIMES\n"
        "\n"
        "You can select up to 35 chimes for your own chime set, and then save your chime set to disk.\n"
        "\n"
        "First pick a sound in the chime types box. Move the mouse over the piano keys to hear each "
        "pitch, and click a key to add a chime of that note and chime type to your set. You can change "
        "the chime type between clicks to blend sounds in one set.\n"
        "\n"
        "The \"clear chimes\" button empties the set so you can start afresh. Save your set with " +
        key + " \"S\" and load a saved set with " + key + " \"O\".\n"
        "\n"
        "Setweaver makes a complete, harmonious set with a single click in its box. Choose one of nine "
        "scale modes in the \"modes\" list to give the set its mood, and click in the \"transpose\" bar "
        "to move the whole set higher or lower.\n";
}

// Fixed text, the same on every system, with paragraphs separated by a blank line as in the help
// text.
const char kSetweaverText[] =
    "With 'Setweaver' you can make complete sets of harmonious chimes with one click. The diagrams "
    "to the right show which tones of the scale a click in each area of the Setweaver box adds to "
    "the set.\n"
    "\n"
    "The nine modes shown above each have a mood and harmony of their own. Scroll through them, "
    "and once you have made a set in the box, pick another mode to hear the same set in it.\n"
    "\n"
    "To move the whole set up or down, click in the transpose bar: the higher you click, the higher "
    "the set. Then try other chime types to find the sound that suits it best.\n";

// The double quotes are part of the text itself, so the hint is shown inside quotation marks.
const char kWoodHintText[] =
    "\"'Bamboo' and 'Wood' sound more like bamboo and wood in the mid to lower octave settings.\"";
