/*
 * Reads the GUI and instrument trees from the resources folder, fills the processor's sound
 * settings and picture list from them, and looks pictures up by name. loadImagesFromState walks
 * guiState, so it must run after loadBundleResources to see the bundle's pictures. Pictures
 * embedded in the tree join namedImages before those loaded from file paths, and findImage takes
 * the first match, so that order decides which of two equal names wins.
 */
#include "ExportedPluginProcessor.h"

#include "Parameters/EmbeddedImageNames.h"

#include "GUI/SafeImageReader.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/Identifiers.h"
#include "Parameters/SafeReaders.h"
#include "ShellIdentity.h"

#include <juce_graphics/juce_graphics.h>

namespace
{

juce::ValueTree readTreeFile (const juce::File& folder, const char* fileName)
{
    if (! folder.isDirectory())
        return {};

    // A missing folder and a file that yields no XML both end as an invalid ValueTree, which
    // loadBundleResources takes as the sign to keep the state it has.
    if (auto xml = SafeReaders::parseXmlFile (folder.getChildFile (fileName)))
        return juce::ValueTree::fromXml (*xml);

    return {};
}

// Presets is tried only when PRESETS is absent. An empty container does not end the search:
// presets lying directly under the instrument come next. A container's first child is taken
// whatever its type.
juce::ValueTree findFirstPreset (const juce::ValueTree& instrument)
{
    auto container = instrument.getChildWithName (IDs::PRESETS);
    if (! container.isValid())
        container = instrument.getChildWithName (IDs::Presets);

    if (container.isValid() && container.getNumChildren() > 0)
        return container.getChild (0);

    for (const auto& child : instrument)
        if (child.hasType (IDs::PRESET) || child.hasType (IDs::FX_PRESET))
            return child;

    return {};
}

} // namespace

//==============================================================================
void ExportedPluginProcessor::loadBundleResources()
{
    const auto resources = findResourcesFolder();

    if (auto tree = readTreeFile (resources, guiStateFileName); tree.isValid())
        guiState = tree;

    if (auto tree = readTreeFile (resources, instrumentStateFileName); tree.isValid())
        instrumentState = tree;

    if (! instrumentState.isValid())
        return;

    const auto preset = findFirstPreset (instrumentState);
    if (! preset.isValid())
        return;

    fxChain.applyPresetSettings (preset);
    envelopeAttack = (float) preset.getProperty (IDs::attack, 0.01f);
    envelopeDecay = (float) preset.getProperty (IDs::decay, 0.1f);
    envelopeSustain = (float) preset.getProperty (IDs::sustain, 1.0f);
    envelopeRelease = (float) preset.getProperty (IDs::release, 0.1f);
    // The inner getProperty is the default of the outer one: voiceMode counts only when synthMode
    // is missing, and 1 only when both are. glideTime and glide are chained alike.
    synthMode = (int) preset.getProperty (IDs::synthMode, preset.getProperty (IDs::voiceMode, 1));
    glideTime = (float) preset.getProperty (IDs::glideTime, preset.getProperty (IDs::glide, 0.0f));
}

void ExportedPluginProcessor::loadImagesFromState()
{
    // Without this a second call would add every picture again. Pointers from findImage refer to
    // these entries, so none should be kept across a reload.
    namedImages.clear();

    if (auto images = guiState.getChildWithName (IDs::IMAGES); images.isValid())
    {
        for (const auto& entry : images)
        {
            const auto name = entry.getType().toString();
            const auto data = entry.getProperty (IDs::imageData).toString();
            if (name.isEmpty() || data.isEmpty())
                continue;

            auto image = SafeImageReader::loadBase64Image (data);
            if (! image.isValid())
                continue;

            const float scale = (float) entry.getProperty (IDs::imageScale, 1.0f);
            addNamedImage (name, image, scale > 0.0f ? scale : 1.0f);
        }
    }

    if (guiState.isValid())
        loadImagePathsBelow (guiState);
}

