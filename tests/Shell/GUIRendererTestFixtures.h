#pragma once

#include "ExportedPluginProcessor.h"
#include "GUIRenderer.h"
#include "ShellFixtures.h"

#include "Parameters/Identifiers.h"

#include <gtest/gtest.h>

#include <memory>

/** The renderer's bookkeeping as the tests see it. */
struct GUIRendererTestAccess
{
    static int numRegistered (const GUIRenderer& r) { return (int) r.registrations.size(); }
    static juce::Component* registered (const GUIRenderer& r, int i)
    {
        return r.registrations[(size_t) i].component;
    }
    static juce::ValueTree registeredNode (const GUIRenderer& r, int i)
    {
        return r.registrations[(size_t) i].node;
    }
    static int numOwned (const GUIRenderer& r) { return r.ownedComponents.size(); }
    static int numMacroAutomations (const GUIRenderer& r) { return (int) r.macros.macroAutomations.size(); }

    /** Puts the macro playback on the test's clock (milliseconds). */
    static void setMacroClock (GUIRenderer& r, RendererMacroAutomation::Clock clock)
    {
        r.macros.setClock (std::move (clock));
    }

    static int drumPadNoteOf (const GUIRenderer& r, juce::Component* pad)
    {
        const auto it = r.drumPadNotes.find (pad);
        return it == r.drumPadNotes.end() ? -1 : it->second;
    }

    /** Enters a container the way the container loaders do. */
    static void addContainer (GUIRenderer& r, const juce::String& id, juce::Component& c)
    {
        r.containers[id] = &c;
    }

    /** Registers a panel the way the panel loader does. */
    static void addPanel (GUIRenderer& r, juce::Component& panel, const juce::ValueTree& node,
                          const juce::String& group = {})
    {
        const auto id = GUIRenderer::getPanelId (node);
        r.addAndMakeVisible (panel);
        r.registerComponent (&panel, node);
        r.containers[id] = &panel;
        r.panels[id] = &panel;
        r.panelNodes[id] = node;
        r.toggleGroups[id] = group;
    }

    static void queueWrite (GUIRenderer& r, const juce::String& id, float value, double due)
    {
        r.macros.pendingWrites.push_back ({ id, value, due });
    }
    static int numPendingWrites (const GUIRenderer& r) { return (int) r.macros.pendingWrites.size(); }
    static juce::String pendingWriteId (const GUIRenderer& r, int i)
    {
        return r.macros.pendingWrites[(size_t) i].id;
    }

    static void addPresetSelector (GUIRenderer& r, juce::ComboBox& c) { r.presetSelectors.push_back (&c); }

    static juce::Rectangle<int> presetOverlay (const GUIRenderer& r) { return r.presetOverlay; }
    static juce::Rectangle<int> expansionOverlay (const GUIRenderer& r) { return r.expansionOverlay; }
    static juce::Rectangle<int> scale (const GUIRenderer& r, juce::Rectangle<int> b)
    {
        return r.scaleDesignBounds (b);
    }
};

