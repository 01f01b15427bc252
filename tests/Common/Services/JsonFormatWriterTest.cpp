/*
 * Pins the exact text of a JSON writer, first for single numbers and then for a nested document.
 * The document is also parsed again with JUCE's reader, so the layout is shown to be valid JSON as
 * well as the expected text.
 */
#include "Common/Services/JsonFormatWriter.h"

#include <gtest/gtest.h>

TEST (JsonFormatWriter, NumbersKeepAtMostTheAskedDecimals)
{
    // The decimals are an upper limit: trailing zeros go, but one digit stays after the point, as
    // in 50.0. With 15 decimals 0.6200000047683716 rounds to 0.620000004768372. Small numbers are
    // written out without an exponent, and infinity, which JSON can't express, becomes null.
    const struct
    {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        { 50.0, 15, "50.0" },
        { -135.0, 15, "-135.0" },
        { 0.0, 15, "0.0" },
        { 0.5, 15, "0.5" },
        // A float widened to double: JUCE 7's writer gives 0.6200000047683716.
        { (double) 0.62f, 15, "0.620000004768372" },
        { (double) 0.85f, 15, "0.850000023841858" },
        { 1.0 / 3.0, 15, "0.333333333333333" },
        { 1.0 / 3.0, 4, "0.3333" },
        { 1.0e-7, 15, "0.0000001" },
        { 12.25, 15, "12.25" },
        { std::numeric_limits<double>::infinity(), 15, "null" },
    };
    for (const auto& entry : cases)
        EXPECT_EQ (JsonFormatWriter::formatDouble (entry.value, entry.decimals), entry.text) << entry.value;
}

TEST (JsonFormatWriter, WritesTheMultiLineLayoutWithTheStreamsLineEnds)
{
    auto* point = new juce::DynamicObject();
    point->setProperty ("x", 0.25);
    point->setProperty ("y", 1.0);
    auto* root = new juce::DynamicObject();
    root->setProperty ("name", "a \"quoted\" name");
    root->setProperty ("count", 3);
    root->setProperty ("on", true);
    root->setProperty ("empty", juce::Array<juce::var>());
    root->setProperty ("points", juce::Array<juce::var> ({ juce::var (point) }));
    // The objects are reference counted and owned by the vars that wrap them, so there is nothing
    // to delete.
    const juce::var document (root);

    // Properties keep the order in which they were set, an empty array stays on one line, and the
    // double 1.0 keeps its point while the int 3 has none.
    const char* expected = R"({
  "name": "a \"quoted\" name",
  "count": 3,
  "on": true,
  "empty": [],
  "points": [
    {
      "x": 0.25,
      "y": 1.0
    }
  ]
})";
    EXPECT_EQ (JsonFormatWriter::toString (document), expected);

    // What JUCE's reader makes of it is what was written.
    const auto parsed = juce::JSON::parse (JsonFormatWriter::toString (document));
    EXPECT_EQ (parsed["name"].toString(), "a \"quoted\" name");
    EXPECT_DOUBLE_EQ ((double) parsed["points"][0]["x"], 0.25);
}
