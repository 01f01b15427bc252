#include "ExportedPluginProcessor.h"

#include "Parameters/ExpansionFolders.h"
#include "Parameters/Identifiers.h"
#include "Parameters/SafeReaders.h"
#include "PresetLists.h"
#include "ShellFlavour.h"
#include "ShellIdentity.h"
#include "ShellVisualEQ.h"

namespace
{

// The effect's user presets are FX chain presets, kept apart from an instrument's.
const char* presetExtension() noexcept { return isEffectShell() ? ".fxpreset" : ".preset"; }
const char* const defaultCategory = "USER";
const char* const defaultFolder = "General";
const char* const newPresetName = "New Preset";
const char* const editedPresetName = "Preset";

/** The characters no file name of ours holds become underscores; surrounding space goes. */
juce::String replaceUnsafeCharacters (const juce::String& text)
{
    auto result = text;

    for (auto c : juce::String ("\\/:*?\"<>|"))
        result = result.replaceCharacter (c, '_');

    return result.trim();
}

/** A category or folder also loses surrounding dots, so it can never climb a level. */
juce::String folderNameFrom (const juce::String& text, const juce::String& fallback)
{
    auto result = replaceUnsafeCharacters (text);

    for (;;)
    {
        const auto trimmed = result.trimCharactersAtStart (".").trimCharactersAtEnd (".").trim();

        if (trimmed == result)
            break;

        result = trimmed;
    }

    return result.isEmpty() ? fallback : result;
}

/** What a preset records as its category or folder: the trimmed text, or the default when that
    names no folder (so the metadata and the folder the file lies in agree). */
juce::String storedFolderName (const juce::String& text, const juce::String& fallback)
{
    const auto trimmed = text.trim();
    return folderNameFrom (trimmed, {}).isEmpty() ? fallback : trimmed;
}

juce::String fileNameFrom (const juce::String& text, const juce::String& fallback)
{
    const auto result = replaceUnsafeCharacters (text);
    return result.isEmpty() ? fallback : result;
}

bool hasControlCharacters (const juce::String& text)
{
    for (auto c : text)
        if (c < 0x20 || c == 0x7f)
            return true;

    return false;
}

/** The refusal of a name that cannot stand as one path name, or empty when it can. */
juce::String checkPathName (const juce::String& pathName, const juce::String& what, const juce::String& kind)
{
    if (isPlainPathName (pathName) && ! hasControlCharacters (pathName))
        return {};

    auto shown = pathName;

    for (auto c : pathName)
        if (c < 0x20 || c == 0x7f)
            shown = shown.replaceCharacter (c, '?');

    return "The " + what + " \"" + shown + "\" cannot be used as a " + kind + " name. Please choose another.";
}

/**
    Where a preset of this name, category and folder is stored below the presets folder; the
    reason it cannot be stored when a name is not one plain path name.
*/
juce::Result placePreset (const juce::File& presetsFolder, const juce::String& name,
                          const juce::String& defaultName, const juce::String& category,
                          const juce::String& folder, juce::File& target)
{
    const auto categoryName = folderNameFrom (category, defaultCategory);
    const auto folderName = folderNameFrom (folder, defaultFolder);
    const auto fileName = fileNameFrom (name, defaultName);

    for (const auto& message :
         { checkPathName (categoryName, "category", "folder"), checkPathName (folderName, "folder", "folder"),
           checkPathName (fileName, "preset name", "file") })
        if (message.isNotEmpty())
            return juce::Result::fail (message);

    target = presetsFolder.getChildFile (categoryName)
                 .getChildFile (folderName)
                 .getChildFile (fileName + presetExtension());
    return juce::Result::ok();
}

/** Writes the tree as XML through a temporary file, so a failure leaves any old file whole. */
bool writePresetFile (const juce::ValueTree& tree, const juce::File& target)
{
    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory() && folder.createDirectory().failed())
        return false;

    const auto xml = tree.createXml();
    return xml != nullptr && xml->writeTo (target);
}

