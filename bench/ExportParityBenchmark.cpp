// The export parity table: every parity preset of the export fixture played through the program's
// engine and through the exported bundle in the test host, one row per preset; then the time
// one preset's note takes to render on each side.
//   ./build/bench/ExportParityBenchmark
#include "ExportFixtureProject.h"
#include "ExportParity.h"
#include "ShellTestHost.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <iostream>

namespace
{
// Carries the fixture from printParityTable, which fills it, to the benchmarks, which receive
// nothing but their state. The table must therefore be printed before the benchmarks run.
struct ExportParityBench
{
    juce::ValueTree instrument;
    juce::File bundle;
};

ExportParityBench& exportParityBench()
{
    static ExportParityBench bench;
    return bench;
}

void BM_ProgramRendersOnePreset (benchmark::State& state)
{
    // The argument is a position in the case table, not a preset number; presetIndexOf translates
    // it for the renderer.
    const auto index = (size_t) state.range (0);
    const auto& c = ExportParity::cases()[index];
    for (auto _ : state)
        benchmark::DoNotOptimize (ExportParity::renderProgram (exportParityBench().instrument,
                                                               ExportParity::presetIndexOf (index), c));
}

void BM_ExportedBundleRendersOnePreset (benchmark::State& state)
{
    const auto index = (size_t) state.range (0);
    const auto& c = ExportParity::cases()[index];
    // Loading the bundle and rendering past the start mute happen before the loop, so only the
    // note itself is timed.
    ShellTestHost host;
    if (! host.loadBundle (exportParityBench().bundle, ExportParity::renderRate, ExportParity::renderBlock))
    {
        state.SkipWithError (host.getLastError().toRawUTF8());
        return;
    }

    host.renderPastStartMute();
    for (auto _ : state)
        benchmark::DoNotOptimize (
            ExportParity::renderExported (host, ExportParity::presetIndexOf (index), c));
}

bool printParityTable()
{
    ExportFixture::Files files;
    const auto project = ExportFixture::createExportFixtureProject (files);
    if (! project.isValid())
    {
        std::cerr << "the fixture's files could not be written\n";
        return false;
    }

    const auto exported = ExportFixture::exportFixtureHeadlessly (project);
    if (exported.error.isNotEmpty())
    {
        std::cerr << exported.error << "\n";
        return false;
    }

    // A ValueTree is a counted reference, so the instrument stays alive after the local project
    // goes out of scope.
    exportParityBench().instrument = project.getChildWithName ("INSTRUMENT");
    exportParityBench().bundle = exported.installedBundle;

    // One host plays all rows in turn, so the bundle is loaded once and its start mute is passed
    // once for the whole table.
    ShellTestHost host;
    if (! host.loadBundle (exported.installedBundle, ExportParity::renderRate, ExportParity::renderBlock))
    {
        std::cerr << host.getLastError() << "\n";
        return false;
    }

    host.renderPastStartMute();
    std::cout << ExportParity::tableHeader() << "\n";

    const auto& table = ExportParity::cases();
    for (size_t i = 0; i < table.size(); ++i)
    {
        // Both sides get the same case and the same preset index, so the row compares like with
        // like: each render is measured alone, then the spectral distance is taken between the
        // two.
        const auto index = ExportParity::presetIndexOf (i);
        const auto program = ExportParity::renderProgram (exportParityBench().instrument, index, table[i]);
        const auto played = ExportParity::renderExported (host, index, table[i]);
        const ExportParity::Row row{ table[i].name, ExportParity::measure (program),
                                     ExportParity::measure (played),
                                     ExportParity::spectralDistanceDb (program, played),
                                     table[i].differenceByDesign };
        std::cout << ExportParity::formatRow (row) << "\n";
    }

    std::cout << std::endl;
    return true;
}
} // namespace

// Arguments 0 and 4 pick the first and the fifth case, so the table needs at least five; both
// benchmarks use the same pair so that their times can be compared.
BENCHMARK (BM_ProgramRendersOnePreset)->Arg (0)->Arg (4)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ExportedBundleRendersOnePreset)->Arg (0)->Arg (4)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // The export installs into ~/.vst3: a fresh HOME keeps the user's folders out of it.
    std::signal (SIGPIPE, SIG_IGN);
    // Has to come before the export, which would otherwise install into the real home folder.
    TestSupport::makeFreshHome();
    benchmark::Initialize (&argc, argv);

    int result = 0;
    {
        // The inner scope shuts JUCE down before the temporary home is removed.
        juce::ScopedJuceInitialiser_GUI juce;
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

        // The table is also the setup: if the fixture, the export or the loading fails, no
        // benchmark runs and the program returns 1, but the cleanup below still happens.
        if (printParityTable())
            benchmark::RunSpecifiedBenchmarks();
        else
            result = 1;

        benchmark::Shutdown();
    }

    TestSupport::removeFreshHome();
    return result;
}
