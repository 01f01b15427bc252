#include "App/FindButton.h"
#include "App/MainWindowAsUser.h"
#include "Export/ExportEnded.h"
#include "TestSupport.h"

#include "Canvas/GUIView.h"
#include "Designer/GUIDesigner.h"
#include "Export/ExportManager.h"
#include "Mapping/MappingEditor.h"
#include "Playground/Playground.h"

#include <Parameters/AssetsLocation.h>
#include <Parameters/Identifiers.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>

/*  The pictures of the README's first instrument, taken from the real main window on the fake
    audio device. With KAVRINO_SCREENSHOTS_DIR set (scripts/screenshots.sh) they are written there;
    otherwise into a fresh folder of the test HOME. Either way every picture is read back from disk
    and checked, so that the tool cannot rot unnoticed.
*/
namespace
{
constexpr int screenshotWidth = 900;
constexpr int screenshotHeight = 540; // the window's 1500 x 900 at 900 wide
constexpr juce::int64 screenshotMaxBytes = 150 * 1024;

/** The pictures in the order the walk takes them. */
const char* const screenshotNames[] = { "home",      "sample-editor", "fx-editor", "gui-designer",
                                        "test-mode", "export",        "playground" };

juce::File screenshotsFolder()
{
    const auto chosen = juce::SystemStats::getEnvironmentVariable ("KAVRINO_SCREENSHOTS_DIR", {});
    if (chosen.isNotEmpty())
    {
        const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (chosen));
        folder.createDirectory();
        return folder;
    }
    return TestSupport::freshFolder ("screenshots");
}

/** A mono sine as a 16-bit WAV, 0.5 s at 44.1 kHz. */
juce::File screenshotSine (const juce::File& folder, const juce::String& name, double hz)
{
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::AudioBuffer<float> audio (1, 22050);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i,
                         0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / 44100.0));
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

/** How varied a picture is: the number of distinct colours on a coarse grid. A blank or
    one-colour picture has one or two. */
int screenshotDistinctColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return (int) colours.size();
}

bool screenshotSamePixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y),
                         (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}

class FirstInstrumentScreenshots : public MainWindowAsUser
{
protected:
    void SetUp() override
    {
        // The controls' default images as the program finds them beside itself.
        setGuiAssetsFolderProvider ([] { return juce::File (KAVRINO_SCREENSHOTS_ASSETS_DIR); });
        MainWindowAsUser::SetUp();
        ASSERT_FALSE (HasFatalFailure());
        folder = screenshotsFolder();
        for (const auto* name : screenshotNames)
            pictureFile (name).deleteFile();
    }

    void TearDown() override
    {
        MainWindowAsUser::TearDown();
        setGuiAssetsFolderProvider ({});
    }

    juce::File pictureFile (const juce::String& name) const { return folder.getChildFile (name + ".png"); }

    /** The window's content once its picture has stayed the same over ten looks in a row (up to
        10 s): pages build parts of themselves on timers and async calls after they show. */
    juce::Image stillFrame()
    {
        juce::Image last;
        int unchanged = 0;
        TestSupport::pumpUntil (
            [&]
            {
                auto now = mc->createComponentSnapshot (mc->getLocalBounds(), true, 1.0f);
                unchanged = screenshotSamePixels (now, last) ? unchanged + 1 : 0;
                last = now;
                return unchanged >= 10;
            },
            10000);
        return last;
    }

    /** The main window's content, with a window on top of it centred when given, at 900 wide
        without alpha, written as PNG. */
    void take (const juce::String& name, juce::Component* onTop = nullptr)
    {
        auto frame = stillFrame();
        if (onTop != nullptr)
        {
            const auto top = onTop->createComponentSnapshot (onTop->getLocalBounds(), true, 1.0f);
            juce::Graphics g (frame);
            g.drawImageAt (top, (frame.getWidth() - top.getWidth()) / 2,
                           juce::jmax (0, (frame.getHeight() - top.getHeight()) / 2));
        }

        juce::Image picture (juce::Image::RGB, screenshotWidth, screenshotHeight, true);
        {
            juce::Graphics g (picture);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.drawImageWithin (frame, 0, 0, screenshotWidth, screenshotHeight,
                               juce::RectanglePlacement::stretchToFit);
        }

        const auto file = pictureFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        juce::PNGImageFormat png;
        ASSERT_TRUE (png.writeImageToStream (picture, out)) << name;
    }

    void clickPage (AppNavigation::Page page)
    {
        auto* navigation = MainComponentTestAccess::navigation (*mc);
        ASSERT_NE (navigation, nullptr);
        const auto& buttons = navigation->getPageButtons();
        for (int i = 0; i < buttons.size(); ++i)
            if (AppNavigation::getPageForButton (i) == page)
            {
                buttons[i]->triggerClick();
                ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mc->getCurrentPage() == (int) page; }))
                    << "page " << (int) page << " did not show";
                return;
            }
        FAIL() << "no navigation button for page " << (int) page;
    }

    juce::ValueTree guiTree() { return mc->getState().getChildWithName (IDs::GUI); }

    juce::ValueTree firstKnob()
    {
        for (const auto& child : guiTree())
            if (child.hasType (IDs::KNOB))
                return child;
        return {};
    }

    juce::File folder;
};
} // namespace