void ExportedPluginProcessor::loadImagePathsBelow (const juce::ValueTree& node)
{
    loadImagePair (node, IDs::bgImageName, IDs::bgImagePath);
    loadImagePair (node, IDs::stripImageName, IDs::stripImagePath);
    loadImagePair (node, IDs::staticImageName, IDs::staticImagePath);
    loadImagePair (node, IDs::onImageName, IDs::onImagePath);
    loadImagePair (node, IDs::offImageName, IDs::offImagePath);
    loadImagePair (node, IDs::faderImageName, IDs::faderImagePath);
    loadImagePair (node, IDs::drumImageName, IDs::drumImagePath);

    for (const auto& child : node)
        loadImagePathsBelow (child);
}

void ExportedPluginProcessor::loadImagePair (const juce::ValueTree& node,
                                             const juce::Identifier& nameProperty,
                                             const juce::Identifier& pathProperty)
{
    const auto name = node.getProperty (nameProperty).toString();
    const auto path = node.getProperty (pathProperty).toString();
    if (path.isEmpty())
        return;

    auto file = resolveAssetFile (path);
    if (! file.existsAsFile())
        file = findBundleFile (path);
    if (! file.existsAsFile())
        return;

    const auto image = SafeImageReader::loadImageFile (file);
    if (! image.isValid())
        return;

    if (name.isNotEmpty())
        addNamedImage (name, image, 1.0f);

    // The file stem is a second name for the same picture: name "bg" with path "art/Panel.png" can
    // be found as "bg" and as "Panel".
    addNamedImage (file.getFileNameWithoutExtension(), image, 1.0f);
}

void ExportedPluginProcessor::addNamedImage (const juce::String& name, const juce::Image& image, float scale)
{
    if (name.isEmpty() || ! image.isValid())
        return;

    // Equal names are not merged: a later duplicate is stored too, but findImage's exact search
    // stops at the earlier one.
    auto* entry = namedImages.add (new NamedImage());
    entry->name = name;
    entry->image = image;
    entry->scale = scale > 0.0f ? scale : 1.0f;
}

juce::File ExportedPluginProcessor::prepareExpansionsFolder()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile (getCompanyFolderName())
                            .getChildFile (getPluginFolderName())
                            .getChildFile ("Expansions");

    // createDirectory also makes missing parents, so the company and plugin folders need not exist
    // beforehand.
    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

//==============================================================================
namespace
{
juce::String sanitiseImageKey (const juce::String& text)
{
    const int dot = text.lastIndexOfChar ('.');
    const auto stem = dot >= 0 ? text.substring (0, dot) : text;
    return stem.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789_");
}
} // namespace

// Searches from strict to loose, and each pass covers the whole list before the next begins. An
// exact match at the end therefore beats a loose match at the start.
const NamedImage* ExportedPluginProcessor::findImage (const juce::String& name) const
{
    if (name.isEmpty())
        return nullptr;

    for (auto* entry : namedImages)
        if (entry != nullptr && entry->name == name)
            return entry;

    // Images whose names are no XML names are embedded under a key made from the name.
    if (const auto key = getEmbeddedImageKey (name); key != name)
        for (auto* entry : namedImages)
            if (entry != nullptr && entry->name == key)
                return entry;

    const int dot = name.lastIndexOfChar ('.');
    const auto base = dot >= 0 ? name.substring (0, dot) : name;

    if (base.isNotEmpty())
        for (auto* entry : namedImages)
            if (entry != nullptr && entry->name == base)
                return entry;

    // The second key may lose one more dotted part: "knob.v2.png" gives key1 "knobv2", while its
    // base "knob.v2" gives key2 "knob".
    const auto key1 = sanitiseImageKey (name);
    const auto key2 = base.isNotEmpty() ? sanitiseImageKey (base) : key1;

    for (auto* entry : namedImages)
    {
        if (entry == nullptr)
            continue;

        const auto k = sanitiseImageKey (entry->name);

        // Containment works one way: a wanted "knob" finds an entry "bigknob2", but a wanted
        // "bigknob2" does not find an entry "knob".
        if (k == key1 || k == key2 || k.endsWith (key1) || k.endsWith (key2) || k.contains (key1) ||
            k.contains (key2))
            return entry;
    }

    return nullptr;
}
