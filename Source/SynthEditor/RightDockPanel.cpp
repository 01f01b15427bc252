/*
 * Lays out a dock of five tabbed pages that mix its own parameter panels with components handed in
 * from outside. The component setters attach what they are given and then call resized(), which
 * settles the bounds and, on the synth page, whether the browser or the full parameter list shows.
 * Both connect toggles mirror one shared pair of values, armed and target editor. The dock listens
 * to the synth state tree, so its enable toggle also follows changes made elsewhere. Selecting a
 * control rebuilds a small property panel on both the FX and the synth page.
 */
#include "SynthEditor/RightDockPanel.h"

#include "Common/PropertyRows/CategorizedChoicePropertyComponent.h"
#include "Common/PropertyRows/MacroTargetPropertyComponent.h"

#include <Engine/AudioModuleManager.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/LayerParameters.h>

namespace
{
constexpr juce::uint32 rightDockPageColour = 0xff1a1a1a;
// Indexed by page number in the constructor, so the names must stay in page order with one for
// each page.
const char* const rightDockTabNames[] = { "Layers", "UI Editor", "Sample Editor", "FX Editor",
                                          "Synth Editor" };
} // namespace

// Opaque is a promise to JUCE that paint covers every pixel. The fillAll below keeps it as long as
// the colour itself is not translucent.
RightDockPanel::SolidPage::SolidPage() { setOpaque (true); }

void RightDockPanel::SolidPage::setColour (juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void RightDockPanel::SolidPage::paint (juce::Graphics& g) { g.fillAll (colour); }

//==============================================================================
RightDockPanel::RightDockPanel()
{
    setOpaque (true);

    // The false keeps the tabs from deleting the pages, which are members of this panel.
    for (size_t i = 0; i < pages.size(); ++i)
        tabs.addTab (rightDockTabNames[i], juce::Colour (0xff222222), &pages[i], false);

    tabs.setTabBarDepth (28);
    auto& bar = tabs.getTabbedButtonBar();
    bar.setMinimumTabScaleFactor (0.5);
    bar.setColour (juce::TabbedButtonBar::tabOutlineColourId, juce::Colour (0xff3a3a3a));
    bar.setColour (juce::TabbedButtonBar::frontOutlineColourId, juce::Colour (0xffff9500));
    bar.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colour (0xffaaaaaa));
    bar.setColour (juce::TabbedButtonBar::frontTextColourId, juce::Colour (0xffff9500));
    // The bar reports tab switches as change messages, which arrive in changeListenerCallback.
    bar.addChangeListener (this);
    addAndMakeVisible (tabs);

    hideButton.onClick = [this] { hideClicked(); };
    addAndMakeVisible (hideButton);

    // The callback is looked up at click time, so the owner may set or replace onParameterClicked
    // after construction.
    auto forwardClick = [this] (const juce::String& parameterID)
    {
        if (onParameterClicked != nullptr)
            onParameterClicked (parameterID);
    };
    fxPanel.onParameterClicked = forwardClick;
    synthPanel.onParameterClicked = forwardClick;

    // The designer column joins the UI Editor page at the first tab change.
    designerColumn.setVisible (false);

    sampleHint.setText ("SELECT A SAMPLE TO EDIT PROPERTIES", juce::dontSendNotification);
    sampleHint.setJustificationType (juce::Justification::centred);
    sampleHint.setColour (juce::Label::textColourId, juce::Colour (0xff888888));
    auto& samplePage = pages[sampleEditorTab];
    samplePage.addChildComponent (sampleColumn);
    samplePage.addAndMakeVisible (sampleHint);

    auto& fxPage = pages[fxEditorTab];
    fxPage.addAndMakeVisible (fxPanel);
    // Stays hidden until rebuildSelectedControlPanel has a control to show; the same goes for its
    // twin on the synth page.
    fxPage.addChildComponent (fxSelectedPanel);
    fxPage.addAndMakeVisible (fxConnectToggle);

    auto& synthPage = pages[synthEditorTab];
    synthPage.addAndMakeVisible (synthPanel);
    synthPage.addChildComponent (synthSelectedPanel);
    synthPage.addAndMakeVisible (synthConnectToggle);
    synthPage.addAndMakeVisible (synthEnabledToggle);
    synthPage.addAndMakeVisible (allParametersButton);

    // JUCE flips the state before calling onClick, so the handlers below read the new state, not
    // the old one.
    for (auto* toggle : { &fxConnectToggle, &synthConnectToggle, &synthEnabledToggle })
        toggle->setClickingTogglesState (true);

    fxConnectToggle.onClick = [this] { connectToggleClicked (fxConnectToggle, fxEditor); };
    synthConnectToggle.onClick = [this] { connectToggleClicked (synthConnectToggle, synthEditor); };
    synthEnabledToggle.onClick = [this] { synthEnabledClicked(); };
    allParametersButton.onClick = [this] { allParametersClicked(); };

    refreshSynthEnabledToggle();
}

