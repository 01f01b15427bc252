/*
 * Shows one preset's effect settings as collapsible rows and keeps the sections' open states
 * across rebuilds. setFXState stores the tree and marks a rebuild as due; visibilityMayHaveChanged
 * carries it out once the panel and its parents are visible, called either directly or by the
 * watcher. A rebuild saves the live open states by title, drops the old rows, adds one section per
 * entry of sectionOrder and puts the states back. The buttons and navigateToParameter work on the
 * same title map, and saving goes through a preset saver that exists only after setDialogs.
 */
#include "FXEditor/FXEditorPanel.h"

#include "FXEditor/FXDefaults.h"
#include "FXEditor/FXPanelRows.h"

#include <Parameters/Identifiers.h>

// Told when the panel or one of its parents is shown, hidden or moved to another parent.
class FXEditorPanel::VisibilityWatcher : public juce::ComponentMovementWatcher
{
public:
    explicit VisibilityWatcher (FXEditorPanel& watchedPanel)
        : juce::ComponentMovementWatcher (&watchedPanel)
        , panel (watchedPanel)
    {
    }

    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override {}
    // The base class calls this one only when isShowing() flips, which needs a window, so the work
    // is done in the overload that receives the component.
    void componentVisibilityChanged() override {}

    // Every visibility change of the panel or a parent, on the desktop or not.
    void componentVisibilityChanged (juce::Component& changed) override
    {
        // The base keeps its own record of the showing state here, so it must still get the call.
        juce::ComponentMovementWatcher::componentVisibilityChanged (changed);
        panel.visibilityMayHaveChanged();
    }

private:
    FXEditorPanel& panel;
};

//==============================================================================
FXEditorPanel::FXEditorPanel()
    : sectionOrder (getFXPanelSectionOrder())
{
    // Loaded before a first build can happen, so remembered states win over isSectionActive.
    // Without a file the map stays empty and activity decides.
    loadSectionState();

    expandButton.onClick = [this] { setAllSectionsOpen (true); };
    collapseButton.onClick = [this] { setAllSectionsOpen (false); };
    resetButton.onClick = [this] { resetFXOff(); };
    playgroundButton.onClick = [this] { sendToPlayground(); };
    savePresetButton.onClick = [this] { saveCurrentFXChain(); };

    for (auto* button :
         { &expandButton, &collapseButton, &resetButton, &playgroundButton, &savePresetButton })
        addAndMakeVisible (button);

    addAndMakeVisible (propertyPanel);
    // An opaque component must cover its whole area, which paint does with fillAll.
    setOpaque (true);
    visibilityWatcher = std::make_unique<VisibilityWatcher> (*this);
}

FXEditorPanel::~FXEditorPanel()
{
    // The watcher goes first, so that no visibility callback can start a rebuild while the rows
    // are being removed.
    visibilityWatcher.reset();

    // The rows hold values of the tree and the click listeners: let them go first.
    propertyPanel.clear();
}

void FXEditorPanel::setFXState (const juce::ValueTree& presetTree)
{
    // ValueTree equality compares the shared node, not the content: a copy with equal settings
    // still counts as another preset.
    if (presetTree == fxState)
        return;

    fxState = presetTree;
    rebuildWhenVisible = true;
    visibilityMayHaveChanged();
}