namespace GUIRendererTestFixtures
{
inline juce::MemoryBlock pngBytes (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

inline juce::Image solidImage (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    return image;
}

/** A vertical filmstrip: frame i is filled with grey level 20 * (i + 1). */
inline juce::Image filmstrip (int width, int frameHeight, int frames)
{
    juce::Image image (juce::Image::ARGB, width, frameHeight * frames, true);
    for (int i = 0; i < frames; ++i)
        image.clear ({ 0, i * frameHeight, width, frameHeight },
                     juce::Colour::greyLevel ((float) (20 * (i + 1)) / 255.0f));
    return image;
}

inline juce::ValueTree node (const juce::Identifier& type,
                             std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree n (type);
    for (const auto& [name, value] : properties)
        n.setProperty (name, value, nullptr);
    return n;
}

/** A node with the properties, placed at the bounds. */
inline juce::ValueTree placedNode (const juce::Identifier& type, juce::Rectangle<int> b,
                                   std::initializer_list<std::pair<const char*, juce::var>> properties = {})
{
    auto n = node (type, properties);
    n.setProperty (IDs::x, b.getX(), nullptr);
    n.setProperty (IDs::y, b.getY(), nullptr);
    n.setProperty (IDs::w, b.getWidth(), nullptr);
    n.setProperty (IDs::h, b.getHeight(), nullptr);
    return n;
}

/** The node with one macro target, which makes it a macro control. */
inline juce::ValueTree withMacroTargets (juce::ValueTree n)
{
    juce::ValueTree targets ("MacroTargets");
    targets.appendChild (juce::ValueTree ("Target"), nullptr);
    n.appendChild (targets, nullptr);
    return n;
}

inline juce::ValueTree presetNamed (const juce::String& name)
{
    juce::ValueTree preset ("PRESET");
    preset.setProperty ("presetName", name, nullptr);
    return preset;
}

/** An editor window whose first child, the renderer, fills it. */
struct FillingEditorWindow : public juce::AudioProcessorEditor
{
    explicit FillingEditorWindow (juce::AudioProcessor& p)
        : juce::AudioProcessorEditor (p)
    {
    }
    void resized() override
    {
        if (auto* content = getChildComponent (0))
            content->setBounds (getLocalBounds());
    }
};

/** A bundle with a GUI tree of the test's own, the processor over it and a renderer on top. */
class RendererFixture : public testing::Test
{
protected:
    void TearDown() override
    {
        renderer.reset();
        processor.reset();
    }

    /** Embeds an image in the GUI tree's IMAGES child under the name. */
    void embedImage (const juce::String& name, const juce::Image& image, float scale = 1.0f)
    {
        auto images = gui.getOrCreateChildWithName ("IMAGES", nullptr);
        juce::ValueTree entry (name);
        entry.setProperty ("imageData", pngBytes (image).toBase64Encoding(), nullptr);
        entry.setProperty ("imageScale", scale, nullptr);
        images.appendChild (entry, nullptr);
    }

    void setPresets (std::initializer_list<const char*> names)
    {
        juce::ValueTree instrument ("INSTRUMENT");
        juce::ValueTree presets ("PRESETS");
        for (auto* name : names)
            presets.appendChild (presetNamed (name), nullptr);
        instrument.appendChild (presets, nullptr);
        resources.writeInstrument (instrument);
    }

    /** Writes the GUI tree, makes the processor and a renderer over its tree at the given size. */
    GUIRenderer& build (int width = 200, int height = 100)
    {
        makeProcessor (width, height);
        return makeRenderer();
    }

    /** The first half of build(): a test may set the processor's values before the window opens. */
    ExportedPluginProcessor& makeProcessor (int width = 200, int height = 100)
    {
        gui.setProperty (IDs::guiW, width, nullptr);
        gui.setProperty (IDs::guiH, height, nullptr);
        gui.createXml()->writeTo (resources.folder.getChildFile ("GUIState.xml"));
        processor = std::make_unique<ExportedPluginProcessor>();
        return *processor;
    }

    GUIRenderer& makeRenderer()
    {
        renderer = std::make_unique<GUIRenderer> (*processor, processor->getGuiState());
        renderer->setSize ((int) gui.getProperty (IDs::guiW), (int) gui.getProperty (IDs::guiH));
        return *renderer;
    }

    void add (const juce::ValueTree& child) { gui.appendChild (child, nullptr); }

    /** The renderer's control made for the root child at this index. */
    template <typename Type> Type* controlFor (int childIndex) const
    {
        const auto child = processor->getGuiState().getChild (childIndex);
        for (int i = 0; i < GUIRendererTestAccess::numRegistered (*renderer); ++i)
            if (GUIRendererTestAccess::registeredNode (*renderer, i) == child)
                return dynamic_cast<Type*> (GUIRendererTestAccess::registered (*renderer, i));
        return nullptr;
    }

    ShellFixtures::ScopedResources resources{ "renderer-bundle" };
    juce::ValueTree gui{ IDs::GUI };
    std::unique_ptr<ExportedPluginProcessor> processor;
    std::unique_ptr<GUIRenderer> renderer;
};
} // namespace GUIRendererTestFixtures