RightDockPanel::~RightDockPanel()
{
    // The listener goes first, so the tab changes made during this teardown do not call back into
    // a half-dismantled panel.
    tabs.getTabbedButtonBar().removeChangeListener (this);

    if (synthState.isValid())
        synthState.removeListener (this);

    // Handed-in components go back to nobody rather than dangle in our pages.
    if (layerBrowser != nullptr && layerBrowser->getParentComponent() == &pages[synthEditorTab])
        pages[synthEditorTab].removeChildComponent (layerBrowser.getComponent());

    if (layerManager != nullptr && layerManager->getParentComponent() == &pages[layersTab])
        pages[layersTab].removeChildComponent (layerManager);

    designerColumn.setComponents (nullptr, 0, nullptr, 0, nullptr, nullptr, 0);
    sampleColumn.setComponents (nullptr, 0, nullptr, 0, nullptr, nullptr, 0);
    // Takes the pages out of the tabs while both still exist.
    tabs.clearTabs();
}

//==============================================================================
void RightDockPanel::setConnectMode (bool armed)
{
    // Dropping an unchanged state also stops an endless loop when the owner calls this from inside
    // onConnectModeChanged.
    if (armed == connectArmed)
        return;

    connectArmed = armed;
    refreshConnectToggles();

    if (onConnectModeChanged != nullptr)
        onConnectModeChanged (connectArmed, connectTarget);
}

// Stores the target without calling onConnectModeChanged, even while armed; only the lit toggle
// moves.
void RightDockPanel::setConnectTargetEditor (ConnectMode target)
{
    if (target == connectTarget)
        return;

    connectTarget = target;
    refreshConnectToggles();
}

// Switching the target while armed moves the lit toggle and tells nobody.
void RightDockPanel::connectToggleClicked (juce::Button& toggle, ConnectMode target)
{
    if (refreshingToggles)
        return;

    // Must be read before any refresh, because refreshConnectToggles overwrites the toggle with
    // the stored state.
    const bool state = toggle.getToggleState();

    if (target != connectTarget)
    {
        connectTarget = target;
        refreshConnectToggles();
    }

    // Armed for FX, a click on the synth toggle gives true == true: the target has moved and
    // nothing is reported. Unarmed, the same click gives true against false, so the mode is armed
    // below and reported with the new target.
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

// Lights at most one toggle, the target's, and only while armed. The flag makes
// connectToggleClicked ignore clicks raised during the update and is restored on return.
void RightDockPanel::refreshConnectToggles()
{
    const juce::ScopedValueSetter<bool> refreshing (refreshingToggles, true);
    fxConnectToggle.setToggleState (connectArmed && connectTarget == fxEditor, juce::dontSendNotification);
    synthConnectToggle.setToggleState (connectArmed && connectTarget == synthEditor,
                                       juce::dontSendNotification);
}

//==============================================================================
void RightDockPanel::setFXState (const juce::ValueTree& presetTree) { fxPanel.setFXState (presetTree); }

// Replaces the contents only; whether the column shows is decided by setPanelMode.
void RightDockPanel::setDesignerPageComponents (juce::Component* top, int topHeight, juce::Component* second,
                                                int secondHeight, juce::Component* fill,
                                                juce::Component* bottom, int bottomHeight)
{
    designerColumn.setComponents (top, topHeight, second, secondHeight, fill, bottom, bottomHeight);
    resized();
}

void RightDockPanel::setSamplePageComponents (juce::Component* top, int topHeight, juce::Component* second,
                                              int secondHeight, juce::Component* fill,
                                              juce::Component* bottom, int bottomHeight)
{
    sampleColumn.setComponents (top, topHeight, second, secondHeight, fill, bottom, bottomHeight);
    // Column and hint are never shown together: passing null for every component brings the hint
    // back.
    const auto any = sampleColumn.hasAnyComponent();
    sampleColumn.setVisible (any);
    sampleHint.setVisible (! any);
    resized();
}

void RightDockPanel::setLayerManager (juce::Component* manager)
{
    if (manager == layerManager)
        return;

    layerManager = manager;

    if (layerManager != nullptr)
        pages[layersTab].addAndMakeVisible (layerManager);

    resized();
}

void RightDockPanel::setLayerBrowser (juce::Component* browser)
{
    if (browser == layerBrowser.getComponent())
        return;

    auto& synthPage = pages[synthEditorTab];

    // The parent check leaves a browser alone that has since been moved into another component.
    if (layerBrowser != nullptr && layerBrowser->getParentComponent() == &synthPage)
        synthPage.removeChildComponent (layerBrowser.getComponent());

    layerBrowser = browser;

    if (layerBrowser != nullptr)
        synthPage.addAndMakeVisible (layerBrowser.getComponent());

    // A first setting only: resized() decides again and also takes showAllParameters into account.
    synthPanel.setVisible (layerBrowser == nullptr);
    resized();
}

void RightDockPanel::setSelectedComponent (const juce::ValueTree& controlNode)
{
    selectedControl = controlNode;
    rebuildSelectedControlPanels();
    resized();
}

void RightDockPanel::clearSelectedComponent()
{
    // An invalid node makes the rebuild empty and hide both panels, and resized() then returns
    // their space to the pages.
    selectedControl = {};
    rebuildSelectedControlPanels();
    resized();
}

void RightDockPanel::setAudioModuleManager (AudioModuleManager* engine)
{
    // Kept here as well as in the panel because synthEnabledClicked needs it; with null, that
    // click skips the engine update.
    audioModuleManager = engine;
    synthPanel.setAudioModuleManager (engine);
}

void RightDockPanel::setSynthState (const juce::ValueTree& presetTree)
{
    // Listeners belong to the ValueTree handle, not to the node, so the registration ends before
    // the handle is pointed at another tree.
    if (synthState.isValid())
        synthState.removeListener (this);

    synthState = presetTree;

    if (synthState.isValid())
        synthState.addListener (this);

    synthPanel.setSynthState (synthState);
    // The listener reports later changes only, so the current value has to be read once here.
    refreshSynthEnabledToggle();
}

void RightDockPanel::setPanelMode (int mode)
{
    panelMode = mode;
    // Mode 2 is the only one that shows the designer column.
    designerColumn.setVisible (panelMode == 2);
    resized();
}

// With notify false the bar sends no change message, so changeListenerCallback does not run and
// onTabChanged stays silent. Asking for the current tab does nothing.
void RightDockPanel::showTab (int tabIndex, bool notify)
{
    if (tabs.getCurrentTabIndex() != tabIndex)
        tabs.setCurrentTabIndex (tabIndex, notify);
}

//==============================================================================
void RightDockPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Re-attached without touching its visibility, which follows the panel mode.
    const auto visible = designerColumn.isVisible();
    pages[uiEditorTab].addChildComponent (designerColumn);
    designerColumn.setVisible (visible);

    if (onTabChanged != nullptr)
        onTabChanged (tabs.getCurrentTabIndex());

    // Needed after the column has joined its page, since resized() sizes it from its parent.
    resized();
}

void RightDockPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A tree listener also hears changes in child nodes, so the tree is compared to let only the
    // root's own synthEnabled through.
    if (property == IDs::synthEnabled && tree == synthState)
        refreshSynthEnabledToggle();
}

void RightDockPanel::refreshSynthEnabledToggle()
{
    // The flag is stored as a number and anything above 0.5 counts as on. A missing property reads
    // as 0.0, so off; without a valid tree the toggle is off and disabled.
    const auto valid = synthState.isValid();
    synthEnabledToggle.setEnabled (valid);
    synthEnabledToggle.setToggleState (
        valid && (double) synthState.getProperty (IDs::synthEnabled, 0.0) > 0.5, juce::dontSendNotification);
}

void RightDockPanel::synthEnabledClicked()
{
    if (! synthState.isValid())
    {
        // The click has already flipped the toggle, so it is put back.
        refreshSynthEnabledToggle();
        return;
    }

    const auto on = synthEnabledToggle.getToggleState();
    auto* undo = KUndoManager::getInstance();
    // Opens one named step for the property writes below, so undo takes them back together.
    beginUndoTransaction ("Synth Enabled");
    // This write comes straight back through valueTreePropertyChanged. The refresh there sets the
    // state without notification, so it cannot trigger another click.
    synthState.setProperty (IDs::synthEnabled, on ? 1.0 : 0.0, undo);

    // Switching on also enables the arp when arpPitch_steps holds text; switching off leaves
    // arpEnabled as it was.
    if (on && synthState.getProperty (IDs::arpPitch_steps).toString().isNotEmpty())
        synthState.setProperty (IDs::arpEnabled, 1.0, undo);

    setOscillatorNodesEnabled (synthState, on);

    // Comes last, so the engine picks its mode after the new values are in the tree.
    if (audioModuleManager != nullptr)
        audioModuleManager->updateEngineMode();
}

void RightDockPanel::allParametersClicked()
{
    showAllParameters = ! showAllParameters;
    // The text names the view the next click leads to. The views themselves are swapped in
    // resized().
    allParametersButton.setButtonText (showAllParameters ? "Layers" : "All Params");
    resized();
}

