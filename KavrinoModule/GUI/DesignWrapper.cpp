/*
 * Turns mouse presses, drags and menu choices on one designed component into writes on its value
 * tree node, and draws its placeholder, hover outline and opacity-adjusted images. A press goes
 * from mouseDown to beginEditPress, which records the zone and starting bounds that mouseDrag
 * relies on; drags then reach the node through writeBounds, as does the end of a rebuild. The node
 * is also listened to, so a changed image property drops the embedded images before the kind
 * reacts. Selecting, writing or removing can destroy the wrapper, so several steps first take
 * copies or a SafePointer.
 */
#include "DesignWrapper.h"

#include "GUI/ControlDialogs.h"
#include "GUI/SafeImageReader.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/ExpansionFolders.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"

namespace
{
constexpr auto imageFilePatterns = "*.png;*.jpg;*.jpeg;*.bmp;*.gif";

// Designs may store a size under either of two names. The current one wins whenever it is present,
// even if it holds 0; a node with only the older property set to 120 gives 120, and a node with
// neither gives 0.
int readSize (const juce::ValueTree& node, const juce::Identifier& current, const juce::Identifier& older)
{
    if (node.hasProperty (current))
        return static_cast<int> (node.getProperty (current));

    return static_cast<int> (node.getProperty (older, 0));
}
} // namespace

// The members depend on each other in declaration order: guiNode comes from the node's parent, and
// imagesNode is then looked up in guiNode. Without an IMAGES child, imagesNode is an invalid tree.
DesignWrapper::DesignWrapper (const juce::ValueTree& componentNode, Settings kindSettings)
    : node (componentNode)
    , guiNode (componentNode.getParent())
    , imagesNode (guiNode.getChildWithName (IDs::IMAGES))
    , settings (std::move (kindSettings))
{
    node.addListener (this);
    setLookAndFeel (&lookAndFeel);
}

DesignWrapper::~DesignWrapper()
{
    // The listener was added to this very ValueTree object, so it has to be removed from the same
    // one. The control is deleted next, while the look and feel it inherits is still set, and the
    // look and feel is detached before its member is destroyed.
    node.removeListener (this);
    runtimeControl.reset();
    setLookAndFeel (nullptr);
}

void DesignWrapper::setLiveMode (bool shouldBeLive)
{
    liveMode = shouldBeLive;

    // The two flags cover the control itself and its children. While not live, clicks fall through
    // to this wrapper, which can then select and drag.
    if (runtimeControl != nullptr)
        runtimeControl->setInterceptsMouseClicks (liveMode, liveMode);
}

void DesignWrapper::setTestMode (bool shouldBeInTestMode) { testMode = shouldBeInTestMode; }

int DesignWrapper::getCompIndex() const { return static_cast<int> (node.getProperty (IDs::compIndex, 0)); }

void DesignWrapper::setEmbeddedImages (std::vector<EmbeddedImage> images)
{
    embeddedImages = std::move (images);
}

DesignCanvas* DesignWrapper::findCanvas() const { return findParentComponentOfClass<DesignCanvas>(); }

//==============================================================================
void DesignWrapper::updateDragZone (juce::Point<int> localPosition)
{
    // The zone comes from the 5 pixel border: on an edge or corner it carries edge flags, and
    // elsewhere the flags are 0, which the drag code treats as a move of the whole component.
    const auto zone = DragZone::fromPositionOnBorder (getLocalBounds(), resizeBorder, localPosition);

    if (zone != dragZone)
    {
        dragZone = zone;
        setMouseCursor (zone.getMouseCursor());
    }
}

void DesignWrapper::mouseMove (const juce::MouseEvent& e)
{
    updateDragZone (e.getEventRelativeTo (this).getPosition());
}

void DesignWrapper::mouseEnter (const juce::MouseEvent& e)
{
    updateDragZone (e.getEventRelativeTo (this).getPosition());
    hovering = true;
    repaint();
}

void DesignWrapper::mouseExit (const juce::MouseEvent&)
{
    hovering = false;
    repaint();
}

void DesignWrapper::mouseDown (const juce::MouseEvent& e)
{
    // Cleared before anything can return, so a press that is ignored or only opens a menu cannot
    // continue a drag from an earlier press.
    editPressActive = false;

    if (e.mods.isPopupMenu())
    {
        auto* canvas = findCanvas();

        // With two or more components selected and this one among them, the canvas offers a menu
        // for the whole selection. A right press on an unselected component still opens that
        // component's own menu.
        if (canvas != nullptr && canvas->getNumSelectedComponents() >= 2 &&
            canvas->isComponentSelected (getCompIndex()))
        {
            canvas->showSelectionContextMenu (e.getScreenPosition());
            return;
        }

        launchMenu (buildMenuForOpening(), e.getScreenPosition());

        if (settings.rightPressSelects)
            beginEditPress (e);

        return;
    }

    if (liveMode && settings.ignoreLeftPressWhileLive)
        return;

    if (settings.ignoreLeftPressWhileNotEditing)
        if (auto* canvas = findCanvas(); canvas != nullptr && ! canvas->isEditing())
            return;

    beginEditPress (e);
}

