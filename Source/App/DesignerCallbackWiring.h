#pragma once

#include "App/ProgramContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    The main component's page wiring: fills the callback members of the designer, its canvas,
    the right dock, the layer browsers and the mapping editor, and carries out what they ask for
    (drum pad samples, lane drops, sequencer and transport requests, FX preset and instrument
    files, preset selection, page requests from the dock and the navigation's Test toggle).

    Wiring again replaces every binding, so it runs after each rebuild of the pages. Every action
    checks that the objects it needs exist and quietly does what it can without them. Message
    thread only.
*/
class DesignerCallbackWiring
{
public:
    /** Everything it reaches of the program goes through the context. */
    explicit DesignerCallbackWiring (ProgramContext context);
    ~DesignerCallbackWiring();

    //==============================================================================
    /** The designer's drum and lane callbacks and, when it has a canvas, the canvas callbacks. */
    void wireGUIViewCallbacks();
    /** The home page's project callbacks: new, open and open a recent project. */
    void wireHomePageCallbacks();
    /** The mapping editor's, dock's and layer browsers' connect and page callbacks. */
    void wireRightDockPanelCallbacks();

    //==============================================================================
    /** Opens the chooser "Load sample for drum pad " + (pad + 1); a chosen file goes to
        loadDrumPadSampleFile with the pad's root note. */
    void requestDrumPadSample (int pad);
    /** Imports the file into the selected preset (layer 0 gets the root note when the import
        went there) and reloads the sampler's sounds. */
    void loadDrumPadSampleFile (const juce::File& file, int rootNote);
    /** A file dropped on lane of the sequencer compIndex: loads it for that lane's drum pad. */
    void handleLaneFileDropped (int compIndex, int lane, const juce::File& file);
    void handleSequencerCreated();
    void handlePatternLaneEdited (int gridCompIndex, int lane);
    void handleDrumTransportToggled (bool play);
    void handleDrumControl (const juce::String& linkID, float value);
    void handleLaneValueWritten (const juce::String& linkID);
    void loadFXPresetFile (const juce::File& file);
    /** Plays the instrument of a project file without making it the project. */
    void loadInstrumentFile (const juce::File& file);

    /** Selects the preset and rebinds the designer, sampler and effects to it; nothing for an
        index outside the presets. */
    void selectPresetByIndex (int index);
    /** The dock's page request: 0/1 designer, 2 sample, 3 FX, 4 synth, 5 Playground. */
    void showEditorPageFromDock (int type);
    /** The navigation's Test toggle: on the Sample Editor page it reloads and sets the engine
        mode; elsewhere it switches the designer's preview and test toggles. */
    void handleNavigationTestToggle (bool on);
    /** The navigation's Outlines toggle: the canvas's connection outlines follow it. */
    void handleNavigationOutlinesToggle (bool on);

    /** The held output peak in dB of channel 1 for exactly "R Out", else channel 0; -60 without
        an engine. */
    float readMeterLevel (const juce::String& linkID) const;
    /** The engine's sequencer step while its clock or transport runs, else -1. */
    int readCurrentStep() const;

    /** Pad n plays note 36 + n; pads below 0 play 36, pads from 16 play 51. */
    static int drumPadRootNote (int pad) noexcept;

    /** Switches the navigation bar's page button on without notification. */
    std::function<void (int buttonIndex)> selectNavigationButton;

private:
    ProgramContext context;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DesignerCallbackWiring)
};
