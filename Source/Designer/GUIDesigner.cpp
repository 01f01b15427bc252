#include "Designer/GUIDesigner.h"

#include "Designer/LabelNodes.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/InstrumentParameters.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/ParameterTables.h>
#include <Parameters/PresetParameters.h>

namespace
{
constexpr int guiDesignerColumnWidth = 460;
constexpr int guiDesignerPresetBarHeight = 75;
constexpr int guiDesignerButtonHeight = 35;
} // namespace

GUIDesigner::GUIDesigner (juce::ValueTree projectRoot, InstrumentParameters& instrument, bool restoreImages,
                          juce::MidiKeyboardState& keyboard)
    : stateTree (projectRoot)
    , instrumentParameters (instrument)
    , presetManager (instrument)
    , keyboardState (keyboard)
{
    createCanvas (restoreImages);
    uiEditor = std::make_unique<UIEditor> (stateTree);

    guiTree = stateTree.getChildWithName (IDs::GUI);
    guiTree.addListener (this);

    setPresetParameters (instrumentParameters.getSelectedPreset());

    previewToggle.onClick = [this] { previewToggleClicked(); };
    testModeToggle.onClick = [this] { testModeToggleClicked(); };
    sendToPlaygroundButton.onClick = [this] { sendToPlaygroundClicked(); };
    // Wheel zoom comes with the designer's commands and zoom keys.

    viewport.setViewedComponent (&zoomHolder, false);
    addAndMakeVisible (viewport);
    addAndMakeVisible (*uiEditor);
    addAndMakeVisible (presetManager);
    addAndMakeVisible (previewToggle);
    addAndMakeVisible (testModeToggle);
    addAndMakeVisible (sendToPlaygroundButton);
    setWantsKeyboardFocus (true);

    ThemeManager::getInstance().addListener (this);
    applyCanvasSize();
}

GUIDesigner::~GUIDesigner()
{
    guiTree.removeListener (this);
    ThemeManager::getInstance().removeListener (this);
    viewport.setViewedComponent (nullptr, false);
    guiView.reset();
}

void GUIDesigner::createCanvas (bool restoreImages)
{
    if (guiView != nullptr)
        zoomHolder.removeChildComponent (guiView.get());

    guiView.reset();
    guiView = std::make_unique<GUIView> (stateTree, &keyboardState, restoreImages);
    zoomHolder.addAndMakeVisible (*guiView);
}

void GUIDesigner::setZoom (float newZoom)
{
    zoom = juce::jlimit (0.1f, 8.0f, newZoom);
    applyCanvasSize();
}

//==============================================================================
void GUIDesigner::setLiveState (bool live)
{
    liveMode = live;

    if (linkHandler != nullptr)
        linkHandler->setLiveMode (live); // turning it on restarts the macro motion clock
}

void GUIDesigner::previewToggleClicked()
{
    setLiveState (previewToggle.getToggleState() || testModeToggle.getToggleState());

    if (guiView != nullptr)
        guiView->setPreviewMode (previewToggle.getToggleState());
}

void GUIDesigner::testModeToggleClicked()
{
    const bool on = testModeToggle.getToggleState();
    setLiveState (previewToggle.getToggleState() || on);

    if (guiView != nullptr)
        guiView->setTestMode (on);

    auto& defaults = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto green = juce::Colour (0xff008000);
    testModeToggle.setColour (juce::ToggleButton::tickColourId,
                              on ? green : defaults.findColour (juce::ToggleButton::tickColourId));
    testModeToggle.setColour (juce::ToggleButton::tickDisabledColourId,
                              on ? green : defaults.findColour (juce::ToggleButton::tickDisabledColourId));
    testModeToggle.repaint();
}

void GUIDesigner::setForcedLiveMode (bool forced)
{
    if (guiView == nullptr)
        return;

    forcedLive = forced;
    guiView->setEditingAllowed (! forced);

    if (forced)
    {
        guiView->setPreviewMode (true);
        guiView->setTestMode (true);
        setLiveState (true);
        return;
    }

    guiView->setPreviewMode (previewToggle.getToggleState());
    guiView->setTestMode (testModeToggle.getToggleState());
    setLiveState (previewToggle.getToggleState() || testModeToggle.getToggleState());
}

