/*
 * Checks how image names become XML node names and how a node is found again by its original name.
 * getEmbeddedImageKey gives the node name and findEmbeddedImage searches an IMAGES tree with it.
 * The last test sends such a tree through XML text and back, which works only while the keys are
 * valid XML names.
 */
#include "Parameters/EmbeddedImageNames.h"

#include <gtest/gtest.h>

TEST (EmbeddedImageNamesTest, KeysAreValidXmlNamesAndValidNamesStayThemselves)
{
    // A valid name passes whole, so knob_big.png keeps its dot. Once a name needs a key its dots
    // change too: 01.png gives _01_png. A leading digit gets an underscore in front, a leading
    // dash is replaced by one.
    const struct
    {
        const char* name;
        const char* key;
    } cases[] = {
        { "knob", "knob" },
        { "knob_big.png", "knob_big.png" },
        { "Big-Knob", "Big-Knob" },
        { "3D Knob", "_3D_Knob" },
        { "01.png", "_01_png" },
        { "my knob (2)", "my_knob__2_" },
        { " ", "_" },
        { "-dash", "_dash" },
        { "<tag>&\"", "_tag___" },
    };

    for (const auto& c : cases)
    {
        const auto key = getEmbeddedImageKey (c.name);
        EXPECT_EQ (key, juce::String (c.key)) << c.name;
        EXPECT_TRUE (juce::XmlElement::isValidXmlName (key)) << c.name;
    }

    // Beyond ASCII the reader's idea of a letter depends on the locale, so such names get keys.
    const auto accented = juce::String::fromUTF8 ("Kn\xc3\xb6rk");
    // The accented letter is two bytes but one character, so it gives one underscore.
    EXPECT_EQ (getEmbeddedImageKey (accented), "Kn_rk");
}

TEST (EmbeddedImageNamesTest, LookupFindsByNameThenByKey)
{
    juce::ValueTree images ("IMAGES");
    juce::ValueTree plain ("knob");
    juce::ValueTree keyed ("_3D_Knob");
    images.appendChild (plain, nullptr);
    images.appendChild (keyed, nullptr);

    EXPECT_EQ (findEmbeddedImage (images, "knob"), plain);
    EXPECT_EQ (findEmbeddedImage (images, "3D Knob"), keyed);
    EXPECT_EQ (findEmbeddedImage (images, "_3D_Knob"), keyed);
    EXPECT_FALSE (findEmbeddedImage (images, "4D Knob").isValid());
    EXPECT_FALSE (findEmbeddedImage (images, "").isValid());
    EXPECT_FALSE (findEmbeddedImage ({}, "knob").isValid());

    // A node stored under the name itself (an older file read another way) still wins.
    juce::ValueTree exact ("3D Knob");
    // Appended last, so it wins by its exact name and not by its position.
    images.appendChild (exact, nullptr);
    EXPECT_EQ (findEmbeddedImage (images, "3D Knob"), exact);
}

TEST (EmbeddedImageNamesTest, KeyedNodesSurviveAnXmlRoundTrip)
{
    juce::ValueTree images ("IMAGES");

    // The original name is stored as the value, so a lookup that lands on the wrong node shows.
    for (const auto* name : { "3D Knob", "01.png", "knob.png", "with space.jpg" })
        images.appendChild (
            juce::ValueTree (getEmbeddedImageKey (name)).setProperty ("imageData", name, nullptr), nullptr);

    const auto text = images.createXml()->toString();
    const auto parsed = juce::parseXML (text);
    ASSERT_NE (parsed, nullptr) << text;

    const auto reread = juce::ValueTree::fromXml (*parsed);
    for (const auto* name : { "3D Knob", "01.png", "knob.png", "with space.jpg" })
        EXPECT_EQ (findEmbeddedImage (reread, name).getProperty ("imageData").toString(),
                   juce::String (name));
}
