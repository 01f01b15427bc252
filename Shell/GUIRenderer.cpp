/*
 * Turns a GUI ValueTree into JUCE components and keeps them placed as the renderer changes size.
 * Loading walks the root's children, hands each node to the loader for its type, and stores pairs
 * of node and component from which resized computes every placement again. The preset and
 * expansion browsers are made once in the constructor and survive rebuild, which fetches the tree
 * anew, clears the loaded components and loads again. Node bounds are in design coordinates of the
 * whole GUI, so they are scaled first and then converted for nested parents.
 */
#include "GUIRenderer.h"

#include "ExportPresetBrowser.h"
#include "ExportedPluginProcessor.h"
#include "GUI/GuiLayoutTree.h"
#include "GUI/SafeImageReader.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/GranularVisualNames.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "PluginExpansionBrowser.h"
#include "RendererContainerLoaders.h"
#include "RendererDropDowns.h"
#include "RendererMeterLoaders.h"
#include "RuntimeViews.h"

#include <cmath>

namespace
{

bool isTabType (const juce::ValueTree& node)
{
    const auto type = node.getType().toString();
    return node.hasType (IDs::TABBEDCONTAINER) || type.equalsIgnoreCase ("Tabs") ||
           type.equalsIgnoreCase ("Tab") || type.equalsIgnoreCase ("TabbedContainer");
}

bool isPanelType (const juce::ValueTree& node)
{
    const auto type = node.getType().toString();
    return type.equalsIgnoreCase ("Panel") || type.equalsIgnoreCase ("PanelContainer");
}

// Rounds halves away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where floor (x + 0.5)
// alone would give -2. Scaled positions left of or above the origin therefore mirror those on the
// other side.
int roundHalfAway (double x) { return (int) (x < 0.0 ? -std::floor (-x + 0.5) : std::floor (x + 0.5)); }

} // namespace

//==============================================================================
juce::Rectangle<int> readNodeBounds (const juce::ValueTree& node)
{
    // The short names win over width and height when a node has both; a node with neither gets
    // size 0.
    const auto w = node.hasProperty (IDs::w) ? node.getProperty (IDs::w) : node.getProperty (IDs::width, 0);
    const auto h = node.hasProperty (IDs::h) ? node.getProperty (IDs::h) : node.getProperty (IDs::height, 0);
    return { (int) node.getProperty (IDs::x, 0), (int) node.getProperty (IDs::y, 0), (int) w, (int) h };
}

juce::String translateLegacyLinkId (const juce::String& id)
{
    // Only ids made purely of digits are legacy ids. Nine digits is the longest length that always
    // fits a 32-bit int, so longer ones are returned as they came.
    if (id.isEmpty() || ! id.containsOnly ("0123456789") || id.length() > 9)
        return id;

    const int n = id.getIntValue();
    const auto& name = getLegacyLinkIdName (n);
    if (name.isEmpty())
        return id;

    // The legacy name counts only if it is still the display name of a preset parameter; otherwise
    // the caller gets the numeric id back unchanged.
    for (int i = 0; i < kPresetParameterCount; ++i)
        if (getParameterDisplayName (i) == name)
            return name;

    return id;
}

juce::String resolveLinkId (const juce::String& linkId)
{
    if (linkId.isEmpty())
        return {};
    return canonicalParameterId (linkId);
}

juce::Image loadImageFromPathProperty (const juce::ValueTree& node, const juce::Identifier& property)
{
    // An empty path, a missing file or a failed load all end in an invalid image, so callers have
    // to test isValid before using the result.
    const auto stored = node.getProperty (property).toString();
    if (stored.isEmpty())
        return {};

    const auto file = resolveAssetFile (stored);
    if (! file.existsAsFile())
        return {};

    return SafeImageReader::loadImageFile (file);
}

