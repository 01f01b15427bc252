// The native export's build times: a first build of a fresh project, then a second build of the
// same plug-in, which reuses the project folder and recompiles nothing that did not change.
// It needs what the build stages beside the program (ExportTemplate/, KavrinoModule/, CMake/);
// point KAVRINO_APP_FOLDER at the program's folder when it is not the default one.
//   taskset -c 0,1 ./build/bench/ExportNativeBuildBenchmark     (the two-core figure)
#include "TestSupport.h"

#include "Export/BuildToolSearch.h"
#include "Export/NativePluginBuilder.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/SafeReaders.h>

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <iostream>

namespace
{
struct NativeBuildBench
{
    BuildSearchRoots roots;
    NativeBuildSettings settings;
    bool failed = false;
};

NativeBuildBench& nativeBuildBench()
{
    static NativeBuildBench bench;
    return bench;
}

/** The program's folder: KAVRINO_APP_FOLDER, else the build's own program folder. */
juce::File nativeBenchAppFolder()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("KAVRINO_APP_FOLDER", {});

    if (fromEnvironment.isNotEmpty() && juce::File::isAbsolutePath (fromEnvironment))
        return juce::File (fromEnvironment);

    return SafeReaders::executableFile().getParentDirectory().getParentDirectory().getChildFile (
        "Source/Kavrino_artefacts/Release");
}

void runOneNativeBuild (benchmark::State& state)
{
    auto& bench = nativeBuildBench();

    for (auto _ : state)
    {
        if (bench.failed)
        {
            state.SkipWithError ("an earlier build failed");
            break;
        }

        NativePluginBuilder builder (bench.roots);
        builder.setVst3InstallFolders ({ TestSupport::testHome().getChildFile (".vst3").getFullPathName() });

        if (! builder.runNativeBuild (bench.settings))
        {
            bench.failed = true;
            std::cerr << builder.errorText.getLastCharacters (4000) << "\n";
            state.SkipWithError ("the native build failed");
        }
    }
}

void BM_FirstNativeBuild (benchmark::State& state)
{
    SafeReaders::deleteRecursively (NativePluginBuilder::getProjectFolder (nativeBuildBench().settings));
    runOneNativeBuild (state);
}

void BM_CachedNativeBuild (benchmark::State& state) { runOneNativeBuild (state); }

bool prepareNativeBuildBench()
{
    auto& bench = nativeBuildBench();
    const auto app = nativeBenchAppFolder();

    bench.roots = BuildSearchRoots::forThisProcess();
    bench.roots.applicationFolder = app;
    bench.roots.applicationFile = app.getChildFile ("Kavrino");

    const auto exportTemplate = BuildToolSearch::findExportTemplate (bench.roots);
    const auto module = BuildToolSearch::findModuleFolder (bench.roots);

    if (exportTemplate == juce::File() || module == juce::File())
    {
        std::cerr << "The native build's staging is missing beside the program in " << app.getFullPathName()
                  << ":\n  export template (ExportTemplate/Source/PluginProcessor.cpp): "
                  << (exportTemplate == juce::File() ? "missing" : exportTemplate.getFullPathName())
                  << "\n  module folder (KavrinoModule/CMakeLists.txt): "
                  << (module == juce::File() ? "missing" : module.getFullPathName())
                  << "\nBuild the Kavrino target first, or set KAVRINO_APP_FOLDER to the program's folder.\n";
        return false;
    }

    const auto name = juce::String::fromUTF8 ("Bench Fl\xc3\xb6te");
    auto project = createBlankProjectRoot();
    project.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, name, nullptr);

    bench.settings.pluginName = name;
    bench.settings.companyName = "Northfold";
    bench.settings.pluginCode = "Bnfl";
    bench.settings.vst3Category = "Instrument|Synth";
    bench.settings.outputFolder = TestSupport::testHome().getChildFile ("NativeBenchOutput");
    bench.settings.outputFolder.createDirectory();
    bench.settings.projectState = project;

    std::cout << "Native build from " << app.getFullPathName() << " with --parallel "
              << juce::SystemStats::getNumCpus() << "\n";
    return true;
}
} // namespace

BENCHMARK (BM_FirstNativeBuild)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
BENCHMARK (BM_CachedNativeBuild)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();

int main (int argc, char** argv)
{
    // The build installs into ~/.vst3: a fresh HOME keeps the user's folders out of it.
    std::signal (SIGPIPE, SIG_IGN);
    TestSupport::makeFreshHome();
    benchmark::Initialize (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;

        if (prepareNativeBuildBench())
            benchmark::RunSpecifiedBenchmarks();
        else
            result = 1;

        benchmark::Shutdown();
    }

    TestSupport::removeFreshHome();
    return result;
}