/**
    After a preset was written to its new place: the file it replaces goes to the trash, but only
    when it lies in the presets folder (a file from elsewhere is not ours to remove). Returns what
    the user must be told when the old file had to stay.
*/
juce::String retireReplacedFile (const juce::File& oldFile, const juce::File& target,
                                 const juce::File& presetsFolder)
{
    if (! oldFile.existsAsFile())
        return {};

    const auto oldResolved = findRealLocation (oldFile);

    if (oldResolved == juce::File() || oldResolved == findRealLocation (target) ||
        ! isInsideRealFolder (oldFile, findRealLocation (presetsFolder)))
        return {};

    if (oldFile.moveToTrash())
        return {};

    return "The preset was saved as \"" + target.getFullPathName() + "\", but the old file \"" +
           oldFile.getFullPathName() + "\" could not be moved to the trash and is still there.";
}

void removeExpansionIndices (juce::ValueTree& preset)
{
    preset.removeProperty (IDs::presetExpansionIndex, nullptr);
    preset.removeProperty (IDs::presetExpansionPresetIndex, nullptr);
}

juce::String writeFailure (const juce::File& target)
{
    return "The preset could not be written to \"" + target.getFullPathName() + "\".";
}
/** A copy of the preset in effect to write; invalid, with the reason, when there is none. */
juce::ValueTree copyOfPresetToSave (const juce::ValueTree& source, juce::String& message)
{
    auto copy = source.isValid() ? source.createCopy() : juce::ValueTree();

    if (! copy.isValid())
        message = "There is no preset to save.";

    return copy;
}
} // namespace

//==============================================================================
juce::File ExportedPluginProcessor::getUserPresetsFolder() const
{
    if (isEffectShell())
        return findFXPresetsFolder (getCompanyFolderName(), getPluginFolderName());

    return findPresetsFolder (getCompanyFolderName(), getPluginFolderName());
}

bool ExportedPluginProcessor::saveUserPreset (const juce::String& name, const juce::String& category,
                                              const juce::String& folder, const juce::String& tags)
{
    userPresetMessage.clear();

    auto copy = copyOfPresetToSave (getActivePresetState(), userPresetMessage);

    if (! copy.isValid())
        return false;

    const auto presetName = name.trim().isEmpty() ? juce::String (newPresetName) : name.trim();
    const auto presetCategory = storedFolderName (category, defaultCategory);
    const auto presetFolder = storedFolderName (folder, defaultFolder);

    const auto presetsFolder = getUserPresetsFolder();
    juce::File target;

    if (const auto placed =
            placePreset (presetsFolder, presetName, newPresetName, presetCategory, presetFolder, target);
        placed.failed())
    {
        userPresetMessage = placed.getErrorMessage();
        return false;
    }

    migrateLegacyEQToVisualEQ (copy);

    copy.setProperty (IDs::presetName, presetName, nullptr);
    copy.setProperty (IDs::presetCategory, presetCategory, nullptr);
    copy.setProperty (IDs::presetFolder, presetFolder, nullptr);
    copy.setProperty (IDs::presetTags, tags.trim(), nullptr);
    copy.setProperty (IDs::presetSource, "USER", nullptr);
    removeExpansionIndices (copy);

    if (! copy.hasProperty (IDs::presetFavorite))
        copy.setProperty (IDs::presetFavorite, false, nullptr);

    if (! copy.hasProperty (IDs::presetRating))
        copy.setProperty (IDs::presetRating, 0, nullptr);

    copy.setProperty (IDs::presetSourceFile, target.getFullPathName(), nullptr);

    if (! writePresetFile (copy, target))
    {
        userPresetMessage = writeFailure (target);
        return false;
    }

    return true;
}

