// The GUI designer's template drawer: one refresh of its browser over 200 templates, each of a
// dozen components with its 256-pixel preview, which parses every file and decodes every preview.
#include "Assets/TemplateLibrary.h"
#include "MessageThreadBenchmarkMain.h"

#include <Parameters/AppDataLocation.h>

namespace
{
// Leaves a pair of files with one base name, "Template 7.kvrnoTemplate" and "Template 7.png", so a
// refresh has both a tree to parse and a preview to decode.
void writeBenchTemplate (const juce::File& folder, int index)
{
    juce::ValueTree tree ("Template", { { "version", "1" } });

    for (int i = 0; i < 12; ++i)
        tree.appendChild (juce::ValueTree ("KNOB", { { "x", i * 70 },
                                                     { "y", index % 40 },
                                                     { "w", 60 },
                                                     { "h", 60 },
                                                     { "compIndex", i + 1 },
                                                     { "layerID", "layer_a" } }),
                          nullptr);

    const auto file = folder.getChildFile ("Template " + juce::String (index) + ".kvrnoTemplate");
    file.replaceWithText (tree.toXmlString());

    juce::Image preview (juce::Image::ARGB, 256, 256, true);
    // The product wraps at 32 bits and the shift keeps its top 24 as RGB under full alpha: index 0
    // gives 0xff000000, index 1 gives 0xff9e3779.
    preview.clear ({ 0, 96, 256, 64 },
                   juce::Colour (0xff000000u | ((juce::uint32) index * 2654435761u >> 8)));
    // A JUCE file stream opens an existing file at its end, so this relies on the run's folder
    // being new; rewriting a template here would append a second PNG.
    juce::FileOutputStream stream (file.withFileExtension (".png"));
    juce::PNGImageFormat().writeImageToStream (preview, stream);
}

void BM_TemplateDrawerRefresh (benchmark::State& state)
{
    const auto count = (int) state.range (0);
    // The templates go to a folder of the run's own, never the user's.
    const juce::TemporaryFile holder;
    const auto appData = holder.getFile();
    appData.createDirectory();
    // Must be set before getTemplatesFolder() and the drawer, which would otherwise work on
    // another folder.
    setApplicationDataFolderProvider ([appData] { return appData; });

    const auto folder = getTemplatesFolder();
    for (int i = 0; i < count; ++i)
        writeBenchTemplate (folder, i);

    TemplateDrawer drawer;
    drawer.setSize (1200, 180);
    auto& browser = drawer.getBrowser();

    for (auto _ : state)
    {
        browser.refreshTemplateList();
        benchmark::DoNotOptimize (browser.getNumRows());
    }

    // Read back from the browser, not copied from count, so a refresh that misses templates shows
    // in the report.
    state.counters["templates"] = (double) browser.getNumRows();
    // The provider outlasts this function, so it is cleared before its folder goes.
    setApplicationDataFolderProvider ({});
    appData.deleteRecursively();
}
} // namespace

BENCHMARK (BM_TemplateDrawerRefresh)->Arg (200)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv) { return runBenchmarksOnTheMessageThread (argc, argv); }