void RightDockPanel::hideClicked()
{
    // An owner that sets this callback takes over entirely: collapsed, the button text and
    // onCollapsedChanged are then left alone.
    if (onToggleVisibility != nullptr)
    {
        onToggleVisibility();
        return;
    }

    collapsed = ! collapsed;
    tabs.setVisible (! collapsed);
    hideButton.setButtonText (collapsed ? "Show" : "Hide");
    resized();

    if (onCollapsedChanged != nullptr)
        onCollapsedChanged();
}

//==============================================================================
void RightDockPanel::rebuildSelectedControlPanels()
{
    // Each panel needs rows of its own, because a PropertyPanel owns and deletes the rows it is
    // given.
    rebuildSelectedControlPanel (fxSelectedPanel);
    rebuildSelectedControlPanel (synthSelectedPanel);
}

void RightDockPanel::rebuildSelectedControlPanel (juce::PropertyPanel& panel)
{
    // Also drops the rows bound to the control selected before, so they can no longer edit it.
    panel.clear();

    if (! selectedControl.isValid())
    {
        panel.setVisible (false);
        return;
    }

    juce::Array<juce::PropertyComponent*> rows;
    rows.add (new CategorizedChoicePropertyComponent (
        selectedControl.getPropertyAsValue (IDs::linkID, KUndoManager::getInstance()), "Control Link", -1));
    // No GUI tree: its builder offers no sequencer-lane menus here.
    rows.add (new MacroTargetPropertyComponent (selectedControl, {}));

    const auto typeName = selectedControl.getType().toString();
    panel.addSection (typeName.isEmpty() ? juce::String ("Selected UI Control") : typeName + " Control", rows,
                      true);
    panel.setVisible (true);
}

//==============================================================================
void RightDockPanel::layOutParameterPage (SolidPage& page, juce::Component& toggle,
                                          juce::PropertyPanel& selectedPanel, juce::Rectangle<int>& rest)
{
    // Space is cut from the bottom up and rest returns what is left. On a page 600 high the toggle
    // strip takes 36, leaving 564; a visible selected panel takes 128 more, leaving 436.
    rest = page.getLocalBounds();
    toggle.setBounds (rest.removeFromBottom (36).reduced (8, 4));

    if (selectedPanel.isVisible())
        selectedPanel.setBounds (rest.removeFromBottom (128).reduced (4));
}

void RightDockPanel::resized()
{
    auto bounds = getLocalBounds();

    if (! collapsed)
    {
        tabs.setVisible (true);
        // Has to come before the page layout below, because it resizes the pages whose local
        // bounds are read there. The 60 pixels on the right belong to the hide button, and jmax
        // stops a dock narrower than that from giving a negative width.
        tabs.setBounds (bounds.withWidth (juce::jmax (0, bounds.getWidth() - 60)));
        hideButton.setBounds (
            juce::Rectangle<int> (bounds.getRight() - 60, bounds.getY(), 60, 28).reduced (4));
    }
    else
    {
        tabs.setVisible (false);
        hideButton.setBounds (2, 2, collapsedWidth - 4, 24);
    }

    // There is no parent until the first tab change, and so nothing to size the column against.
    if (auto* parent = designerColumn.getParentComponent())
        designerColumn.setBounds (parent->getLocalBounds());

    const auto sampleArea = pages[sampleEditorTab].getLocalBounds();
    sampleColumn.setBounds (sampleArea);
    sampleHint.setBounds (sampleArea.reduced (10));

    juce::Rectangle<int> rest;
    layOutParameterPage (pages[fxEditorTab], fxConnectToggle, fxSelectedPanel, rest);
    fxPanel.setBounds (rest);

    layOutParameterPage (pages[synthEditorTab], synthConnectToggle, synthSelectedPanel, rest);
    // The synth page gives up another 34 pixels for its top row, so 564 becomes 530 for the
    // browser or the parameter panel, which share the same area.
    auto topRow = rest.removeFromTop (34);
    synthEnabledToggle.setBounds (topRow.removeFromLeft (150).reduced (4, 6));
    allParametersButton.setBounds (topRow.removeFromRight (90).reduced (4, 6));

    // Without a browser the parameter panel shows whatever the button says.
    const auto browserShown = ! showAllParameters && layerBrowser != nullptr;

    if (layerBrowser != nullptr)
    {
        layerBrowser->setVisible (browserShown);

        if (browserShown)
            layerBrowser->setBounds (rest);
    }

    synthPanel.setVisible (! browserShown);

    if (! browserShown)
        synthPanel.setBounds (rest);

    // A manager that has been moved to another parent is not resized from here.
    if (layerManager != nullptr && layerManager->getParentComponent() == &pages[layersTab])
        layerManager->setBounds (pages[layersTab].getLocalBounds());

    for (auto& page : pages)
        page.setColour (juce::Colour (rightDockPageColour));
}

void RightDockPanel::paint (juce::Graphics& g) { g.fillAll (juce::Colour (rightDockPageColour)); }
