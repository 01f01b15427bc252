/*
 * Loads real fixture bundles through a PlaygroundEngine and checks the callbacks, error texts,
 * known-plugin list and instance that result. A separate host program first tries a bundle in a
 * child process, so a module that crashes or hangs fails there and the test process lives on. Each
 * test that stages bundles empties the user VST3 folder first, then stages what it needs. The last
 * two tests call the probe directly, for its outcomes and for how its program is found.
 */
#include "PlaygroundFixturePlugins.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include "Playground/PlaygroundEngine.h"
#include "Playground/PlaygroundPluginProbe.h"

#include <gtest/gtest.h>

namespace
{
// The failure tests append the bundle's full path to this text and to the next one and compare the
// whole message.
const juce::String playgroundLoadCrashText =
    "Plugin DLL found but could not be loaded (possible crash during scan): ";
const juce::String playgroundLoadNoPluginText = "No VST3 plugin found in: ";

/** An engine whose probe gives up on a hanging plug-in after ten seconds (a busy machine starts the probe in
 * well under that). */
std::unique_ptr<PlaygroundEngine> playgroundLoadEngine()
{
    auto engine = std::make_unique<PlaygroundEngine>();
    engine->setProbeProgram (PlaygroundPluginProbe::defaultProgram(), 10000);
    return engine;
}
} // namespace

TEST (PlaygroundLoad, LoadsTheBundleOfAModuleAndReportsTheLoad)
{
    const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
    const auto bundle = PlaygroundFixturePlugins::stage (vst3, "Sine Keys", true);
    ASSERT_TRUE (bundle.isDirectory());
    // Without the host program the probe fails, and the load below would then report a plug-in
    // failure that has nothing to do with the bundle.
    ASSERT_TRUE (PlaygroundPluginProbe::defaultProgram().existsAsFile());

    auto engine = playgroundLoadEngine();
    juce::StringArray events;
    engine->onPluginLoaded = [&] { events.add ("loaded " + engine->getLoadedPluginName()); };
    // The text records whether the engine still has a plug-in at the moment of the callback, so a
    // call made too early would show up in the event list.
    engine->onPluginUnloading = [&]
    { events.add (engine->hasPlugin() ? "unloading (still hosted)" : "unloading"); };

    juce::String error;
    // The path names the module inside the bundle, not the bundle itself; the known type's path
    // below shows that the engine went back to the enclosing bundle.
    ASSERT_TRUE (engine->loadPlugin (bundle.getChildFile ("Contents/x86_64-linux/Sine Keys.so"), error))
        << error;
    EXPECT_TRUE (error.isEmpty());
    EXPECT_TRUE (engine->hasPlugin());
    EXPECT_FALSE (engine->isProcessingEnabled());
    EXPECT_EQ (engine->getLoadedPluginName(), "PlaygroundFixtureSynth");
    // Unloading is reported on this first load too, although there was no earlier plug-in.
    EXPECT_EQ (events, juce::StringArray ("unloading", "loaded PlaygroundFixtureSynth"));

    // The load refined the bundle's entry; the module path never enters the list.
    ASSERT_EQ (engine->getKnownPlugins().getNumTypes(), 1);
    const auto type = engine->getKnownPlugins().getTypes()[0];
    EXPECT_EQ (type.fileOrIdentifier, bundle.getFullPathName());
    EXPECT_TRUE (type.isInstrument);
    EXPECT_EQ (type.pluginFormatName, "VST3");

    // Prepared at 44100 / 512 with two outputs; it plays.
    auto* instance = engine->getPluginInstance();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getSampleRate(), 44100.0);
    EXPECT_EQ (instance->getBlockSize(), 512);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    EXPECT_GT (PlaygroundFixturePlugins::playOneBlock (*instance), 0.1f);

    auto editor = engine->createEditor();
    EXPECT_NE (editor, nullptr);
    // The editor refers to the instance, so it has to be gone before unloadPlugin releases that
    // instance.
    editor = nullptr;

    events.clear();
    engine->unloadPlugin();
    EXPECT_EQ (events, juce::StringArray ("unloading"));
    EXPECT_FALSE (engine->hasPlugin());
    EXPECT_EQ (engine->getLoadedPluginName(), "");
    // With false the call reports nothing, so the event count stays at the one from the unload
    // above.
    engine->unloadPlugin (false);
    EXPECT_EQ (events.size(), 1);

    // A scan puts back what the file system alone says.
    engine->scanForPlugins ({ vst3.getFullPathName() });
    ASSERT_EQ (engine->getKnownPlugins().getNumTypes(), 1);
    // Before this scan the entry said instrument. It now has the placeholder maker VST3 and no
    // instrument flag, which shows that the scan replaced the details found by the load.
    EXPECT_EQ (engine->getKnownPlugins().getTypes()[0].manufacturerName, "VST3");
    EXPECT_FALSE (engine->getKnownPlugins().getTypes()[0].isInstrument);
}

