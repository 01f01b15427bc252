// Cost of the per-user GUI assets library at start-up: the first start in an empty HOME (every
// built-in background and overlay decoded and written as PNG, the installed library copied) and a
// later start, which only compares sizes. HOME and the installed assets are scratch folders.
#include "Assets/GuiAssetFolders.h"

#include <Parameters/AssetsLocation.h>
#include <Parameters/SafeReaders.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
/** A HOME and a program folder of their own, with an installed library of five knob strips. */
struct ScratchStart
{
    ScratchStart()
    {
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

        const auto program = folder.getChildFile ("program/Kavrino");
        program.getParentDirectory().createDirectory();
        program.replaceWithText ("program");

        juce::Image strip (juce::Image::ARGB, 128, 128 * 64, true);
        strip.clear ({ 0, 0, 128, 128 * 32 }, juce::Colours::darkgrey);
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (strip, png);

        const auto knobs = program.getSiblingFile ("Assets/Images/Knobs");
        knobs.createDirectory();
        program.getSiblingFile ("Assets/default_knob.png").replaceWithData (png.getData(), png.getDataSize());
        for (int i = 0; i < 5; ++i)
            knobs.getChildFile ("knob_" + juce::String (i) + ".png")
                .replaceWithData (png.getData(), png.getDataSize());

        setGuiAssetsStartFiles (program, program);
    }

    ~ScratchStart()
    {
        setGuiAssetsStartFiles ({}, {});
        SafeReaders::deleteRecursively (folder);
    }

    juce::File library() const { return folder.getChildFile (".config/Kavrino/GuiAssets"); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("KavrinoAssetsFillBench_" + juce::Uuid().toString());
};

void BM_FirstStartFill (benchmark::State& state)
{
    ScratchStart scratch;

    for (auto _ : state)
    {
        state.PauseTiming();
        SafeReaders::deleteRecursively (scratch.library());
        state.ResumeTiming();

        ensureBundledGuiLibraryAssets();
    }

    state.counters["files"] = (double) scratch.library().findChildFiles (juce::File::findFiles, true).size();
}
BENCHMARK (BM_FirstStartFill)->Unit (benchmark::kMillisecond)->Iterations (3);

void BM_LaterStart (benchmark::State& state)
{
    ScratchStart scratch;
    ensureBundledGuiLibraryAssets();

    for (auto _ : state)
        ensureBundledGuiLibraryAssets();
}
BENCHMARK (BM_LaterStart)->Unit (benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
