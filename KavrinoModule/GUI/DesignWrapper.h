#pragma once

#include "GUI/CustomLookAndFeel.h"
#include "GUI/DesignCanvas.h"
#include "GUI/DesignGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/**
    What every design wrapper on the design canvas shares: it stands for one component
    node of the GUI layout tree, owns the runtime control that draws it, and lets the
    user select, move, resize and edit the component through the node.

    A kind derives from this class, fills in its Settings, builds its menu and runtime
    control, and reacts to its own properties. The wrapper never sets its own bounds:
    it writes x, y, w, h into the node and the canvas positions it.
*/
class DesignWrapper : public juce::Component, public juce::ValueTree::Listener
{
public:
    /** An image that the canvas found in the GUI tree's image list. */
    struct EmbeddedImage
    {
        juce::String name;
        juce::Image image;
        float imageScale = 1.0f;
    };

    /** How the kind's "Remove" works. */
    enum class Removal
    {
        direct,          ///< the node leaves the GUI tree without the undo manager
        deferred,        ///< the canvas deletes the component later, as an undo step
        deferredOnCanvas ///< deferred on a canvas; off a canvas direct
    };

    /** What "Replace Image/Asset" reads and writes. */
    struct AssetReplacement
    {
        juce::Identifier nameProperty; ///< the image name the asset goes by; null: nothing to replace
        juce::String defaultName;      ///< the name of the kind's default image
        juce::String chooserTitle{ "Select replacement asset..." };
        std::vector<std::pair<juce::Identifier, juce::Identifier>> assignedProperties; ///< name, path pairs
        juce::String appliedMessage;     ///< the text of "Asset Applied"
        bool assignWithoutCanvas = true; ///< false: nothing happens without a canvas
    };

    /** The rules in which the kinds differ. */
    struct Settings
    {
        juce::String movingTransactionName; ///< begun at every editing press
        bool ignoreLeftPressWhileLive = true;
        bool rightPressSelects = false; ///< a right press also selects and begins a move
        bool altCompletesPendingLink = true;
        bool selectedCompWithUndo = true; ///< selectedComp written without a canvas
        bool dragsWhileLive = true;
        bool ignoreLeftPressWhileNotEditing = false; ///< while the canvas is not editing
        bool transactionBeforeSelection = false;     ///< the selection joins the move's step
        bool snapToGrid = false;
        Removal removal = Removal::direct;
        juce::String removalUndoName; ///< the step of a deferred removal
        bool menuBuiltPerPress = false;
        bool dismissMenusAfterResult = false;
        bool layerSubMenu = true; ///< with a canvas, "Move to Layer" follows the kind's items
        std::vector<juce::Identifier>
            imageProperties; ///< image names and paths; a change drops the embedded images
        juce::String placeholderText;
        AssetReplacement asset;
    };

    /** The menu result ids the base handles; 1000 + i moves to layer i. */
    enum MenuResult
    {
        duplicateResult = 1,
        removeResult = 2,
        disconnectResult = 3,
        replaceAssetResult = 4,
        automateResult = 5,
        firstLayerResult = 1000
    };

    static constexpr int minimumAspectSize = 8;

    /** Builds the automation editor ("Automate Movement...") for a component node and the GUI
        tree. The editor calls onChange after each edit and onClose when it wants to close.
    */
    using AutomationEditorFactory = std::function<std::unique_ptr<juce::Component> (
        juce::ValueTree componentNode, juce::ValueTree guiTree, std::function<void()> onChange,
        std::function<void()> onClose)>;

    /** The program installs the factory of its automation editor, shared by every kind that
        offers "Automate Movement..."; without one that item does nothing. */
    static void setAutomationEditorFactory (AutomationEditorFactory factory);

    DesignWrapper (const juce::ValueTree& componentNode, Settings kindSettings);
    ~DesignWrapper() override;

    /** Lets the runtime control take the mouse exactly while live. */
    virtual void setLiveMode (bool shouldBeLive);

    /** Stores the test mode; kinds with test-mode content also rebuild. */
    virtual void setTestMode (bool shouldBeInTestMode);

    bool isLiveMode() const noexcept { return liveMode; }
    bool isTestMode() const noexcept { return testMode; }

    /** The component's compIndex. */
    int getCompIndex() const;

    /** The component node this wrapper stands for (the very tree object, not a copy of it). */
    const juce::ValueTree& getNode() const noexcept { return node; }

    /** Takes over the images the canvas found for this component. */
    void setEmbeddedImages (std::vector<EmbeddedImage> images);
    const std::vector<EmbeddedImage>& getEmbeddedImages() const noexcept { return embeddedImages; }

    /** The menu of this opening: the kind's items, then, with a canvas (and unless the kind
        leaves it out), one "Move to Layer" sub-menu listing the canvas's layers. */
    juce::PopupMenu buildMenuForOpening();

    /** Carries out a menu result; 0 does nothing. The wrapper may be gone afterwards. */
    virtual void handleMenuResult (int result);

