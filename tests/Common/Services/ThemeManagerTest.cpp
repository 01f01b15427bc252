/*
 * Tests the two colour sets of ThemeManager and the notification of its listeners. A table gives
 * the expected light and dark value for each colour member, and a probe listener records how often
 * it is called and what the manager holds at that moment. The tests then switch themes while
 * listeners are registered twice, removed or deleted, even from inside a notification. Theme 0 is
 * the light one and theme 1 the dark one.
 */
#include "Common/Services/ThemeManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// The pointer to member lets one loop read the same colour from any ThemeColours, so a new colour
// needs one more row and no new check.
struct ColourRow
{
    const char* name;
    juce::Colour ThemeColours::*member;
    juce::uint32 light, dark;
};

const ColourRow colourTable[] = {
    { "background", &ThemeColours::background, 0xffffffff, 0xff1d1d1f },
    { "panelBackground", &ThemeColours::panelBackground, 0xff625c8b, 0xff1d1d1f },
    { "text", &ThemeColours::text, 0xff000000, 0xffffffff },
    { "textOnAccent", &ThemeColours::textOnAccent, 0xffffffff, 0xffffffff },
    { "surface", &ThemeColours::surface, 0xffe6e6e6, 0xff222222 },
    { "accent", &ThemeColours::accent, 0xff0000ff, 0xffff9500 },
    { "control", &ThemeColours::control, 0xffadd8e6, 0xff2a2a2a },
    { "controlHighlight", &ThemeColours::controlHighlight, 0xffb4dbe8, 0xff3a3a3a },
    { "positive", &ThemeColours::positive, 0xff90ee90, 0xff00ff00 },
    { "surfaceAlt", &ThemeColours::surfaceAlt, 0xffe6e6e6, 0xff222222 },
    { "field", &ThemeColours::field, 0xfff5f5f5, 0xff000000 },
    { "border", &ThemeColours::border, 0xffb0b0b0, 0xff696969 },
    { "selection", &ThemeColours::selection, 0xffe6e6e6, 0xff3d2a1a },
};

::testing::AssertionResult sameColours (const ThemeColours& a, const ThemeColours& b)
{
    // Stops at the first difference and names it, so a failed test says which colour is wrong.
    // baseSize is no colour and has to be compared separately.
    for (const auto& row : colourTable)
        if ((a.*row.member) != (b.*row.member))
            return ::testing::AssertionFailure() << row.name << " differs";

    if (a.baseSize != b.baseSize)
        return ::testing::AssertionFailure() << "baseSize differs";

    return ::testing::AssertionSuccess();
}

/** Counts its calls into an outside counter (it may be deleted during a notification) and
    unregisters in its destructor, as every listener of the program does. */
struct Probe : public ThemeChangeListener
{
    Probe (ThemeManager& m, int& counter, std::function<void()> action = {})
        : manager (m)
        , calls (counter)
        , onChange (std::move (action))
    {
        // Registers in the constructor, so the order in which probes are created is the order in
        // which they are added. The manager must outlive its probes, which holds in these tests
        // because it is declared first.
        manager.addListener (this);
    }

    ~Probe() override { manager.removeListener (this); }

    void themeChanged() override
    {
        // Counting and recording come before the action, because the action may delete this object
        // and its members cannot be touched afterwards.
        ++calls;
        seenTheme = manager.currentTheme;
        seenBackground = manager.currentColours.background;

        // Copied first: the action may delete this probe and with it the function.
        if (auto action = onChange)
            action();
    }

    ThemeManager& manager;
    int& calls;
    std::function<void()> onChange;
    int seenTheme = -1;
    juce::Colour seenBackground;
};
} // namespace

TEST (ThemeManagerTest, ColourSetsMatchTheTableAndTheProgramStartsDark)
{
    ThemeManager manager;

    for (const auto& row : colourTable)
    {
        EXPECT_EQ ((manager.lightColours.*row.member).getARGB(), row.light) << row.name;
        EXPECT_EQ ((manager.darkColours.*row.member).getARGB(), row.dark) << row.name;
    }

    EXPECT_EQ (manager.lightColours.baseSize, 14.0f);
    EXPECT_EQ (manager.darkColours.baseSize, 14.0f);
    // The light highlight is a derived colour. For red, 0xad is 173, and 255 - 82 / 1.1 gives 180,
    // which is the 0xb4 in the table.
    EXPECT_EQ (manager.lightColours.control.brighter (0.1f), manager.lightColours.controlHighlight);

    EXPECT_EQ (manager.currentTheme, 1);
    EXPECT_TRUE (sameColours (manager.currentColours, manager.darkColours));
    // Two calls must give the same object, as listeners and theme would otherwise be split between
    // managers. The tests use managers of their own so that no listener or theme carries over.
    EXPECT_EQ (&ThemeManager::getInstance(), &ThemeManager::getInstance());
}