bool isGranularVisualAllowed (const juce::ValueTree& node, const juce::ValueTree& guiRoot)
{
    // The author's flag on the node is enough by itself. A visual that came from a template also
    // needs permission from the GUI root, so an invalid root refuses it.
    if ((bool) node.getProperty (IDs::authorExplicitGranularVisual, false))
        return true;

    return (bool) node.getProperty (IDs::templateGranularVisual, false) && guiRoot.isValid() &&
           (bool) guiRoot.getProperty (IDs::allowTemplateGranularVisuals, false);
}

juce::File getExportCrashBreadcrumbFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kavrino")
        .getChildFile ("Logs")
        .getChildFile ("KavrinoExportCrash.txt");
}

void writeExportCrashBreadcrumb (const juce::String& message)
{
    // Opened and closed per line, so the last step before a host crash is on disk.
    const auto file = getExportCrashBreadcrumbFile();
    if (! file.getParentDirectory().createDirectory())
        return;

    // JUCE opens an existing file positioned at its end, so each message is added after the
    // earlier ones.
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return;

    out.writeText (juce::Time::getCurrentTime().toString (true, true, true, true) + " - " + message + "\r\n",
                   false, false, nullptr);
}

//==============================================================================
GUIRenderer::GUIRenderer (ExportedPluginProcessor& p, const juce::ValueTree& guiRoot)
    : processor (p)
    , tree (guiRoot)
    , dropDowns (std::make_unique<RendererDropDowns> (*this, p))
    , runtimeViews (std::make_unique<RuntimeViews> (*this, p))
    , meterLoaders (std::make_unique<RendererMeterLoaders> (*this))
    , containerLoaders (std::make_unique<RendererContainerLoaders> (*this))
{
    writeExportCrashBreadcrumb ("GUIRenderer Constructor Starting");

    writeExportCrashBreadcrumb ("Creating preset browser");
    presetBrowser = std::make_unique<ExportPresetBrowser> (processor);
    presetBrowser->setAlwaysOnTop (true);
    presetBrowser->applyStyle (tree.getChildWithName (IDs::DIALOGSTYLES), {});
    // The work is posted to the message loop, so the browser's own call returns before the
    // renderer refreshes. The renderer may be deleted in between, hence the weak reference, tested
    // again when the message runs. The name is captured by value for the same reason.
    presetBrowser->onPresetLoaded =
        [weak = juce::WeakReference<GUIRenderer> (this)] (const juce::String& name)
    {
        juce::MessageManager::callAsync (
            [weak, name]
            {
                if (auto* renderer = weak.get())
                {
                    renderer->refreshFromProcessor();
                    renderer->syncPresetSelectors (name);
                    renderer->updateVisibility();
                    renderer->keepBrowsersOnTop();
                    renderer->repaint();
                }
            });
    };
    // This callback runs directly and holds a plain this, so the destructor has to clear it before
    // tearing the renderer down. Rebuilding from inside the browser's call is possible because
    // rebuild leaves the browser object itself alone.
    presetBrowser->onPresetListChanged = [this]
    {
        // A rebuild may hide the browser (its ASSETBROWSER node does); it stays open here.
        const bool wasShown = presetBrowser->isVisible();
        rebuild (false);

        if (wasShown && presetBrowser != nullptr)
        {
            presetBrowser->setVisible (true);
            presetBrowser->setAlwaysOnTop (true);
            presetBrowser->toFront (true);
        }
    };
    addChildComponent (*presetBrowser);

    writeExportCrashBreadcrumb ("Creating expansion browser");
    {
        auto browser = std::make_unique<PluginExpansionBrowser> (processor);
        browser->setAlwaysOnTop (true);
        // Deferred like the preset callback, so that the rebuild starts only after the browser has
        // finished its own selection handling; the SafePointer turns null if the renderer goes
        // first.
        browser->onExpansionSelected = [safe = juce::Component::SafePointer<GUIRenderer> (this)]
        {
            juce::MessageManager::callAsync (
                [safe]
                {
                    if (safe != nullptr)
                        safe->rebuild (true);
                });
        };
        addChildComponent (*browser);
        expansionBrowser = std::move (browser);
    }

    processor.addChangeListener (this);

    if (tree.isValid())
    {
        // Components have to exist before refreshFromProcessor can bring them in line with the
        // processor. With an invalid tree the renderer stays empty until rebuild supplies one.
        loadBackgroundImage();
        loadAllComponents();
        refreshFromProcessor();
    }

    // Integer division gives 33 ms, a little over 30 ticks a second.
    startTimer (1000 / 30);
    writeExportCrashBreadcrumb ("GUIRenderer Constructor Finished");
}