    /** Clamps (and, for kinds that snap, snaps) the rectangle and writes x, y, w, h
        into the node through the undo manager. */
    void setBoundsFromRect (juce::Rectangle<int> bounds);

    /** Asks for a new image file and points the asset at it. */
    void replaceImageAsset();

    juce::Component* getRuntimeControl() const noexcept { return runtimeControl.get(); }

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

protected:
    /** The kind's own menu items (section header and items). */
    virtual juce::PopupMenu createContextMenu() = 0;

    /** The menu of the kinds that offer only duplication and removal: the header
        "<kind> Actions:", then "Duplicate <kind>" and "Remove <kind>". */
    static juce::PopupMenu createDuplicateRemoveMenu (const juce::String& kindName);

    /** Asks the listeners to duplicate this component. */
    virtual void requestDuplicate() = 0;

    /** "Automate Movement...": nothing unless the kind has it. */
    virtual void showAutomationDialog() {}

    /** Opens the installed automation editor on this node in an asynchronous modal dialog
        with that title; the editor's changes repaint this wrapper while it exists. */
    void openAutomationEditor (const juce::String& dialogTitle);

    /** Called after a move by dragging, with this event's translation. */
    virtual void componentMovedByDrag (juce::Point<int> /*delta*/, bool /*ctrlDown*/) {}

    /** Called by the bounds writer with the final rectangle, before x, y, w, h are written. */
    virtual void aboutToWriteBounds (juce::Rectangle<int> /*bounds*/) {}

    /** A property of the node changed (geometry included; most kinds ignore it). */
    virtual void nodePropertyChanged (const juce::Identifier& /*property*/) {}

    /** Shows the menu asynchronously at a 1 x 1 area at the screen position; the
        result reaches handleMenuResult only while this wrapper exists. */
    virtual void launchMenu (juce::PopupMenu menu, juce::Point<int> screenPosition);

    /** The nearest canvas among the ancestors, or nullptr. */
    DesignCanvas* findCanvas() const;

    /** Replaces the runtime control by the new one (which takes the mouse only while
        live, covers the wrapper) and deletes the previous one. */
    template <class ControlType> ControlType* installRuntimeControl (std::unique_ptr<ControlType> control)
    {
        auto* raw = control.get();
        auto previous = std::move (runtimeControl);
        runtimeControl = std::move (control);
        previous.reset();

        if (raw != nullptr)
        {
            raw->setInterceptsMouseClicks (liveMode, liveMode);
            addAndMakeVisible (raw);
            raw->setBounds (getLocalBounds());
        }

        return raw;
    }

    /** Deletes the runtime control, so that the placeholder shows. */
    void clearRuntimeControl()
    {
        runtimeControl.reset();
        repaint();
    }

    /** The end of every rebuild: moves width/height to w/h when needed (no undo),
        pulls the bounds inside the canvas and lays out. */
    void finishRebuild();

    /** The image of the name / path properties, found as the wrapper's lookup rule says
        and with the node's opacity applied; invalid when there is none. */
    juce::Image loadImage (const juce::String& imageName, const juce::String& imagePath,
                           const juce::String& defaultName) const;

    /** The image file the lookup rule finds for an image that is not embedded (the
        default name's file, the stored path, then its file name in the images and the
        assets folder); an empty File when none exists. */
    juce::File findImageFile (const juce::String& imageName, const juce::String& imagePath,
                              const juce::String& defaultName) const;

    /** The embedded record of that name, or nullptr. */
    const EmbeddedImage* findEmbeddedImageRecord (const juce::String& imageName) const;

    /** The node's opacity, 1 when absent. */
    float getOpacityValue() const;

    /** A private copy with the alpha multiplied by the opacity, when below 1 and the
        image has an alpha channel; else the image itself. */
    juce::Image applyOpacity (const juce::Image& image) const;

    void paintPlaceholder (juce::Graphics& g);
    void paintHoverOutline (juce::Graphics& g);

    /** Removes the component as the kind's Removal says. The wrapper may be gone afterwards. */
    void removeComponent();

    juce::ValueTree node;
    juce::ValueTree guiNode;
    juce::ValueTree imagesNode;
    const Settings settings;
    bool liveMode = false;
    bool testMode = false;
    juce::PopupMenu contextMenu;
    juce::Point<int> mouseDownOffset;
    DragZone dragZone{ 0 };
    juce::BorderSize<int> resizeBorder{ 5 };
    juce::Rectangle<int> boundsAtMouseDown;
    bool hovering = false;
    juce::CustomLookAndFeel lookAndFeel;
    std::vector<EmbeddedImage> embeddedImages;

private:
    void updateDragZone (juce::Point<int> localPosition);
    void beginEditPress (const juce::MouseEvent& e);
    void writeBounds (juce::Rectangle<int> bounds, DragZone zone, bool snap = true);
    void disconnect();
    void moveToLayer (int layerIndex);

    std::unique_ptr<juce::Component> runtimeControl;
    bool editPressActive = false; // the last press began a move or resize

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DesignWrapper)
};
