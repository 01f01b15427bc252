// The assets browser's Images page: one refresh of a folder of 500 pictures (a few sub-folders,
// square pictures and strips), which decodes every picture and makes its thumbnail.
#include "Assets/ImagesBrowserPage.h"
#include "MessageThreadBenchmarkMain.h"

namespace
{
void writePicture (const juce::File& file, int width, int height, juce::uint32 colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), juce::Colour (colour));
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

void BM_ImagesPageRefresh (benchmark::State& state)
{
    const auto count = (int) state.range (0);
    const juce::TemporaryFile holder;
    const auto folder = holder.getFile();
    folder.createDirectory();

    for (int i = 0; i < 8; ++i)
        folder.getChildFile ("Folder " + juce::String (i)).createDirectory();

    for (int i = 0; i < count; ++i)
    {
        // Every fourth picture a 64-frame knob strip, the others 128-pixel squares.
        const bool strip = i % 4 == 0;
        writePicture (folder.getChildFile ("picture_" + juce::String (i) + ".png"), strip ? 64 : 128,
                      strip ? 4096 : 128, 0xff000000u | ((juce::uint32) i * 2654435761u >> 8));
    }

    GuiAssetsBrowser::ImagesBrowserPage page (folder);
    page.setSize (300, 800);

    for (auto _ : state)
    {
        page.refresh();
        benchmark::DoNotOptimize (page.getItems().size());
    }

    state.counters["pictures"] = (double) count;
    folder.deleteRecursively();
}
} // namespace

BENCHMARK (BM_ImagesPageRefresh)->Arg (500)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv) { return runBenchmarksOnTheMessageThread (argc, argv); }