void GUIDesigner::setPreviewToggle (bool on)
{
    previewToggle.setToggleState (on, juce::dontSendNotification);
    previewToggleClicked();
}

void GUIDesigner::setTestModeToggle (bool on)
{
    testModeToggle.setToggleState (on, juce::dontSendNotification);
    testModeToggleClicked();
}

void GUIDesigner::sendToPlaygroundClicked()
{
    auto* parent = getParentComponent();
    auto* preset = instrumentParameters.getSelectedPreset();

    if (parent == nullptr || parent->getParentComponent() == nullptr || preset == nullptr)
        return;

    auto name = instrumentParameters.getInstrumentName();

    if (name.isEmpty())
        name = preset->getState().getProperty (IDs::presetName, "Untitled GUI").toString();

    if (onSendToPlayground != nullptr)
        onSendToPlayground (preset->getState().createCopy(), name);
}

//==============================================================================
void GUIDesigner::setDrumControlCallback (DrumControlCallback callback)
{
    drumControlCallback = std::move (callback);

    if (linkHandler != nullptr)
        linkHandler->drumControlCallback = drumControlCallback;
}

void GUIDesigner::setLaneValueCallback (LaneValueCallback callback)
{
    laneValueCallback = std::move (callback);

    if (linkHandler != nullptr)
        linkHandler->laneValueCallback = laneValueCallback;
}

void GUIDesigner::wireParameterLinkHandlerCallbacks()
{
    if (linkHandler == nullptr)
        return;

    linkHandler->componentValueCallback = [this] (const juce::ValueTree& node, float value)
    { setCanvasControlValue (node, value); };
    linkHandler->drumControlCallback = drumControlCallback;
    linkHandler->laneValueCallback = laneValueCallback;
}

void GUIDesigner::setPresetParameters (PresetParameters* preset)
{
    if (preset != nullptr)
    {
        presetParameters = preset;
        linkHandler.reset();
        linkedPresetTree = preset->getState();
        linkHandler = std::make_unique<ParameterLinkHandler> (guiTree, linkedPresetTree);
        wireParameterLinkHandlerCallbacks();
        linkHandler->setLiveMode (liveMode);
        linkHandler->updateAllComponents();
    }

    repaint();
}

void GUIDesigner::setCanvasControlValue (const juce::ValueTree& node, float value)
{
    if (guiView == nullptr)
        return;

    auto& designs = guiView->getDesigns();

    const auto at = [&node] (const auto& list, const juce::Identifier& indexProperty)
    {
        const int index = (int) node.getProperty (indexProperty, -1);
        return index >= 0 && index < list.size() ? list[index] : nullptr;
    };

    if (node.hasType (IDs::KNOB))
    {
        if (auto* knob = at (designs.knobs, IDs::knobIndex))
            knob->setSliderValue (value);
    }
    else if (node.hasType (IDs::FADER))
    {
        if (auto* fader = at (designs.faders, IDs::faderIndex))
            fader->setSliderValue (value);
    }
    else if (node.hasType (IDs::DROPDOWN))
    {
        if (auto* dropDown = at (designs.dropDowns, IDs::dropDownIndex))
            dropDown->setNormalizedValue (value);
    }
    else if (node.hasType (IDs::BUTTON))
    {
        if (auto* button = at (designs.buttons, IDs::buttonIndex))
            button->setComponentValue (value);
    }
}

void GUIDesigner::duplicateSelection()
{
    if ((int) guiTree.getProperty (IDs::selectedComp, 0) > 0 && guiView != nullptr)
        guiView->duplicateSelection();
}

void GUIDesigner::resetToBlankGUI()
{
    auto blank = createDefaultGuiState();
    blank.appendChild (juce::ValueTree (IDs::IMAGES), nullptr);
    guiTree.copyPropertiesAndChildrenFrom (blank, nullptr);

    // The steps before would replay by child position onto the new design's nodes.
    if (auto* undo = KUndoManager::getInstance())
        undo->clearUndoHistory();

    createCanvas (false);

    if (std::abs (zoom - 1.0f) >= 1.0e-4f)
        zoom = 1.0f;

    applyCanvasSize();
    resized();
}

