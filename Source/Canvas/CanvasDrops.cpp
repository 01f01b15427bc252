/*
 * Turns what is dragged from the browsers onto the canvas into nodes of its GUI tree. The drag
 * description's source property decides first whether the hover is accepted and then which drop
 * handler runs. Handlers that add through a GUIView method count the GUI node's children
 * beforehand and search the later ones for the new node, so the count must be taken before the
 * add. Labels and static images are built here instead, appended and handed to their loader.
 * Changes to nodes already in the tree go through the shared undo manager, while nodes still being
 * built are filled in without it.
 */
#include "Canvas/CanvasDrops.h"

#include "Assets/LabelNodes.h"
#include "Assets/TemplateFiles.h"
#include "Canvas/CanvasNodeBuilders.h"
#include "Canvas/GUIView.h"

#include <GUI/SafeImageReader.h>
#include <Parameters/EmbeddedImageNames.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/ParameterTables.h>

#include <iterator>

namespace
{
juce::UndoManager* dropsUndoManager() { return KUndoManager::getInstance(); }

// A missing property reads as an empty string, so callers test for emptiness and do not tell
// absent from blank.
juce::String dropString (const juce::var& description, const juce::Identifier& property)
{
    return description.getProperty (property, {}).toString();
}

// The fallback stands in only for a missing property; one that is present is converted to int, so
// text that holds no number gives 0 and not the fallback.
int dropInt (const juce::var& description, const juce::Identifier& property, int fallback)
{
    return (int) description.getProperty (property, fallback);
}

double dropDouble (const juce::var& description, const juce::Identifier& property, double fallback)
{
    return (double) description.getProperty (property, fallback);
}

/** The file a description names; nothing for an empty or relative path. */
juce::File dropFileNamedBy (const juce::var& description)
{
    // juce::File expects an absolute path, so the path is tested before a File is built from it.
    // The empty File returned otherwise fails the existsAsFile checks of the callers.
    const auto path = dropString (description, IDs::file);
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

// These kinds are the ones dropImage has a branch for. A kind added to only one of the two places
// would either be refused on hover or be accepted and then do nothing.
bool isDroppableImageKind (const juce::String& kind)
{
    return kind == "StaticImage" || kind == "BackgroundImage" || kind == "FilmstripImage" ||
           kind == "FaderImage" || kind == "MeterFilmstripImage";
}

bool isDropContainerNode (const juce::ValueTree& node)
{
    return GUIView::isTabbedContainerNode (node) || GUIView::isPanelContainerNode (node);
}

// Compares the whole id, case included, with the preset parameters' identifiers. The caption
// lookup is looser and ignores case, so an id can get a short caption without being linkable.
bool isDropLinkableParameterId (const juce::String& id)
{
    for (int i = 0; i < kPresetParameterCount; ++i)
        if (getParameterIdentifier (i).toString() == id)
            return true;

    return false;
}

/** A dropped file's name as an image name: always a valid element name, so the saved project's
    IMAGES entry and the lookups agree. */
juce::String dropImageNameOf (const juce::File& file)
{
    return getEmbeddedImageKey (file.getFileNameWithoutExtension());
}

// One row of a caption table: a word to look for inside a parameter id, and the text that replaces
// it in the caption.
struct DropShortName
{
    const char* word;
    const char* shortName;
};

// Searched from the top and the first word found wins, so the order matters: an id holding both
// "delay" and "filter" becomes "Dly". Two words may share a short name, as gain and limiter do
// with "Out".
const DropShortName dropModulePrefixes[] = {
    { "reverb", "Rev" },     { "delay", "Dly" },   { "chorus", "Chr" },     { "phaser", "Phs" },
    { "compressor", "Cmp" }, { "eq", "EQ" },       { "drive", "Drv" },      { "filter", "Flt" },
    { "gain", "Out" },       { "limiter", "Out" }, { "bitcrusher", "Bit" }, { "tremolo", "Trm" },
    { "granular", "Grn" },
};

const DropShortName dropParameterShortNames[] = {
    { "Mix", "Mix" },       { "Size", "Size" },  { "Damp", "Damp" },   { "Time", "Time" },
    { "Feedback", "FB" },   { "Rate", "Rate" },  { "Depth", "Depth" }, { "Threshold", "Thresh" },
    { "Ratio", "Ratio" },   { "Attack", "Atk" }, { "Release", "Rel" }, { "Makeup", "Makeup" },
    { "Low", "Low" },       { "Mid", "Mid" },    { "High", "High" },   { "Drive", "Drive" },
    { "Cutoff", "Cutoff" }, { "Gain", "Gain" },  { "Bits", "Bits" },   { "Downsample", "DnSmp" },
};

// Finds the word anywhere in the id, ignoring case, so "Mix" matches both "reverbMix" and
// "mixLevel". The array is taken by reference so that its length is deduced and a longer table
// needs no change here.
template <size_t N> const char* firstDropShortNameIn (const juce::String& id, const DropShortName (&table)[N])
{
    for (const auto& entry : table)
        if (id.containsIgnoreCase (entry.word))
            return entry.shortName;

    return nullptr;
}

// Caption offsets below the drop point, by the control an FX catalogue drop adds.
constexpr int dropKnobCaptionOffset = 54;
// The step is added after a control is placed, and a row ends once the offset exceeds the last
// column. Knobs stand at 0, 70, 140 and 210, since the next offset, 280, is past 210; visual EQs
// alone stand at 0 and 130, since 260 is past it.
constexpr int dropModuleColumnStep = 70, dropModuleVisualEQColumnStep = 130, dropModuleLastColumn = 210;
constexpr int dropModuleRowGap = 28;
} // namespace

//==============================================================================
CanvasDrops::CanvasDrops (GUIView& canvasToUse)
    : canvas (canvasToUse)
{
}

// Joins the two table lookups: "delayFeedback" gives "Dly:FB". When no parameter word matches, the
// whole id is kept, so "visualEQEnabled" gives "EQ:visualEQEnabled"; when no module word matches,
// there is no prefix and no colon.
juce::String CanvasDrops::makeModuleCaption (const juce::String& parameterId)
{
    const auto* prefix = firstDropShortNameIn (parameterId, dropModulePrefixes);
    const auto* shortName = firstDropShortNameIn (parameterId, dropParameterShortNames);
    const auto name = shortName != nullptr ? juce::String (shortName) : parameterId;

    return prefix != nullptr ? juce::String (prefix) + ":" + name : name;
}

//==============================================================================
bool CanvasDrops::isInterestedInDragSource (const SourceDetails& details) const
{
    const auto& description = details.description;

    if (! description.isObject())
        return false;

    const auto source = dropString (description, IDs::source);

    // These three are accepted by source alone. Their handlers check the content at the drop, so
    // an accepted hover can still end in a drop that adds nothing.
    if (source == "TemplateBrowser" || source == "FXComponentBrowser" || source == "FXModuleBrowser")
        return true;

    // Only 0, which is also what a missing id reads as, is refused here. Ids without an entry in
    // the catalogue table are turned away later by addCatalogueComponent.
    if (source == "ComponentBrowser")
        return dropInt (description, IDs::componentId, 0) != 0;

    if (source != "AssetBrowser")
        return false;

    const auto kind = dropString (description, IDs::assetKind);

    if (kind == "GuiComponent")
        return dropInt (description, IDs::componentAction, 0) > 0;

    // Only the presence of the name is tested; dropAsset ignores an empty one.
    if (kind == "Font")
        return description.hasProperty (IDs::fontName);

    return isDroppableImageKind (kind) && dropFileNamedBy (description).existsAsFile();
}

void CanvasDrops::itemDropped (const SourceDetails& details)
{
    const auto& description = details.description;

    // The handlers count the GUI node's children and append to it, so nothing is dispatched while
    // that node is invalid.
    if (! description.isObject() || ! canvas.getGuiNode().isValid())
        return;

    const auto source = dropString (description, IDs::source);
    // The drop position is relative to the canvas, which is the drop target, so it can be compared
    // directly with the bounds of the designs and used as the new node's position.
    const auto at = details.localPosition;

    if (source == "TemplateBrowser")
        dropTemplate (description, at);
    else if (source == "ComponentBrowser")
        dropCatalogueComponent (description, at);
    else if (source == "FXComponentBrowser")
        dropFXComponent (description, at);
    else if (source == "FXModuleBrowser")
        dropFXModule (description, at);
    else if (source == "AssetBrowser")
        dropAsset (description, at);
}

//==============================================================================
void CanvasDrops::dropTemplate (const juce::var& description, juce::Point<int> at)
{
    const auto path = dropString (description, IDs::templateFile);

    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return;

    // Read as the template list reads it, so that what is listed is what drops.
    if (const auto tree = TemplateFiles::readTemplateTree (juce::File (path)); tree.isValid())
        canvas.pasteTemplate (tree, at);
}

void CanvasDrops::dropCatalogueComponent (const juce::var& description, juce::Point<int> at)
{
    const auto componentId = dropInt (description, IDs::componentId, 0);

    if (componentId == 0)
        return;

    // The container under the point is looked up before the add, because a dropped container would
    // itself join these lists and cover the same point.
    auto& designs = canvas.getDesigns();
    juce::String panelId, tabId;

    // A panel's header strip is where it is dragged, not a drop zone.
    for (int i = designs.panelContainers.size(); --i >= 0;)
    {
        const auto* panel = designs.panelContainers[i];

        // For a panel whose top is at y 100, a drop at 128 is still on the header and one at 129
        // is inside. The loop runs from the end of the list, so of two overlapping panels the
        // later one is taken.
        if (panel != nullptr && panel->getBounds().contains (at) && at.y - panel->getY() > 28)
        {
            panelId = panel->getPanelId();
            break;
        }
    }

    // Panels take precedence over tabs: the tabbed containers are searched only when no panel gave
    // an id.
    if (panelId.isEmpty())
    {
        for (int i = designs.tabbedContainers.size(); --i >= 0;)
        {
            const auto* container = designs.tabbedContainers[i];

            if (container == nullptr || ! container->getBounds().contains (at))
                continue;

            // A container whose active tab has no id is passed over and the search goes on to the
            // earlier containers under the point.
            if (const auto id = container->getTabId (container->getActiveTabIndex()); id.isNotEmpty())
            {
                tabId = id;
                break;
            }
        }
    }

    const auto before = canvas.getGuiNode().getNumChildren();

    if (! addCatalogueComponent (componentId, at))
        return;

    // An add that made no component yields an invalid node here, and the drop ends without any
    // parent being set.
    auto added = findComponentAddedSince (before);

    // Containers are not nested into one another.
    if (! added.isValid() || isDropContainerNode (added))
        return;

    if (panelId.isNotEmpty())
    {
        beginUndoTransaction ("Drop into Panel");
        added.setProperty (IDs::parentPanelId, panelId, dropsUndoManager());
    }
    else if (tabId.isNotEmpty())
    {
        beginUndoTransaction ("Drop into Tab");
        added.setProperty (IDs::parentTabId, tabId, dropsUndoManager());
    }

    // Run after the parent id is set, since which components show depends on the panel or tab they
    // belong to.
    canvas.updateComponentVisibility();
}

bool CanvasDrops::addCatalogueComponent (int componentId, juce::Point<int> at)
{
    using Add = void (GUIView::*) (int, int);

    // The component id is the index into this table, so entries must keep their places and an
    // unused id needs a nullptr. The last valid id is 22, the LED; 0, 16 and anything from 23 up
    // are refused.
    static const Add adds[] = {
        nullptr,
        &GUIView::addKnob,
        &GUIView::addFader,
        &GUIView::addButton,
        &GUIView::addCheckbox,
        &GUIView::addDropDown,
        &GUIView::addLabel,
        &GUIView::addMeter,
        &GUIView::addVUMeter,
        &GUIView::addAnalyzer,
        &GUIView::addKeyboard,
        &GUIView::addDrumPad,
        &GUIView::addMidiMeter,
        &GUIView::addVendorButton,
        &GUIView::addStaticImage,
        &GUIView::addVisualEQ,
        nullptr, // 16 is not a catalogue kind
        &GUIView::addTabbedContainer,
        &GUIView::addPanelContainer,
        &GUIView::addExpansionBrowser,
        &GUIView::addPresetBrowser,
        &GUIView::addPluginToolbar,
        &GUIView::addLed,
    };

    if (componentId <= 0 || componentId >= (int) std::size (adds) || adds[componentId] == nullptr)
        return false;

    (canvas.*adds[componentId]) (at.x, at.y);
    return true;
}

//==============================================================================
void CanvasDrops::dropFXComponent (const juce::var& description, juce::Point<int> at)
{
    const auto type = dropString (description, IDs::componentType);
    const auto linkedParameter = dropString (description, IDs::linkedParameter);
    const auto name = dropString (description, IDs::name);
    const auto category = dropString (description, IDs::category);
    const auto before = canvas.getGuiNode().getNumChildren();

    // This type is ignored altogether, before a control or caption is made. Other unknown types
    // fall through to the knob below.
    if (type == "granularvisual")
        return;

    // Starts with the knob's distance, and the branches for other controls replace it. The caption
    // goes 2 below that: a fader dropped at y 100 gets its caption at 100 + 120 + 2 = 222.
    int captionOffset = dropKnobCaptionOffset;

    if (type == "fader")
    {
        canvas.addFader (at.x, at.y);
        captionOffset = 120;
    }
    else if (type == "button")
    {
        canvas.addButton (at.x, at.y);
        captionOffset = 30;
    }
    else if (type == "checkbox")
    {
        canvas.addCheckbox (at.x, at.y);
        captionOffset = 28;
    }
    else if (type == "dropdown")
    {
        canvas.addDropDown (at.x, at.y);
        captionOffset = 24;
    }
    else if (type == "visualeq")
    {
        canvas.addVisualEQ (at.x, at.y);
        captionOffset = 220;
    }
    else
    {
        canvas.addKnob (at.x, at.y);
    }

    bool transactionBegun = false;

    // Has to come before the caption is added. The caption is appended to the same GUI node and
    // the search runs from the end, so it could otherwise be taken for the control.
    if (auto added = findComponentAddedSince (before); added.isValid() && linkedParameter.isNotEmpty())
        linkToParameter (added, linkedParameter, "Link Dropped Control", transactionBegun);

    if (name.isNotEmpty())
    {
        const auto text = category.isNotEmpty() ? category + ": " + name : name;
        addCaptionLabel (at.x, at.y + captionOffset + 2, 60, 16, 9.0, text);
    }

    finishDrop();
}

void CanvasDrops::dropFXModule (const juce::var& description, juce::Point<int> at)
{
    const auto components = description.getProperty (IDs::components, {});
    const auto* ids = components.getArray();

    // A description whose components property is missing or is no array gives a null pointer here,
    // so the drop ends before the module's heading is made.
    if (ids == nullptr || ids->isEmpty())
        return;

    if (const auto moduleId = dropString (description, IDs::moduleId); moduleId.isNotEmpty())
        addCaptionLabel (at.x, at.y - 18, 100, 16, 11.0, moduleId);

    int dx = 0, dy = 0;
    // Shared by the whole loop so that the links of all the controls in one module land in a
    // single transaction, begun by the first id that can be linked.
    bool transactionBegun = false;

    for (const auto& entry : *ids)
    {
        const auto id = entry.toString();
        // Taken anew on each pass, because the previous pass added a caption as well as a control.
        const auto before = canvas.getGuiNode().getNumChildren();
        const bool isVisualEQ = id == "visualEQEnabled";

        // A skipped granularVisual leaves dx and dy alone, so it leaves no gap in the grid. An id
        // that is no preset parameter still gets its knob and caption, only without a link.
        if (isVisualEQ)
            canvas.addVisualEQ (at.x + dx, at.y + dy);
        else if (id.equalsIgnoreCase ("granularVisual"))
            continue;
        else
            canvas.addKnob (at.x + dx, at.y + dy);

        if (auto added = findComponentAddedSince (before); added.isValid() && id.isNotEmpty())
            linkToParameter (added, id, "Link Dropped Controls", transactionBegun);

        addCaptionLabel (at.x + dx, at.y + dy + (isVisualEQ ? 222 : 56), isVisualEQ ? 120 : 54, 14, 8.0,
                         makeModuleCaption (id));

        dx += isVisualEQ ? dropModuleVisualEQColumnStep : dropModuleColumnStep;

        // The control that ends the row sets the distance to the next one: 54 + 28 = 82 after a
        // knob, 220 + 28 = 248 after a visual EQ.
        if (dx > dropModuleLastColumn)
        {
            dy += (isVisualEQ ? 220 : dropKnobCaptionOffset) + dropModuleRowGap;
            dx = 0;
        }
    }

    finishDrop();
}

//==============================================================================
void CanvasDrops::dropAsset (const juce::var& description, juce::Point<int> at)
{
    const auto kind = dropString (description, IDs::assetKind);

    if (kind == "GuiComponent")
    {
        if (const auto action = dropInt (description, IDs::componentAction, 0); action > 0)
            canvas.addComponentById (action, at.x, at.y);

        return;
    }

    if (kind == "Font")
    {
        const auto fontName = dropString (description, IDs::fontName);

        if (fontName.isEmpty())
            return;

        // The present number of labels is passed as the index, as that is the position the new
        // design takes in its list. The typeface can be set without undo because the node is not
        // in the tree yet.
        auto node = createLabelNode (canvas.getDesigns().labels.size(), 0, at.x, at.y, canvas.getWidth(),
                                     canvas.getHeight(), 15.0, "Label");
        node.setProperty (IDs::labelTypeface, fontName, nullptr);
        appendLabel (node, fontName + " Label");
        finishDrop();
        return;
    }

    const auto file = dropFileNamedBy (description);

    if (isDroppableImageKind (kind) && file.existsAsFile())
        dropImage (description, kind, file, at);
}

void CanvasDrops::dropImage (const juce::var& description, const juce::String& kind, const juce::File& file,
                             juce::Point<int> at)
{
    const bool isStatic = kind == "StaticImage";
    const bool isFilmstrip = kind == "FilmstripImage";
    // Looked up first because a static or filmstrip image dropped on a knob restyles that knob
    // instead of adding anything. An image that cannot be read then changes nothing and does not
    // fall through to the branches below.
    const auto knobUnderPoint = findDesignNodeAt (IDs::KNOB, at);

    if ((isStatic || isFilmstrip) && knobUnderPoint.isValid())
    {
        const auto image = SafeImageReader::loadCachedImageFile (file);

        if (image.isValid() && image.getWidth() > 0 && image.getHeight() > 0)
        {
            beginUndoTransaction ("Apply knob filmstrip image");
            applyKnobFilmstrip (knobUnderPoint, description, file, image, false);
            finishDrop();
        }

        return;
    }

    if (kind == "FaderImage")
    {
        beginUndoTransaction ("Apply fader image");
        // A fader under the point is restyled; otherwise one is added there and styled. The type
        // check further down also covers an add that produced nothing, since an invalid tree has
        // no type.
        auto fader = findDesignNodeAt (IDs::FADER, at);

        if (! fader.isValid())
        {
            const auto before = canvas.getGuiNode().getNumChildren();
            canvas.addFader (at.x, at.y);
            fader = findComponentAddedSince (before);
        }

        if (fader.hasType (IDs::FADER))
            applyFaderImage (fader, description, file);

        finishDrop();
        return;
    }

    if (kind == "MeterFilmstripImage")
    {
        beginUndoTransaction ("Apply VU meter filmstrip");
        // Follows the same pattern as the fader: the VU meter under the point is reused, and a new
        // one is added only when there is none.
        auto meter = findDesignNodeAt (IDs::VUMETER, at);

        if (! meter.isValid())
        {
            const auto before = canvas.getGuiNode().getNumChildren();
            canvas.addVUMeter (at.x, at.y);
            meter = findComponentAddedSince (before);
        }

        if (meter.hasType (IDs::VUMETER))
            applyMeterFilmstrip (meter, description, file);

        finishDrop();
        return;
    }

    // Reached only when no knob lies under the point, as that case has returned above. A filmstrip
    // without the knob hint goes on to become a static image.
    if (isFilmstrip && dropString (description, IDs::componentHint).equalsIgnoreCase ("knob"))
    {
        const auto image = SafeImageReader::loadCachedImageFile (file);

        if (! image.isValid())
            return;

        beginUndoTransaction ("Create knob from filmstrip");
        const auto before = canvas.getGuiNode().getNumChildren();
        canvas.addKnob (at.x, at.y);

        if (auto knob = findComponentAddedSince (before); knob.hasType (IDs::KNOB))
            applyKnobFilmstrip (knob, description, file, image, true);

        finishDrop();
        return;
    }

    if (isStatic || isFilmstrip)
    {
        const auto image = SafeImageReader::loadCachedImageFile (file);
        // The decoded size is preferred, then the size in the description, then 300 for a side
        // that is still below 1.
        int w = image.isValid() ? image.getWidth() : dropInt (description, IDs::imageWidth, 0);
        int h = image.isValid() ? image.getHeight() : dropInt (description, IDs::imageHeight, 0);
        const auto frameHeight = dropInt (description, IDs::frameHeight, 0);

        // A filmstrip is shown one frame high, not at the height of the whole strip: a 64 by 6400
        // strip with a frame height of 64 makes a 64 by 64 component. The limits apply afterwards,
        // so a 1000 by 50 image becomes 400 by 50.
        if (isFilmstrip && frameHeight >= 1)
            h = frameHeight;

        w = juce::jlimit (24, 400, w < 1 ? 300 : w);
        h = juce::jlimit (24, 400, h < 1 ? 300 : h);

        auto node =
            createStaticImageNodeForFile (file, canvas.getDesigns().staticImages.size(), 0, at.x, at.y, w, h);
        node.setProperty (IDs::staticImageName, dropImageNameOf (file), nullptr);

        if (isFilmstrip)
        {
            node.setProperty (IDs::frameHeight, frameHeight >= 1 ? frameHeight : h, nullptr);
            node.setProperty (IDs::imageWidth, w, nullptr);
            node.setProperty (IDs::numFrames, juce::jmax (1, dropInt (description, IDs::numFrames, 1)),
                              nullptr);
        }

        // The node is complete before it is appended, and the design is loaded only once the node
        // is in the tree. The component order is refreshed last, when the new design exists.
        canvas.getGuiNode().appendChild (node, nullptr);
        canvas.loadStaticImage (node);
        canvas.refreshComponentOrder();
        finishDrop();
        return;
    }

    if (kind == "BackgroundImage")
    {
        beginUndoTransaction ("Set Background Image");
        auto& gui = canvas.getGuiNode();
        gui.setProperty (IDs::bgImageName, dropImageNameOf (file), dropsUndoManager());
        gui.setProperty (IDs::bgImagePath, file.getFullPathName(), dropsUndoManager());
        gui.setProperty (IDs::bgImageOnOff, true, dropsUndoManager());

        // The canvas takes the image's exact size, without limits, but only if the file can be
        // decoded. The name, path and switch above are set either way, and the old size then
        // stays.
        if (const auto image = SafeImageReader::loadImageFile (file); image.isValid())
        {
            gui.setProperty (IDs::guiW, image.getWidth(), dropsUndoManager());
            gui.setProperty (IDs::guiH, image.getHeight(), dropsUndoManager());
        }

        canvas.loadBackgroundImage();
        canvas.markAdjustedBackgroundDirty();
        canvas.repaint();
    }
}

//==============================================================================
void CanvasDrops::applyFaderImage (juce::ValueTree fader, const juce::var& description,
                                   const juce::File& file)
{
    auto* um = dropsUndoManager();
    const auto imageWidth = dropInt (description, IDs::imageWidth, 0);
    const auto imageHeight = dropInt (description, IDs::imageHeight, 0);

    fader.setProperty (IDs::faderImageName, dropImageNameOf (file), um);
    fader.setProperty (IDs::faderImagePath, file.getFullPathName(), um);

    // A size missing from the description leaves the fader's own size as it is.
    if (imageWidth > 0)
        fader.setProperty (IDs::w, juce::jlimit (18, 180, imageWidth), um);

    // The fader is made five times as high as its image, within limits: 40 gives 200, 10 gives 50
    // and is raised to 64, and 100 gives 500 and is cut to 360.
    if (imageHeight > 0)
        fader.setProperty (IDs::h, juce::jlimit (64, 360, 5 * imageHeight), um);
}

void CanvasDrops::applyMeterFilmstrip (juce::ValueTree meter, const juce::var& description,
                                       const juce::File& file)
{
    auto* um = dropsUndoManager();
    const auto imageWidth = dropInt (description, IDs::imageWidth, 0);
    const auto givenFrameHeight = dropInt (description, IDs::frameHeight, 0);
    // Without a frame height the frames are taken as square. A width of 128 alone therefore gives
    // a frame height of 128 and a 128 by 128 meter; with neither given, both are stored as 0 and
    // the meter keeps its size.
    const auto frameHeight = givenFrameHeight > 0 ? givenFrameHeight : imageWidth;

    meter.setProperty (IDs::stripImageName, dropImageNameOf (file), um);
    meter.setProperty (IDs::stripImagePath, file.getFullPathName(), um);
    meter.setProperty (IDs::imageWidth, imageWidth, um);
    meter.setProperty (IDs::frameHeight, frameHeight, um);
    meter.setProperty (IDs::numFrames, juce::jmax (1, dropInt (description, IDs::numFrames, 1)), um);

    if (imageWidth > 0)
        meter.setProperty (IDs::w, juce::jlimit (48, 420, imageWidth), um);

    if (frameHeight > 0)
        meter.setProperty (IDs::h, juce::jlimit (32, 320, frameHeight), um);
}

// withValue is true only for a knob that the drop has just created. A knob that was already on the
// canvas keeps its value and takes on only the look, the angles and the size.
void CanvasDrops::applyKnobFilmstrip (juce::ValueTree knob, const juce::var& description,
                                      const juce::File& file, const juce::Image& image, bool withValue)
{
    auto* um = dropsUndoManager();
    const auto givenFrameHeight = dropInt (description, IDs::frameHeight, 0);
    const auto givenWidth = dropInt (description, IDs::imageWidth, 0);
    // Without a frame height the frames are square.
    const auto frameHeight = givenFrameHeight > 0 ? givenFrameHeight : image.getWidth();

    knob.setProperty (IDs::stripImageName, dropImageNameOf (file), um);
    knob.setProperty (IDs::stripImagePath, file.getFullPathName(), um);
    knob.setProperty (IDs::imageWidth, givenWidth > 0 ? givenWidth : image.getWidth(), um);
    knob.setProperty (IDs::frameHeight, frameHeight, um);
    knob.setProperty (IDs::numFrames, juce::jmax (1, dropInt (description, IDs::numFrames, 1)), um);
    // The defaults run from -135 through a sweep of 270 to +135, so the range is symmetrical about
    // 0.
    knob.setProperty (IDs::rotaryStartAngle, dropDouble (description, IDs::rotaryStartAngle, -135.0), um);
    knob.setProperty (IDs::rotarySweepAngle, dropDouble (description, IDs::rotarySweepAngle, 270.0), um);
    knob.setProperty (IDs::knobMotionMode,
                      description.getProperty (IDs::knobMotionMode, "filmstrip").toString(), um);

    // The fallback of -1 marks a description without a value and fails the test for 0 or more. A
    // value above 1 is cut to 1.
    if (const auto value = dropDouble (description, IDs::componentValue, -1.0); withValue && value >= 0.0)
        knob.setProperty (IDs::componentValue, juce::jlimit (0.0, 1.0, value), um);

    // Both sides take the frame height, so the knob is square even when its frames are not.
    knob.setProperty (IDs::w, frameHeight, um);
    knob.setProperty (IDs::h, frameHeight, um);
}

//==============================================================================
void CanvasDrops::addCaptionLabel (int x, int y, int w, int h, double fontHeight, const juce::String& text)
{
    auto node = createLabelNode (canvas.getDesigns().labels.size(), 0, x, y, canvas.getWidth(),
                                 canvas.getHeight(), fontHeight, text);
    // The requested size is written over the one createLabelNode gave the node, before the node
    // joins the tree.
    node.setProperty (IDs::w, w, nullptr);
    node.setProperty (IDs::h, h, nullptr);
    appendLabel (node, text + " Label");
}

void CanvasDrops::appendLabel (juce::ValueTree node, const juce::String& layerName)
{
    // The layer is made before the node is appended, so the label enters the tree already knowing
    // its layer. If no layer id comes back, the label is added without one.
    if (const auto layerId = canvas.addLayer (layerName); layerId.isNotEmpty())
        node.setProperty (IDs::layerID, layerId, nullptr);

    canvas.getGuiNode().appendChild (node, nullptr);
    canvas.loadLabel (node);
    canvas.refreshComponentOrder();
}

void CanvasDrops::linkToParameter (juce::ValueTree node, const juce::String& parameterId,
                                   const juce::String& transactionName, bool& transactionBegun)
{
    // Returning before the transaction is begun means an id that cannot be linked starts no undo
    // step, and the flag stays false for the caller's next control.
    if (! isDropLinkableParameterId (parameterId))
        return;

    if (! transactionBegun)
    {
        beginUndoTransaction (transactionName);
        transactionBegun = true;
    }

    node.setProperty (IDs::linkID, parameterId, dropsUndoManager());
}

// Relies on new nodes being appended at the end. With 5 children before the add, it looks at the
// last child first and stops at index 5, so an older component is never returned; the result is
// invalid if no component was added.
juce::ValueTree CanvasDrops::findComponentAddedSince (int childCountBefore) const
{
    const auto& gui = canvas.getGuiNode();

    // An add may also have created the LAYERS node; that is not the component.
    for (int i = gui.getNumChildren(); --i >= juce::jmax (0, childCountBefore);)
        if (const auto child = gui.getChild (i); GUIView::isComponentNode (child))
            return child;

    return {};
}

// Returns the node rather than its design, so that callers can set properties on it. Of
// overlapping designs of the type, the one whose node comes last in the tree wins, and nodes
// without a design are passed over.
juce::ValueTree CanvasDrops::findDesignNodeAt (const juce::Identifier& type, juce::Point<int> at) const
{
    const auto& gui = canvas.getGuiNode();

    for (int i = gui.getNumChildren(); --i >= 0;)
    {
        const auto child = gui.getChild (i);

        if (! child.hasType (type))
            continue;

        if (const auto* design = canvas.getDesigns().findDesignForNode (child);
            design != nullptr && design->getBounds().contains (at))
            return child;
    }

    return {};
}

// Lays the canvas out again explicitly, because adding or restyling a child does not change the
// canvas's own size and so would not trigger resized by itself.
void CanvasDrops::finishDrop()
{
    canvas.resized();
    canvas.repaint();
}