TEST (ThemeManagerTest, NotifiesEachListenerOncePerActualChangeOnly)
{
    ThemeManager manager;
    int callsA = 0, callsB = 0;
    Probe a (manager, callsA), b (manager, callsB);

    manager.setTheme (1);
    EXPECT_EQ (callsA + callsB, 0) << "the dark theme is already in use";

    manager.setTheme (0);
    EXPECT_EQ (callsA, 1);
    EXPECT_EQ (callsB, 1);
    EXPECT_EQ (manager.currentTheme, 0);
    EXPECT_TRUE (sameColours (manager.currentColours, manager.lightColours));
    EXPECT_EQ (a.seenTheme, 0) << "listeners are called after the switch";
    EXPECT_EQ (a.seenBackground, manager.lightColours.background);

    manager.setTheme (0);
    EXPECT_EQ (callsA + callsB, 2);

    // Values other than 0 and 1 are ignored: the theme and colours stay, and nobody is notified.
    for (const int invalid : { -1, 2, 256 })
    {
        manager.setTheme (invalid);
        EXPECT_EQ (manager.currentTheme, 0) << invalid;
        EXPECT_TRUE (sameColours (manager.currentColours, manager.lightColours)) << invalid;
    }
    EXPECT_EQ (callsA + callsB, 2);

    manager.setTheme (1);
    EXPECT_TRUE (sameColours (manager.currentColours, manager.darkColours));
    EXPECT_EQ (b.seenBackground, manager.darkColours.background);
    manager.setTheme (0);
    EXPECT_EQ (callsA, 3);
    EXPECT_EQ (callsB, 3);
    EXPECT_TRUE (sameColours (manager.currentColours, manager.lightColours));
}

TEST (ThemeManagerTest, RegisteringTwiceKeepsOneEntryAndRemovedListenersAreNotCalled)
{
    ThemeManager manager;
    int twiceCalls = 0, removedCalls = 0, destroyedCalls = 0;
    Probe twice (manager, twiceCalls), removed (manager, removedCalls);
    manager.addListener (&twice);

    // The destructor will remove this probe a second time, so removing a listener that is not
    // registered must do no harm.
    manager.removeListener (&removed);
    // Created and destroyed at once. If its destructor did not unregister it, the next
    // notification would call a deleted object.
    std::make_unique<Probe> (manager, destroyedCalls).reset();

    manager.setTheme (0);
    EXPECT_EQ (twiceCalls, 1);
    EXPECT_EQ (removedCalls + destroyedCalls, 0);

    manager.removeListener (&twice);
    manager.setTheme (1);
    EXPECT_EQ (twiceCalls, 1) << "one removal takes the only entry";
}

TEST (ThemeManagerTest, ListenersRemovedOrDeletedDuringANotificationAreSkipped)
{
    ThemeManager manager;
    int plainCalls[3] = {}, selfRemoverCalls = 0, selfDeleterCalls = 0, victimCalls = 0, killerCalls = 0;

    // The killer sits between its two victims, so whichever way the list is walked one victim
    // has been called before it and the other must not be called after being deleted.
    auto victimBefore = std::make_unique<Probe> (manager, victimCalls);
    // Declared ahead of the killer, whose lambda refers to it, but filled after the killer is
    // registered. That puts this victim behind the killer in the list.
    std::unique_ptr<Probe> victimAfter;
    Probe plain0 (manager, plainCalls[0]);
    Probe killer (manager, killerCalls,
                  [&]
                  {
                      victimBefore.reset();
                      victimAfter.reset();
                  });
    victimAfter = std::make_unique<Probe> (manager, victimCalls);

    Probe plain1 (manager, plainCalls[1]);
    Probe selfRemover (manager, selfRemoverCalls);
    selfRemover.onChange = [&] { manager.removeListener (&selfRemover); };
    Probe* selfDeleter = new Probe (manager, selfDeleterCalls);
    // The lambda keeps its own copy of the pointer. The probe is allocated with new and no other
    // owner, since it deletes itself in the first notification.
    selfDeleter->onChange = [selfDeleter] { delete selfDeleter; };
    Probe plain2 (manager, plainCalls[2]);

    manager.setTheme (0);
    EXPECT_EQ (killerCalls, 1);
    // Both victims share one counter, so 1 means that exactly one was called before the killer ran
    // and the other was skipped.
    EXPECT_EQ (victimCalls, 1);
    EXPECT_EQ (selfRemoverCalls, 1);
    EXPECT_EQ (selfDeleterCalls, 1);
    for (const int calls : plainCalls)
        EXPECT_EQ (calls, 1);

    manager.setTheme (1);
    EXPECT_EQ (killerCalls, 2);
    // The sum is still the three calls of the first switch, so none of the removed or deleted
    // probes was called again. The killer does run again, and resetting its empty pointers has no
    // effect.
    EXPECT_EQ (victimCalls + selfRemoverCalls + selfDeleterCalls, 3);
    for (const int calls : plainCalls)
        EXPECT_EQ (calls, 2);
}
