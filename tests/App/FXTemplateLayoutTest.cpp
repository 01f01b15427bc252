/*
 * Loads FX templates by name into a newly built MainComponent and compares the nodes they add to
 * the project's GUI tree with expected types, positions and links. The layout runs later than the
 * load, so the fixture wraps the loader's layout callback to learn when it has run and to tell its
 * change mark from that of the presets. A test builds the component with make(), notes what the
 * tree holds, loads, and then reads what was added. Names without a layout and a component without
 * its designer are covered too.
 */
#include "App/MainComponent.h"
#include "Canvas/CanvasDesigns.h"
#include "Canvas/GUIView.h"
#include "Designer/GUIDesigner.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"
#include "TestSupport.h"

#include <Engine/AudioModuleManager.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KavrinoAppParameters.h>
#include <Parameters/ParameterTables.h>
#include <Parameters/TreeValues.h>
#include <gtest/gtest.h>

/*
    The built-in FX templates' layouts on the main component's real designer: loaded by name,
    they land on the design 100 ms after the template's presets.
*/
namespace
{
using Access = MainComponentTestAccess;

class FXTemplateLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old component goes before the dialogs it was given are replaced.
        mc = nullptr;
        dialogs = FakeAppDialogs();
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    void TearDown() override
    {
        mc = nullptr;
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    MainComponent& make()
    {
        // Without this reset the new component would be constructed while the old one still
        // exists, because the assignment destroys the old one last. Messages shown during
        // construction are dropped, so a test starts with an empty list.
        mc = nullptr;
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        dialogs.messages.clear();
        return *mc;
    }

    // Fetched from the state on each call, so it stays right after make() has replaced the
    // component. The returned handle shares the project's node, and a property set through it
    // changes the project itself.
    juce::ValueTree gui() { return mc->getState().getChildWithName (IDs::GUI); }

    /** The designed components from the index on, each as "TYPE x,y link" or "LABEL x,y text". */
    juce::StringArray placedFrom (int first)
    {
        // The index counts bookkeeping nodes as well, so it must come from getNumChildren() and
        // not from designedComponents(). A knob gives, for example, "KNOB 285,80 stereoWidth".
        // Each listed node must also have a component on the canvas, so a node that exists in the
        // tree alone fails here.
        juce::StringArray placed;
        const auto tree = gui();

        for (int i = first; i < tree.getNumChildren(); ++i)
        {
            const auto child = tree.getChild (i);

            if (isGuiBookkeepingNode (child))
                continue;

            const auto what = child.hasType (IDs::LABEL) ? child[IDs::text] : child[IDs::linkID];
            placed.add (child.getType().toString() + " " + child[IDs::x].toString() + "," +
                        child[IDs::y].toString() + " " + what.toString());

            EXPECT_NE (mc->getGUIDesigner()->getGUIView()->getDesigns().findComponentForNode (child), nullptr)
                << "the canvas shows " << placed.strings.getLast();
        }

        return placed;
    }

    // Leaves bookkeeping nodes out, so that one added by a load does not look like a placed
    // control.
    int designedComponents()
    {
        int count = 0;
        for (const auto& child : gui())
            if (! isGuiBookkeepingNode (child))
                ++count;
        return count;
    }

    /** Loads the template as the menu does, answers "Don't Save" should it ask, and waits until
        the layout ran. */
    void loadAndWaitForLayout (const juce::String& name)
    {
        // The wrapper stands in for the layout callback during one load and calls the original
        // copy inside. It holds a reference to the local flag, so the original must be put back
        // before this method returns, even when the wait has timed out.
        auto& loader = Access::templateLoader (*mc);
        auto build = loader.buildFXTemplateLayout;
        bool built = false;

        // The presets' own change mark is dropped first, so that the layout's shows.
        loader.buildFXTemplateLayout = [this, build, &built] (const juce::String& templateName)
        {
            mc->getAppParameters().projectDirty = false;
            build (templateName);
            built = true;
        };

        mc->loadFXTemplate (name);
        // A question is left pending by the fake dialogs, so this answer is what lets the load go
        // on. Without a question there is nothing to answer.
        if (dialogs.pendingQuestion != nullptr)
            dialogs.answerQuestion (AppDialogs::dontSave);

        EXPECT_TRUE (TestSupport::pumpUntil ([&built] { return built; }));
        loader.buildFXTemplateLayout = build;
    }

    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc;
};

//==============================================================================
TEST_F (FXTemplateLayoutTest, TheReverbLandsInRowsAgainstTheInterfaceWidth)
{
    const auto mix = canonicalParameterId ("Reverb Mix"), size = canonicalParameterId ("Reverb Size"),
               damp = canonicalParameterId ("Reverb Damping"), gain = canonicalParameterId ("Gain");

    // Columns are 85 px apart: 30, 115, 200, 285, 370. At width 300 three controls fit, so the
    // fourth returns to x 30 in a row 100 px lower: its y goes from 80 to 180, and the fader's
    // from 60 to 160. Width 0 falls back to 800, which leaves room for all five in one row, as
    // 1000 does.
    struct Case
    {
        int guiWidth;
        juce::StringArray placed;
    };

    // The title, then each control followed by its caption 56 (knob) or 122 (fader) px below.
    const Case cases[] = {
        { 1000,
          { "LABEL 30,20 REVERB", "KNOB 30,80 " + mix, "LABEL 30,136 Mix", "KNOB 115,80 " + size,
            "LABEL 115,136 Size", "KNOB 200,80 " + damp, "LABEL 200,136 Damp", "KNOB 285,80 stereoWidth",
            "LABEL 285,136 Width", "FADER 370,60 " + gain, "LABEL 370,182 Output" } },
        { 300,
          { "LABEL 30,20 REVERB", "KNOB 30,80 " + mix, "LABEL 30,136 Mix", "KNOB 115,80 " + size,
            "LABEL 115,136 Size", "KNOB 200,80 " + damp, "LABEL 200,136 Damp", "KNOB 30,180 stereoWidth",
            "LABEL 30,236 Width", "FADER 115,160 " + gain, "LABEL 115,282 Output" } },
        { 0, // against 800
          { "LABEL 30,20 REVERB", "KNOB 30,80 " + mix, "LABEL 30,136 Mix", "KNOB 115,80 " + size,
            "LABEL 115,136 Size", "KNOB 200,80 " + damp, "LABEL 200,136 Damp", "KNOB 285,80 stereoWidth",
            "LABEL 285,136 Width", "FADER 370,60 " + gain, "LABEL 370,182 Output" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("guiW " + juce::String (c.guiWidth));
        // A new component for each case, so that layouts do not pile up in one design. The width
        // is set before the load because the layout reads it, and the children already present are
        // counted so that placedFrom() skips them.
        make();
        gui().setProperty (IDs::guiW, c.guiWidth, nullptr);
        const auto before = gui().getNumChildren();

        loadAndWaitForLayout ("Simple Reverb");

        // Joined into one string each, so that a failure prints both complete lists.
        EXPECT_EQ (placedFrom (before).joinIntoString ("\n"), c.placed.joinIntoString ("\n"));
        // The title is the first node added, so it sits at the old child count.
        EXPECT_EQ ((double) gui().getChild (before)[IDs::fontHeight], 18.0) << "the title";
        EXPECT_EQ (mc->getCurrentPage(), (int) MainComponent::fxEditorPage);
        EXPECT_TRUE (mc->getAppParameters().projectDirty.load()) << "the layout marks the project changed";
        EXPECT_TRUE (mc->getAppParameters().getTitleBarText().endsWith ("*"));
    }
}

// These names still run the layout step, which places no component. The wrapper clears the change
// mark just before that step, so the mark found afterwards was set by it.
TEST_F (FXTemplateLayoutTest, ACardOutsideTheTablePlacesNothingButMarksTheProjectChanged)
{
    for (const auto* name : { "Channel Strip", "Multi-FX" })
    {
        SCOPED_TRACE (name);
        make();
        const auto components = designedComponents();

        loadAndWaitForLayout (name);

        EXPECT_EQ (designedComponents(), components);
        // The suffix is added even to a name that already ends in it: "Multi-FX" becomes "Multi-FX
        // FX".
        EXPECT_EQ (mc->getState()[IDs::projectName].toString(), juce::String (name) + " FX");
        EXPECT_EQ (mc->getCurrentPage(), (int) MainComponent::fxEditorPage);
        EXPECT_EQ (mc->getAudioModuleManager()->engineMode.load(), 3);
        EXPECT_TRUE (mc->getAppParameters().projectDirty.load());
        EXPECT_TRUE (mc->getAppParameters().getTitleBarText().endsWith ("*"));
    }
}

TEST_F (FXTemplateLayoutTest, WithoutADesignerTheLayoutLeavesTheProjectAlone)
{
    make();
    Access::dropPages (*mc);
    mc->getAppParameters().projectDirty = false;
    // A deep copy is needed, since a plain handle would share the node and compare equal whatever
    // the layout did.
    const auto design = gui().createCopy();

    // Called directly instead of through a load, so no presets change the project and there is no
    // delay to wait for.
    Access::templateLoader (*mc).buildFXTemplateLayout ("Simple Reverb");

    EXPECT_TRUE (gui().isEquivalentTo (design));
    EXPECT_FALSE (mc->getAppParameters().projectDirty.load());
}
} // namespace