GUIRenderer::~GUIRenderer()
{
    // The sources of callbacks are cut off first: the change listener, the timer, then the browser
    // callbacks. Otherwise one of them could reach components that are already being taken apart
    // below.
    processor.removeChangeListener (this);
    stopTimer();

    if (presetBrowser != nullptr)
    {
        presetBrowser->onPresetLoaded = nullptr;
        presetBrowser->onPresetListChanged = nullptr;
        presetBrowser->setVisible (false);
    }
    if (expansionBrowser != nullptr)
        expansionBrowser->setVisible (false);

    clearComponents();
    expansionBrowser.reset();
    presetBrowser.reset();
    backgroundImage.reset();
    tree = {};
}

//==============================================================================
int GUIRenderer::getDesignWidth() const
{
    // guiW is preferred over width. With neither, the current width stands in, so horizontal
    // positions are not scaled.
    if (tree.hasProperty (IDs::guiW))
        return (int) tree.getProperty (IDs::guiW);
    return (int) tree.getProperty (IDs::width, getWidth());
}

int GUIRenderer::getDesignHeight() const
{
    if (tree.hasProperty (IDs::guiH))
        return (int) tree.getProperty (IDs::guiH);
    return (int) tree.getProperty (IDs::height, getHeight());
}

void GUIRenderer::loadBackgroundImage()
{
    backgroundImage.reset();

    if (! tree.isValid() || ! (bool) tree.getProperty (IDs::bgImageOnOff, false))
        return;

    const auto name = tree.getProperty (IDs::bgImageName).toString();
    if (name.isEmpty())
        return;

    juce::Image image;
    // An image the processor knows by name takes precedence. The stored path is tried only when
    // the name is not found, not when the named entry holds an invalid image.
    if (const auto* named = processor.findImage (name))
        image = named->image;
    else
        image = loadImageFromPathProperty (tree, IDs::bgImagePath);

    if (! image.isValid())
        return;

    if ((bool) tree.getProperty (IDs::hueSaturationOn, false))
    {
        image = image.createCopy(); // the processor's image list stays as loaded
        applyHueSaturation (image, (float) tree.getProperty (IDs::hue, 50),
                            (float) tree.getProperty (IDs::saturation, 50),
                            (float) tree.getProperty (IDs::lightness, 0));
    }

    backgroundImage = std::make_unique<juce::Image> (image);
}

void GUIRenderer::paint (juce::Graphics& g)
{
    if (! tree.isValid())
    {
        g.fillAll (juce::Colours::black);
        return;
    }

    g.fillAll (readColourProperty (tree, IDs::bgColor, juce::Colour (0xff000000)));

    // The switch is read again on each paint, so turning it off hides a loaded image at once.
    // Turning it on shows nothing new until loadBackgroundImage has run, since that skips loading
    // while the switch is off. The image is stretched over the whole renderer without keeping its
    // proportions.
    if (backgroundImage != nullptr && backgroundImage->isValid() &&
        (bool) tree.getProperty (IDs::bgImageOnOff, false))
        g.drawImage (*backgroundImage, 0, 0, getWidth(), getHeight(), 0, 0, backgroundImage->getWidth(),
                     backgroundImage->getHeight());
}

void GUIRenderer::paintOverChildren (juce::Graphics&) {}

