#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <string>

/*
    The VST3 class identifiers of the shells and of the plug-ins exported from them.

    JUCE's VST3 wrapper builds each class id from two fixed words and two words of its own: the
    maker and plug-in codes. A bare shell keeps its compiled codes; an exported plug-in puts a hash
    of its maker and plug-in names there, so every export under the same names, on every machine,
    gets the same ids and exports under other names get other ones. The shell works the words out
    when it loads and the export writes the same ids into the bundle's module info.
*/

/** The two words every shell puts after the fixed part: "Qlrk", then "Kvrf" or "Kvrx". */
std::array<juce::uint32, 2> getShellClassIdWords (bool effectShell) noexcept;

/** The two words of an exported plug-in: a fixed-seed 64-bit hash of the shell kind and the UTF-8
    bytes of the two names, each part closed by a separator so no two pairs of names run together. */
std::array<juce::uint32, 2> derivePluginClassIdWords (const std::string& companyName,
                                                      const std::string& pluginName,
                                                      bool effectShell) noexcept;

/** The class id as module info writes it: 32 upper-case hex digits of the four words in order. */
juce::String makePluginClassIdText (bool controller, const std::array<juce::uint32, 2>& words);
