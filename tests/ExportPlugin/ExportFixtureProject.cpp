/*
 * Makes the instrument project the export tests use, with its sound and image files on disk, and
 * exports it without a user at the settings window. The files are written before the tree is
 * built, since the tree's nodes carry their paths and a failed write must end in an invalid tree
 * instead of a half usable one. The export half shows the manager's window, answers it, waits for
 * the end and then reads the job and the log. Both halves report failure through what they return,
 * so callers check the tree before exporting it and the error text afterwards.
 */
#include "ExportFixtureProject.h"
#include "Export/ExportEnded.h"
#include "ExportParity.h"

#include "../TestSupport.h"
#include "ShellTestHost.h"

#include "Export/ExportManager.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

#include <juce_graphics/juce_graphics.h>

namespace ExportFixture
{
namespace
{
/** A filmstrip whose frames go from dark to bright, one frame above the next. */
juce::Image makeFilmstrip()
{
    juce::Image strip (juce::Image::ARGB, filmstripFrameSize, filmstripFrameSize * filmstripFrames, true);
    juce::Graphics g (strip);

    for (int frame = 0; frame < filmstripFrames; ++frame)
    {
        // Dividing by the frame count less one lets the last frame reach full level: frame 0 gives
        // 0, frame 31 gives 31 / 31 = 1. It needs at least two frames.
        const auto level = (float) frame / (float) (filmstripFrames - 1);
        g.setColour (juce::Colour::fromFloatRGBA (level, 0.3f, 1.0f - level, 1.0f));
        // The circle is inset by 2 pixels, so neighbouring frames never touch: frame 3 is drawn
        // from y = 194 with a height of 60, inside its cell of 192 to 255.
        g.fillEllipse (2.0f, (float) (frame * filmstripFrameSize + 2), (float) filmstripFrameSize - 4.0f,
                       (float) filmstripFrameSize - 4.0f);
    }

    return strip;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // A FileOutputStream on an existing file appends to it, so an old image would stay in front of
    // the new one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

/** A sample node as the designer makes it once the file has been read. */
juce::ValueTree mappedSample (int index, const juce::File& file, int root, int firstKey, int lastKey)
{
    auto sample = createSampleTree (index, file, root, firstKey, lastKey, 0, 127);
    sample.setProperty (IDs::sampleLength, toneFrames, nullptr);
    sample.setProperty (IDs::sampleEnd, (double) toneFrames, nullptr);
    return sample;
}

juce::ValueTree guiNode (const juce::Identifier& type,
                         std::initializer_list<std::pair<juce::Identifier, juce::var>> properties)
{
    juce::ValueTree node (type);
    for (const auto& [name, value] : properties)
        node.setProperty (name, value, nullptr);
    return node;
}
} // namespace

juce::ValueTree createExportFixtureProject (Files& files)
{
    files.folder = TestSupport::freshFolder ("ExportFixtureProject");
    files.lowTone = files.folder.getChildFile ("low").getChildFile (sampleFileName);
    files.highTone = files.folder.getChildFile ("high").getChildFile (sampleFileName);
    files.filmstrip = files.folder.getChildFile ("images").getChildFile (filmstripFileName);

    // The chain stops at the first step that fails. The images folder has to exist before writePng
    // opens its stream; createDirectory returns a Result, for which "!" means failed.
    if (! ShellTestHost::writeAudioFile (
            files.lowTone, ShellTestHost::makeSine (lowToneHz, toneSampleRate, toneFrames, 1, lowTonePeak),
            toneSampleRate) ||
        ! ShellTestHost::writeAudioFile (
            files.highTone, ShellTestHost::makeSine (highToneHz, toneSampleRate, toneFrames, 1, highTonePeak),
            toneSampleRate) ||
        ! files.filmstrip.getParentDirectory().createDirectory() ||
        ! writePng (makeFilmstrip(), files.filmstrip))
        return {};

    auto project = createBlankProjectRoot();

    // A ValueTree is a handle to shared data, so what is set through these child handles changes
    // the project itself.
    auto instrument = project.getChildWithName (IDs::INSTRUMENT);
    instrument.setProperty (IDs::instrumentName, pluginName, nullptr);
    instrument.setProperty (IDs::companyName, companyName, nullptr);
    instrument.setProperty (IDs::uniqueCode, uniqueCode, nullptr);

    auto layer = instrument.getChildWithName (IDs::PRESET).getChildWithName (IDs::LAYER);
    // The two key ranges meet without overlapping, 48 to 59 and 60 to 72, so a key maps to one
    // tone at most.
    layer.appendChild (mappedSample (0, files.lowTone, lowToneRoot, lowToneFirstKey, lowToneLastKey),
                       nullptr);
    layer.appendChild (mappedSample (1, files.highTone, highToneRoot, highToneFirstKey, highToneLastKey),
                       nullptr);
    // This comes after both samples are in the layer: the parity presets are copies of the first
    // preset and would otherwise have nothing to play.
    ExportParity::addParityPresets (instrument);

    auto gui = project.getChildWithName (IDs::GUI);
    gui.appendChild (guiNode (IDs::KNOB, { { IDs::x, 40 },
                                           { IDs::y, 40 },
                                           { IDs::w, filmstripFrameSize },
                                           { IDs::h, filmstripFrameSize },
                                           { IDs::compIndex, 0 },
                                           { IDs::linkID, gainLinkId },
                                           { IDs::stripImageName,
                                             juce::File (filmstripFileName).getFileNameWithoutExtension() },
                                           { IDs::stripImagePath, files.filmstrip.getFullPathName() },
                                           { IDs::frameHeight, filmstripFrameSize },
                                           { IDs::numFrames, filmstripFrames } }),
                     nullptr);
    gui.appendChild (guiNode (IDs::STATICIMAGE, { { IDs::x, 200 },
                                                  { IDs::y, 40 },
                                                  { IDs::w, 48 },
                                                  { IDs::h, 48 },
                                                  { IDs::compIndex, 1 },
                                                  { IDs::staticImageName, embeddedImageName } }),
                     nullptr);

    // The node's type is the image's name, the same text the static image carries as
    // staticImageName, so the two must stay equal.
    auto logo = guiNode (juce::Identifier (embeddedImageName),
                         { { IDs::imageData, ShellTestHost::embeddedPng (juce::Colours::orange, 48, 48) } });
    gui.getOrCreateChildWithName (IDs::IMAGES, nullptr).appendChild (logo, nullptr);
    return project;
}

ExportResult exportFixtureHeadlessly (const juce::ValueTree& project)
{
    ExportResult result;
    // A deep copy is needed here. A plain ValueTree copy would share the project's data, and the
    // comparison below could not notice a change.
    const auto before = project.createCopy();

    ExportManager manager ("OfflineUser");
    manager.showSettingsWindow (nullptr, project, {});
    // "Test", answered as its button does: the window's callback hands the result on once.
    manager.getSettingsWindow()->exitModalState (3);

    waitForExportToEnd (manager);

    // The job and the log are read once the export has ended, and on failure too, so the error
    // text can carry the log.
    const auto& job = manager.getJob();
    result.log = manager.getExportLog().getText();
    result.outputFolder = juce::File (job.outputFolder);
    result.zipFile = result.outputFolder.getChildFile (job.pluginName + "_VST3.zip");
    result.installedBundle = juce::File (job.installedPluginPath);

    // The tree is compared only after a successful export; a failed one reports its log alone.
    if (manager.getState() != ExportManager::Succeeded)
        result.error = "the export did not succeed:\n" + result.log;
    else if (! project.isEquivalentTo (before))
        result.error = "the export changed the project tree";

    return result;
}
} // namespace ExportFixture
