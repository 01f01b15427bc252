/*
 * Makes a project's GUI subtree self-contained before it is written or exported.
 * prepareStateForSave gives components their tab and panel references by geometry, embeds the
 * fonts, then walks the components and has their images loaded, scaled, encoded and stored in the
 * IMAGES node. That node is both the destination of new encodings and the source of fallback data
 * when an image file cannot be loaded, so an old entry is removed only once its replacement has
 * been encoded. The property changes made here pass no undo manager.
 */
#include "Common/Services/SavePreparation.h"

#include "Common/Services/ImageEncoding.h"
#include "Common/Services/QuietProjectWrites.h"
#include "GUI/SafeImageReader.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/EmbeddedImageNames.h"
#include "Parameters/FontLibrary.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

#include <cmath>
#include <vector>

namespace
{
const juce::Identifier widthId{ "width" };
const juce::Identifier heightId{ "height" };

int intProperty (const juce::ValueTree& node, const juce::Identifier& name)
{
    return (int) node.getProperty (name, 0);
}

// Prefers `w` whenever the node has it, even when its value is 0, and reads `width` only
// otherwise. A node with neither counts as 0 wide.
int nodeWidth (const juce::ValueTree& node)
{
    return intProperty (node, node.hasProperty (IDs::w) ? IDs::w : widthId);
}

int nodeHeight (const juce::ValueTree& node)
{
    return intProperty (node, node.hasProperty (IDs::h) ? IDs::h : heightId);
}

juce::Rectangle<int> nodeBounds (const juce::ValueTree& node)
{
    return { intProperty (node, IDs::x), intProperty (node, IDs::y), nodeWidth (node), nodeHeight (node) };
}

// Integer halves: a node at x 10 with width 25 has its centre at 10 + 12 = 22.
juce::Point<int> nodeCentre (const juce::ValueTree& node)
{
    return { intProperty (node, IDs::x) + nodeWidth (node) / 2,
             intProperty (node, IDs::y) + nodeHeight (node) / 2 };
}

bool isPanel (const juce::ValueTree& node)
{
    const auto type = node.getType().toString();
    return type.equalsIgnoreCase ("PanelContainer") || type.equalsIgnoreCase ("Panel");
}

// The file a stored image path stands for: the path itself when a file is there, else what the
// asset search finds. When neither exists, the stored absolute path (so that logs name it).
juce::File sourceFileForPath (const juce::String& path)
{
    if (path.isEmpty())
        return {};

    if (juce::File::isAbsolutePath (path))
        if (const juce::File file (path); file.existsAsFile())
            return file;

    if (auto resolved = resolveAssetFile (path, FileNameMatch::ignoringCase); resolved.existsAsFile())
        return resolved;

    // A relative path must not reach the juce::File constructor, which expects an absolute one, so
    // an unresolved relative path gives an empty File. Callers see that as a missing file.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

// A file that fails to load gives way to the copy embedded earlier, when there is one.
juce::Image loadImageOrFallback (const juce::File& sourceFile, const juce::String& imageName,
                                 const juce::ValueTree& fallbackImages, const juce::String& recoveredMessage)
{
    // The result is invalid when neither the file nor the embedded copy can be decoded, so callers
    // have to test it before using its size.
    auto image = sourceFile.existsAsFile() ? SafeImageReader::loadImageFile (sourceFile) : juce::Image();

    if (! image.isValid())
    {
        const auto fallback = findEmbeddedImage (fallbackImages, imageName);
        const auto data = fallback.getProperty (IDs::imageData).toString();

        if (data.isNotEmpty())
        {
            image = decodeImageData (data);

            if (image.isValid())
                juce::Logger::writeToLog (recoveredMessage + imageName);
        }
    }

    return image;
}

// A ValueTree passed by value still refers to the caller's data, so the change shows up in the
// project. Without `replace` no search for an older entry is made; the caller must already know
// that none exists, or two nodes would share one key.
void storeImageNode (juce::ValueTree images, const juce::String& imageName, float scale,
                     const juce::String& imageData, bool replace)
{
    // Nothing encoded, nothing replaced: the copy embedded before stays.
    if (imageData.isEmpty())
        return;

    juce::ValueTree node (getEmbeddedImageKey (imageName));
    node.setProperty (IDs::imageScale, (double) scale, nullptr);
    node.setProperty (IDs::imageData, imageData, nullptr);

    // Removing the old node before appending leaves a single entry for the lookup by name to find.
    if (replace)
        if (auto previous = findEmbeddedImage (images, imageName); previous.isValid())
            images.removeChild (previous, nullptr);

    images.appendChild (node, nullptr);
}

struct TabbedContainer
{
    juce::Rectangle<int> bounds;
    int activeTabIndex = 0;
    juce::StringArray tabIds;
};

struct PanelArea
{
    juce::Rectangle<int> bounds;
    juce::String panelId;
};

// Sets parentTabId on components that name neither a tab nor a panel but whose centre lies in a
// tabbed container. The first pass collects the containers, so a component may come before its
// container in the tree. The second pass depends on child order, because the running tab id
// carries over from one component to the next.
void assignParentTabs (juce::ValueTree gui)
{
    std::vector<TabbedContainer> containers;

    for (const auto& child : gui)
    {
        if (! child.hasType (IDs::TABBEDCONTAINER))
            continue;

        TabbedContainer container;
        container.bounds = nodeBounds (child);
        container.activeTabIndex = intProperty (child, IDs::activeTabIndex);

        for (const auto& tab : child.getChildWithName (IDs::TABS))
            container.tabIds.add (tab.getProperty (IDs::tabId).toString());

        containers.push_back (container);
    }

    if (containers.empty())
        return;

    // Components follow the tab of the component before them, so a page's controls stay together.
    juce::String runningTabId;

    for (auto child : gui)
    {
        if (isGuiBookkeepingNode (child))
            continue;

        // A new container ends the run, so a tab id seen before it does not spill over to the
        // components after it.
        if (child.hasType (IDs::TABBEDCONTAINER) || child.getType().toString() == "PanelContainer")
        {
            runningTabId.clear();
            continue;
        }

        if (const auto tab = child.getProperty (IDs::parentTabId).toString(); tab.isNotEmpty())
        {
            runningTabId = tab;
            continue;
        }

        // The panel's id takes the running slot. Unless the holder has a tab of the same id, the
        // next unassigned component inside it therefore falls back to the active tab.
        if (const auto panel = child.getProperty (IDs::parentPanelId).toString(); panel.isNotEmpty())
        {
            runningTabId = panel;
            continue;
        }

        const auto centre = nodeCentre (child);
        const TabbedContainer* holder = nullptr;

        for (const auto& container : containers)
        {
            // Containers without tabs are passed over, which keeps the index range below from
            // being empty. Where containers overlap, the first in child order wins.
            if (! container.tabIds.isEmpty() && container.bounds.contains (centre))
            {
                holder = &container;
                break;
            }
        }

        if (holder == nullptr)
            continue;

        // A running id is kept only when it belongs to this holder. Otherwise the active tab is
        // taken, with its stored index clamped: for three tabs, index 7 gives the third and -1 the
        // first.
        if (runningTabId.isEmpty() || ! holder->tabIds.contains (runningTabId))
            runningTabId =
                holder->tabIds[juce::jlimit (0, holder->tabIds.size() - 1, holder->activeTabIndex)];

        child.setProperty (IDs::parentTabId, runningTabId, nullptr);
    }
}

// Sets parentPanelId on components that have none, choosing the smallest panel around their centre
// so that nested panels resolve to the innermost. With a 400 x 300 panel (area 120000) around a
// 100 x 50 one (area 5000), a centre inside both goes to the second. Panels and tabbed containers
// themselves get no parent here.
void assignParentPanels (juce::ValueTree gui)
{
    std::vector<PanelArea> panels;

    for (const auto& child : gui)
    {
        const auto panelId = child.getProperty (IDs::panelId).toString();
        const auto bounds = nodeBounds (child);

        if (isPanel (child) && panelId.isNotEmpty() && bounds.getWidth() > 0 && bounds.getHeight() > 0)
            panels.push_back ({ bounds, panelId });
    }

    for (auto child : gui)
    {
        if (isPanel (child) || child.hasType (IDs::TABBEDCONTAINER) || isGuiBookkeepingNode (child) ||
            child.getProperty (IDs::parentPanelId).toString().isNotEmpty())
            continue;

        const auto centre = nodeCentre (child);
        const auto ownPanelId = child.getProperty (IDs::panelId).toString();
        // Points into `panels`, which must not grow during this pass, or the pointer would dangle.
        const PanelArea* smallest = nullptr;

        for (const auto& panel : panels)
        {
            // A component carrying a panel's own id is not made a child of that panel.
            if (! panel.bounds.contains (centre) || panel.panelId == ownPanelId)
                continue;

            // Areas as 64 bits: two large panels must not wrap round.
            const auto area = (juce::int64) panel.bounds.getWidth() * panel.bounds.getHeight();

            // The strict comparison keeps the earlier panel when two areas are equal.
            if (smallest == nullptr ||
                area < (juce::int64) smallest->bounds.getWidth() * smallest->bounds.getHeight())
                smallest = &panel;
        }

        if (smallest != nullptr)
            child.setProperty (IDs::parentPanelId, smallest->panelId, nullptr);
    }
}

struct ImageProperties
{
    juce::Identifier path, name;
};

// Tells which properties of a component type name its images and how they are scaled: by width
// unless `scaleByHeight` is set, and with frame rounding when `filmstrip` is.
struct ImageKind
{
    juce::Identifier type;
    std::vector<ImageProperties> images;
    bool filmstrip = false, scaleByHeight = false;
};

// Built on the first call, so the identifiers are read then and not during static initialisation.
const std::vector<ImageKind>& imageKinds()
{
    static const std::vector<ImageKind> kinds{
        { IDs::KNOB, { { IDs::stripImagePath, IDs::stripImageName } }, true, false },
        { IDs::VUMETER, { { IDs::stripImagePath, IDs::stripImageName } }, true, false },
        { IDs::FADER, { { IDs::faderImagePath, IDs::faderImageName } }, false, false },
        { IDs::BUTTON,
          { { IDs::onImagePath, IDs::onImageName }, { IDs::offImagePath, IDs::offImageName } },
          false,
          false },
        { IDs::METER,
          { { IDs::onImagePath, IDs::onImageName }, { IDs::offImagePath, IDs::offImageName } },
          false,
          false },
        { IDs::MIDIMETER,
          { { IDs::onImagePath, IDs::onImageName }, { IDs::offImagePath, IDs::offImageName } },
          false,
          false },
        { IDs::DRUMPAD, { { IDs::drumImagePath, IDs::drumImageName } }, false, true },
        { IDs::STATICIMAGE, { { IDs::staticImagePath, IDs::staticImageName } }, false, false },
    };

    return kinds;
}
} // namespace

//==============================================================================
void prepareStateForSave (juce::ValueTree projectState)
{
    // What a save or an export embeds is taken from the design as it stands.
    const QuietProjectWrites quiet;
    auto gui = projectState.getChildWithName (IDs::GUI);
    if (! gui.isValid())
        return;

    // Tabs have to come before panels: assignParentTabs skips a component that already has a
    // parentPanelId, so in the other order a component inside both would get no tab.
    assignParentTabs (gui);
    assignParentPanels (gui);

    FontLibrary::getAssets().embedFontsInState (gui);

    auto images = gui.getOrCreateChildWithName (IDs::IMAGES, nullptr);

    if (const auto bgName = gui.getProperty (IDs::bgImageName).toString(); bgName.isNotEmpty())
    {
        const auto embedded = findEmbeddedImage (images, bgName);

        // A background copy that still decodes is kept without looking at the file; only a missing
        // or undecodable one is encoded again.
        if (! (embedded.isValid() && decodeEmbeddedImage (embedded).isValid()))
        {
            const auto bgPath = gui.getProperty (IDs::bgImagePath).toString();
            saveBase64BackgroundImage (sourceFileForPath (bgPath), bgName, images);
        }
    }

    embedComponentImages (gui, projectState, images);
}

void embedComponentImages (juce::ValueTree node, juce::ValueTree projectState, juce::ValueTree fallbackImages)
{
    for (const auto& kind : imageKinds())
    {
        if (! node.hasType (kind.type))
            continue;

        for (const auto& image : kind.images)
            embedComponentImage (node.getProperty (image.path).toString(),
                                 node.getProperty (image.name).toString(), node, kind.filmstrip,
                                 kind.scaleByHeight, fallbackImages);
        // A node has one type, so no later kind can match.
        break;
    }

    // Leaving out IMAGES keeps the walk away from the nodes that embedding adds and removes while
    // the children are being iterated.
    for (auto child : node)
        if (! child.hasType (IDs::IMAGES) && ! child.hasType (IDs::LAYERS))
            embedComponentImages (child, projectState, fallbackImages);
}

// Controls that share an image name share one embedded copy, which has to be large enough for the
// largest of them. The first control stores it and a later, larger one replaces it.
void embedComponentImage (const juce::String& sourcePath, const juce::String& imageName,
                          juce::ValueTree componentNode, bool filmstrip, bool scaleByHeight,
                          juce::ValueTree fallbackImages)
{
    // A node cannot be named by an empty name: a control without an image name has nothing to embed.
    if (imageName.isEmpty())
        return;

    const auto sourceFile = sourceFileForPath (sourcePath);

    if (const auto embedded = findEmbeddedImage (fallbackImages, imageName); embedded.isValid())
    {
        const auto image = decodeEmbeddedImage (embedded);

        // A 64 x 64 copy stays for a 48 x 48 control but is encoded again for one of 100 x 64. A
        // copy that cannot be decoded measures 0 x 0, so a control with a positive width or height
        // replaces it too.
        if (image.getWidth() < nodeWidth (componentNode) || image.getHeight() < nodeHeight (componentNode))
            saveBase64Image (sourceFile, imageName, componentNode, true, filmstrip, scaleByHeight,
                             fallbackImages);

        return;
    }

    saveBase64Image (sourceFile, imageName, componentNode, false, filmstrip, scaleByHeight, fallbackImages);
}

void saveBase64Image (const juce::File& sourceFile, const juce::String& imageName,
                      juce::ValueTree componentNode, bool replace, bool filmstrip, bool scaleByHeight,
                      juce::ValueTree images)
{
    if (imageName.isEmpty() || ! images.isValid())
        return;

    const auto image =
        loadImageOrFallback (sourceFile, imageName, images,
                             "MainComponent: saveBase64Image RECOVERED - Using fallback data for: ");

    // On failure IMAGES is left as it was, so an earlier entry of that name survives.
    if (! image.isValid())
    {
        juce::Logger::writeToLog (
            "MainComponent: saveBase64Image FAILED - File not found or invalid, and no fallback: " +
            sourceFile.getFullPathName());
        return;
    }

    juce::Logger::writeToLog ("MainComponent: saveBase64Image SUCCESS - Loading: " +
                              sourceFile.getFileName());

    const auto targetWidth = (float) nodeWidth (componentNode);
    const auto targetHeight = (float) nodeHeight (componentNode);
    float scale;

    if (filmstrip)
    {
        // The control's width shows one frame's width, and the frames lie below one another, so
        // the strip's width sets the scale.
        scale = targetWidth / (float) image.getWidth();

        // Every frame gets a whole number of pixels, or the strip drifts against its frame grid.
        if (const auto frameHeight = intProperty (componentNode, IDs::frameHeight); frameHeight > 0)
        {
            // With a strip 100 wide, a control 50 wide and a frame height of 75, the scale 0.5
            // would give frames of 37.5 pixels. That rounds to 38, and the scale becomes 38 / 75.
            // The lower limit of 1 keeps tiny controls from getting frames of no height.
            const auto framePixels = juce::jmax (1L, std::lround ((float) frameHeight * scale));
            scale = (float) framePixels / (float) frameHeight;
        }
    }
    else if (scaleByHeight)
    {
        // Only the height counts here: a 200 x 100 image on a control 50 high gets scale 0.5 and
        // becomes 100 x 50, whatever the control's width.
        scale = targetHeight / (float) image.getHeight();
    }
    else
    {
        scale = targetWidth / (float) image.getWidth();
    }

    // At least one pixel each way: an image of no size could not be encoded at all.
    const auto width = juce::jmax (1, (int) ((float) image.getWidth() * scale));
    const auto height = juce::jmax (1, (int) ((float) image.getHeight() * scale));
    const auto scaled = image.rescaled (width, height, juce::Graphics::mediumResamplingQuality);

    // The scale is stored beside the data as calculated, before width and height were cut to whole
    // pixels.
    storeImageNode (images, imageName, scale, imageFileToBase64 (scaled, sourceFile), replace);
}

void saveBase64BackgroundImage (const juce::File& sourceFile, const juce::String& imageName,
                                juce::ValueTree images)
{
    if (imageName.isEmpty() || ! images.isValid())
        return;

    const auto image = loadImageOrFallback (
        sourceFile, imageName, images,
        "MainComponent: saveBase64BackgroundImage RECOVERED - Using fallback data for: ");

    if (! image.isValid())
    {
        juce::Logger::writeToLog ("MainComponent: saveBase64BackgroundImage FAILED - File not found: " +
                                  sourceFile.getFullPathName());
        return;
    }

    // The pixels keep their full size, so the stored scale is 1.
    storeImageNode (images, imageName, 1.0f, imageFileToBase64 (image, sourceFile), true);
}