// Selects the component and records what mouseDrag needs. The transaction begins either before or
// after the selection, as the kind's settings say, but in both cases before the first bounds are
// written.
void DesignWrapper::beginEditPress (const juce::MouseEvent& e)
{
    const auto compIndex = getCompIndex();

    if (settings.transactionBeforeSelection)
        beginUndoTransaction (settings.movingTransactionName);

    if (auto* canvas = findCanvas())
    {
        // An Alt press that completes a pending link is used up here: editPressActive stays false,
        // so dragging on from it moves nothing.
        if (settings.altCompletesPendingLink && e.mods.isAltDown() &&
            canvas->applyPendingShortcutLink (compIndex))
            return;

        // Selecting can rebuild the canvas's designs.
        juce::Component::SafePointer<DesignWrapper> safeThis (this);
        canvas->selectComponent (compIndex, e.mods.isCtrlDown());

        if (safeThis == nullptr)
            return;
    }
    else
    {
        guiNode.setProperty (IDs::selectedComp, compIndex,
                             settings.selectedCompWithUndo ? KUndoManager::getInstance() : nullptr);
    }

    if (! settings.transactionBeforeSelection)
        beginUndoTransaction (settings.movingTransactionName);

    // The zone measured here steers the whole drag, deciding between resizing and moving. The
    // active flag is set last, once the starting bounds and offset that mouseDrag reads are in
    // place.
    updateDragZone (e.getEventRelativeTo (this).getPosition());
    boundsAtMouseDown = getBounds();
    mouseDownOffset = e.getPosition();
    editPressActive = true;
}

void DesignWrapper::mouseDrag (const juce::MouseEvent& e)
{
    if (liveMode && ! settings.dragsWhileLive)
        return;

    // Only a press that began a move or resize drags: not one the kind ignored, nor a right
    // press that only opened the menu.
    if (! editPressActive)
        return;

    if ((dragZone.getZoneFlags() & (DragZone::left | DragZone::right | DragZone::top | DragZone::bottom)) !=
        0)
    {
        // A resize is worked out from the bounds at the press and the total offset since then, not
        // from the previous event, so snapping or clamping along the way does not add up.
        auto bounds = applyEdgeDrag (dragZone, boundsAtMouseDown, e.getOffsetFromDragStart());

        if (e.mods.isShiftDown())
            bounds = resizeKeepingAspect (boundsAtMouseDown, bounds, dragZone, minimumAspectSize,
                                          minimumAspectSize);

        setBoundsFromRect (bounds);
        return;
    }

    // A move is incremental, since the position is relative to a wrapper that follows its node.
    // Pressed at x 10 and dragged to x 14, the delta is 4; once the wrapper has moved by 4, the
    // same pointer position reads 10 again and the delta is 0.
    const auto delta = e.getPosition() - mouseDownOffset;
    juce::Component::SafePointer<DesignWrapper> safeThis (this);
    setBoundsFromRect (getBounds() + delta);

    if (safeThis != nullptr)
        componentMovedByDrag (delta, e.mods.isCtrlDown());
}

//==============================================================================
void DesignWrapper::setBoundsFromRect (juce::Rectangle<int> bounds) { writeBounds (bounds, dragZone); }

// The one place where the bounds reach the node. Clamping comes after snapping, so a grid position
// outside the parent is still pulled in, and the hook for derived kinds sees the final rectangle
// before the node changes.
void DesignWrapper::writeBounds (juce::Rectangle<int> bounds, DragZone zone, bool snap)
{
    if (snap && settings.snapToGrid)
        if (auto* canvas = findCanvas())
            bounds = canvas->snapBoundsToGrid (bounds, guiNode, zone.getZoneFlags() == 0);

    if (auto* parent = getParentComponent())
        bounds = clampBoundsToParent (bounds, parent->getWidth(), parent->getHeight(), zone);

    aboutToWriteBounds (bounds);

    // The canvas repositions (or even rebuilds) this wrapper while the node changes,
    // so everything needed is taken before the first write.
    auto tree = node;
    auto* undo = KUndoManager::getInstance();
    tree.setProperty (IDs::x, bounds.getX(), undo);
    tree.setProperty (IDs::y, bounds.getY(), undo);
    tree.setProperty (IDs::w, bounds.getWidth(), undo);
    tree.setProperty (IDs::h, bounds.getHeight(), undo);
}

