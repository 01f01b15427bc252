/*
 * Creates the views that display sound state and keeps them in step with the processor. Each
 * loader hands its new component to the owning array, keeps a typed raw pointer for refreshing,
 * and has the renderer register and place it. Data flows from the processor to the views on
 * refresh; step sequencers also send edits back through their change callback. The last preset
 * seen is remembered, so steps are re-read when it is replaced and not on every refresh.
 */
#include "RuntimeViews.h"

#include "ExportGranularVisualComponent.h"
#include "ExportVisualEQComponent.h"
#include "ExportedPluginProcessor.h"
#include "GUIRenderer.h"
#include "KStepSequencer.h"
#include "Parameters/Identifiers.h"
#include "Parameters/LinkIDs.h"

RuntimeViews::RuntimeViews (GUIRenderer& r, ExportedPluginProcessor& p)
    : renderer (r)
    , processor (p)
{
}

RuntimeViews::~RuntimeViews() { clear(); }

// The lists hold raw pointers into the owned array, so they are emptied before the components are
// deleted. Resetting the remembered preset makes the next valid one count as changed.
void RuntimeViews::clear()
{
    for (auto* component : owned)
        if (auto* parent = component->getParentComponent())
            parent->removeChildComponent (component);

    visualEQs.clear();
    granularViews.clear();
    stepSequencers.clear();
    shownPreset = {};
    owned.clear();
}

int RuntimeViews::stepCountForArpSteps (int choice) noexcept
{
    constexpr int table[] = { 1, 2, 4, 8, 16, 32, 64, 128 };
    // The range test also catches negative choices. Choice 3 gives 8 steps.
    return juce::isPositiveAndBelow (choice, 8) ? table[choice] : 16;
}

//==============================================================================
void RuntimeViews::loadVisualEQ (const juce::ValueTree& node)
{
    auto* eq = own (new ExportVisualEQComponent (processor, node));
    eq->setName ("VisualEQ");
    visualEQs.push_back (eq);
    renderer.registerComponent (eq, node);
    renderer.attachToParent (eq, node);
}

void RuntimeViews::loadGranularVisual (const juce::ValueTree& node)
{
    auto* view = own (new ExportGranularVisualComponent (processor, node));
    granularViews.push_back (view);

    view->setComponentID ((bool) node.getProperty (IDs::templateGranularVisual, false)
                              ? "TemplateGranularVisual"
                              : "GranularVisual");
    view->setVisible ((bool) node.getProperty (IDs::visible, true));
    // Opacity comes from the node, so it is limited to the range 0 to 1.
    view->setAlpha (juce::jlimit (0.0f, 1.0f, (float) node.getProperty (IDs::opacity, 1.0f)));
    view->setAlwaysOnTop (true);

    // Always on the renderer itself, whatever parentPanelId says; the visibility passes decide
    // from here on whether it shows.
    renderer.registerComponent (view, node);
    renderer.addAndMakeVisible (view);
    renderer.applyNodeBounds (view, node);
    view->toFront (false);
}

void RuntimeViews::loadStepSequencer (const juce::ValueTree& node)
{
    // The count comes from the file and sizes the sequencer's steps.
    const int numSteps = readSequencerStepCount (node);
    auto* sequencer =
        own (new KStepSequencer (numSteps, node.getProperty (IDs::sequencerType, "Bar").toString(),
                                 node.getProperty (IDs::stepColor, "Orange").toString()));
    sequencer->setName ("StepSequencer");

    StepSequencerLink entry{ sequencer, node,
                             translateLegacyLinkId (node.getProperty (IDs::linkID).toString()) };
    // Filled before the change callback is set below, so showing the initial values cannot be
    // stored as an edit.
    showStoredSteps (entry, processor.getActivePresetState());
    stepSequencers.push_back (entry);

    renderer.registerComponent (sequencer, node);
    renderer.attachToParent (sequencer, node);

    sequencer->onChange = [this, sequencer]
    {
        // Finds the entry by its sequencer at the time of the edit. The callback must not hold a
        // reference to an entry, because the vector may move its elements when another sequencer
        // is loaded.
        for (const auto& link : stepSequencers)
            if (link.sequencer == sequencer)
                storeSteps (link);
    };
}

//==============================================================================
void RuntimeViews::showStoredSteps (const StepSequencerLink& entry, const juce::ValueTree& preset)
{
    juce::StringArray lane;
    if (entry.link.isNotEmpty() && preset.isValid())
        lane.addTokens (preset.getProperty (entry.link + "_steps").toString(), ",", "\"");
    // Empty items are dropped, not read as zero, so "0.2,,0.8" fills the first two steps.
    lane.removeEmptyStrings();

    auto& sequencer = *entry.sequencer;
    // The fallback works step by step: a lane of 8 values on a 16-step sequencer leaves steps 8 to
    // 15 to the node's step8 to step15, or 0.5 where those are absent.
    for (int i = 0; i < sequencer.getNumSteps(); ++i)
        sequencer.setStep (i, i < lane.size()
                                  ? lane[i].getFloatValue()
                                  : (float) entry.node.getProperty ("step" + juce::String (i), 0.5f));
    sequencer.repaint();
}

void RuntimeViews::storeSteps (const StepSequencerLink& entry)
{
    // Without a link there is no lane to write to, so such edits stay in the view.
    if (entry.link.isEmpty())
        return;

    // A name no XML attribute can carry would make the saved state unreadable.
    const auto property = entry.link + "_steps";
    if (! juce::XmlElement::isValidXmlName (property))
        return;

    juce::StringArray values;
    // Writes the sequencer's values as a whole, so an edit to one step also stores values that had
    // come from the node.
    for (const auto value : entry.sequencer->getSteps())
        values.add (juce::String (value));

    processor.storeStepLane (property, values.joinIntoString (","));
    // The store may have made a working copy of the preset; it holds what is shown.
    shownPreset = processor.getActivePresetState();
}

void RuntimeViews::refreshFromProcessor()
{
    const auto preset = processor.getActivePresetState();
    // ValueTree comparison checks whether both refer to the same data, not whether the contents
    // match. Replacing the preset is noticed here; a property edited inside the same tree is not.
    const bool presetChanged = preset != shownPreset;
    shownPreset = preset;

    // With no valid preset the sequencers keep the steps they show.
    if (preset.isValid())
    {
        const int steps = stepCountForArpSteps ((int) preset.getProperty (IDs::arpSteps, 4));

        for (const auto& entry : stepSequencers)
        {
            // A new count always re-reads the lane, even for the same preset, because steps may
            // have been added that have no value yet. The default choice 4 means 16 steps.
            if (entry.sequencer->getNumSteps() != steps)
            {
                entry.sequencer->setNumSteps (steps);
                showStoredSteps (entry, preset);
            }
            else if (presetChanged)
            {
                showStoredSteps (entry, preset);
            }
        }
    }

    const auto revision = processor.getStateChangeCounter();
    for (auto* eq : visualEQs)
        if (eq->getSeenRevision() != revision)
            eq->syncFromProcessor();

    // Granular views have no revision check here and are synced on every refresh.
    for (auto* view : granularViews)
        view->syncFromProcessor();
}

// Syncs without comparing revisions, and leaves the step sequencers to refreshFromProcessor.
void RuntimeViews::syncAllFromProcessor()
{
    for (auto* eq : visualEQs)
        eq->syncFromProcessor();

    for (auto* view : granularViews)
        view->syncFromProcessor();
}
