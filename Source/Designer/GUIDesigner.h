#pragma once

#include "Canvas/GUIView.h"
#include "Common/Services/ThemeManager.h"
#include "Designer/DesignerCommands.h"
#include "Designer/DesignerLinkSession.h"
#include "Designer/UIEditor.h"
#include "Expansions/PresetManager.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class InstrumentParameters;
class PresetParameters;

/**
    The GUI designer's workspace: it owns the canvas, the property inspector, the preset bar, the
    "Preview GUI Design" and "Test Mode" toggles and the "Send to Playground" button. It keeps the
    canvas at the design's guiW x guiH and shows zoom as a scale transform, decides the live state
    (preview, test or forced) and offers the template builders the built-in templates use. It is
    the command target of the designer's undo, redo and nudges, and zooms with Ctrl+0, Ctrl+=,
    Ctrl+- and Ctrl with the mouse wheel.

    The shell normally shows the right-hand column (preset bar, toggles, button, inspector) in its
    own dock; with sidePanelShown the workspace lays the column out itself.
*/
class GUIDesigner : public juce::Component,
                    public juce::ApplicationCommandTarget,
                    private juce::ValueTree::Listener,
                    private ThemeChangeListener
{
public:
    /** Zooms the workspace with Ctrl and the wheel over any of its children; it never takes an
        event from the components under the mouse. */
    class CanvasWheelListener : public juce::MouseListener
    {
    public:
        explicit CanvasWheelListener (GUIDesigner* designerToZoom)
            : designer (designerToZoom)
        {
        }

        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    private:
        GUIDesigner* designer;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CanvasWheelListener)
    };

    /** With restoreImages the canvas shows the images stored in the project (the program sets
        it when it rebuilds the designer after a load). */
    GUIDesigner (juce::ValueTree projectRoot, InstrumentParameters& instrument, bool restoreImages,
                 juce::MidiKeyboardState& keyboardState);
    ~GUIDesigner() override;

    GUIView* getGUIView() const noexcept { return guiView.get(); }
    juce::ValueTree& getGuiTree() noexcept { return guiTree; }

    /** The zoom of the canvas, 1 = 100 %; kept in 0.1 .. 6. */
    void setZoom (float newZoom);
    float getZoom() const noexcept { return zoomLevel; }

    /** Multiplies the zoom by the factor (kept in 0.1 .. 6); a change below 1e-4 is ignored.
        Nothing without a canvas. */
    void zoomBy (float factor);
    /** The zoom at which the whole design fits the canvas area. */
    void zoomToFit();
    /** Shows the canvas at the zoom, centred in the canvas area; a canvas larger than the area
        overhangs it equally on both sides (the view scrolls there). Nothing without a canvas or
        with a design size that is not above 0. */
    void applyZoom();
    /** Where the canvas is placed; empty before the first layout. */
    juce::Rectangle<int> getCanvasArea() const noexcept { return canvasArea; }

    //==============================================================================
    /** While forced, the canvas is live (preview and test mode on) and cannot be edited; when
        released, the modes follow the two toggles again. */
    void setForcedLiveMode (bool forced);

    /** Switches a toggle as a click would. */
    void setPreviewToggle (bool on);
    void setTestModeToggle (bool on);

    /** Preview, test or forced live mode is on. */
    bool isLiveMode() const noexcept { return linkSession.isLiveMode(); }

    juce::ToggleButton& getPreviewButton() noexcept { return previewToggle; }
    juce::ToggleButton& getTestModeButton() noexcept { return testModeToggle; }
    juce::TextButton& getSendToPlaygroundButton() noexcept { return sendToPlaygroundButton; }
    PresetManager& getPresetManager() noexcept { return presetManager; }

    /** The property inspector. */
    UIEditor& getPropertyInspector() noexcept { return *uiEditor; }

    /** When true, resized lays out the workspace's own right-hand column. */
    bool sidePanelShown = false;
    /** Set while the workspace's page is shown. */
    bool active = false;

    //==============================================================================
    /** Receives the values of controls linked to drum ids; handed on to the link handler. */
    using DrumControlCallback = DesignerLinkSession::DrumControlCallback;
    void setDrumControlCallback (DrumControlCallback callback);
    const DrumControlCallback& getDrumControlCallback() const noexcept
    {
        return linkSession.getDrumControlCallback();
    }

    /** Called after a "seqLane:" or "patternLane:" value was written to its sequencer node. */
    using LaneValueCallback = DesignerLinkSession::LaneValueCallback;
    void setLaneValueCallback (LaneValueCallback callback);
    const LaneValueCallback& getLaneValueCallback() const noexcept
    {
        return linkSession.getLaneValueCallback();
    }

    /** The preset the link handler works on; the handler is rebuilt on it and its callbacks
        rewired. Null keeps the current handler. */
    void setPresetParameters (PresetParameters* preset);
    PresetParameters* getPresetParameters() const noexcept { return linkSession.getPreset(); }

    /** The link handler of the current preset; null until a preset was given. */
    ParameterLinkHandler* getLinkHandler() const noexcept { return linkSession.getHandler(); }

    /** Points the link handler's value, drum and lane callbacks at this workspace's. */
    void wireParameterLinkHandlerCallbacks();

    /** Pushes a value into the canvas control that shows the node (knob, fader, drop-down or
        button), without notifications; other nodes and bad kind indices are ignored. */
    void setCanvasControlValue (const juce::ValueTree& node, float value);

    /** Duplicates the canvas selection when a component is selected. */
    void duplicateSelection();

    /** Replaces the GUI by a blank one in place (the GUI node stays), builds a new canvas and
        resets the zoom. Clears the undo history: its steps belong to the old design. */
    void resetToBlankGUI();

    //==============================================================================
    // Template builders: a control at (x, y), its link and an optional caption label below it.
    void addKnob (int x, int y, const juce::String& linkID, const juce::String& caption);
    void addFader (int x, int y, const juce::String& linkID, const juce::String& caption);
    void addButton (int x, int y, const juce::String& linkID, const juce::String& caption);
    void addLabel (int x, int y, const juce::String& text);

    /** Receives the "Send to Playground" hand-off: a copy of the selected preset and a name. */
    std::function<void (const juce::ValueTree& presetCopy, const juce::String& name)> onSendToPlayground;

    void resized() override;
    /** Ctrl+0 fits, Ctrl+= and Ctrl+- zoom in and out; any other key is left to others. */
    bool keyPressed (const juce::KeyPress& key) override;

    //==============================================================================
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& ids) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& info) override;
    bool perform (const InvocationInfo& info) override;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void themeChanged() override { repaint(); }

    void previewToggleClicked();
    void testModeToggleClicked();
    void sendToPlaygroundClicked();
    void setLiveState (bool live);
    juce::Rectangle<int> getZoomArea() const;
    void createCanvas (bool restoreImages);

    juce::ValueTree stateTree, guiTree;
    InstrumentParameters& instrumentParameters;
    DesignerLinkSession linkSession; // the link handler goes after the inspector and the canvas
    std::unique_ptr<UIEditor> uiEditor;
    juce::Viewport viewport;
    juce::Component zoomHolder; // the canvas's parent, sized to the zoomed canvas
    std::unique_ptr<GUIView> guiView;
    DesignerCommands commands;
    CanvasWheelListener wheelListener{ this };
    float zoomLevel = 1.0f;
    juce::Rectangle<int> canvasArea;
    juce::ToggleButton previewToggle{ "Preview GUI Design" }, testModeToggle{ "Test Mode" };
    juce::TextButton sendToPlaygroundButton{ "Send to Playground" };
    PresetManager presetManager;
    juce::MidiKeyboardState& keyboardState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIDesigner)
};