void DesignWrapper::finishRebuild()
{
    const auto x = static_cast<int> (node.getProperty (IDs::x, 0));
    const auto y = static_cast<int> (node.getProperty (IDs::y, 0));
    const auto w = readSize (node, IDs::w, IDs::width);
    const auto h = readSize (node, IDs::h, IDs::height);

    // Carries an older size over to the current names: with width 120, height 40 and no w, the
    // node gets w 120 and h 40. Passing no undo manager keeps this conversion out of the undo
    // history.
    if (static_cast<int> (node.getProperty (IDs::w, 0)) == 0 && w > 0)
    {
        node.setProperty (IDs::w, w, nullptr);
        node.setProperty (IDs::h, h, nullptr);
    }

    // Pulling a component back inside the canvas is a move, whatever the mouse last hovered. A
    // rebuild does not snap: an opened design keeps the places it was saved with.
    writeBounds ({ x, y, w, h }, DragZone (0), false);
    // Called directly because JUCE sends no resized callback when the size stays the same, and the
    // runtime control would then not be laid out.
    resized();
}

void DesignWrapper::resized()
{
    if (runtimeControl != nullptr)
        runtimeControl->setBounds (getLocalBounds());
}

//==============================================================================
juce::PopupMenu DesignWrapper::createDuplicateRemoveMenu (const juce::String& kindName)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (kindName + " Actions:");
    menu.addItem (duplicateResult, "Duplicate " + kindName);
    menu.addItem (removeResult, "Remove " + kindName);
    return menu;
}

juce::PopupMenu DesignWrapper::buildMenuForOpening()
{
    // The kind's items are built once and kept, unless the settings ask for a new menu at each
    // press, which suits items that depend on the current state.
    if (settings.menuBuiltPerPress || contextMenu.getNumItems() == 0)
        contextMenu = createContextMenu();

    // The layer sub-menu goes into a copy. Adding it to the kept menu would pile up one more
    // sub-menu with each opening and leave old layer names in place.
    auto menu = contextMenu;

    if (auto* canvas = settings.layerSubMenu ? findCanvas() : nullptr)
    {
        juce::PopupMenu layers;
        const auto numLayers = canvas->countLayers();

        for (int i = 0; i < numLayers; ++i)
            layers.addItem (firstLayerResult + i, canvas->getLayerName (i));

        menu.addSubMenu ("Move to Layer", layers);
    }

    return menu;
}

void DesignWrapper::launchMenu (juce::PopupMenu menu, juce::Point<int> screenPosition)
{
    // The menu answers after this call has returned, and the wrapper may have been deleted by
    // then; in that case the result is dropped.
    juce::Component::SafePointer<DesignWrapper> safeThis (this);
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 }),
        [safeThis] (int result)
        {
            if (safeThis != nullptr)
                safeThis->handleMenuResult (result);
        });
}

void DesignWrapper::handleMenuResult (int result)
{
    if (result == 0)
        return;

    // Copied first because the chosen action may delete this wrapper, after which settings can no
    // longer be read.
    const auto dismissMenus = settings.dismissMenusAfterResult;

    // Layer results are tested first, as they have no upper limit: 1002 moves the component to
    // layer 2. An id below 1000 that matches no branch does nothing.
    if (result >= firstLayerResult)
        moveToLayer (result - firstLayerResult);
    else if (result == duplicateResult)
        requestDuplicate();
    else if (result == removeResult)
        removeComponent(); // may delete this wrapper
    else if (result == disconnectResult)
        disconnect();
    else if (result == replaceAssetResult)
        replaceImageAsset();
    else if (result == automateResult)
        showAutomationDialog();

    if (dismissMenus)
        juce::PopupMenu::dismissAllActiveMenus();
}

namespace
{
DesignWrapper::AutomationEditorFactory& automationEditorFactory()
{
    // A static inside the function is created at the first call, so the factory can be installed
    // at any point during start-up. It stays empty until then, and openAutomationEditor returns
    // early.
    static DesignWrapper::AutomationEditorFactory factory;
    return factory;
}
} // namespace

void DesignWrapper::setAutomationEditorFactory (AutomationEditorFactory factory)
{
    automationEditorFactory() = std::move (factory);
}

