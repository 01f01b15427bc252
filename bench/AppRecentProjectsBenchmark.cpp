// The home page's recent-projects list over 100 saved projects, each with two embedded images
// (about 300 KB of image text per file), as every home page builds it when it opens.
#include "App/RecentProjects.h"

#include <Parameters/Identifiers.h>

#include <benchmark/benchmark.h>

#include <juce_graphics/juce_graphics.h>

namespace
{
constexpr int recentBenchProjects = 100;

// Encodes seeded noise as PNG text. Noise hardly compresses, so the 256 x 256 x 3 = 196,608 pixel
// bytes stay a large payload, and a fixed seed repeats the same picture on every run.
juce::String recentBenchImageText (int seed)
{
    juce::Image image (juce::Image::RGB, 256, 256, true);
    juce::Random random (seed);
    // Alpha is forced to full so that the random bits vary only the colour.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));

    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    return png.getMemoryBlock().toBase64Encoding();
}

void BM_AppRecentProjectsScan (benchmark::State& state)
{
    // createTempFile only picks an unused name. Creating the projects folder also creates its
    // parents, while "config" is left uncreated here.
    const auto root = juce::File::createTempFile ("kavrino-recent-bench");
    const auto userData = root.getChildFile ("config");
    const auto documents = root.getChildFile ("Documents");
    const auto projects = documents.getChildFile ("KavrinoProjects");
    projects.createDirectory();

    // Encoded once and shared by all the projects, which keeps the setup short; the two seeds make
    // the images differ.
    const juce::String images[] = { recentBenchImageText (1), recentBenchImageText (2) };
    for (int i = 0; i < recentBenchProjects; ++i)
    {
        juce::ValueTree project (IDs::KAVRINO_STATE);
        project.setProperty (IDs::name, "Project " + juce::String (i), nullptr);
        project.appendChild (juce::ValueTree (IDs::INSTRUMENT), nullptr);
        juce::ValueTree gui (IDs::GUI);
        juce::ValueTree embedded (IDs::IMAGES);
        for (int k = 0; k < 2; ++k)
        {
            juce::ValueTree image ("image" + juce::String (k));
            image.setProperty (IDs::imageData, images[k], nullptr);
            embedded.appendChild (image, nullptr);
        }
        gui.appendChild (embedded, nullptr);
        project.appendChild (gui, nullptr);
        projects.getChildFile ("P" + juce::String (i) + ".kvrno").replaceWithText (project.toXmlString());
    }

    int listed = 0;
    // Every pass scans the same files, written before timing starts.
    for (auto _ : state)
        listed = RecentProjects::build (userData, documents).size();

    state.counters["projects"] = (double) recentBenchProjects;
    // Reported beside the number written, so a list shorter than 100 shows up.
    state.counters["listed"] = (double) listed;
    root.deleteRecursively();
}
} // namespace

// Wall-clock time also counts waiting for the disk, which CPU time would leave out.
BENCHMARK (BM_AppRecentProjectsScan)->UseRealTime()->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
