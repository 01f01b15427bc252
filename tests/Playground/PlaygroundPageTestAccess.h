/*
 * Gives tests static access to the members of a Playground page, so they can press its buttons and
 * read its texts. Controls come back as references to the page's own objects and are good only
 * while that page lives. Texts and the scale are copied at the call, so ask again after anything
 * that may have changed them.
 */
#pragma once

#include "Playground/OneShotMakerPanel.h"
#include "Playground/Playground.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The page's controls, as a user sees and presses them. */
class PlaygroundPageTestAccess
{
public:
    static juce::String status (Playground& page) { return page.status.getText(); }
    static juce::ComboBox& pluginList (Playground& page) { return page.pluginList; }
    static juce::TextEditor& search (Playground& page) { return page.searchField; }
    static juce::Button& scan (Playground& page) { return page.scanButton; }
    static juce::Button& browse (Playground& page) { return page.browseButton; }
    static juce::Button& load (Playground& page) { return page.loadButton; }
    static juce::Button& loadSample (Playground& page) { return page.loadSampleButton; }
    static juce::Button& play (Playground& page) { return page.playButton; }
    static juce::String sampleText (Playground& page) { return page.sampleLabel.getText(); }
    static juce::String editorInfo (Playground& page) { return page.editorInfo.getText(); }
    /* Null while no editor is embedded, which makes it a condition to wait on. The page keeps
       ownership. */
    static juce::Component* editor (Playground& page) { return page.editor.get(); }
    static juce::Viewport& viewport (Playground& page) { return page.viewport; }
    static juce::Button& flush (Playground& page) { return page.flushButton; }
    static juce::Button& unload (Playground& page) { return page.unloadButton; }
    static juce::Button& oneShotMode (Playground& page) { return page.oneShotButton; }
    static juce::ComboBox& scaleList (Playground& page) { return page.scaleList; }
    static float scale (Playground& page) { return page.currentScale; }
    /* Dereferences the page's pointer unchecked, so the panel must exist before this is called. */
    static OneShotMakerPanel& oneShotPanel (Playground& page) { return *page.oneShotPanel; }
};