void DesignWrapper::openAutomationEditor (const juce::String& dialogTitle)
{
    const auto& factory = automationEditorFactory();

    if (! factory)
        return;

    juce::Component::SafePointer<DesignWrapper> safeThis (this);
    // The close callback has to be handed to the factory before the editor exists, so it shares
    // this holder, which is filled in afterwards. The pointer inside becomes null when the editor
    // is deleted, and a late close request then does nothing.
    auto holder = std::make_shared<juce::Component::SafePointer<juce::Component>>();

    auto editor = factory (
        node, guiNode,
        [safeThis]
        {
            if (safeThis != nullptr)
                safeThis->repaint();
        },
        [holder]
        {
            if (auto* content = holder->getComponent())
                if (auto* window = content->findParentComponentOfClass<juce::DialogWindow>())
                    window->exitModalState (0);
        });

    if (editor == nullptr)
        return;

    *holder = editor.get();

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = dialogTitle;
    options.dialogBackgroundColour = juce::Colour (0xff151a1d);
    options.useNativeTitleBar = false;
    options.resizable = true;
    // Ownership passes to the dialog here, which is why the holder took its pointer beforehand:
    // after release() the local editor is null.
    options.content.setOwned (editor.release());
    options.launchAsync();
}

void DesignWrapper::moveToLayer (int layerIndex)
{
    if (auto* canvas = findCanvas())
    {
        beginUndoTransaction ("Move to Layer");
        canvas->moveComponentToLayer (getCompIndex(), layerIndex);
    }
}

void DesignWrapper::disconnect()
{
    beginUndoTransaction ("Disconnect");
    node.setProperty (IDs::linkID, juce::String(), KUndoManager::getInstance());
}

// Takes one of three paths: immediate removal outside the undo history, removal by the canvas in a
// later message, or, for a deferred kind without a canvas, immediate removal as an undo step. The
// node, its parent and the index are copied first, because removing the child may delete this
// wrapper.
void DesignWrapper::removeComponent()
{
    auto tree = node;
    auto parent = guiNode;
    const auto compIndex = getCompIndex();

    auto* canvas = findCanvas();

    if (settings.removal == Removal::direct ||
        (settings.removal == Removal::deferredOnCanvas && canvas == nullptr))
    {
        // Not undoable; the steps before it would replay onto the wrong children.
        parent.removeChild (tree, nullptr);

        if (auto* undo = KUndoManager::getInstance())
            undo->clearUndoHistory();

        return;
    }

    if (canvas != nullptr)
    {
        // The message runs after the current menu or mouse handler has finished, so the wrapper is
        // not deleted beneath its own code. It captures only the index, the undo name and a canvas
        // pointer that turns null if the canvas goes first.
        juce::Component::SafePointer<juce::Component> safeCanvas (dynamic_cast<juce::Component*> (canvas));
        const auto undoName = settings.removalUndoName;

        juce::MessageManager::callAsync (
            [safeCanvas, compIndex, undoName]
            {
                if (auto* target = dynamic_cast<DesignCanvas*> (safeCanvas.getComponent()))
                    target->deleteComponent (compIndex, undoName);
            });
        return;
    }

    beginUndoTransaction (settings.removalUndoName);
    parent.removeChild (tree, KUndoManager::getInstance());
}

void DesignWrapper::replaceImageAsset()
{
    const auto& asset = settings.asset;

    // Checked before the chooser opens, so the user is not asked for a file that could not be
    // applied.
    if (asset.nameProperty.isNull() || (! asset.assignWithoutCanvas && findCanvas() == nullptr))
        return;

    const auto name = node.getProperty (asset.nameProperty).toString();

    juce::Component::SafePointer<DesignWrapper> safeThis (this);
    const auto file = ControlDialogs::getInstance().chooseFileToOpen (
        asset.chooserTitle, juce::File::getCurrentWorkingDirectory(), imageFilePatterns);

    // The chooser runs its own event loop: the wrapper may be gone by now.
    if (safeThis == nullptr || ! file.existsAsFile())
        return;

    // Looked up again after the chooser, since the wrapper may have left its canvas in the
    // meantime.
    auto* canvas = findCanvas();

    // An asset with a name of its own is replaced wherever the canvas finds it. An empty or
    // default name says nothing particular about this component, so only this node is pointed at
    // the new file below.
    if (name.isNotEmpty() && name != asset.defaultName && canvas != nullptr)
    {
        canvas->replaceAssetGlobally (name, file);
        ControlDialogs::getInstance().showInformation (
            "Asset Replaced", "All instances of '" + name + "' have been replaced with the new asset.");
        return;
    }

    if (canvas == nullptr && ! asset.assignWithoutCanvas)
        return;

    // The message and the property pairs are copied out of settings because the writes below can
    // rebuild the canvas and delete this wrapper during the loop.
    auto tree = node;
    const auto appliedMessage = asset.appliedMessage;
    const auto pairs = asset.assignedProperties;
    auto* undo = KUndoManager::getInstance();

    beginUndoTransaction ("Replace Image/Asset");

    for (const auto& [nameProperty, pathProperty] : pairs)
    {
        // For a chosen file knob.png the name property gets "knob" and the path property the full
        // path, for each pair.
        tree.setProperty (nameProperty, file.getFileNameWithoutExtension(), undo);
        tree.setProperty (pathProperty, file.getFullPathName(), undo);
    }

    ControlDialogs::getInstance().showInformation ("Asset Applied", appliedMessage);
}