//==============================================================================
void GUIRenderer::loadAllComponents()
{
    if (! tree.isValid())
        return;

    // This empties only the lookup maps. Registrations and components stay, so a second load has
    // to go through clearComponents first, as rebuild does, or the GUI would hold everything
    // twice.
    clearLoadMaps();

    // Tabs and panels first, so their ids are in the container map before the controls that name them.
    for (const auto& child : tree)
        if (isTabType (child))
            loadComponent (child);

    for (const auto& child : tree)
        if (isPanelType (child))
            loadComponent (child);

    for (const auto& child : tree)
        if (! isTabType (child) && ! isPanelType (child))
            loadComponent (child);

    // These passes act on the whole set of components and so wait until the last one is loaded.
    // The browsers are raised at the end, above the newly added children.
    applyLayerVisibility();
    updateGranularVisuals();
    updateVisibility();
    keepBrowsersOnTop();
}

void GUIRenderer::loadComponent (const juce::ValueTree& node)
{
    writeExportCrashBreadcrumb ("Creating component of type: " + node.getType().toString());

    // Tested before the type dispatch, so a granular visual that is refused ends here and cannot
    // be picked up by one of the ordinary loaders.
    if (isGranularVisualNode (node))
    {
        if (isGranularVisualAllowed (node, tree))
        {
            runtimeViews->loadGranularVisual (node);
        }
        else
        {
            writeExportCrashBreadcrumb ("Skipping unowned granular visual export");
        }
        return;
    }

    const auto& type = node.getType();

    // The types named here are matched first. The container loaders are asked only when the meter
    // loaders return false for the node.
    if (type == IDs::KNOB)
        loadKnob (node);
    else if (type == IDs::FADER)
        loadFader (node);
    else if (type == IDs::BUTTON)
        loadButton (node);
    else if (type == IDs::LABEL)
        loadLabel (node);
    else if (type == IDs::DROPDOWN)
        loadDropDown (node);
    else if (type == IDs::VisualEQ)
        runtimeViews->loadVisualEQ (node);
    else if (type == IDs::StepSequencer)
        runtimeViews->loadStepSequencer (node);
    else if (meterLoaders->load (node) || containerLoaders->load (node))
        return;
    // Any other type creates nothing.
}

void GUIRenderer::loadDropDown (const juce::ValueTree& node) { dropDowns->loadDropDown (node); }

void GUIRenderer::registerComponent (juce::Component* component, const juce::ValueTree& node)
{
    if (component == nullptr)
        return;

    // The pair is what lets resized place the component again. A ValueTree is a shared handle, so
    // bounds changed later in the same node take effect at the next layout.
    registrations.push_back ({ node, component });
    applyNodeBounds (component, node);
}

void GUIRenderer::attachToParent (juce::Component* component, const juce::ValueTree& node)
{
    if (component == nullptr)
        return;

    juce::Component* parent = this;
    const auto parentId = node.getProperty (IDs::parentPanelId).toString();

    // An unknown or empty parent id leaves the component directly on the renderer, and so does an
    // id that leads back to the component itself, which cannot be its own parent. The container
    // therefore has to be in the map before its children are attached.
    if (parentId.isNotEmpty())
        if (const auto it = containers.find (parentId);
            it != containers.end() && it->second != nullptr && it->second != component)
            parent = it->second;

    parent->addAndMakeVisible (component);
    // Bounds are applied after adding, because applyNodeBounds needs the actual parent to convert
    // the coordinates.
    applyNodeBounds (component, node);
}

