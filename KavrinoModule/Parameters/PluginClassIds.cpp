#include "PluginClassIds.h"

namespace
{
// The fixed first two words of JUCE's wrapper for the processor and the controller.
constexpr juce::uint32 pluginClassIdsProcessorWords[2] = { 0xABCDEF01u, 0x9182FAEBu };
constexpr juce::uint32 pluginClassIdsControllerWords[2] = { 0xABCDEF01u, 0x1234ABCDu };

constexpr juce::uint32 pluginClassIdsFourCharCode (const char (&code)[5]) noexcept
{
    return ((juce::uint32) (unsigned char) code[0] << 24) | ((juce::uint32) (unsigned char) code[1] << 16) |
           ((juce::uint32) (unsigned char) code[2] << 8) | (juce::uint32) (unsigned char) code[3];
}

struct PluginClassIdsHash
{
    // 64-bit FNV-1a: fixed offset and prime, so the value never depends on the build or the run.
    juce::uint64 state = 0xcbf29ce484222325ull;

    void add (const std::string& bytes) noexcept
    {
        for (const auto c : bytes)
            addByte ((unsigned char) c);

        // A byte no UTF-8 text holds ends each part: ("ab", "c") and ("a", "bc") differ.
        addByte (0xff);
    }

    void addByte (unsigned char byte) noexcept
    {
        state ^= byte;
        state *= 0x100000001b3ull;
    }

    // FNV mixes its last bytes weakly into the high bits; a final mix spreads them over all 64.
    juce::uint64 finish() const noexcept
    {
        auto z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
};
} // namespace

std::array<juce::uint32, 2> getShellClassIdWords (bool effectShell) noexcept
{
    return { pluginClassIdsFourCharCode ("Qlrk"),
             pluginClassIdsFourCharCode (effectShell ? "Kvrf" : "Kvrx") };
}

std::array<juce::uint32, 2> derivePluginClassIdWords (const std::string& companyName,
                                                      const std::string& pluginName,
                                                      bool effectShell) noexcept
{
    PluginClassIdsHash hash;
    hash.add ("Kavrino exported plug-in class id 1");
    hash.add (effectShell ? "Kvrf" : "Kvrx");
    hash.add (companyName);
    hash.add (pluginName);

    const auto value = hash.finish();
    return { (juce::uint32) (value >> 32), (juce::uint32) (value & 0xffffffffu) };
}

juce::String makePluginClassIdText (bool controller, const std::array<juce::uint32, 2>& words)
{
    const auto* fixed = controller ? pluginClassIdsControllerWords : pluginClassIdsProcessorWords;
    juce::String text;

    for (const auto word : { fixed[0], fixed[1], words[0], words[1] })
        text << juce::String::toHexString ((juce::int64) word).paddedLeft ('0', 8).toUpperCase();

    return text;
}