bool ExportedPluginProcessor::overwriteUserPreset (const juce::String& name, const juce::String& category,
                                                   const juce::String& folder, const juce::String& tags,
                                                   bool favourite, int rating)
{
    userPresetMessage.clear();

    auto copy = copyOfPresetToSave (getActivePresetState(), userPresetMessage);

    if (! copy.isValid())
        return false;

    migrateLegacyEQToVisualEQ (copy);

    if (name.trim().isNotEmpty())
        copy.setProperty (IDs::presetName, name.trim(), nullptr);

    if (category.trim().isNotEmpty())
        copy.setProperty (IDs::presetCategory, storedFolderName (category, defaultCategory), nullptr);

    if (folder.trim().isNotEmpty())
        copy.setProperty (IDs::presetFolder, storedFolderName (folder, defaultFolder), nullptr);

    copy.setProperty (IDs::presetTags, tags.trim(), nullptr);
    copy.setProperty (IDs::presetFavorite, favourite, nullptr);
    copy.setProperty (IDs::presetRating, juce::jlimit (0, 5, rating), nullptr);

    // Once rewritten, the preset in effect is this user file, whatever it was loaded from.
    copy.setProperty (IDs::presetSource, "USER", nullptr);
    removeExpansionIndices (copy);

    const auto storedName = copy.getProperty (IDs::presetName).toString();
    const auto storedCategory = copy.getProperty (IDs::presetCategory).toString();
    const auto storedFolder = copy.getProperty (IDs::presetFolder).toString();

    const auto storedPath = copy.getProperty (IDs::presetSourceFile).toString();
    const auto oldFile = juce::File::isAbsolutePath (storedPath) ? juce::File (storedPath) : juce::File();

    if (oldFile.existsAsFile())
    {
        const auto presetsFolder = getUserPresetsFolder();
        juce::File target;

        if (const auto placed = placePreset (presetsFolder, storedName, editedPresetName, storedCategory,
                                             storedFolder, target);
            placed.failed())
        {
            userPresetMessage = placed.getErrorMessage();
            return false;
        }

        copy.setProperty (IDs::presetSourceFile, target.getFullPathName(), nullptr);

        if (writePresetFile (copy, target))
        {
            userPresetMessage = retireReplacedFile (oldFile, target, presetsFolder);

            workingPreset = copy.createCopy();
            fxChain.applyPresetSettings (workingPreset);
            ++stateChangeCounter;
            sendChangeMessage();
            return true;
        }
    }

    // No file of its own (a built-in preset), or it could not be rewritten: save it anew.
    return saveUserPreset (storedName.trim().isEmpty() ? juce::String (newPresetName) : storedName,
                           storedCategory, storedFolder, copy.getProperty (IDs::presetTags).toString());
}

bool ExportedPluginProcessor::updatePresetFile (const juce::File& file, const juce::String& name,
                                                const juce::String& category, const juce::String& folder,
                                                const juce::String& tags, bool favourite, int rating)
{
    userPresetMessage.clear();

    const auto xml = file.existsAsFile() ? SafeReaders::parseXmlFile (file) : nullptr;
    const auto tree = xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    auto preset = resolvePresetTree (tree);

    if (! preset.isValid())
    {
        userPresetMessage = "\"" + file.getFullPathName() + "\" could not be read as a preset.";
        return false;
    }

    const auto presetCategory = storedFolderName (category, defaultCategory);
    const auto presetFolder = storedFolderName (folder, defaultFolder);

    if (name.trim().isNotEmpty())
        preset.setProperty (IDs::presetName, name.trim(), nullptr);
    else if (preset.getProperty (IDs::presetName).toString().trim().isEmpty())
        preset.setProperty (IDs::presetName, editedPresetName, nullptr);

    const auto presetsFolder = getUserPresetsFolder();
    juce::File target;

    if (const auto placed = placePreset (presetsFolder, preset.getProperty (IDs::presetName).toString(),
                                         editedPresetName, presetCategory, presetFolder, target);
        placed.failed())
    {
        userPresetMessage = placed.getErrorMessage();
        return false;
    }

    preset.setProperty (IDs::presetCategory, presetCategory, nullptr);
    preset.setProperty (IDs::presetFolder, presetFolder, nullptr);
    preset.setProperty (IDs::presetTags, tags.trim(), nullptr);
    preset.setProperty (IDs::presetSource, "USER", nullptr);
    preset.setProperty (IDs::presetFavorite, favourite, nullptr);
    preset.setProperty (IDs::presetRating, juce::jlimit (0, 5, rating), nullptr);
    removeExpansionIndices (preset);
    preset.setProperty (IDs::presetSourceFile, target.getFullPathName(), nullptr);

    if (! writePresetFile (tree, target))
    {
        userPresetMessage = writeFailure (target);
        return false;
    }

    userPresetMessage = retireReplacedFile (file, target, presetsFolder);
    return true;
}
