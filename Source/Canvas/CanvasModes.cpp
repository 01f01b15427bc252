/*
 * Places the canvas's designs from their layout nodes, switches them between editing, preview and
 * test behaviour, loads the background picture, steps the selection in compIndex order and
 * rewrites image references. Layout data is read from the tree through the canvas; the object
 * itself owns just two images. Mode changes run over the designs through applyPreviewTo and
 * applyTestTo, which choose the call by the design's concrete type. Preview has to be applied
 * before test, and an image given to setSelectedImageAsset has to be set before
 * loadBackgroundImage runs to have an effect.
 */
#include "Canvas/CanvasModes.h"

#include "Canvas/CanvasEditing.h"
#include "Canvas/GUIView.h"

#include <Engine/EngineMode.h>
#include <GUI/GuiLayoutTree.h>
#include <GUI/SafeImageReader.h>
#include <Parameters/AssetsLocation.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/PresetParameters.h>
#include <Parameters/TreeValues.h>

namespace
{
// Serves both as the bgImageName value that asks for this picture and as the stem of its file,
// default_bg.png, so the two change together.
const juce::String modesDefaultBackground{ "default_bg" };

constexpr int modesLedDefaultSize = 24;

// A missing w (not a w of 0) falls back to width; both missing give 0.
int modesLayoutExtent (const juce::ValueTree& node, const juce::Identifier& primary,
                       const juce::Identifier& fallback)
{
    return readInt (node, node.hasProperty (primary) ? primary : fallback);
}

int modesIntOr (const juce::ValueTree& node, const juce::Identifier& property, int fallback)
{
    return node.hasProperty (property) ? readInt (node, property) : fallback;
}

bool modesIsLed (const juce::ValueTree& node) { return node.hasType (IDs::LED) || node.hasType (IDs::Led); }

// These designs place themselves (the browsers by their panels, the sequencers by their add).
bool modesIsLeftUnplaced (const juce::ValueTree& node)
{
    return node.hasType (IDs::ASSETBROWSER) || node.hasType (IDs::StepSequencer) ||
           node.hasType (IDs::PatternGrid);
}

// Live, the visual EQ's display takes the clicks; a design without a display builds it.
void modesSetVisualEQLive (VisualEQDesign& design, bool live)
{
    design.setLocked (live);

    // The display is built only when there is none yet, so switching modes back and forth does not
    // rebuild an existing one.
    if (design.getDisplay() == nullptr)
        design.updateVisualEQ();
}

// The kinds test mode leaves as the preview mode set them.
bool modesIsUntouchedByTestMode (const juce::Component& design)
{
    return dynamic_cast<const KMeterDesign*> (&design) != nullptr ||
           dynamic_cast<const KVUMeterDesign*> (&design) != nullptr ||
           dynamic_cast<const KMidiMeterDesign*> (&design) != nullptr ||
           dynamic_cast<const KVendorButtonDesign*> (&design) != nullptr ||
           dynamic_cast<const KPluginToolbarDesign*> (&design) != nullptr;
}

void modesReplaceIfNamed (juce::ValueTree& node, const juce::Identifier& nameProperty,
                          const juce::Identifier& pathProperty, const juce::String& oldName,
                          const juce::String& newName, const juce::String& newPath)
{
    // An absent property reads as an empty string, so without hasProperty an empty oldName would
    // match nodes that carry no such image name.
    if (node.hasProperty (nameProperty) && node[nameProperty].toString() == oldName)
    {
        auto* undo = KUndoManager::getInstance();
        node.setProperty (nameProperty, newName, undo);
        node.setProperty (pathProperty, newPath, undo);
    }
}
} // namespace

CanvasModes::CanvasModes (GUIView& canvasToUse)
    : canvas (canvasToUse)
{
}

CanvasModes::~CanvasModes() = default;

//==============================================================================
juce::Rectangle<int> CanvasModes::getLayoutBounds (const juce::ValueTree& node)
{
    return { readInt (node, IDs::x), readInt (node, IDs::y), modesLayoutExtent (node, IDs::w, IDs::width),
             modesLayoutExtent (node, IDs::h, IDs::height) };
}

void CanvasModes::layoutDesigns()
{
    // Comes before the early return, so the background is marked stale even when a full load puts
    // off the placing.
    canvas.markAdjustedBackgroundDirty();

    // Loading every design lays them out once at its end, not once per design.
    if (canvas.getMirror().isLoadingAll())
        return;

    for (const auto& child : canvas.getGuiNode())
        if (! modesIsLeftUnplaced (child))
            applyDesignBounds (child);
}

void CanvasModes::applyDesignBounds (const juce::ValueTree& node)
{
    auto* design = canvas.getDesigns().findComponentForNode (node);

    if (design == nullptr)
        return;

    // LEDs have defaults of their own and do not read width or height: with x 10, y 20 and no size
    // stored the bounds are 10, 20, 24, 24, where another kind would get a size of 0 by 0.
    if (modesIsLed (node))
    {
        design->setBounds (modesIntOr (node, IDs::x, 0), modesIntOr (node, IDs::y, 0),
                           modesIntOr (node, IDs::w, modesLedDefaultSize),
                           modesIntOr (node, IDs::h, modesLedDefaultSize));

        if (auto* led = dynamic_cast<KLedDesign*> (design))
            led->updateLed();

        return;
    }

    design->setBounds (getLayoutBounds (node));
}

