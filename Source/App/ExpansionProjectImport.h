#pragma once

#include <Parameters/Expansion.h>

#include <functional>

class InstrumentParameters;

//==============================================================================
/**
    Brings an installed expansion's presets and skin into the open project: the presets are
    appended to the project's instrument under free names, the skin replaces the project's GUI
    layout. Every path they carry is pointed at the expansion's own files, or cleared.

    Message thread only.
*/
class ExpansionProjectImport
{
public:
    /** What the import reaches of the program. */
    struct Hooks
    {
        /** The project tree (root KAVRINO_STATE). */
        std::function<juce::ValueTree&()> state;
        /** The parameter object over the project's instrument; may return null. */
        std::function<InstrumentParameters*()> instrument;
        /** Raises the project's modified flag and refreshes the window title. */
        std::function<void()> markProjectModified;
        /** Rebuilds the engine and every editor from the trees. */
        std::function<void()> reloadSampler;
    };

    explicit ExpansionProjectImport (Hooks hooks);

    /** Appends the expansion's presets to the instrument and, when asked, applies its skin; the
        first imported preset becomes the selected one. True when a preset was added or the skin
        applied; the project is then modified and reloaded. */
    bool importIntoProject (const Expansion& expansion, bool includeSkin);

    /** Replaces the project's GUI with the expansion's skin; false when it has no readable skin. */
    bool replaceGUI (const Expansion& expansion);

private:
    void selectPreset (juce::ValueTree& instrument, int presetIndex);

    Hooks hooks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpansionProjectImport)
};
