/*
 * Keeps an editable picture in step with its layout node. Position and size changes only move the
 * component, a new asset name or path drops the cache and rebuilds, recolouring waits for the
 * timer, and opacity is applied directly. A rebuild picks the source, loads it again only when the
 * cache does not fit, recolours a copy and installs a new inner image. Outside live mode the mouse
 * handlers edit the bounds; in live mode a release flips toggleState in the node and tells the
 * listeners.
 */
#include "KStaticImageDesign.h"
#include "GuiLayoutTree.h"

#include "GUI/SafeImageReader.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "Parameters/ListenerCalls.h"
#include "Parameters/TreeValues.h"

#include <cmath>

namespace
{
constexpr int recolourDelayMs = 50;

bool isRecolourProperty (const juce::Identifier& p)
{
    return p == IDs::hueSaturationOn || p == IDs::hue || p == IDs::saturation || p == IDs::lightness;
}

float readFloat (const juce::ValueTree& node, const juce::Identifier& p, float fallback)
{
    const auto value = (double) node.getProperty (p, fallback);
    // NaN and infinity are treated like a missing property.
    return std::isfinite (value) ? (float) value : fallback;
}
} // namespace

KStaticImageDesign::Settings KStaticImageDesign::makeSettings()
{
    Settings s;
    s.movingTransactionName = "Move static image";
    s.ignoreLeftPressWhileLive = true;
    s.rightPressSelects = true;
    s.altCompletesPendingLink = false;
    s.selectedCompWithUndo = true;
    s.dragsWhileLive = false;
    s.snapToGrid = false;
    s.removal = Removal::deferred;
    s.removalUndoName = "Remove Image";
    s.menuBuiltPerPress = true;
    s.imageProperties = { IDs::staticImageName, IDs::staticImagePath };
    s.placeholderText = "Missing Image";
    s.asset.nameProperty = IDs::staticImageName;
    s.asset.defaultName = KStaticImage::defaultImageName;
    s.asset.assignedProperties = { { IDs::staticImageName, IDs::staticImagePath } };
    s.asset.appliedMessage = "The new asset has been applied to this image.";
    s.asset.assignWithoutCanvas = true;
    return s;
}

KStaticImageDesign::KStaticImageDesign (const juce::ValueTree& imageNode)
    : DesignWrapper (imageNode, makeSettings())
{
    const auto writeDefault = [this] (const juce::Identifier& p, const juce::var& value)
    {
        // Only absent properties are written, so values stored with the layout survive.
        if (! node.hasProperty (p))
            node.setProperty (p, value, nullptr);
    };

    // updateStaticImage() repeats these numbers as its fallbacks, so change both places together.
    writeDefault (IDs::hueSaturationOn, false);
    writeDefault (IDs::hue, 50.0f);
    writeDefault (IDs::saturation, 50.0f);
    writeDefault (IDs::lightness, 0.0f);
}

// No recolouring tick may start a rebuild once the members are being destroyed.
KStaticImageDesign::~KStaticImageDesign() { stopTimer(); }

juce::PopupMenu KStaticImageDesign::createContextMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Image Actions:");
    menu.addItem (duplicateImageResult, "Duplicate Image");
    menu.addItem (removeImageResult, "Remove Image");
    menu.addItem (replaceImageResult, "Replace Image/Asset");
    return menu;
}

void KStaticImageDesign::requestDuplicate()
{
    const auto compIndex = getCompIndex();
    callListeners (listeners, [compIndex] (Listener& l) { l.duplicateStaticImage (compIndex); });
}

void KStaticImageDesign::handleMenuResult (int result)
{
    // Item 3 is the replacement here, not "Disconnect".
    if (result == replaceImageResult)
        replaceImageAsset();
    else
        DesignWrapper::handleMenuResult (result);
}

void KStaticImageDesign::removeImage() { DesignWrapper::handleMenuResult (removeResult); }

void KStaticImageDesign::replaceImageAsset()
{
    const auto name = node[IDs::staticImageName].toString();

    // Without a canvas a shared asset cannot be replaced, and this image is left alone.
    if (name.isNotEmpty() && name != KStaticImage::defaultImageName && findCanvas() == nullptr)
        return;

    DesignWrapper::replaceImageAsset();
}