juce::Rectangle<int> GUIRenderer::scaleDesignBounds (juce::Rectangle<int> r) const
{
    // Converts design coordinates to the current size. For a design of 800 x 600 shown at 1200 x
    // 900 both factors are 1.5, so a width of 101 becomes 151.5 and rounds to 152, and an x of -5
    // becomes -8. Design sizes below 2 count as 1, which keeps the divisions away from zero.
    int designW = getDesignWidth(), designH = getDesignHeight();
    if (designW < 2)
        designW = 1;
    if (designH < 2)
        designH = 1;

    // Before the renderer has a size, the design size is used, giving a factor of 1 instead of
    // collapsing everything to nothing.
    const int currentW = getWidth() > 0 ? getWidth() : designW;
    const int currentH = getHeight() > 0 ? getHeight() : designH;

    if (currentW == designW && currentH == designH)
        return r;

    const double fx = (double) currentW / designW, fy = (double) currentH / designH;
    int w = roundHalfAway (r.getWidth() * fx), h = roundHalfAway (r.getHeight() * fy);
    if (w < 2)
        w = 1;
    if (h < 2)
        h = 1;

    return { roundHalfAway (r.getX() * fx), roundHalfAway (r.getY() * fy), w, h };
}

void GUIRenderer::applyNodeBounds (juce::Component* component, const juce::ValueTree& node)
{
    if (component == nullptr)
        return;

    auto r = scaleDesignBounds (readNodeBounds (node));

    // Node positions are relative to the whole GUI even for controls inside a panel, so a nested
    // component needs them in its parent's space. The result depends on where the parent lies at
    // this moment.
    if (auto* parent = component->getParentComponent(); parent != nullptr && parent != this)
        r = parent->getLocalArea (this, r);

    component->setBounds (r);

    if (auto* label = dynamic_cast<juce::Label*> (component))
    {
        double designH = node.hasProperty (IDs::h)        ? (double) node.getProperty (IDs::h)
                         : node.hasProperty (IDs::height) ? (double) node.getProperty (IDs::height)
                                                          : (double) r.getHeight();
        if (designH < 2.0)
            designH = 1.0;

        // The font follows the label's height: a label designed 20 high and shown 30 high has
        // ratio 1.5, so a fontHeight of 14 becomes 21. Both limits keep text usable at extreme
        // sizes.
        const auto ratio = juce::jlimit (0.2, 3.0, r.getHeight() / designH);
        const auto height =
            juce::jlimit (4.0, 200.0, ratio * (double) node.getProperty (IDs::fontHeight, 14.0));
        label->setFont (label->getFont().withHeight ((float) height));
        label->setMinimumHorizontalScale (0.1f);
    }
}

//==============================================================================
void GUIRenderer::resized()
{
    if (! tree.isValid())
        return;

    // Runs in registration order. A nested component's bounds are computed from its parent's
    // current position, so a parent has to be placed before its children.
    for (auto& reg : registrations)
        if (reg.component != nullptr)
            applyNodeBounds (reg.component, reg.node);

    // The first matching child of the root wins, and a node without browserMode counts as an
    // expansion browser.
    const auto firstBrowserNode = [this] (const juce::String& mode)
    {
        for (const auto& child : tree)
            if (child.hasType (IDs::ASSETBROWSER) &&
                child.getProperty (IDs::browserMode, "expansion").toString() == mode)
                return child;
        return juce::ValueTree();
    };

    if (presetBrowser != nullptr)
    {
        // Without a node of its own, the browser covers the whole renderer.
        if (const auto node = firstBrowserNode ("preset"); node.isValid())
            layoutPresetBrowser (node);
        else
            presetBrowser->setBounds (getLocalBounds());
    }

    if (expansionBrowser != nullptr)
    {
        if (const auto node = firstBrowserNode ("expansion"); node.isValid())
            layoutExpansionBrowser (node);
        else
            expansionBrowser->setBounds (getLocalBounds());
    }

    applyLayerVisibility();
    updateGranularVisuals();
    updateVisibility();
    keepBrowsersOnTop();
}