//==============================================================================
void CanvasModes::applyPreviewMode (bool on)
{
    auto& designs = canvas.getDesigns();
    designs.forEachDesign ([this, on] (DesignWrapper& design) { applyPreviewTo (design, on); });

    // forEachDesign hands out DesignWrapper references; the visual EQs are reached through their
    // own list, whose entries may be null.
    for (auto* visualEQ : designs.visualEQs)
        if (visualEQ != nullptr)
            applyPreviewTo (*visualEQ, on);

    canvas.repaint();
}

void CanvasModes::applyTestMode (bool on)
{
    const auto preview = canvas.isPreviewMode();
    auto& designs = canvas.getDesigns();
    designs.forEachDesign ([this, on, preview] (DesignWrapper& design)
                           { applyTestTo (design, on, preview); });

    for (auto* visualEQ : designs.visualEQs)
        if (visualEQ != nullptr)
            applyTestTo (*visualEQ, on, preview);

    // Leaving test mode keeps the engine where it is.
    if (on)
        followSelectedPreset();

    canvas.repaint();
}

// Test is applied second so that it wins. With preview off and test on, applyPreviewTo turns a
// wrapper's live mode off and applyTestTo turns it on again; the reverse order would leave it off.
void CanvasModes::applyCurrentModesTo (juce::Component& design)
{
    // What the designer's sequence (preview first, then test) leaves on an existing design.
    applyPreviewTo (design, canvas.isPreviewMode());

    if (canvas.isTestMode())
        applyTestTo (design, true, canvas.isPreviewMode());
}

void CanvasModes::applyPreviewTo (juce::Component& design, bool on)
{
    // The special kinds are tested ahead of the general DesignWrapper branch, which would
    // otherwise catch those that are wrappers too. A component matching none is left unchanged.
    if (auto* visualEQ = dynamic_cast<VisualEQDesign*> (&design))
    {
        modesSetVisualEQLive (*visualEQ, on);
    }
    else if (auto* browser = dynamic_cast<KExpansionBrowserDesign*> (&design))
    {
        browser->setInteractive (on);
    }
    else if (auto* wrapper = dynamic_cast<DesignWrapper*> (&design))
    {
        // The VU meters, vendor buttons and panel switchers take this as their preview mode;
        // the granular display as its lock.
        wrapper->setLiveMode (on);

        if (dynamic_cast<KPanelContainerDesign*> (wrapper) != nullptr)
            wrapper->repaint();
    }
}

void CanvasModes::applyTestTo (juce::Component& design, bool on, bool preview)
{
    if (modesIsUntouchedByTestMode (design))
        return;

    // On: live; off: back to the preview state.
    const auto live = on || preview;

    // Some kinds follow live, others the test flag itself. Leaving test mode while preview is on
    // gives live true and on false: a drop-down stays live but stops listing its test items, and
    // an analyzer is only told that test mode ended.
    if (auto* visualEQ = dynamic_cast<VisualEQDesign*> (&design))
    {
        modesSetVisualEQLive (*visualEQ, live);
    }
    else if (auto* browser = dynamic_cast<KExpansionBrowserDesign*> (&design))
    {
        browser->setInteractive (live);
    }
    else if (auto* analyzer = dynamic_cast<KSpectrumAnalyzerDesign*> (&design))
    {
        analyzer->setTestMode (on);
    }
    else if (auto* switcher = dynamic_cast<KPanelSwitcherDesign*> (&design))
    {
        switcher->setTestMode (on);
    }
    else if (auto* wrapper = dynamic_cast<DesignWrapper*> (&design))
    {
        wrapper->setLiveMode (live);

        // The drop-downs list their test-only items exactly in test mode.
        if (auto* dropDown = dynamic_cast<KDropDownDesign*> (wrapper))
            dropDown->setTestMode (on);
        else if (dynamic_cast<KPanelContainerDesign*> (wrapper) != nullptr)
            wrapper->repaint();
    }
}

void CanvasModes::followSelectedPreset()
{
    if (canvas.selectedPresetProvider == nullptr || canvas.onEngineModeRequested == nullptr)
        return;

    auto* preset = canvas.selectedPresetProvider();

    if (preset == nullptr)
        return;

    const auto& state = preset->getState();

    // Hybrid is asked first, so a preset with both flags set requests hybrid. A preset with
    // neither flag set, or with neither property stored, requests sampler.
    if ((bool) state.getProperty (IDs::toggleHybridMode, false))
        canvas.onEngineModeRequested (toInt (EngineMode::hybrid));
    else if ((bool) state.getProperty (IDs::synthEnabled, false))
        canvas.onEngineModeRequested (toInt (EngineMode::synth));
    else
        canvas.onEngineModeRequested (toInt (EngineMode::sampler));
}

