/*
 * Checks the toolbar's single settings box: which zoom levels it offers, what a choice reports,
 * and how it is coloured and placed. The scales text becomes items in the order written, followed
 * by a 100% entry where one is wanted and missing, and by "Plugin Info". An item's id is its
 * percentage rounded to a whole number, and the reported factor is that id divided by 100. After a
 * choice the box goes back to no selection, which the tests check after each one.
 */
#include "ExportPluginToolbar.h"

#include "Parameters/Identifiers.h"

#include <gtest/gtest.h>

namespace
{
juce::ValueTree toolbarNode (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree n (IDs::PluginToolbar);
    for (const auto& [name, value] : properties)
        n.setProperty (name, value, nullptr);
    return n;
}

/** The box's item texts and ids, separators left out, as "text=id" joined with "|". */
juce::String itemsOf (juce::ComboBox& box)
{
    juce::StringArray items;
    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (box.getItemText (i) + "=" + juce::String (box.getItemId (i)));
    return items.joinIntoString ("|");
}
} // namespace

TEST (ExportPluginToolbar, ScalesTextsParseIntoLevelsInTextOrder)
{
    struct Case
    {
        juce::var scales; // void: the property is absent
        juce::var showReset;
        juce::String items;
    };

    // An absent showReset acts like true and adds 100% when the text does not hold it already.
    // Levels outside 25..300 and pieces without a number are dropped, and so is a level too close
    // to an earlier one, such as 100.004 after 100. The id is rounded, so 112.5 becomes 113, and
    // as levels end at 300 none can take the id 1000 of "Plugin Info".
    const Case cases[] = {
        { {}, {}, "75%=75|100%=100|125%=125|150%=150|Plugin Info=1000" },
        { "50; 150%,abc,,400, 75", {}, "50%=50|150%=150|75%=75|100%=100|Plugin Info=1000" },
        { "100,100.004", {}, "100%=100|Plugin Info=1000" },
        { "112.5", {}, "112.5%=113|100%=100|Plugin Info=1000" },
        { "125,150", false, "125%=125|150%=150|Plugin Info=1000" },
        { "125,150", true, "125%=125|150%=150|100%=100|Plugin Info=1000" },
        { "150 125;150.005", false, "150%=150|125%=125|Plugin Info=1000" }, // near-duplicates dropped
        { "24.9,25,300,300.1", false, "25%=25|300%=300|Plugin Info=1000" }, // the limits hold
        { "x100y", false, "100%=100|Plugin Info=1000" },                    // only digits and points are kept
        { "", false, "Plugin Info=1000" },
        { "", {}, "100%=100|Plugin Info=1000" },
        { "99.995", {}, "100.0%=100|Plugin Info=1000" }, // within 0.01 of 100: no second 100
    };

    for (const auto& c : cases)
    {
        // Built anew for each case, since the toolbar reads its scales from the node when it is
        // constructed.
        auto n = toolbarNode ({});
        if (! c.scales.isVoid())
            n.setProperty (IDs::toolbarScales, c.scales, nullptr);
        if (! c.showReset.isVoid())
            n.setProperty (IDs::toolbarShowReset, c.showReset, nullptr);

        ExportPluginToolbar toolbar (n);
        EXPECT_EQ (itemsOf (toolbar.getSettingsBox()), c.items) << c.scales.toString();
    }
}

TEST (ExportPluginToolbar, ChoosingALevelReportsItsFactorAndTheBoxShowsSettingsAgain)
{
    ExportPluginToolbar toolbar (toolbarNode ({ { "toolbarScales", "112.5,150" } }));
    auto& box = toolbar.getSettingsBox();
    EXPECT_EQ (box.getTextWhenNothingSelected(), "Settings");
    EXPECT_TRUE (box.isVisible());
    EXPECT_EQ (toolbar.getNumChildComponents(), 1);

    std::vector<float> chosen;
    toolbar.onScaleSelected = [&chosen] (float factor) { chosen.push_back (factor); };

    // 113 is the item of level 112.5. The factor comes from the id, so the value reported is 1.13
    // and not 1.125.
    for (const int id : { 113, 150, ExportPluginToolbar::pluginInfoItemId, 100 })
    {
        // The synchronous notification runs the box's handler before this call returns, so the
        // reset can be checked at once. Being back at 0 also makes choosing the same level again
        // count as a change, which the second choice of 150 below relies on.
        box.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (box.getSelectedId(), 0) << id;
    }

    // The count is asserted because the lines below index into the vector.
    ASSERT_EQ (chosen.size(), 3u); // "Plugin Info" calls nothing
    EXPECT_FLOAT_EQ (chosen[0], 1.13f);
    EXPECT_FLOAT_EQ (chosen[1], 1.5f);
    EXPECT_FLOAT_EQ (chosen[2], 1.0f);

    // Calling an empty std::function throws, so the toolbar has to test for a listener before it
    // reports.
    toolbar.onScaleSelected = nullptr; // no listener: a choice only resets the box
    box.setSelectedId (150, juce::sendNotificationSync);
    EXPECT_EQ (box.getSelectedId(), 0);
}

TEST (ExportPluginToolbar, ColoursAndLayout)
{
    ExportPluginToolbar plain (toolbarNode ({ { "toolbarBgColor", "" } }));
    EXPECT_EQ (plain.getBackgroundColour(), juce::Colour (0xcc151a1d));
    EXPECT_EQ (plain.getAccentColour(), juce::Colour (0xffff9500));
    EXPECT_EQ (plain.getSettingsBox().findColour (juce::ComboBox::textColourId), juce::Colours::white);

    ExportPluginToolbar toolbar (toolbarNode ({ { "toolbarBgColor", "ff102030" },
                                                { "toolbarTextColor", "ff445566" },
                                                { "toolbarAccentColor", "ff00ff00" } }));
    auto& box = toolbar.getSettingsBox();
    EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff102030));
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colour (0xff445566));
    EXPECT_EQ (box.findColour (juce::ComboBox::arrowColourId), juce::Colour (0xff00ff00));
    EXPECT_EQ (box.findColour (juce::ComboBox::outlineColourId), juce::Colour (0xff00ff00).withAlpha (0.85f));

    toolbar.setBounds (0, 0, 100, 30);
    // The box is inset 6 px at the sides and 4 px above and below: 100 - 12 = 88 and 30 - 8 = 22.
    // At 10 x 6 the same sums give -2 for both, which is held at 0.
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (6, 4, 88, 22));
    toolbar.setBounds (0, 0, 10, 6); // never below zero
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (6, 4, 0, 0));

    toolbar.setBounds (0, 0, 100, 30);
    juce::Image image (juce::Image::ARGB, 100, 30, true);
    {
        // The block ends the drawing context before the pixels are read.
        juce::Graphics g (image);
        toolbar.paint (g);
    }
    // x 3 lies between the outline and the box, which starts at x 6.
    EXPECT_EQ (image.getPixelAt (3, 15), juce::Colour (0xff102030)); // inside the outline
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);               // the rounded corner
    // The background's green is 0x20, so a value above 0x40 shows that the accent colour was drawn
    // over it.
    EXPECT_GT (image.getPixelAt (0, 15).getGreen(), 0x40);           // the accent outline
}
