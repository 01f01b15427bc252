/*
 * Checks how a browser style is filled from the properties of a tree node and how its defaults are
 * handed out again. A style starts with its defaults, and readFrom replaces those fields whose
 * prefixed key is found in the node. The tests cover nodes without usable keys, the parsing of
 * colours, the conversion of other kinds and the lookup of a default by key. Whole styles are
 * compared through visit, which passes the key and value of the fields one after another.
 */
#include <Parameters/Identifiers.h>
#include <Parameters/PresetBrowserStyle.h>
#include <Parameters/PresetBrowserStyleIDs.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Compares every field through the table walk, so a field added later is compared too.
bool sameStyle (PresetBrowserStyle a, PresetBrowserStyle b)
{
    // Colours, floats, integers and flags are brought to one form, "key=value" with six decimals,
    // so one list can hold them. Differences too small for the sixth decimal go unnoticed.
    std::vector<juce::String> left, right;
    const auto collect = [] (std::vector<juce::String>& out)
    {
        // The capture refers to the caller's vector, not to a local of collect, so the visitor may
        // be used after collect has returned.
        return [&out] (const char* key, auto& field)
        { out.push_back (juce::String (key) + "=" + juce::String ((double) field, 6)); };
    };
    a.visit (collect (left));
    b.visit (collect (right));
    return left == right;
}
} // namespace

TEST (PresetBrowserStyleTest, EmptyNodeAndNoNodeGiveTheDefaults)
{
    PresetBrowserStyle fromEmpty, fromNone;
    fromEmpty.readFrom (juce::ValueTree (IDs::DIALOGSTYLES), "presetBrowser");
    fromNone.readFrom ({}, "presetBrowser");

    EXPECT_TRUE (sameStyle (fromEmpty, PresetBrowserStyle()));
    EXPECT_TRUE (sameStyle (fromNone, PresetBrowserStyle()));

    // Pins the number of keys, so adding or removing a field means changing this count as well.
    int keys = 0;
    PresetBrowserStyle().visit ([&] (const char*, auto&) { ++keys; });
    EXPECT_EQ (keys, 55);

    const PresetBrowserStyle d;
    EXPECT_EQ (d.headerColorEnd, 0xff2a5580u);
    EXPECT_FLOAT_EQ (d.presetColumnFlex, 1.6f);
    EXPECT_EQ (d.tagRowHeight, 28);
    EXPECT_FALSE (d.showMetadataEditor);
    EXPECT_TRUE (d.showSaveMetadataButton);
}

TEST (PresetBrowserStyleTest, ColourKeysFollowTheNumberAndHexadecimalRules)
{
    struct Case
    {
        // A juce::var lets one table hold text, integers and doubles, since the stored type
        // decides how a colour is read. In "0x ff-00 ff 00" the x, dashes and spaces drop out and
        // nine digits remain; the leading 0 then falls away because eight are used.
        juce::var stored;
        juce::uint32 expected;
    };

    const Case cases[] = {
        { "ff00ff00", 0xff00ff00u },
        { "#ff00ff00", 0xff00ff00u },
        { "FF00FF00", 0xff00ff00u },
        { (int) 0xff00ff00, 0xff00ff00u }, // a number is ARGB, not decimal digits read as hex
        { (juce::int64) 0x80112233, 0x80112233u },
        { 255.0, 0x000000ffu },
        { "12ff00ff00", 0xff00ff00u },     // only the last eight digits count
        { "0x ff-00 ff 00", 0xff00ff00u }, // other characters are skipped
        { "", 0x00000000u },
        { "zzz", 0x00000000u },
        { "ff3d7cb9", 0xff3d7cb9u },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree node (IDs::DIALOGSTYLES);
        node.setProperty (IDs::presetBrowserBorderColor, c.stored, nullptr);
        PresetBrowserStyle style;
        style.readFrom (node, "presetBrowser");
        EXPECT_EQ (style.borderColor, c.expected) << c.stored.toString();
        // A second colour must keep its default, which shows that one key does not spill over into
        // other fields.
        EXPECT_EQ (style.selectedItemColor, PresetBrowserStyle().selectedItemColor);
    }
}

TEST (PresetBrowserStyleTest, OtherKeysUseVariantConversionsAndExactNames)
{
    juce::ValueTree node (IDs::DIALOGSTYLES);
    node.setProperty (IDs::presetBrowserShowMetadataEditor, true, nullptr);
    // The text "0" must read as false; a test for non-empty text would turn the button on.
    node.setProperty (IDs::presetBrowserShowCloseButton, "0", nullptr);
    node.setProperty (IDs::presetBrowserPresetColumnFlex, 0, nullptr);
    node.setProperty (IDs::presetBrowserCornerRadius, "4.5", nullptr);
    node.setProperty (IDs::presetBrowserHeaderHeight, 64.0, nullptr);
    node.setProperty ("presetbrowserOuterMargin", 99, nullptr); // names are case-sensitive
    node.setProperty ("somethingElse", 1, nullptr);

    PresetBrowserStyle style;
    style.readFrom (node, "presetBrowser");

    EXPECT_TRUE (style.showMetadataEditor);
    EXPECT_FALSE (style.showCloseButton);
    EXPECT_FLOAT_EQ (style.presetColumnFlex, 0.0f); // the browser applies its own floor
    EXPECT_FLOAT_EQ (style.cornerRadius, 4.5f);
    EXPECT_EQ (style.headerHeight, 64);
    // The misspelt key held 99, so the default of 15 shows it was not matched.
    EXPECT_EQ (style.outerMargin, 15);

    PresetBrowserStyle other;
    // The prefix is part of the key, so the same node offers nothing to a style read under another
    // one.
    other.readFrom (node, "otherPrefix");
    EXPECT_TRUE (sameStyle (other, PresetBrowserStyle()));
}

TEST (PresetBrowserStyleTest, DefaultsAreOfferedInTheStoredForm)
{
    EXPECT_EQ (PresetBrowserStyle::defaultValueOf (IDs::presetBrowserBorderColor).toString(), "ff3d7cb9");
    EXPECT_EQ (PresetBrowserStyle::defaultValueOf (IDs::presetBrowserOverlayColor).toString(), "ff000000");
    // A float 0.7 widened to double is about 0.69999999 and would fail here, so the default must
    // be offered as the double 0.7.
    EXPECT_DOUBLE_EQ ((double) PresetBrowserStyle::defaultValueOf (IDs::presetBrowserShadowOpacity), 0.7);
    EXPECT_EQ ((int) PresetBrowserStyle::defaultValueOf (IDs::presetBrowserTagRowHeight), 28);
    EXPECT_FALSE ((bool) PresetBrowserStyle::defaultValueOf (IDs::presetBrowserShowMetadataEditor));
    // An unknown key gives a void variant, which callers can tell apart from a default of 0 or
    // false.
    EXPECT_TRUE (PresetBrowserStyle::defaultValueOf ("presetBrowserNoSuchKey").isVoid());
}
