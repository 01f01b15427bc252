/*
 * Turns list positions into drop-down item ids and back, and finds and names the preset files
 * behind those entries. The encoders and decode share the header's bases, so an id survives the
 * round trip only while each index stays inside its block. The shorter overloads of the folder and
 * file searches fill in the module's folder or the build's kind and pass on to the longer ones.
 * Nothing is kept between calls.
 */
#include "PresetLists.h"

#include "Parameters/ExpansionFolders.h"
#include "Parameters/FXChainPreset.h"
#include "Parameters/Identifiers.h"
#include "Parameters/SafeReaders.h"
#include "ShellFlavour.h"
#include "ShellIdentity.h"

namespace PresetSelection
{
int builtInId (int presetIndex) { return builtInBase + presetIndex; }

// Expansion 2, preset 5 gives 100000 + 2000 + 5 = 102005. The preset index must stay below
// presetsPerExpansion, since 1000 would read back as preset 0 of the next expansion.
int expansionId (int expansionIndex, int presetIndex)
{
    return expansionBase + presetsPerExpansion * expansionIndex + presetIndex;
}

int userFileId (int fileIndex) { return userFileBase + fileIndex; }

// Tests the blocks from the highest base down, so each branch needs only a lower bound. For 102005
// the offset is 2005, which divides to expansion 2 and leaves preset 5. An id that fits no block
// keeps Kind::none and indices of -1.
Target decode (int selectionId)
{
    Target target;

    if (selectionId == placeholderId)
    {
        target.kind = Kind::placeholder;
    }
    else if (selectionId >= userFileBase)
    {
        target.kind = Kind::userFile;
        target.index = selectionId - userFileBase;
    }
    else if (selectionId >= expansionBase)
    {
        target.kind = Kind::expansion;
        target.expansionIndex = (selectionId - expansionBase) / presetsPerExpansion;
        target.expansionPresetIndex = (selectionId - expansionBase) % presetsPerExpansion;
    }
    else if (selectionId >= builtInBase)
    {
        target.kind = Kind::builtIn;
        target.index = selectionId - builtInBase;
    }

    return target;
}

int currentId (const juce::ValueTree& activePreset, int currentPresetIndex)
{
    if (activePreset.isValid() &&
        activePreset.getProperty (IDs::presetSource).toString().equalsIgnoreCase ("EXPANSION"))
    {
        const int expansion = activePreset.getProperty (IDs::presetExpansionIndex, -1);
        const int preset = activePreset.getProperty (IDs::presetExpansionPresetIndex, -1);

        // Both indices are needed; when either is missing or negative, the built-in index is tried
        // instead.
        if (expansion >= 0 && preset >= 0)
            return expansionId (expansion, preset);
    }

    if (currentPresetIndex >= 0)
        return builtInId (currentPresetIndex);

    return 0;
}

int navigationTarget (int currentPresetIndex, int step, int numPresets)
{
    if (numPresets <= 0)
        return -1;

    auto target = (currentPresetIndex < 0 ? step : currentPresetIndex + step) % numPresets;

    // The remainder keeps the sign of the dividend in C++: stepping -1 from preset 0 of 5 gives
    // -1, and adding 5 makes it 4.
    if (target < 0)
        target += numPresets;

    return target;
}
} // namespace PresetSelection

//==============================================================================
juce::File findPresetsFolder (const juce::String& companyName, const juce::String& pluginName)
{
    // In a plug-in this is the module itself, not the host.
    const auto module = getShellModuleFile();
    return findPresetsFolder (companyName, pluginName, module.getParentDirectory());
}

juce::File findPresetsFolder (const juce::String& companyName, const juce::String& pluginName,
                              const juce::File& moduleFolder)
{
    return getPresetsFolderFrom (moduleFolder, companyName, pluginName);
}

juce::File findFXPresetsFolder (const juce::String& companyName, const juce::String& pluginName)
{
    const auto module = getShellModuleFile();
    return findFXPresetsFolder (companyName, pluginName, module.getParentDirectory());
}

juce::File findFXPresetsFolder (const juce::String& companyName, const juce::String& pluginName,
                                const juce::File& moduleFolder)
{
    return getFXPresetFolderFrom (companyName, pluginName, moduleFolder);
}

juce::Array<juce::File> findUserPresetFiles (const juce::File& presetsFolder)
{
    return findUserPresetFiles (presetsFolder, isEffectShell());
}

// A file's position in the result is what userFileId encodes, so an id has to be looked up in the
// same array it was made from, not in a fresh search.
juce::Array<juce::File> findUserPresetFiles (const juce::File& presetsFolder, bool fxPresets)
{
    if (! presetsFolder.isDirectory())
        return {};

    // Users fill this folder: names that are not valid UTF-8 are passed over, not read.
    if (fxPresets)
        return SafeReaders::findChildFiles (presetsFolder, juce::File::findFiles, true, "*.fxpreset");

    auto files = SafeReaders::findChildFiles (presetsFolder, juce::File::findFiles, true, "*.preset");

    for (const auto& file : SafeReaders::findChildFiles (presetsFolder, juce::File::findFiles, true, "*.xml"))
        if (! files.contains (file) && ! file.getFileName().equalsIgnoreCase ("expansion.xml"))
            files.add (file);

    return files;
}

// The blank test comes before the marks, so they always follow or precede a real name. A favourite
// called " Pad " with a rating of 7 comes out as "* Pad (5/5)".
juce::String presetFileDisplayName (const juce::ValueTree& resolvedPreset, const juce::File& file)
{
    auto name = resolvedPreset.isValid() && resolvedPreset.hasProperty (IDs::presetName)
                    ? resolvedPreset.getProperty (IDs::presetName).toString()
                    : file.getFileNameWithoutExtension();

    name = name.trim();

    if (name.isEmpty())
        name = "Preset";

    if (! resolvedPreset.isValid())
        return name;

    if ((bool) resolvedPreset.getProperty (IDs::presetFavorite, false))
        name = "* " + name;

    // Only the top is limited here; zero and negative ratings fail the next test and add nothing.
    const auto rating = juce::jmin (5, (int) resolvedPreset.getProperty (IDs::presetRating, 0));

    if (rating > 0)
        name << " (" << rating << "/5)";

    return name;
}