// Gives a browser its node's bounds when these are large enough, else grows them to the minimum
// around the same centre and pushes them inside a 20 pixel margin. In a 1000 x 800 renderer at
// factor 1, a 400 x 300 node at (100, 100) with minimum 760 x 620 has its centre at (300, 250);
// the new corner (-80, -60) is moved to (20, 20).
juce::Rectangle<int> GUIRenderer::layoutBrowserOverlay (const juce::ValueTree& node, int minW, int minH) const
{
    const auto n = scaleDesignBounds (readNodeBounds (node));

    auto area = getLocalBounds().reduced (20);
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        area = getLocalBounds();

    // The minimum can't exceed the space there is, so a small window gets a smaller browser
    // instead of one that sticks out.
    minW = juce::jmin (area.getWidth(), minW);
    minH = juce::jmin (area.getHeight(), minH);

    // A node that is large enough is used exactly as placed, even where it reaches into the
    // margin.
    if (n.getWidth() >= minW && n.getHeight() >= minH)
        return n;

    const bool hasSize = n.getWidth() > 0 && n.getHeight() > 0;
    const int cx = hasSize ? n.getX() + n.getWidth() / 2 : area.getX() + area.getWidth() / 2;
    const int cy = hasSize ? n.getY() + n.getHeight() / 2 : area.getY() + area.getHeight() / 2;
    int w = juce::jmax (n.getWidth(), minW), h = juce::jmax (n.getHeight(), minH);
    int x = cx - w / 2, y = cy - h / 2;

    x = x < area.getX() ? area.getX() : juce::jmin (x, area.getX() + juce::jmax (0, area.getWidth() - w));
    y = y < area.getY() ? area.getY() : juce::jmin (y, area.getY() + juce::jmax (0, area.getHeight() - h));
    w = juce::jmin (w, area.getWidth());
    h = juce::jmin (h, area.getHeight());
    return { x, y, w, h };
}

void GUIRenderer::layoutPresetBrowser (const juce::ValueTree& node)
{
    // The rectangle is kept so that togglePresetBrowser can open the browser at the same place
    // without searching for the node again.
    presetOverlay = layoutBrowserOverlay (node, 760, 620);
    presetOverlayValid = ! presetOverlay.isEmpty();

    if (presetBrowser != nullptr)
        presetBrowser->setBounds (presetOverlayValid ? presetOverlay : getLocalBounds());
}

void GUIRenderer::layoutExpansionBrowser (const juce::ValueTree& node)
{
    expansionOverlay = layoutBrowserOverlay (node, 520, 360);
    expansionOverlayValid = ! expansionOverlay.isEmpty();

    if (expansionBrowser != nullptr)
        expansionBrowser->setBounds (expansionOverlayValid ? expansionOverlay : getLocalBounds());
}

juce::String GUIRenderer::getPanelId (const juce::ValueTree& node)
{
    // The first of the three properties that is not blank after trimming names the panel; an empty
    // result means it has no id.
    for (const auto& key : { IDs::panelId, IDs::containerId, IDs::id })
        if (const auto text = node.getProperty (key).toString().trim(); text.isNotEmpty())
            return text;
    return {};
}

void GUIRenderer::keepBrowsersOnTop()
{
    // Hidden browsers are left alone. Passing true to toFront also asks for keyboard focus, so
    // each call moves focus to an open browser. If both are visible, the expansion browser is
    // raised last and ends up in front.
    for (auto* browser : { static_cast<juce::Component*> (presetBrowser.get()), expansionBrowser.get() })
    {
        if (browser != nullptr && browser->isVisible())
        {
            browser->setAlwaysOnTop (true);
            browser->toFront (true);
        }
    }
}

void GUIRenderer::togglePresetBrowser (juce::Button* source)
{
    if (presetBrowser == nullptr)
        return;

    bool nowShown = false;

    if (presetBrowser->isVisible())
    {
        presetBrowser->setVisible (false);
    }
    else
    {
        // The bounds are set again on opening, and the other browser is hidden, so that the two
        // don't overlap. showBrowser gets the name of the preset in effect.
        presetBrowser->setBounds (presetOverlayValid ? presetOverlay : getLocalBounds());
        if (expansionBrowser != nullptr)
            expansionBrowser->setVisible (false);
        presetBrowser->showBrowser (
            processor.getActivePresetState().getProperty (IDs::presetName).toString());
        presetBrowser->setAlwaysOnTop (true);
        presetBrowser->toFront (true);
        nowShown = true;
    }

    // The button shows whether the browser is open. dontSendNotification keeps this from counting
    // as another toggle, which could call back into the same code.
    if (source != nullptr)
        source->setToggleState (nowShown, juce::dontSendNotification);
}

