#pragma once

#include "Common/PropertyRows/SectionHeaderClicks.h"
#include "Common/Services/SectionStateFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class AudioModuleManager;

/**
    The synth parameter panel of the right dock's Synth Editor page: the selected preset's synth,
    envelope, LFO, arpeggiator, filter, effect and output settings as collapsible sections, each
    row bound to a property of the PRESET tree through the shared undo manager. It reports the
    parameter the user touches, opens the section of a parameter on request and remembers which
    sections are open. Message thread only.
*/
class SynthEditorPanel : public juce::Component, private juce::ValueTree::Listener
{
public:
    SynthEditorPanel();
    ~SynthEditorPanel() override;

    /** Told which parameter the user touches; the dock forwards it. */
    std::function<void (const juce::String& parameterID)> onParameterClicked;

    /** The selected preset's tree. The same tree again changes nothing; another one rebuilds. */
    void setSynthState (const juce::ValueTree& presetTree);
    const juce::ValueTree& getSynthState() const noexcept { return synthState; }

    /** The engine (not owned, may be null): with one the hybrid rows appear. Rebuilds when a
        synth state is set. */
    void setAudioModuleManager (AudioModuleManager* engine);
    AudioModuleManager* getAudioModuleManager() const noexcept { return audioModuleManager; }

    /** Opens the first section whose title fits the parameter's keywords; nothing else changes. */
    void navigateToParameter (const juce::String& parameterID);
    /** The parameter of the last navigateToParameter call. */
    const juce::String& getNavigationTarget() const noexcept { return navigationTarget; }

    /** Rebuilds every section from the synth state, keeping the open states of the live ones. */
    void rebuildPropertyPanel();

    /** Opens or closes every section, remembers it and writes the state file. */
    void setAllSectionsOpen (bool open);

    /** Where the open states are read from and written to. */
    static juce::File getSectionStateFile() { return SectionStateFile::getDefaultFile(); }

    const SectionStateFile::States& getSectionOpenStates() const noexcept { return sectionOpenStates; }
    juce::PropertyPanel& getPropertyPanel() noexcept { return propertyPanel; }
    juce::TextButton& getExpandAllButton() noexcept { return expandButton; }
    juce::TextButton& getCollapseAllButton() noexcept { return collapseButton; }

    void resized() override;
    void paint (juce::Graphics& g) override;

    /** One row of a section's table (the sections' contents live in the source). */
    struct RowSpec;

private:
    using Rows = juce::Array<juce::PropertyComponent*>;

    void addCoreSection();
    void addOscillatorSection();
    void addEnvelopeSection();
    void addLFOSection();
    void addArpeggiatorSection();
    void addFilterSection();
    void addEffectsSection();
    void addOutputSection();
    void addSpecSection (const juce::String& title, bool openByDefault, const RowSpec* specs, size_t count,
                         Rows rowsBefore = {});
    void addRow (Rows& rows, const RowSpec& spec);

    void addSliderForRange (Rows& rows, const juce::Identifier& propertyID, const juce::Value& value,
                            const juce::String& label, const juce::NormalisableRange<float>& range,
                            const juce::String& unit, bool symmetricSkew);
    void addChoiceRow (Rows& rows, const juce::Identifier& propertyID, const juce::Value& value,
                       const juce::String& label, int parameterIndex,
                       std::function<int (int)> valueMapper = {});
    void attachChoiceCallback (juce::PropertyComponent& row, const juce::Identifier& propertyID);
    void wireSlider (juce::Slider& slider, const juce::Identifier& propertyID);
    void parameterClicked (const juce::Identifier& propertyID);

    void hybridModeClicked();
    void hybridMixChanged (float synthLevel);

    void saveSectionStates();
    void loadSectionStates();

    juce::Value valueFor (const juce::Identifier& propertyID);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::ValueTree synthState;
    juce::PropertyPanel propertyPanel{ "Synth Parameters" };
    SectionHeaderClicks headerClicks{ propertyPanel };
    SectionStateFile::States sectionOpenStates;
    juce::TextButton expandButton{ "Expand All" }, collapseButton{ "Collapse All" };
    AudioModuleManager* audioModuleManager = nullptr;
    juce::String navigationTarget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthEditorPanel)
};