//==============================================================================
void GUIDesigner::addCaptionedControl (const juce::Identifier& type, int x, int y, const juce::String& linkID,
                                       const juce::String& caption, int captionOffset, int captionWidth)
{
    if (guiView == nullptr)
        return;

    if (type == IDs::KNOB)
        guiView->addKnob (x, y);
    else if (type == IDs::FADER)
        guiView->addFader (x, y);
    else
        guiView->addButton (x, y);

    auto last = guiTree.getChild (guiTree.getNumChildren() - 1);

    if (last.hasType (type))
        last.setProperty (IDs::linkID, canonicalParameterId (linkID), nullptr);

    if (caption.isNotEmpty())
    {
        auto label = createLabelNode (guiTree.getNumChildren(), 0, x, y + captionOffset, guiView->getWidth(),
                                      guiView->getHeight(), 9.0, caption);
        label.setProperty (IDs::w, captionWidth, nullptr);
        label.setProperty (IDs::h, 14, nullptr);
        guiTree.appendChild (label, nullptr);
        guiView->loadLabel (label);
        guiView->refreshComponentOrder();
    }

    // Written past the undo manager: the steps before would no longer match the tree.
    if (auto* undo = KUndoManager::getInstance())
        undo->clearUndoHistory();
}

void GUIDesigner::addKnob (int x, int y, const juce::String& linkID, const juce::String& caption)
{
    addCaptionedControl (IDs::KNOB, x, y, linkID, caption, 56, 54);
}

void GUIDesigner::addFader (int x, int y, const juce::String& linkID, const juce::String& caption)
{
    addCaptionedControl (IDs::FADER, x, y, linkID, caption, 122, 40);
}

void GUIDesigner::addButton (int x, int y, const juce::String& linkID, const juce::String& caption)
{
    addCaptionedControl (IDs::BUTTON, x, y, linkID, caption, 32, 50);
}

void GUIDesigner::addLabel (int x, int y, const juce::String& text)
{
    if (guiView == nullptr)
        return;

    guiView->addLabel (x, y);
    auto last = guiTree.getChild (guiTree.getNumChildren() - 1);

    if (last.hasType (IDs::LABEL))
    {
        last.setProperty (IDs::text, text, nullptr);
        last.setProperty (IDs::fontHeight, 18.0, nullptr);
    }

    if (auto* undo = KUndoManager::getInstance())
        undo->clearUndoHistory();
}

//==============================================================================
void GUIDesigner::resized()
{
    auto bounds = getLocalBounds();
    juce::Component* column[] = { &presetManager, &previewToggle, &testModeToggle, &sendToPlaygroundButton,
                                  uiEditor.get() };

    if (uiEditor->getParentComponent() == this)
    {
        if (sidePanelShown)
        {
            for (auto* c : column)
                c->setVisible (true);

            auto area = bounds.removeFromRight (juce::jmin (guiDesignerColumnWidth, bounds.getWidth()));
            presetManager.setBounds (
                area.removeFromTop (juce::jmin (area.getHeight(), guiDesignerPresetBarHeight)));

            for (juce::Component* button :
                 { (juce::Component*) &previewToggle, (juce::Component*) &testModeToggle,
                   (juce::Component*) &sendToPlaygroundButton })
                button->setBounds (
                    area.removeFromTop (juce::jmin (area.getHeight(), guiDesignerButtonHeight)));

            uiEditor->setBounds (area);
        }
        else
        {
            for (auto* c : column)
                c->setVisible (false);
        }
    }

    viewport.setBounds (bounds);
    applyCanvasSize();
}

void GUIDesigner::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == IDs::guiW || property == IDs::guiH)
    {
        resized();

        if (guiView != nullptr)
            guiView->repaint();
    }
}

// The canvas keeps the design's own size, so every position it writes is a design pixel; zoom
// only scales how it is shown.
void GUIDesigner::applyCanvasSize()
{
    if (guiView == nullptr)
        return;

    const int w = juce::jmax (1, (int) guiTree.getProperty (IDs::guiW, 1000));
    const int h = juce::jmax (1, (int) guiTree.getProperty (IDs::guiH, 600));

    guiView->setBounds (0, 0, w, h);
    guiView->setTransform (juce::AffineTransform::scale (zoom));
    zoomHolder.setSize (juce::roundToInt (w * zoom), juce::roundToInt (h * zoom));
}
