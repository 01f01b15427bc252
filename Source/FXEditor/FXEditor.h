#pragma once

#include <Parameters/InstrumentParameters.h>

#include <juce_gui_basics/juce_gui_basics.h>

class GUIDesigner;

/**
    The FX Editor page. So far it carries the connect fields the shell's connect mode sets; the
    asset panel, tabs, canvas and module sections come with a later issue.
*/
class FXEditor : public juce::Component
{
public:
    /** The designer may be null. */
    FXEditor (InstrumentParameters& instrument, GUIDesigner* designer);
    ~FXEditor() override;

    GUIDesigner* getDesigner() const noexcept { return designer; }
    InstrumentParameters& getInstrument() noexcept { return instrument; }

    /** True while connect mode is armed for this page. */
    bool connectMode = false;
    /** The link id of the designed control that waits for an FX parameter. */
    juce::String pendingLinkID;

    void paint (juce::Graphics& g) override;

private:
    InstrumentParameters& instrument;
    GUIDesigner* designer = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXEditor)
};
