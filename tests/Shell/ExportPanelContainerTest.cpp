/*
 * Checks how a panel container reads its colours and title from a node and what it paints with
 * them. The colour test runs stored numbers and texts through the static reader and then looks at
 * the defaults of a panel built from a bare node. The painting tests draw panels into an
 * off-screen image and sample single pixels or count light ones, so they depend on the panel's
 * geometry: a header band of up to 30 px, rounded upper corners and a title inset.
 */
#include "ExportPanelContainer.h"

#include "Parameters/Identifiers.h"

#include <gtest/gtest.h>

namespace
{
juce::ValueTree panelNode (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree n (IDs::PanelContainer);
    for (const auto& [name, value] : properties)
        n.setProperty (name, value, nullptr);
    return n;
}

// Calls paint directly after setting the bounds it works from, so no window is needed and child
// components are not drawn. The image starts cleared, which makes an untouched pixel read as alpha
// 0, and is at least 1 x 1 so that a panel without width still leaves a pixel to look at.
juce::Image paintPanel (ExportPanelContainer& panel, int w, int h)
{
    panel.setBounds (0, 0, w, h);
    juce::Image image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);
    juce::Graphics g (image);
    panel.paint (g);
    return image;
}
} // namespace

TEST (ExportPanelContainer, ColoursAreNumbersOrColourText)
{
    struct Case
    {
        juce::var stored; // void: absent
        juce::uint32 colour;
    };

    // Text of eight hex digits is a colour even when the digits are all decimal, as in "00101318".
    // Other numeric text is a decimal number cut to 32 bits: "4278190335" is 0xff0000ff, and
    // "-16711936" plus 2^32 is 4278255360, or 0xff00ff00.
    const Case cases[] = {
        { {}, 0x6610151B },                        // the default
        { "", 0x6610151B },                        // empty text: the default
        { (juce::int64) 0xff0000ff, 0xff0000ff },  // a 64-bit number
        { (int) 0x7f00ff00, 0x7f00ff00 },          // a 32-bit number
        { (int) 0xff00ff00, 0xff00ff00 },          // negative as an int
        { (juce::int64) 0x1ff0000ff, 0xff0000ff }, // the low 32 bits
        { "ff263238", 0xff263238 },                // colour text
        { "#80FFFFFF", 0x80ffffff },               // other characters are skipped
        { "00101318", 0x00101318 },                // eight digits are colour text
        { "4278190335", 0xff0000ff },              // a number back from GUIState.xml
        { "-16711936", 0xff00ff00 },               // a negative one
    };

    for (const auto& c : cases)
    {
        auto n = panelNode ({});
        if (! c.stored.isVoid())
            n.setProperty (IDs::bgColor, c.stored, nullptr);
        EXPECT_EQ (ExportPanelContainer::readNumberOrTextColour (
                       n, IDs::bgColor, juce::Colour (ExportPanelContainer::defaultBackgroundColour)),
                   juce::Colour (c.colour))
            << c.stored.toString();
    }

    ExportPanelContainer panel (panelNode ({}));
    EXPECT_EQ (panel.getTitle(), "Panel");
    EXPECT_EQ (panel.getHeaderColour(), juce::Colour (0x88202A30));
    EXPECT_EQ (panel.getBorderColour(), juce::Colour (0x6635F4CF));
}

TEST (ExportPanelContainer, PaintsBodyHeaderBandAndBorder)
{
    ExportPanelContainer panel (panelNode ({ { "bgColor", (juce::int64) 0xff0000ff },
                                             { "headerColor", (juce::int64) 0xff00ff00 },
                                             { "borderColor", "ffff0000" },
                                             { "title", "" } }));

    // At 100 px the band is 30 px high, so the samples at y 29 and y 31 lie on either side of its
    // lower edge.
    auto tall = paintPanel (panel, 100, 100);
    EXPECT_EQ (tall.getPixelAt (50, 70), juce::Colour (0xff0000ff)); // body
    EXPECT_EQ (tall.getPixelAt (50, 10), juce::Colour (0xff00ff00)); // header band
    EXPECT_EQ (tall.getPixelAt (50, 29), juce::Colour (0xff00ff00)); // its square lower half reaches 30 px
    EXPECT_EQ (tall.getPixelAt (3, 29), juce::Colour (0xff00ff00));  // square lower corners
    EXPECT_EQ (tall.getPixelAt (50, 31), juce::Colour (0xff0000ff));
    EXPECT_EQ (tall.getPixelAt (0, 0).getAlpha(), 0);   // rounded upper corner
    // A lower bound instead of the exact colour leaves room for blending at the edge. The body is
    // pure blue, so red here can come only from the border.
    EXPECT_GT (tall.getPixelAt (0, 50).getRed(), 0x80); // the border

    auto low = paintPanel (panel, 100, 20); // the band is the whole height
    EXPECT_EQ (low.getPixelAt (50, 15), juce::Colour (0xff00ff00));

    auto none = paintPanel (panel, 0, 20);
    EXPECT_EQ (none.getPixelAt (0, 10).getAlpha(), 0);

    // Each flag starts as the opposite of its expected value, so the call has to write both.
    bool clicks = true, childClicks = false;
    panel.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_TRUE (childClicks);
}

TEST (ExportPanelContainer, TheTitleIsDrawnInTheHeader)
{
    ExportPanelContainer titled (
        panelNode ({ { "title", "Filter" }, { "headerColor", (juce::int64) 0xff000000 } }));
    // The same panel without a title is the control: it shows that the light pixels counted below
    // come from the text and not from the band or border.
    ExportPanelContainer untitled (
        panelNode ({ { "title", "" }, { "headerColor", (juce::int64) 0xff000000 } }));
    EXPECT_EQ (titled.getTitle(), "Filter");

    const auto a = paintPanel (titled, 200, 60);
    const auto b = paintPanel (untitled, 200, 60);

    // Counts pixels brighter than one half. With a black header this picks out the title's glyphs
    // without depending on the font's exact shapes.
    const auto lightPixels = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
        return n;
    };

    // The area spans x 12 to 91 and y 2 to 27, inside the 30 px band and clear of the border.
    EXPECT_GT (lightPixels (a, { 12, 2, 80, 26 }), 10);
    EXPECT_EQ (lightPixels (b, { 12, 2, 80, 26 }), 0);
    EXPECT_EQ (lightPixels (a, { 2, 2, 9, 26 }), 0); // inset 12 px
}