void GUIRenderer::toggleExpansionBrowser (juce::Button* source)
{
    if (expansionBrowser == nullptr)
        return;

    expansionBrowser->setBounds (expansionOverlayValid ? expansionOverlay : getLocalBounds());
    // Read before anything changes, since both the branch and the button state below depend on the
    // earlier visibility.
    const bool wasShowing = expansionBrowser->isVisible();

    if (! wasShowing)
    {
        if (presetBrowser != nullptr)
            presetBrowser->setVisible (false);
        expansionBrowser->setVisible (true);
        expansionBrowser->setAlwaysOnTop (true);
        expansionBrowser->toFront (true);
    }
    else
    {
        expansionBrowser->setVisible (false);
    }

    if (source != nullptr)
        source->setToggleState (! wasShowing, juce::dontSendNotification);
}

//==============================================================================
void GUIRenderer::setEditorScale (float scale)
{
    // The scale is held to 0.25..3. A 900 x 601 design at 0.5 asks for 450 x 301, as 300.5 rounds
    // up. It is the enclosing editor that is resized, so without one the call has no effect.
    const auto s = (double) juce::jlimit (0.25f, 3.0f, scale);
    int designW = getDesignWidth(), designH = getDesignHeight();
    if (designW < 2)
        designW = 1;
    if (designH < 2)
        designH = 1;

    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        editor->setSize (juce::jmax (1, roundHalfAway (designW * s)),
                         juce::jmax (1, roundHalfAway (designH * s)));
}

void GUIRenderer::clearLoadMaps()
{
    containers.clear();
    panels.clear();
    panelNodes.clear();
    toggleGroups.clear();
    macros.clear();
}

void GUIRenderer::clearComponents()
{
    // Each component is detached from its actual parent, which may be a panel and not the
    // renderer.
    for (auto* component : ownedComponents)
        if (auto* parent = component->getParentComponent())
            parent->removeChildComponent (component);

    // Everything that refers to the loaded components is emptied before ownedComponents, so that
    // no list is left pointing at a component that is gone. The browsers are not touched here.
    runtimeViews->clear();
    drumPadNotes.clear();
    registrations.clear();
    clearLoadMaps();
    presetSelectors.clear();
    expansionSelectors.clear();
    analyzers.clear();
    ownedComponents.clear();
}

void GUIRenderer::rebuild (bool showExpansionBrowser)
{
    // The new tree is taken before clearing and loading, because every later step reads from it.
    // resized then places the browsers too, as their nodes may differ in the new tree.
    tree = processor.getGuiState();
    clearComponents();

    loadBackgroundImage();
    loadAllComponents();
    resized();
    refreshFromProcessor();
    updateVisibility();
    repaint();

    if (showExpansionBrowser && expansionBrowser != nullptr)
    {
        if (presetBrowser != nullptr)
            presetBrowser->setVisible (false);
        expansionBrowser->setVisible (true);
        expansionBrowser->setAlwaysOnTop (true);
        expansionBrowser->toFront (true);
    }
}

int GUIRenderer::getDrumPadNoteAt (juce::Point<int> point) const
{
    // The point is in the renderer's coordinates and is converted for each pad, which may sit
    // inside a panel. isShowing also rules out pads whose parent is hidden, such as those on
    // another tab. The result is -1 when no pad is hit.
    for (const auto& [pad, note] : drumPadNotes)
        if (pad->isShowing() && pad->getLocalBounds().contains (pad->getLocalPoint (this, point)))
            return note;
    return -1;
}
