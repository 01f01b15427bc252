// Cost of the expansions folder: a scan of 500 installed expansions (metadata, banner and three
// presets each), and the export and import of one expansion of 1 GB of sample data. The samples
// are sparse files made in a moment (their deflate is faster than real audio's); everything is
// made in a temporary folder and deleted afterwards.
#include "Parameters/ExpansionManager.h"
#include "Parameters/SafeReaders.h"

#include <benchmark/benchmark.h>

#include <sys/types.h>
#include <unistd.h>

namespace
{
/** A temporary folder that goes with everything in it. */
struct ScratchFolder
{
    // The random part of the name keeps runs apart, so the destructor deletes only what this run
    // made.
    explicit ScratchFolder (const juce::String& name)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("KavrinoExpansionBench_" + name + "_" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }
    ~ScratchFolder() { SafeReaders::deleteRecursively (folder); }

    juce::File folder;
};

void BM_Scan500Expansions (benchmark::State& state)
{
    ScratchFolder scratch ("scan");
    // The banner is encoded once in memory and the same bytes are written into all 500 folders.
    // Together with three presets each, the scan meets 500 banners and 1500 presets.
    juce::MemoryOutputStream png;
    {
        juce::Image banner (juce::Image::RGB, 160, 90, true);
        juce::PNGImageFormat().writeImageToStream (banner, png);
    }

    for (int i = 0; i < 500; ++i)
    {
        const auto name = "Pack " + juce::String (i);
        const auto folder =
            createExpansionFolder (scratch.folder, name, "Bench", "1.0", "A pack", "KVRN", "", "");
        folder.getChildFile ("banner.png").replaceWithData (png.getData(), png.getDataSize());

        Expansion expansion;
        expansion.loadFromFolder (folder);
        for (int p = 0; p < 3; ++p)
            expansion.addPresetFile (
                juce::ValueTree ("PRESET").setProperty ("presetName", "P" + juce::String (p), nullptr),
                "P" + juce::String (p));
    }

    ExpansionManager manager;
    manager.setExpansionsFolder (scratch.folder);

    for (auto _ : state)
    {
        manager.scanExpansions();
        benchmark::DoNotOptimize (manager.getNumExpansions());
    }

    // A scan that passed over some folders would finish sooner, so a wrong count turns the result
    // into an error instead of a flattering time.
    if (manager.getNumExpansions() != 500)
        state.SkipWithError ("an expansion was not listed");
    state.counters["expansions"] = manager.getNumExpansions();
}

void BM_ExportAndImport1GBExpansion (benchmark::State& state)
{
    // 16 files of 64 MiB make 1 GiB. The 64-bit type matters for the byte total at the end, since
    // 2 GiB no longer fits an int.
    constexpr juce::int64 sampleBytes = 64 * 1024 * 1024;
    constexpr int numSamples = 16;

    ScratchFolder scratch ("package");
    ExpansionManager manager;
    manager.setExpansionsFolder (scratch.folder.getChildFile ("Expansions"));
    manager.createExpansion ("Big Pack", "Bench", "1.0", "", "", "", "");

    // Index 0 is the expansion just created, the only one in this fresh folder.
    const auto samples = manager.getExpansion (0)->folder.getChildFile ("Presets/Big/Samples");
    samples.createDirectory();
    for (int i = 0; i < numSamples; ++i)
    {
        const auto file = samples.getChildFile ("sample" + juce::String (i) + ".wav");
        // truncate needs an existing file; it then extends the empty file to the full size without
        // writing data, and the added range reads as zeros.
        file.create();
        if (truncate (file.getFullPathName().toRawUTF8(), (off_t) sampleBytes) != 0)
        {
            state.SkipWithError ("could not make the sample files");
            return;
        }
    }

    const auto package = scratch.folder.getChildFile ("Big_Pack.kvexp");
    // A second manager with its own folder keeps the imported copy apart from the expansion it was
    // exported from.
    ExpansionManager importer;
    importer.setExpansionsFolder (scratch.folder.getChildFile ("Imported"));

    double exportSeconds = 0, importSeconds = 0;
    for (auto _ : state)
    {
        juce::String error;
        // The three time stamps are wall-clock milliseconds and split one iteration into its
        // export and its import; the library's own time covers both.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        if (! manager.exportExpansionPackage (0, package, &error))
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }
        const auto exported = juce::Time::getMillisecondCounterHiRes();
        auto* imported = importer.importExpansionPackage (package, &error);
        const auto done = juce::Time::getMillisecondCounterHiRes();
        if (imported == nullptr)
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }

        exportSeconds += (exported - start) / 1000.0;
        importSeconds += (done - exported) / 1000.0;

        state.PauseTiming();
        // The importer holds nothing but the copy just imported, so the last index is that copy.
        // Deleting it untimed lets a further iteration import into an empty folder again.
        importer.deleteExpansion (importer.getNumExpansions() - 1);
        state.ResumeTiming();
    }

    // The sums cover all iterations, and kAvgIterations divides them to give seconds per export
    // and per import.
    state.counters["export_s"] = benchmark::Counter (exportSeconds, benchmark::Counter::kAvgIterations);
    state.counters["import_s"] = benchmark::Counter (importSeconds, benchmark::Counter::kAvgIterations);
    state.counters["package_MB"] = (double) package.getSize() / (1024.0 * 1024.0);
    // The factor 2 counts the sample data once for the export and once for the import, 2 GiB per
    // iteration.
    state.SetBytesProcessed (state.iterations() * sampleBytes * numSamples * 2);
}
} // namespace

BENCHMARK (BM_Scan500Expansions)->Unit (benchmark::kMillisecond);
// Wall-clock time is used because the work includes waiting for the disk, which CPU time would
// leave out.
BENCHMARK (BM_ExportAndImport1GBExpansion)->Unit (benchmark::kSecond)->Iterations (1)->UseRealTime();

BENCHMARK_MAIN();