TEST (PlaygroundLoad, EffectWithoutEditorAndSixOutputs)
{
    const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
    const auto effect = PlaygroundFixturePlugins::stage (vst3, "Half Gain", false);
    const auto wide = PlaygroundFixturePlugins::stage (vst3, "Wide Keys", true, "six-outputs");

    auto engine = playgroundLoadEngine();
    juce::String error;
    ASSERT_TRUE (engine->loadPlugin (effect, error)) << error;
    EXPECT_EQ (engine->getLoadedPluginName(), "PlaygroundFixtureEffect");
    // The effect fixture has no editor, and the engine answers with null instead of an empty
    // window.
    EXPECT_EQ (engine->createEditor(), nullptr);
    EXPECT_EQ (engine->getPluginInstance()->getTotalNumInputChannels(), 2);

    ASSERT_TRUE (engine->loadPlugin (wide, error)) << error;
    EXPECT_EQ (engine->getPluginInstance()->getTotalNumOutputChannels(), 6);
    // The second load adds its type beside the first, so the list holds both bundles although only
    // the later one is hosted.
    EXPECT_EQ (engine->getKnownPlugins().getNumTypes(), 2);
}

TEST (PlaygroundLoad, FailuresBeforeTheUnloadKeepTheOldInstancePlaying)
{
    const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
    const auto good = PlaygroundFixturePlugins::stage (vst3, "Good Keys", true);

    // The bundle folder exists but contains Resources alone, so there is no module to try.
    const auto noModule = vst3.getChildFile ("Empty.vst3");
    noModule.getChildFile ("Contents/Resources").createDirectory();
    // The first two rows have no module to open and expect the no-plugin text. The other three
    // have a module that fails when tried and expect the crash text, the hanging one included once
    // its ten seconds are up.
    const struct
    {
        const char* label;
        juce::File path;
        juce::String expected;
    } cases[] = {
        { "no module", noModule, playgroundLoadNoPluginText + noModule.getFullPathName() },
        { "missing file", vst3.getChildFile ("Gone.vst3"),
          playgroundLoadNoPluginText + vst3.getChildFile ("Gone.vst3").getFullPathName() },
        { "no type", PlaygroundFixturePlugins::stageFakeModule (vst3, "Junk", "not a shared object"),
          playgroundLoadCrashText + vst3.getChildFile ("Junk.vst3").getFullPathName() },
        { "crash on load", PlaygroundFixturePlugins::stage (vst3, "Crasher", true, "crash-on-load"),
          playgroundLoadCrashText + vst3.getChildFile ("Crasher.vst3").getFullPathName() },
        { "hang on load", PlaygroundFixturePlugins::stage (vst3, "Hanger", true, "hang"),
          playgroundLoadCrashText + vst3.getChildFile ("Hanger.vst3").getFullPathName() },
    };

    auto engine = playgroundLoadEngine();
    juce::String error;
    ASSERT_TRUE (engine->loadPlugin (good, error)) << error;
    // Kept to compare identity: the same address after each failure means the old instance was
    // never replaced.
    auto* playing = engine->getPluginInstance();
    int unloads = 0;
    // Set after the good load, so that load's own unloading event is not counted and the final
    // count can be zero.
    engine->onPluginUnloading = [&] { ++unloads; };

    for (const auto& c : cases)
    {
        // Cleared so that the text of the previous case cannot satisfy the comparison.
        error = {};
        EXPECT_FALSE (engine->loadPlugin (c.path, error)) << c.label;
        EXPECT_EQ (error, c.expected) << c.label;

        // This process lives on, and the old instance still plays.
        EXPECT_EQ (engine->getPluginInstance(), playing) << c.label;
        EXPECT_EQ (engine->getLoadedPluginName(), "PlaygroundFixtureSynth") << c.label;
        EXPECT_GT (PlaygroundFixturePlugins::playOneBlock (*playing), 0.1f) << c.label;
    }

    EXPECT_EQ (unloads, 0);
    // The one entry is Good Keys; none of the five failing bundles was added to the list.
    EXPECT_EQ (engine->getKnownPlugins().getNumTypes(), 1);
}

