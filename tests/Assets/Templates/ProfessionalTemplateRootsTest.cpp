/*
 * Checks the root GUI tree of the professional templates, the folder that holds their artwork, and
 * the marking of a project with its plugin type. Each test first creates a ScopedAppDataFolder,
 * because asking for a root or for the folder creates directories below the application data
 * folder; the redirection lasts as long as that object. Root properties are compared with a table
 * by position, by value and by stored type, and the marking runs over a table of type numbers that
 * includes two without a pair of their own.
 */
#include "Assets/ProfessionalTemplateRoots.h"
#include "ScopedAppDataFolder.h"
#include "TestSupport.h"

#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

namespace
{
enum class Kind
{
    integer,
    real,
    boolean,
    text
};

// juce::var compares loosely: an integer 50 equals a double 50.0, and true equals 1. A value check
// alone would accept a property stored with the wrong type, so the stored type is looked at
// separately. Whatever is not boolean, integer or double counts as text, even a void var.
Kind kindOf (const juce::var& v)
{
    if (v.isBool())
        return Kind::boolean;
    if (v.isInt() || v.isInt64())
        return Kind::integer;
    if (v.isDouble())
        return Kind::real;
    return Kind::text;
}

// The position of a row matters too: row i of the table must be property i of the tree.
struct Expected
{
    const char* name;
    juce::var value;
    Kind kind;
};
} // namespace

TEST (ProfessionalTemplateRoots, GuiRootHoldsTheTableInOrderWithItsValueKinds)
{
    const ScopedAppDataFolder appData ("roots-table");
    const auto artwork = appData.folder.getChildFile ("Assets/ProfessionalTemplates");

    for (const bool isFx : { false, true })
    {
        SCOPED_TRACE (isFx ? "effect" : "synth");
        const juce::String bg = isFx ? "kavrino_professional_fx_bg_v8" : "kavrino_professional_synth_bg_v8";
        const std::vector<Expected> expected = {
            { "name", "Title " + juce::String (int (isFx)), Kind::text },
            { "guiW", 1180, Kind::integer },
            { "guiH", 680, Kind::integer },
            { "bgImageName", bg, Kind::text },
            { "bgImagePath", artwork.getChildFile (bg + ".png").getFullPathName(), Kind::text },
            { "bgImageOnOff", true, Kind::boolean },
            { "bgColor", isFx ? "ff171b1c" : "ff121826", Kind::text },
            { "hueSaturationOn", false, Kind::boolean },
            { "hue", 50.0, Kind::real },
            { "saturation", 50.0, Kind::real },
            { "lightness", 0.0, Kind::real },
            { "editorShowGrid", true, Kind::boolean },
            { "editorGridW", 20, Kind::integer },
            { "editorGridH", 20, Kind::integer },
            { "editorSnapToGrid", true, Kind::boolean },
            { "selectedComp", 0, Kind::integer },
            { "activeLayerIndex", 0, Kind::integer },
            { "defaultPluginType", isFx ? "FX" : "Instrument", Kind::text },
            { "pluginType", isFx ? "fx" : "instrument", Kind::text },
            { "professionalTemplateVersion", 42, Kind::integer },
        };

        const auto gui = createProfessionalGuiRoot ("Title " + juce::String (int (isFx)), isFx);
        EXPECT_EQ (gui.getType(), IDs::GUI);
        // This has to end the test on a mismatch: with too few properties the loop would index
        // past the end, and with too many it would never look at the extra ones.
        ASSERT_EQ (gui.getNumProperties(), (int) expected.size());
        for (int i = 0; i < (int) expected.size(); ++i)
        {
            const auto& e = expected[(size_t) i];
            SCOPED_TRACE (e.name);
            // The name is read by position and the value by name, so two swapped properties fail
            // here even though their values still match.
            EXPECT_EQ (gui.getPropertyName (i).toString(), e.name);
            EXPECT_EQ (gui.getProperty (e.name), e.value);
            EXPECT_EQ (kindOf (gui.getProperty (e.name)), e.kind);
        }

        ASSERT_EQ (gui.getNumChildren(), 2);
        EXPECT_EQ (gui.getChild (0).getType(), IDs::LAYERS);
        EXPECT_EQ (gui.getChild (1).getType(), IDs::IMAGES);
        // Counts cannot be negative, so a sum of zero proves that both lists are empty.
        EXPECT_EQ (gui.getChild (0).getNumChildren() + gui.getChild (1).getNumChildren(), 0);
        EXPECT_EQ (gui.getChild (0).getNumProperties() + gui.getChild (1).getNumProperties(), 0);
    }

    // Asking for the root made the artwork folder, so the painters find their parent.
    EXPECT_TRUE (artwork.isDirectory());
}