// Unlike isShowing(), this needs no window: a chain of visible components without a desktop peer
// also counts.
bool FXEditorPanel::isVisibleUpToTop() const
{
    for (auto* c = static_cast<const juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

    return true;
}

void FXEditorPanel::visibilityMayHaveChanged()
{
    if (rebuildWhenVisible && isVisibleUpToTop())
        rebuildPropertyPanel();
}

//==============================================================================
void FXEditorPanel::rebuildPropertyPanel()
{
    // A direct call also settles a pending rebuild, so the next visibility change does not build
    // again.
    rebuildWhenVisible = false;

    // The states are read before the rows go, and also when the new state is invalid, so an
    // emptied panel still remembers them.
    const auto titles = propertyPanel.getSectionNames();

    for (int i = 0; i < titles.size(); ++i)
        sectionOpenStates[titles[i]] = propertyPanel.isSectionOpen (i);

    // The rows go before the listeners attached to them, in the same order as on destruction.
    propertyPanel.clear();
    clickListeners.clear();

    if (! fxState.isValid())
        return;

    for (const auto type : sectionOrder)
        addSection (type);

    // A remembered state overrides the one addSection chose from the effect's activity; a title
    // without an entry keeps that choice.
    const auto rebuilt = propertyPanel.getSectionNames();

    for (int i = 0; i < rebuilt.size(); ++i)
        if (const auto entry = sectionOpenStates.find (rebuilt[i]); entry != sectionOpenStates.end())
            propertyPanel.setSectionOpen (i, entry->second);
}

void FXEditorPanel::addSection (FXSectionType type)
{
    // The trees must be complete before the rows are built, because the rows bind to them. This
    // can write into the preset, which is why setFXState waits for visibility.
    if (type == FXSectionType::visualEQ || type == FXSectionType::parametricEQ ||
        type == FXSectionType::graphicEQ)
        ensureVisualEQState();

    juce::Array<juce::PropertyComponent*> components;

    for (const auto& row : buildFXSectionRows (type, fxState))
    {
        // The callback is passed by address; it is declared before clickListeners and so outlives
        // them.
        attachConnectReports (row, &onParameterClicked, clickListeners);
        components.add (row.component);
    }

    // The panel takes ownership of the rows. Index -1 appends, which keeps a section's index equal
    // to its place in sectionOrder; navigateToParameter relies on that.
    propertyPanel.addSection (getFXSectionName (type), components, isSectionActive (type), -1, 0);
}

bool FXEditorPanel::isSectionActive (FXSectionType type) const { return isFXSectionActive (type, fxState); }

juce::ValueTree FXEditorPanel::ensureVisualEQState() { return FXDefaults::ensureVisualEQState (fxState); }

// Rebuilds at once even when the panel is hidden, unlike setFXState.
void FXEditorPanel::resetFXOff()
{
    if (! fxState.isValid())
        return;

    FXDefaults::resetFXOff (fxState);
    rebuildPropertyPanel();
}

//==============================================================================
void FXEditorPanel::setAllSectionsOpen (bool open)
{
    const auto titles = propertyPanel.getSectionNames();

    for (int i = 0; i < titles.size(); ++i)
    {
        sectionOpenStates[titles[i]] = open;
        propertyPanel.setSectionOpen (i, open);
    }

    saveSectionState();
}

void FXEditorPanel::navigateToParameter (const juce::String& parameterID)
{
    // Kept for the connect mode's callers; the panel itself does not scroll to it.
    navigationTarget = parameterID;

    // Read only after the lookup has returned true.
    FXSectionType type;

    if (! findFXSectionForParameter (parameterID, type))
        return;

    const auto position = std::find (sectionOrder.begin(), sectionOrder.end(), type);

    if (position == sectionOrder.end())
        return;

    const auto index = static_cast<int> (std::distance (sectionOrder.begin(), position));

    // Without a state there are no sections to open.
    if (index >= propertyPanel.getSectionNames().size())
        return;

    propertyPanel.setSectionOpen (index, true);
    sectionOpenStates[getFXSectionName (type)] = true;
    saveSectionState();
}

void FXEditorPanel::saveSectionState()
{
    // A file that cannot be written leaves the states in memory only.
    SectionStateFile::save (getSectionStateFile(), sectionOpenStates);
}

void FXEditorPanel::loadSectionState()
{
    const auto file = getSectionStateFile();

    if (! file.existsAsFile())
        return;

    sectionOpenStates.clear();
    SectionStateFile::load (file, sectionOpenStates, SectionStateFile::OpenWhen::valueIsNotZero);
}

//==============================================================================
void FXEditorPanel::sendToPlayground()
{
    auto* parent = getParentComponent();

    if (parent == nullptr || parent->getParentComponent() == nullptr || ! fxState.isValid())
        return;

    // A deep copy, so edits by the receiver do not reach the preset. The fallback name applies
    // only when the property is missing; an empty name stays empty.
    const auto chain = fxState.createCopy();
    const auto name = fxState.getProperty (IDs::name, "Untitled FX").toString();

    if (onSendToPlayground != nullptr)
        onSendToPlayground (chain, name, true);
}

//==============================================================================
void FXEditorPanel::resized()
{
    auto area = getLocalBounds();
    auto strip = area.removeFromTop (juce::jmin (28, area.getHeight())).reduced (4, 0);

    // Clamps each width to what is left. In a panel 300 wide the strip has 292: two buttons of 100
    // and two gaps of 6 leave 80, so the reset button gets 80 instead of 120.
    const auto take = [&strip] (int width)
    { return strip.removeFromLeft (juce::jmin (width, strip.getWidth())); };
    expandButton.setBounds (take (100));
    take (6);
    collapseButton.setBounds (take (100));
    take (6);
    resetButton.setBounds (take (120));

    area.removeFromTop (juce::jmin (4, area.getHeight()));
    // Taken from the bottom first, so this button lies below "Save Preset".
    playgroundButton.setBounds (area.removeFromBottom (juce::jmin (30, area.getHeight())));
    savePresetButton.setBounds (area.removeFromBottom (juce::jmin (30, area.getHeight())));
    propertyPanel.setBounds (area);
}

void FXEditorPanel::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff1a1a1a)); }

void FXEditorPanel::setDialogs (AppDialogs& dialogs)
{
    // The saver asks for the state through the lambda, so it gets the preset current at that
    // moment, not the one set when the dialogs were given.
    presetSaver = std::make_unique<FXChainPresetSaver> (dialogs, [this] { return fxState; });
}

void FXEditorPanel::saveCurrentFXChain()
{
    if (presetSaver != nullptr)
        presetSaver->saveCurrentFXChain();
}

// False also when no dialogs were given yet.
bool FXEditorPanel::writeFXChainPreset (const juce::File& chosenFile)
{
    return presetSaver != nullptr && presetSaver->writeFXChainPreset (chosenFile);
}
