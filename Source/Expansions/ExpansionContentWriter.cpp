/*
 * Copies presets and the GUI skin from the open project into an expansion's folder, working on
 * detached copies of the project's trees. For a preset, the samples are copied first and the paths
 * in the tree copy rewritten, and then the expansion saves that copy. The skin goes the same way,
 * with its images copied before the XML is written. Failures come back as text through a problem
 * argument and are gathered in the report, so one failing preset does not stop the next.
 */
#include "Expansions/ExpansionContentWriter.h"

#include <Parameters/GuiImagePaths.h>
#include <Parameters/Identifiers.h>
#include <Parameters/InstrumentParameters.h>

ExpansionContentWriter::ExpansionContentWriter (Expansion& expansionToWrite,
                                                InstrumentParameters& parametersToRead)
    : expansion (expansionToWrite)
    , parameters (parametersToRead)
{
}

// An instrument tree without a parent is searched itself. The result still shares its data with
// the project, so a caller must copy it before changing it, and it is invalid when there is no GUI
// tree.
juce::ValueTree ExpansionContentWriter::getProjectSkin() const
{
    // The GUI tree is the instrument's sibling in the project's root.
    auto& instrument = parameters.getState();
    const auto project = instrument.getParent();
    return (project.isValid() ? project : instrument).getChildWithName (IDs::GUI);
}

ExpansionContentWriter::Report ExpansionContentWriter::addPresets (const juce::Array<int>& presetIndices,
                                                                   bool includeSkin)
{
    Report report;
    const auto presets = parameters.getPresets();

    for (const int index : presetIndices)
    {
        if (index < 0 || index >= (int) presets.size())
            continue;

        // A deep copy, because the sample paths are about to be rewritten and the project must
        // keep its own.
        auto copy = presets[(size_t) index]->getState().createCopy();
        const auto presetName = copy.getProperty (IDs::presetName, "Preset").toString();
        juce::String problem;

        // The order matters: addPresetFile() must receive the tree with its paths already changed.
        // When the samples fail, the && skips the save and the problem text is the one from the
        // copying.
        if (copyPresetSamples (copy, presetName, problem) &&
            expansion.addPresetFile (copy, presetName, &problem))
            ++report.presetsWritten;
        else
            report.problems.add ("\"" + presetName + "\": " + problem);
    }

    // Without a GUI tree nothing is reported, so skinWritten can be false with no matching problem
    // line.
    if (includeSkin && getProjectSkin().isValid())
    {
        juce::String problem;
        report.skinWritten = writeSkin (problem);

        if (! report.skinWritten)
            report.problems.add ("GUI skin: " + problem);
    }

    return report;
}

bool ExpansionContentWriter::copyPresetSamples (juce::ValueTree& preset, const juce::String& presetName,
                                                juce::String& problem)
{
    // The samples go where addPresetFile() will put this preset, which may be a "_2" folder.
    const auto presetFolder = expansion.findPresetFolderFor (preset, presetName);

    if (presetFolder == juce::File())
    {
        problem = "the name cannot be a folder name.";
        return false;
    }

    const auto samplesFolder = presetFolder.getChildFile (Expansion::samplesFolderName);

    for (auto layer : preset)
    {
        for (auto sample : layer)
        {
            const auto path = sample.getProperty (IDs::sampleFilePath).toString();

            // Empty and relative paths are left as they stand.
            if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
                continue;

            const juce::File source (path);

            if (! source.existsAsFile())
                continue;

            // Made on the first sample that needs it, so a preset with nothing to copy gets no
            // samples folder from here. An existing folder counts as success.
            if (! samplesFolder.createDirectory())
            {
                problem = "the folder " + samplesFolder.getFullPathName() + " could not be created.";
                return false;
            }

            const auto target = copyIntoFolderReusingIdentical (source, samplesFolder);

            if (target == juce::File() || ! target.existsAsFile())
            {
                problem = "the sample " + source.getFullPathName() + " could not be copied.";
                return false;
            }

            // The path is stored relative to the expansion's folder, so it still fits when that
            // folder moves. Forward slashes make it the same on each platform:
            // Pad\Samples\kick.wav becomes Pad/Samples/kick.wav. No undo manager is passed, since
            // this is a detached copy.
            sample.setProperty (IDs::sampleFilePath,
                                target.getRelativePathFrom (expansion.folder).replaceCharacter ('\\', '/'),
                                nullptr);
        }
    }

    return true;
}

bool ExpansionContentWriter::writeSkin (juce::String& problem)
{
    auto skin = getProjectSkin().createCopy();
    const auto imagesFolder = expansion.folder.getChildFile (Expansion::skinImagesFolderPath);

    if (! imagesFolder.createDirectory())
    {
        problem = "the folder " + imagesFolder.getFullPathName() + " could not be created.";
        return false;
    }

    // Must come before createXml(), which writes out whatever paths the tree holds at that moment.
    copySkinImages (skin, imagesFolder);

    const auto xml = skin.createXml();
    const auto skinFile = expansion.folder.getChildFile (Expansion::skinFilePath);

    if (xml == nullptr || ! xml->writeTo (skinFile))
    {
        problem = skinFile.getFullPathName() + " could not be written.";
        return false;
    }

    return true;
}

// Handles the node's own image properties, then calls itself for each child, so images at any
// depth of the GUI tree are reached.
void ExpansionContentWriter::copySkinImages (juce::ValueTree& node, const juce::File& imagesFolder)
{
    for (const auto& property : getGuiImagePathProperties())
    {
        const auto path = node.getProperty (property).toString();

        if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
            continue;

        const auto target = copyIntoFolderReusingIdentical (juce::File (path), imagesFolder);

        // An image that could not be copied keeps its old path, as a missing one does.
        if (target != juce::File())
            node.setProperty (property, target.getFullPathName(), nullptr);
    }

    for (auto child : node)
        copySkinImages (child, imagesFolder);
}