TEST_F (FirstInstrumentScreenshots, EveryPageOfTheFirstInstrumentIsWrittenSmallAndNotBlank)
{
    ASSERT_EQ (mc->getWidth(), 1500);
    ASSERT_EQ (mc->getHeight(), 900);

    // The home page, as the program opens.
    ASSERT_EQ (mc->getCurrentPage(), MainComponent::homePageNumber);
    take ("home");

    // Three samples imported on the Sample Editor page.
    clickPage (AppNavigation::sampleEditor);
    const auto samples = TestSupport::freshFolder ("screenshot-samples");
    const juce::Array<juce::File> sines{ screenshotSine (samples, "Sine C3.wav", 130.81),
                                         screenshotSine (samples, "Sine E3.wav", 164.81),
                                         screenshotSine (samples, "Sine G3.wav", 196.00) };
    auto* sampleEditor = mc->getMappingEditor();
    ASSERT_NE (sampleEditor, nullptr);
    sampleEditor->importFiles (sines);
    ASSERT_TRUE (TestSupport::pumpUntil (
        [&] { return ! sampleEditor->isImporting() && sampleEditor->getSampleList().getNumRows() == 3; },
        20000))
        << sampleEditor->getSampleList().getNumRows() << " rows";
    take ("sample-editor");

    // An effect on: the preset's reverb mixed in.
    auto* preset =
        mc->getAudioModuleManager()->getSamplerProcessor().getInstrumentParameters().getSelectedPreset();
    ASSERT_NE (preset, nullptr);
    preset->getState().setProperty (IDs::reverbMix, 35.0f, nullptr);
    clickPage (AppNavigation::fxEditor);
    take ("fx-editor");

    // A knob on the designer's canvas, linked to the filter's cutoff in Connect mode.
    clickPage (AppNavigation::guiDesigner);
    auto* canvas = mc->getGUIDesigner()->getGUIView();
    ASSERT_NE (canvas, nullptr);
    canvas->addKnob (240, 150);
    auto knob = firstKnob();
    ASSERT_TRUE (knob.isValid()) << "the canvas added no knob";
    // Big enough to read at 900 wide, as its inspector's Width and Height rows set it.
    knob.setProperty (IDs::w, 120, nullptr);
    knob.setProperty (IDs::h, 120, nullptr);
    guiTree().setProperty (IDs::selectedComp, knob[IDs::compIndex], nullptr);
    auto& dock = *mc->getRightDockPanel();
    dock.setConnectTargetEditor (RightDockPanel::synthEditor);
    dock.setConnectMode (true);
    dock.onParameterClicked ("filterCutoff");
    ASSERT_EQ (knob[IDs::linkID].toString(), "filterCutoff");
    take ("gui-designer");

    // Test mode: the designed controls play.
    auto& testButton = MainComponentTestAccess::navigation (*mc)->getTestButton();
    testButton.triggerClick();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return testButton.getToggleState(); }))
        << "Test did not switch on";
    take ("test-mode");
    testButton.triggerClick();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! testButton.getToggleState(); }))
        << "Test did not switch off";

    // The export window, then a Test build, which loads into the Playground on Ok.
    mc->exportPlugin();
    auto* manager = mc->getExportManager();
    ASSERT_NE (manager, nullptr);
    auto* settings = manager->getSettingsWindow();
    ASSERT_NE (settings, nullptr) << "the export window did not open";
    take ("export", settings);

    auto* test = findButtonIn (*settings, "Test");
    ASSERT_NE (test, nullptr);
    test->triggerClick();
    ASSERT_TRUE (waitForExportToEnd (*manager));
    ASSERT_EQ (manager->getState(), ExportManager::Succeeded) << manager->getExportLog().getText();
    auto* status = manager->getStatusWindow();
    ASSERT_NE (status, nullptr);
    auto* ok = findButtonIn (*status, "Ok");
    ASSERT_NE (ok, nullptr);
    ok->triggerClick();
    ASSERT_TRUE (TestSupport::pumpUntil (
        [&]
        {
            return mc->getCurrentPage() == MainComponent::playgroundPage &&
                   mc->getPlaygroundEngine()->isProcessingEnabled();
        },
        30000))
        << manager->getExportLog().getText();
    take ("playground");

    // Read back from disk: every picture is there, at its size, small and not blank, and no two
    // are alike (a page that did not show would repeat the one before).
    std::set<std::string> contents;
    for (const auto* name : screenshotNames)
    {
        SCOPED_TRACE (name);
        const auto file = pictureFile (name);
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        EXPECT_LT (file.getSize(), screenshotMaxBytes);
        juce::FileInputStream in (file);
        ASSERT_TRUE (in.openedOk());
        juce::PNGImageFormat png;
        ASSERT_TRUE (png.canUnderstand (in));
        in.setPosition (0);
        const auto image = png.decodeImage (in);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), screenshotWidth);
        EXPECT_EQ (image.getHeight(), screenshotHeight);
        EXPECT_GT (screenshotDistinctColours (image), 64);
        EXPECT_TRUE (contents.insert (TestSupport::fileBytes (file)).second)
            << "the same as an earlier picture";
    }
}