// Unlike the failures above, this one passes the probe, as the outcome table of the next test
// shows. It strikes in the engine itself once the old instance has gone, so the engine ends with
// no plug-in.
TEST (PlaygroundLoad, AThrowingPrepareIsDeletedAndLeavesNoInstance)
{
    const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
    const auto good = PlaygroundFixturePlugins::stage (vst3, "Good Keys", true);
    const auto thrower = PlaygroundFixturePlugins::stage (vst3, "Thrower", true, "throw-prepare");

    auto engine = playgroundLoadEngine();
    juce::String error;
    ASSERT_TRUE (engine->loadPlugin (good, error)) << error;

    int loads = 0;
    // Set after the good load, so the count covers the failing load alone.
    engine->onPluginLoaded = [&] { ++loads; };
    EXPECT_FALSE (engine->loadPlugin (thrower, error));
    EXPECT_EQ (error, "Plugin crashed during prepare: fixture prepare failed");
    EXPECT_FALSE (engine->hasPlugin());
    EXPECT_EQ (engine->getLoadedPluginName(), "");
    EXPECT_EQ (loads, 0);
    // Its types were found, so they are known.
    EXPECT_EQ (engine->getKnownPlugins().getNumTypes(), 2);
}

TEST (PlaygroundLoad, TheProbeRunsAsAChildAndReportsHowItWent)
{
    const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
    const auto program = PlaygroundPluginProbe::defaultProgram();
    using Outcome = PlaygroundPluginProbe::Outcome;

    // A throwing prepare counts as survived, because an exception can be caught when the real load
    // happens. A crash or a hang would take the whole process with it, so those two must fail
    // here.
    const struct
    {
        const char* behaviour;
        Outcome expected;
    } cases[] = {
        { "", Outcome::survived },
        { "throw-prepare", Outcome::survived },
        { "crash-on-load", Outcome::failed },
        { "hang", Outcome::failed },
    };
    int index = 0;
    for (const auto& c : cases)
    {
        // The number gives each bundle a path of its own. Probe0, the well-behaved one, is used
        // again after the loop.
        const auto bundle =
            PlaygroundFixturePlugins::stage (vst3, "Probe" + juce::String (index++), true, c.behaviour);
        const auto start = juce::Time::getMillisecondCounter();
        EXPECT_EQ (PlaygroundPluginProbe::probe (program, bundle.getFullPathName(), 10000), c.expected)
            << c.behaviour;
        // The probe's limit is 10 s; the bound of 30 s leaves room for a slow machine and still
        // catches a hang that is not cut off. The unsigned subtraction stays right if the counter
        // wraps.
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 30000u) << c.behaviour;
    }

    // The bundle is the one that survived above, so the missing host program is the sole cause of
    // the failure. It must not be taken for a pass.
    EXPECT_EQ (PlaygroundPluginProbe::probe (TestSupport::testHome().getChildFile ("no-such-host"),
                                             vst3.getChildFile ("Probe0.vst3").getFullPathName(), 3000),
               Outcome::failed);
}

TEST (PlaygroundLoad, TheProgramFindsTheHostProgramBesideItself)
{
    using Outcome = PlaygroundPluginProbe::Outcome;
    const juce::File program (KAVRINO_PROGRAM);
    const juce::File built (KAVRINO_PLAYGROUND_HOST_PROGRAM);

    // The build stages the host beside the program, so a copied program folder probes too.
    const auto staged = program.getSiblingFile ("KavrinoPlaygroundHost");
    ASSERT_TRUE (staged.existsAsFile());
    EXPECT_EQ (PlaygroundPluginProbe::programBeside (program), staged);

    // A program folder of its own: the copy beside it wins over the built one.
    const auto installed = TestSupport::freshFolder ("playground-installed-program");
    // A text file is enough, because the lookup needs the program's location and does not run it.
    const auto kavrino = installed.getChildFile ("Kavrino");
    ASSERT_TRUE (kavrino.replaceWithText ("stands for the program"));
    // With no host beside the program the lookup falls back to the built one. This has to be
    // checked before the copy is made.
    EXPECT_EQ (PlaygroundPluginProbe::programBeside (kavrino), built) << "nothing beside it yet";
    const auto copy = installed.getChildFile ("KavrinoPlaygroundHost");
    ASSERT_TRUE (staged.copyFileTo (copy));
    // The copy is really started further down, so it must be executable.
    ASSERT_TRUE (copy.setExecutePermission (true));
    EXPECT_EQ (PlaygroundPluginProbe::programBeside (kavrino), copy);

    const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
    const auto bundle = PlaygroundFixturePlugins::stage (vst3, "Beside Keys", true);
    // Finding the copy is not enough: it has to run from its new folder and load a bundle there.
    EXPECT_EQ (PlaygroundPluginProbe::probe (PlaygroundPluginProbe::programBeside (kavrino),
                                             bundle.getFullPathName(), 10000),
               Outcome::survived);
}