void KStaticImageDesign::setLiveMode (bool shouldBeLive)
{
    liveMode = shouldBeLive;
    updateStaticImage();
}

void KStaticImageDesign::setStaticImageIndex (int index)
{
    node.setProperty (IDs::staticImageIndex, index, nullptr);
}

void KStaticImageDesign::updateStaticImage()
{
    // Counts each pass, also one that ends without a picture.
    ++rebuildCount;

    const auto name = node[IDs::staticImageName].toString();
    const auto* embedded = findEmbeddedImageRecord (name);
    // The key names the source of the picture. All embedded assets share "named", so the key alone
    // cannot tell one of them from another.
    const auto key = embedded != nullptr                      ? juce::String ("named")
                     : name == KStaticImage::defaultImageName ? juce::String (KStaticImage::defaultImageName)
                                                              : node[IDs::staticImagePath].toString();

    // An invalid cached picture leads to a new try even under the same key, so a file that was
    // missing is picked up by a later rebuild.
    if (key != cachedKey || ! cachedPicture.isValid())
    {
        // Set before the lookup, because findPictureFile() may rewrite staticImagePath and so
        // cause a nested rebuild that stores the new path as the key. Assigned afterwards, the old
        // path would overwrite it and the next rebuild would load the file again.
        cachedKey = key;

        if (embedded != nullptr)
            cachedPicture = embedded->image;
        else if (const auto file = KStaticImage::findPictureFile (node); file.existsAsFile())
            cachedPicture = SafeImageReader::loadCachedImageFile (file);
        else
            cachedPicture = {};
    }

    if (cachedPicture.isValid())
    {
        // The cached picture is shared with the image cache: recolour a private copy.
        auto picture = cachedPicture.createCopy();

        // Each rebuild starts from the unchanged cached picture, so repeated changes of hue or
        // lightness do not add up.
        if ((bool) node.getProperty (IDs::hueSaturationOn, false))
            applyHueSaturation (picture, readFloat (node, IDs::hue, 50.0f),
                                readFloat (node, IDs::saturation, 50.0f),
                                readFloat (node, IDs::lightness, 0.0f));

        image = installRuntimeControl (std::make_unique<KStaticImage> (picture));
        // Clicks must fall through to this wrapper, which does the dragging and the live toggling
        // itself.
        image->setInterceptsMouseClicks (false, false);
    }
    else
    {
        // The pointer is dropped first, so nothing that runs during the clearing can reach the old
        // image through it; paint() takes null as a missing picture.
        image = nullptr;
        clearRuntimeControl();
    }

    setAlpha (KStaticImage::readOpacity (node));
    applyBoundsFromNode (true);
    // Called outright, because setBounds() triggers it only when the size changes, and a rebuild
    // often keeps the size.
    resized();
    repaint();
}

void KStaticImageDesign::applyBoundsFromNode (bool migrateSize)
{
    const auto bounds = KStaticImage::readBounds (node);

    // Both tests hold only for a node that has the older width but no w, since readBounds() falls
    // back and readInt() does not. A node with just width 120 and height 80 gets w 120 and h 80.
    if (migrateSize && readInt (node, IDs::w) == 0 && bounds.getWidth() > 0)
    {
        node.setProperty (IDs::w, bounds.getWidth(), nullptr);
        node.setProperty (IDs::h, bounds.getHeight(), nullptr);
    }

    const auto* parent = getParentComponent();
    // Without a parent there is no size to fit into, so the stored bounds are used as they are.
    setBounds (parent != nullptr
                   ? KStaticImage::keepInsideParent (bounds, parent->getWidth(), parent->getHeight())
                   : bounds);
}

