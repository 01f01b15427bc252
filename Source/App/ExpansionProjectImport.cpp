/*
 * Merges an expansion's preset trees and skin straight into the project's ValueTree, bypassing
 * undo. Each preset is copied, rebound to the expansion's files, given a free name and the next
 * index, then appended. Only when something was added or the skin applied does it drop the undo
 * history, mark the project modified and, last, have the program rebuilt from the finished trees.
 */
#include "App/ExpansionProjectImport.h"

#include "App/ExpansionPathRebinding.h"

#include <Parameters/Identifiers.h>
#include <Parameters/InstrumentParameters.h>
#include <Parameters/KUndoManager.h>

namespace
{
// FX presets count too, so they take part in both the name check and the index numbering.
bool isInstrumentPreset (const juce::ValueTree& node)
{
    const auto type = node.getType().toString();
    return type.equalsIgnoreCase (IDs::PRESET.toString()) || type.equalsIgnoreCase ("FX_PRESET");
}

// The preset a file contributes: itself, or the first PRESET of an instrument file.
juce::ValueTree presetOfImportedFile (const juce::ValueTree& tree)
{
    if (tree.hasType (IDs::PRESET))
        return tree;

    if (tree.hasType (IDs::INSTRUMENT))
        return tree.getChildWithName (IDs::PRESET);

    return {};
}

juce::StringArray instrumentPresetNames (const juce::ValueTree& instrument)
{
    juce::StringArray names;
    for (const auto& child : instrument)
        if (isInstrumentPreset (child))
            names.add (child.getProperty (IDs::presetName).toString());
    return names;
}

int countInstrumentPresets (const juce::ValueTree& instrument)
{
    return instrumentPresetNames (instrument).size();
}

// Tries the wanted name, then numbers from 2: with "Bass" and "Bass 2" taken, "Bass" becomes "Bass
// 3". The comparison is case-sensitive, so "bass" is free beside "Bass".
juce::String freeImportedPresetName (const juce::String& wanted, const juce::StringArray& taken)
{
    const auto base = wanted.isEmpty() ? juce::String ("Expansion Preset") : wanted;
    auto candidate = base;

    for (int n = 2; taken.contains (candidate, false); ++n)
        candidate = base + " " + juce::String (n);

    return candidate;
}

// Edits made without the undo manager leave steps that would replay onto the wrong nodes.
void clearUndoAfterUntrackedEdit()
{
    if (auto* undo = KUndoManager::getInstance())
        undo->clearUndoHistory();
}
} // namespace

//==============================================================================
ExpansionProjectImport::ExpansionProjectImport (Hooks hooksToUse)
    : hooks (std::move (hooksToUse))
{
}

bool ExpansionProjectImport::importIntoProject (const Expansion& expansion, bool includeSkin)
{
    auto& state = hooks.state();
    auto instrument = state.getChildWithName (IDs::INSTRUMENT);

    // Without an instrument nothing is imported, not even a requested skin.
    if (! instrument.isValid())
        return false;

    const auto trees = expansion.loadPresetTrees();

    if (trees.empty() && ! includeSkin)
        return false;

    const auto before = countInstrumentPresets (instrument);
    int added = 0;

    for (const auto& tree : trees)
    {
        const auto preset = presetOfImportedFile (tree);
        if (! preset.isValid())
            continue;

        // Works on a copy because a tree node can have only one parent, and the preset may still
        // belong to its INSTRUMENT.
        auto copy = preset.createCopy();
        rebindExpansionSamplePaths (copy, expansion);
        // The taken names are collected again for each preset, so two of the same name within one
        // expansion also end up different.
        copy.setProperty (IDs::presetName,
                          freeImportedPresetName (copy.getProperty (IDs::presetName).toString(),
                                                  instrumentPresetNames (instrument)),
                          nullptr);
        // With 3 presets already present, the imported ones get indices 3, 4 and so on; skipped
        // trees leave no gap.
        copy.setProperty (IDs::presetIndex, before + added, nullptr);
        instrument.appendChild (copy, nullptr);
        ++added;
    }

    const bool skinApplied = includeSkin && replaceGUI (expansion);

    if (added > 0 || skinApplied)
        clearUndoAfterUntrackedEdit();

    // Comes after the history is cleared, so the selection step recorded by the fallback in
    // selectPreset isn't wiped with it. The index "before" is that of the first imported preset.
    if (added > 0)
        selectPreset (instrument, before);

    if (added == 0 && ! skinApplied)
        return false;

    hooks.markProjectModified();
    hooks.reloadSampler();
    return true;
}

// Only edits the tree. A direct caller has to clear the undo history, mark the project modified
// and reload, as importIntoProject does.
bool ExpansionProjectImport::replaceGUI (const Expansion& expansion)
{
    auto skin = expansion.readSkin();

    if (! skin.isValid())
        return false;

    rebindExpansionSkinPaths (skin, expansion);

    auto& state = hooks.state();

    // Refills the existing GUI node instead of swapping it, so other ValueTree handles to that
    // node see the new layout.
    if (auto gui = state.getChildWithName (IDs::GUI); gui.isValid())
        gui.copyPropertiesAndChildrenFrom (skin, nullptr);
    else
        state.appendChild (skin, nullptr);

    return true;
}

void ExpansionProjectImport::selectPreset (juce::ValueTree& instrument, int presetIndex)
{
    // Equality here means the same underlying node, so the parameter object is used only if it
    // sits on this very instrument; otherwise the property is set directly as an undoable step.
    if (auto* parameters = hooks.instrument(); parameters != nullptr && parameters->getState() == instrument)
    {
        parameters->setSelectedPresetIndex (presetIndex);
        return;
    }

    beginUndoTransaction ("Select Preset");
    instrument.setProperty (IDs::selectedPresetIndex, presetIndex, KUndoManager::getInstance());
}