//==============================================================================
const DesignWrapper::EmbeddedImage*
DesignWrapper::findEmbeddedImageRecord (const juce::String& imageName) const
{
    if (imageName.isEmpty())
        return nullptr;

    // The first valid record with the name wins. The result points into embeddedImages, so it
    // holds only until that list is replaced or cleared.
    for (const auto& record : embeddedImages)
        if (record.name == imageName && record.image.isValid())
            return &record;

    return nullptr;
}

juce::Image DesignWrapper::loadImage (const juce::String& imageName, const juce::String& imagePath,
                                      const juce::String& defaultName) const
{
    // An embedded image takes precedence over any file, so the disk is searched only when the list
    // has no valid record of that name.
    if (const auto* record = findEmbeddedImageRecord (imageName))
        return applyOpacity (record->image);

    const auto file = findImageFile (imageName, imagePath, defaultName);

    if (file == juce::File())
        return {};

    return applyOpacity (SafeImageReader::loadCachedImageFile (file));
}

juce::File DesignWrapper::findImageFile (const juce::String& imageName, const juce::String& imagePath,
                                         const juce::String& defaultName) const
{
    const auto imagesFolder = getGuiImagesFolder();
    juce::File file;

    // The default image is looked for only in the images folder, and the stored path is ignored.
    // Other names try the stored path first, then its file name in the images folder and last in
    // the assets folder.
    if (defaultName.isNotEmpty() && imageName == defaultName)
    {
        file = findPlainNamedFile (imagesFolder, defaultName + ".png");
    }
    else
    {
        // The path is tested as text first because juce::File expects an absolute path; a relative
        // one goes on to the folder searches.
        if (juce::File::isAbsolutePath (imagePath) && juce::File (imagePath).existsAsFile())
            file = juce::File (imagePath);

        const auto fileName = getStoredFileName (imagePath);

        if (file == juce::File())
            file = findPlainNamedFile (imagesFolder, fileName);

        if (file == juce::File())
            file = findPlainNamedFile (getGuiAssetsFolder(), fileName);
    }

    return file;
}

float DesignWrapper::getOpacityValue() const
{
    return static_cast<float> (node.getProperty (IDs::opacity, 1.0f));
}

juce::Image DesignWrapper::applyOpacity (const juce::Image& image) const
{
    const auto opacity = getOpacityValue();

    if (! image.isValid() || ! image.hasAlphaChannel() || opacity >= 1.0f)
        return image;

    // juce::Image objects share their pixels, so fading the image in place would also fade the
    // embedded or cached original, and again at each load. A negative opacity counts as 0, fully
    // transparent.
    auto copy = image.createCopy();
    copy.multiplyAllAlphas (juce::jmax (0.0f, opacity));
    return copy;
}

//==============================================================================
void DesignWrapper::paint (juce::Graphics& g)
{
    if (runtimeControl == nullptr)
        paintPlaceholder (g);

    if (hovering)
        paintHoverOutline (g);
}

void DesignWrapper::paintPlaceholder (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    g.setColour (juce::Colour (0xff808080).withAlpha (0.3f));
    g.fillRect (bounds);
    g.setColour (juce::Colours::white);
    g.drawRect (bounds, 1);
    g.drawText (settings.placeholderText, bounds, juce::Justification::centred, true);
}

void DesignWrapper::paintHoverOutline (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff0000ff));
    g.drawRoundedRectangle (getLocalBounds().toFloat(), 5.0f, 2.0f);
}

//==============================================================================
void DesignWrapper::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A value tree listener also hears changes in child nodes; only the component's own properties
    // matter here.
    if (tree != node)
        return;

    // Dropped before the hook runs, so a kind that reloads its image there does not find the old
    // embedded one under the same name.
    if (std::find (settings.imageProperties.begin(), settings.imageProperties.end(), property) !=
        settings.imageProperties.end())
        embeddedImages.clear();

    nodePropertyChanged (property);
}
