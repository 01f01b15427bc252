/*
 * Turns layer panel callbacks into lines of text and produces the mouse input that causes them.
 * The recorder appends one line per callback in order of arrival, so a test can compare a whole
 * sequence with a list of strings. The mouse helper builds clicks, double clicks, drags and moves
 * from one send function, which stamps each event with its own advancing clock. Points are in
 * window coordinates, and the window must be on the desktop before the first event.
 */
#pragma once

#include "Designer/LayerPanelListener.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

/** Records every request of the layer list as a line of text, "selection 1,3" and the like. */
struct RecordingLayerListener : LayerPanelListener
{
    /* Grows until the test clears it, so a test clears it before the step it wants to measure. */
    std::vector<std::string> calls;

    void add (const juce::String& line) { calls.push_back (line.toStdString()); }
    static juce::String flag (bool b) { return b ? "1" : "0"; }
    /* A layer is named by position and a group by id, giving "L3" or "G:g1", because a drop can
       mix the two kinds. */
    static juce::String rowText (const LayerRow& row)
    {
        return row.isGroup ? "G:" + row.groupId : "L" + juce::String (row.position);
    }

    void layerRenamed (int p, const juce::String& n) override
    {
        add ("layerRenamed " + juce::String (p) + " '" + n + "'");
    }
    void layerMoved (int f, int t) override
    {
        add ("layerMoved " + juce::String (f) + " " + juce::String (t));
    }
    /* The quotes keep an empty id visible: a move to the root reads "layerMovedToGroup 1 ''". */
    void layerMovedToGroup (int p, const juce::String& g) override
    {
        add ("layerMovedToGroup " + juce::String (p) + " '" + g + "'");
    }
    void layerClicked (int p) override { add ("layerClicked " + juce::String (p)); }
    void layerVisibilityChanged (int p, bool v) override
    {
        add ("layerVisibility " + juce::String (p) + " " + flag (v));
    }
    void layerLockChanged (int p, bool v) override { add ("layerLock " + juce::String (p) + " " + flag (v)); }
    /* Two decimals hide float rounding, so 23 / 46 is always recorded as "0.50". */
    void layerOpacityChanged (int p, float v) override
    {
        add ("layerOpacity " + juce::String (p) + " " + juce::String (v, 2));
    }
    void layerDuplicateRequested (int p) override { add ("duplicate " + juce::String (p)); }
    void layerContentsSelectRequested (int p) override { add ("selectContents " + juce::String (p)); }
    void groupSelectionRequested() override { add ("groupSelection"); }
    /* Positions keep the order they arrive in. An empty selection gives "selection " with its
       trailing space. */
    void layerSelectionChanged (const juce::Array<int>& positions) override
    {
        juce::StringArray parts;
        for (auto p : positions)
            parts.add (juce::String (p));
        add ("selection " + parts.joinIntoString (","));
    }
    void rowDropped (const LayerRow& s, const LayerRow& t) override
    {
        add ("rowDropped " + rowText (s) + " " + rowText (t));
    }
    void addLayerRequested() override { add ("addLayer"); }
    void layerDeleteRequested (int p) override { add ("delete " + juce::String (p)); }
    void addGroupRequested() override { add ("addGroup"); }
    void ungroupRequested (const juce::String& g) override { add ("ungroup " + g); }
    void groupRenamed (const juce::String& g, const juce::String& n) override
    {
        add ("groupRenamed " + g + " '" + n + "'");
    }
    void groupExpandedChanged (const juce::String& g, bool v) override
    {
        add ("groupExpanded " + g + " " + flag (v));
    }
    void groupVisibilityChanged (const juce::String& g, bool v) override
    {
        add ("groupVisibility " + g + " " + flag (v));
    }
    void groupLockChanged (const juce::String& g, bool v) override
    {
        add ("groupLock " + g + " " + flag (v));
    }
    void groupOpacityChanged (const juce::String& g, float v) override
    {
        add ("groupOpacity " + g + " " + juce::String (v, 2));
    }
    void removeOrphanedLayersRequested() override { add ("removeOrphans"); }
};

/** Mouse events sent through a window's peer, as the system delivers them. */
struct PeerMouse
{
    juce::Component& window;
    /* Starts at the present time and only moves forward. The gaps between events, not the real
       speed of the test, decide what counts as a double click. */
    juce::int64 eventTime = juce::Time::currentTimeMillis();

    static inline const juce::ModifierKeys left{ juce::ModifierKeys::leftButtonModifier };
    static inline const juce::ModifierKeys right{ juce::ModifierKeys::rightButtonModifier };

    /* The default gap of a second is longer than the double-click time, so two clicks on one spot
       stay two single clicks. */
    void send (juce::Point<int> at, juce::ModifierKeys buttons, int millisecondsLater = 1000)
    {
        auto* peer = window.getPeer();

        if (peer == nullptr)
        {
            ADD_FAILURE() << "the window has no peer";
            return;
        }

        eventTime += millisecondsLater;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), buttons,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, eventTime);
    }

    void click (juce::Point<int> at, juce::ModifierKeys keys = {}, bool useRightButton = false)
    {
        /* Keys travel in JUCE's global modifier state, while the button comes with the event. They
           stay set until after the release and are then reset, or the next click would still be a
           ctrl or shift click. */
        juce::ModifierKeys::currentModifiers = keys;
        send (at, useRightButton ? right : left);
        send (at, {}, 10);
        juce::ModifierKeys::currentModifiers = {};
    }

    void doubleClick (juce::Point<int> at)
    {
        send (at, left);
        send (at, {}, 20);
        send (at, left, 20);
        send (at, {}, 20);
    }

    /* The halfway event gives the panel a drag step before it reaches the target. Four rows are
       120 pixels apart, so it lands 60 down. With equal points nothing moves, which tests a press
       without a drag. */
    void drag (juce::Point<int> from, juce::Point<int> to)
    {
        send (from, left);
        send (from + (to - from) / 2, left, 50);
        send (to, left, 50);
        send (to, {}, 50);
    }

    void move (juce::Point<int> to) { send (to, {}, 50); }
};