//==============================================================================
void CanvasModes::loadBackgroundImage()
{
    // A selected asset wins over bgImageName and bgImagePath. A juce::Image is a shared handle to
    // its pixels, so createCopy keeps drawing into the background from changing the asset.
    if (selectedImageAsset.isValid())
    {
        backgroundImage = selectedImageAsset.createCopy();
        return;
    }

    // Cleared first, so that a return without a load leaves no picture rather than the previous
    // one.
    backgroundImage = {};
    auto& gui = canvas.getGuiNode();

    if (! gui.isValid())
        return;

    const auto folder = getAssetImageFolder();

    if (gui[IDs::bgImageName].toString() == modesDefaultBackground)
    {
        backgroundImage =
            SafeImageReader::loadCachedImageFile (folder.getChildFile (modesDefaultBackground + ".png"));
        return;
    }

    const auto path = gui[IDs::bgImagePath].toString();
    juce::File file;

    // A relative or empty path leaves file empty; existsAsFile then fails and the search by name
    // takes over. juce::File expects an absolute path.
    if (juce::File::isAbsolutePath (path))
        file = juce::File (path);

    if (! file.existsAsFile())
    {
        // A moved project: the file of the same name in the background folder takes its place.
        file = findPlainNamedFile (folder, getStoredFileName (path));

        if (file == juce::File())
            return;

        // The found location is written back so that the next load can go straight to it; the null
        // undo manager keeps this out of the undo history.
        gui.setProperty (IDs::bgImagePath, file.getFullPathName(), nullptr);
    }

    backgroundImage = SafeImageReader::loadCachedImageFile (file);
}

//==============================================================================
bool CanvasModes::selectNextComponent (bool forward)
{
    const auto& gui = canvas.getGuiNode();
    juce::Array<int> indices;

    // Only positive indices that findComponentNode can resolve take part, and an index shared by
    // two nodes gets a single place in the cycle.
    for (const auto& child : gui)
        if (const auto index = readInt (child, IDs::compIndex);
            index > 0 && canvas.findComponentNode (index).isValid())
            indices.addIfNotAlreadyThere (index);

    if (indices.isEmpty())
        return false;

    indices.sort();

    const auto& selection = canvas.getSelection();
    const auto current = selection.isEmpty() ? readInt (gui, IDs::selectedComp) : selection.getLast();
    const auto n = indices.size();
    const auto k = indices.indexOf (current);
    // With sorted indices 2, 5, 9 and current 5, k is 1 and forward gives 9; from 9, (2 + 1) % 3
    // wraps round to 2. Backward from 2, (0 + 3 - 1) % 3 is 2, which gives 9; adding n keeps the
    // operand of % from going negative. A current index outside the list has k -1 and enters at
    // the first or last entry.
    const auto next = k < 0 ? (forward ? 0 : n - 1) : (forward ? (k + 1) % n : (k + n - 1) % n);

    canvas.selectComponent (indices[next], false);
    canvas.grabKeyboardFocus();
    return true;
}

//==============================================================================
void CanvasModes::replaceAssetReferences (juce::ValueTree node, const juce::String& oldName,
                                          const juce::String& newPath)
{
    if (! node.isValid())
        return;

    // Names are stored without extension: /img/dial.v2.png gives dial.v2. A path that is not
    // absolute is cut as a string, since juce::File expects an absolute one.
    const auto newName = juce::File::isAbsolutePath (newPath)
                             ? juce::File (newPath).getFileNameWithoutExtension()
                             : getStoredFileName (newPath).upToLastOccurrenceOf (".", false, false);

    if (node.hasType (IDs::KNOB))
    {
        modesReplaceIfNamed (node, IDs::stripImageName, IDs::stripImagePath, oldName, newName, newPath);
    }
    else if (node.hasType (IDs::BUTTON))
    {
        // Each image of a button is tested on its own: both may name the old asset.
        modesReplaceIfNamed (node, IDs::onImageName, IDs::onImagePath, oldName, newName, newPath);
        modesReplaceIfNamed (node, IDs::offImageName, IDs::offImagePath, oldName, newName, newPath);
    }
    else if (node.hasType (IDs::STATICIMAGE))
    {
        modesReplaceIfNamed (node, IDs::staticImageName, IDs::staticImagePath, oldName, newName, newPath);
    }
    else if (node.hasType (IDs::DRUMPAD))
    {
        modesReplaceIfNamed (node, IDs::drumImageName, IDs::drumImagePath, oldName, newName, newPath);
    }

    // The asset name takes the full path, not the name.
    if (node.hasProperty (IDs::assetName) && node[IDs::assetName].toString() == oldName)
        node.setProperty (IDs::assetName, newPath, KUndoManager::getInstance());

    // The walk changes properties but not child lists, so the iteration stays valid while it
    // recurses.
    for (auto child : node)
        replaceAssetReferences (child, oldName, newPath);
}