void KStaticImageDesign::nodePropertyChanged (const juce::Identifier& property)
{
    if (property == IDs::x || property == IDs::y || property == IDs::w || property == IDs::h)
    {
        // Passing false keeps a change of bounds from writing w and h back into the node.
        applyBoundsFromNode (false);
    }
    else if (property == IDs::staticImageName || property == IDs::staticImagePath)
    {
        // The cache must be emptied by hand: going from one embedded asset to another leaves the
        // key at "named", and the old picture would stay.
        cachedPicture = {};
        cachedKey = {};
        updateStaticImage();
    }
    else if (isRecolourProperty (property))
    {
        recolourPending = true;

        // A running timer is not restarted, so a value that changes without pause still shows up
        // at intervals instead of only after it comes to rest.
        if (! isTimerRunning())
            startTimer (recolourDelayMs);
    }
    else if (property == IDs::opacity)
    {
        setAlpha (KStaticImage::readOpacity (node));
        repaint();
    }
}

void KStaticImageDesign::timerCallback()
{
    // Each start gives one tick. Stopping the timer and clearing the flag before the rebuild lets
    // a change that arrives during it set both again.
    stopTimer();

    if (recolourPending.exchange (false))
        updateStaticImage();
}

//==============================================================================
void KStaticImageDesign::mouseDown (const juce::MouseEvent& e)
{
    if (liveMode)
        return;

    // Guards the repaint in case the base handler leads to the deletion of this component.
    juce::Component::SafePointer<KStaticImageDesign> safeThis (this);
    DesignWrapper::mouseDown (e);

    if (safeThis != nullptr)
        repaint();
}

void KStaticImageDesign::mouseDrag (const juce::MouseEvent& e)
{
    if (liveMode)
        return;

    const auto edges = DragZone::left | DragZone::right | DragZone::top | DragZone::bottom;

    // A drag that took hold of no edge is a move and belongs to the base; only resizing is worked
    // out here.
    if ((dragZone.getZoneFlags() & edges) == 0)
    {
        DesignWrapper::mouseDrag (e);
        return;
    }

    // Starts from the bounds at the press and the whole offset since then, not from the last step,
    // so rounding and limits do not build up during a drag.
    auto bounds = applyEdgeDrag (dragZone, boundsAtMouseDown, e.getOffsetFromDragStart());

    if (e.mods.isShiftDown() || (bool) node.getProperty (IDs::lockAspectRatio, false))
        bounds =
            resizeKeepingAspect (boundsAtMouseDown, bounds, dragZone, minimumAspectSize, minimumAspectSize);

    setBoundsFromRect (bounds);
}

void KStaticImageDesign::mouseUp (const juce::MouseEvent&)
{
    if (! liveMode)
    {
        setBoundsFromRect (getBounds());
        return;
    }

    // Only an image with a panelId acts as a switch; a live click on any other changes nothing.
    if (node[IDs::panelId].toString().isEmpty())
        return;

    // A missing toggleState reads as false, so the first live click stores true.
    const auto newState = ! (bool) node.getProperty (IDs::toggleState, false);
    const auto compIndex = getCompIndex();
    juce::Component::SafePointer<KStaticImageDesign> safeThis (this);

    // Written before the listeners are called, so they find the new state in the node. The write
    // itself notifies others who might delete this wrapper, hence the index read beforehand and
    // the check afterwards.
    node.setProperty (IDs::toggleState, newState, nullptr);

    if (safeThis != nullptr)
        callListeners (listeners,
                       [compIndex, newState] (Listener& l) { l.staticImageToggled (compIndex, newState); });
}

bool KStaticImageDesign::isSelected() const
{
    const auto compIndex = getCompIndex();

    if (auto* canvas = findCanvas())
        if (canvas->isComponentSelected (compIndex))
            return true;

    // Covers the case without a canvas or with no match in it. The hasProperty() test matters
    // because a missing selectedComp would read as 0 and mark the component with index 0 as
    // selected.
    return guiNode.isValid() && guiNode.hasProperty (IDs::selectedComp) &&
           readInt (guiNode, IDs::selectedComp) == compIndex;
}

void KStaticImageDesign::paint (juce::Graphics& g)
{
    // A valid picture is painted by the inner image, so only its absence needs drawing here.
    if (image == nullptr || ! image->getImage().isValid())
        paintPlaceholder (g);
}

void KStaticImageDesign::paintOverChildren (juce::Graphics& g)
{
    // The outline marks the selection here, not the hover; drawn over the picture,
    // which would otherwise hide it.
    if (isSelected())
        paintHoverOutline (g);
}
