// Any bytes as a project or template file the program opens.
#include "FuzzSupport.h"

#include "Common/Services/ProjectFiles.h"

#include <Parameters/Identifiers.h>
#include <Parameters/LinkIDs.h>

#include <juce_events/juce_events.h>

namespace
{
/** The lanes a loaded project pushes into its preset: each loop is sized by counts from the file. */
void pushLanes (const juce::ValueTree& project)
{
    juce::ValueTree target (IDs::PRESET);

    for (const auto& node : project.getChildWithName (IDs::GUI))
    {
        if (node.hasType (IDs::PatternGrid))
            for (int lane = 0; lane < readGridLaneCount (node); ++lane)
                pushPatternLaneToTarget (node, lane, target);
        else if (node.hasType (IDs::StepSequencer))
            pushStepSequencerToTarget (node, target);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const juce::ScopedJuceInitialiser_GUI juce; // a refused lane name is logged on the message thread
    const auto file = FuzzSupport::writeScratchFile ("Song.kvrno", data, size);
    const auto contents = readProjectFile (file);
    if (contents.project.isValid())
        pushLanes (contents.project);
    (void) readProjectStateFromFile (file);
    if (const auto templateTree = readProjectTemplateFile (file); templateTree.isValid())
        (void) templateTree.getNumChildren();
    return 0;
}