TEST (ProfessionalTemplateRoots, StampSurvivesTheXmlRoundTripAsAnInteger)
{
    const ScopedAppDataFolder appData ("roots-xml");
    const auto xml = createProfessionalGuiRoot ("Kavrino FX Showcase", true).toXmlString();
    const auto back = juce::ValueTree::fromXml (xml);

    ASSERT_TRUE (back.isValid());
    // A tree read from XML holds its attributes as strings, so the cast parses "42" back into a
    // number. The default 0 makes a missing stamp fail.
    EXPECT_EQ (static_cast<int> (back.getProperty (IDs::professionalTemplateVersion, 0)), 42);
    EXPECT_EQ (back.getProperty (IDs::name).toString(), "Kavrino FX Showcase");
    EXPECT_TRUE (
        back.getProperty (IDs::bgImagePath).toString().endsWith ("kavrino_professional_fx_bg_v8.png"));
}

TEST (ProfessionalTemplateRoots, FolderIsMadeWithItsParentsAndGivenEvenWhenItCannotBe)
{
    {
        const ScopedAppDataFolder appData ("roots-folder/deep/app");
        // The provider still names the folder after it is deleted, so the call below has to create
        // the application folder as well as the two levels under it.
        appData.folder.deleteRecursively();
        const auto folder = getProfessionalTemplatesFolder();
        EXPECT_EQ (folder, appData.folder.getChildFile ("Assets").getChildFile ("ProfessionalTemplates"));
        EXPECT_TRUE (folder.isDirectory());
    }
    {
        // A file where the Assets folder should be: the path comes back all the same.
        const ScopedAppDataFolder appData ("roots-blocked");
        ASSERT_TRUE (appData.folder.getChildFile ("Assets").replaceWithText ("not a folder"));
        const auto folder = getProfessionalTemplatesFolder();
        EXPECT_EQ (folder, appData.folder.getChildFile ("Assets/ProfessionalTemplates"));
        EXPECT_FALSE (folder.isDirectory());
    }
}

TEST (ProfessionalTemplateRoots, PluginTypeMarksRootAndGuiChildByNumber)
{
    // Numbers 5 and -1 fall back to the same pair as 0. For number 1 the default type is "FX
    // Plugin", not the "FX" that an effect root starts with, so that row shows that the GUI child
    // is really overwritten.
    const struct
    {
        int type;
        const char* defaultType;
        const char* pluginType;
    } cases[] = {
        { 0, "Instrument", "instrument" },     { 1, "FX Plugin", "fx" },
        { 2, "Drum Machine", "drum_machine" }, { 3, "Granular Instrument", "granular" },
        { 5, "Instrument", "instrument" },     { -1, "Instrument", "instrument" },
    };

    const ScopedAppDataFolder appData ("roots-types");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);

        // A project whose GUI child is an effect root: both end with the number's pair.
        juce::ValueTree project (IDs::KAVRINO_STATE);
        project.appendChild (juce::ValueTree (IDs::INSTRUMENT), nullptr);
        project.appendChild (createProfessionalGuiRoot ("T", true), nullptr);
        // A ValueTree is a handle to shared data, so passing it by value still changes this
        // project and its children.
        setTemplatePluginType (project, c.type);

        for (const auto& node : { project, project.getChildWithName (IDs::GUI) })
        {
            EXPECT_EQ (node.getProperty (IDs::defaultPluginType).toString(), c.defaultType);
            EXPECT_EQ (node.getProperty (IDs::pluginType).toString(), c.pluginType);
        }
        EXPECT_FALSE (project.getChildWithName (IDs::INSTRUMENT).hasProperty (IDs::pluginType));

        // Without a GUI child only the root is marked, and nothing else appears.
        juce::ValueTree bare (IDs::KAVRINO_STATE);
        setTemplatePluginType (bare, c.type);
        // Exactly the two type properties may be added.
        EXPECT_EQ (bare.getNumProperties(), 2);
        EXPECT_EQ (bare.getNumChildren(), 0);
        EXPECT_EQ (bare.getProperty (IDs::pluginType).toString(), c.pluginType);
    }

    // The defaultPluginType is written before pluginType.
    juce::ValueTree order (IDs::KAVRINO_STATE);
    setTemplatePluginType (order, 2);
    EXPECT_EQ (order.getPropertyName (0), IDs::defaultPluginType);
    EXPECT_EQ (order.getPropertyName (1), IDs::pluginType);

    // An invalid tree is left alone.
    setTemplatePluginType (juce::ValueTree(), 1);
}
