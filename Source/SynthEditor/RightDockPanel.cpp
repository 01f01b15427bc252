#include "SynthEditor/RightDockPanel.h"

RightDockPanel::RightDockPanel()
{
    setOpaque (true);

    auto forwardClick = [this] (const juce::String& parameterID)
    {
        if (onParameterClicked != nullptr)
            onParameterClicked (parameterID);
    };
    fxPanel.onParameterClicked = forwardClick;
    synthPanel.onParameterClicked = forwardClick;

    for (auto* toggle : { &fxConnectToggle, &synthConnectToggle })
    {
        toggle->setClickingTogglesState (true);
        addAndMakeVisible (*toggle);
    }

    fxConnectToggle.onClick = [this] { connectToggleClicked (fxConnectToggle, fxEditor); };
    synthConnectToggle.onClick = [this] { connectToggleClicked (synthConnectToggle, synthEditor); };

    addAndMakeVisible (fxPanel);
    addAndMakeVisible (synthPanel);
}

RightDockPanel::~RightDockPanel() = default;

void RightDockPanel::setConnectMode (bool armed)
{
    if (armed == connectArmed)
        return;

    connectArmed = armed;
    refreshConnectToggles();

    if (onConnectModeChanged != nullptr)
        onConnectModeChanged (connectArmed, connectTarget);
}

void RightDockPanel::setConnectTargetEditor (ConnectMode target)
{
    if (target == connectTarget)
        return;

    connectTarget = target;
    refreshConnectToggles();
}

// Switching the target while armed moves the lit toggle and tells nobody.
void RightDockPanel::connectToggleClicked (juce::TextButton& toggle, ConnectMode target)
{
    if (refreshingToggles)
        return;

    const bool state = toggle.getToggleState();

    if (target != connectTarget)
    {
        connectTarget = target;
        refreshConnectToggles();
    }

    if (state == connectArmed)
    {
        refreshConnectToggles();
        return;
    }

    connectArmed = state;
    refreshConnectToggles();

    if (onConnectModeChanged != nullptr)
        onConnectModeChanged (connectArmed, connectTarget);
}

void RightDockPanel::refreshConnectToggles()
{
    const juce::ScopedValueSetter<bool> refreshing (refreshingToggles, true);
    fxConnectToggle.setToggleState (connectArmed && connectTarget == fxEditor, juce::dontSendNotification);
    synthConnectToggle.setToggleState (connectArmed && connectTarget == synthEditor,
                                       juce::dontSendNotification);
}

void RightDockPanel::setSelectedComponent (const juce::ValueTree& controlNode)
{
    selectedControl = controlNode;
    // The two "Selected UI Control" panels are rebuilt here once they exist.
}

void RightDockPanel::clearSelectedComponent()
{
    selectedControl = {};
    // The two "Selected UI Control" panels are cleared here once they exist.
}

void RightDockPanel::setLayerBrowser (juce::Component* browser)
{
    if (browser == layerBrowser)
        return;

    if (layerBrowser != nullptr && layerBrowser->getParentComponent() == this)
        removeChildComponent (layerBrowser);

    layerBrowser = browser;

    if (layerBrowser != nullptr)
        addAndMakeVisible (layerBrowser);

    resized();
}

// The pages and tabs come with a later issue; until then the parts share the column.
void RightDockPanel::resized()
{
    auto area = getLocalBounds();
    auto toggles = area.removeFromBottom (36).reduced (8, 4);
    fxConnectToggle.setBounds (toggles.removeFromLeft (toggles.getWidth() / 2));
    synthConnectToggle.setBounds (toggles);

    if (layerBrowser != nullptr)
        layerBrowser->setBounds (area.removeFromBottom (area.getHeight() / 2));

    fxPanel.setBounds (area.removeFromTop (area.getHeight() / 2));
    synthPanel.setBounds (area);
}

void RightDockPanel::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff1a1a1a)); }
