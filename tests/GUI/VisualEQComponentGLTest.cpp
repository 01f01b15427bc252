#include "ControlTestHelpers.h"

#include <GUI/VisualEQComponentGL.h>

#include <gtest/gtest.h>

using Kavrino::GUI::VisualEQComponentGL;

namespace
{
// Pumps the message loop until the condition holds or the time is up.
template <typename Condition> bool visualEQGLWaitFor (Condition condition, int milliseconds = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    return condition();
}

struct VisualEQGLTestWindow
{
    VisualEQGLTestWindow()
    {
        Kavrino::DSP::ParametricEQ::BandList list;
        Kavrino::DSP::EQBandParameters band;
        band.gain = 9.0f;
        list.add (band);
        eq.prepare (44100.0, 512);
        eq.setBands (list);

        display.bands = &eq;
        display.postEQAnalyser = &tap;
        display.setBounds (100, 100, 400, 200);
        display.addToDesktop (0);
        display.setVisible (true);
        display.updateBandHandlePositions();
    }

    ~VisualEQGLTestWindow() { display.setUseOpenGL (false); }

    Kavrino::DSP::ParametricEQ eq;
    Kavrino::DSP::EffectsSpectrumTap tap;
    VisualEQComponentGL display;
};
} // namespace

TEST (VisualEQComponentGL, RendersFramesWhileOnAndPaintsInSoftwareWhenOff)
{
    VisualEQGLTestWindow w;
    auto& renderer = w.display.getRenderer();

    w.display.setUseOpenGL (true);

    if (! VisualEQComponentGL::isOpenGLAvailable())
    {
        // No GLX: the display stays in software and still draws its handle.
        EXPECT_FALSE (w.display.isUsingOpenGL());
        EXPECT_EQ (snapshot (w.display).getPixelAt ((int) w.display.frequencyToX (1000.0f),
                                                    (int) w.display.gainToY (9.0f)),
                   juce::Colours::white);
        GTEST_SKIP() << "no GLX on this display";
    }

    EXPECT_TRUE (w.display.isUsingOpenGL());
    w.display.setUseOpenGL (true); // already attached: nothing changes

    visualEQGLWaitFor ([&] { return renderer.getNumFramesRendered() > 2 || ! w.display.isUsingOpenGL(); });

    if (! w.display.getOpenGLContext().isAttached() || renderer.getNumFramesRendered() == 0)
        GTEST_SKIP() << "no OpenGL context could be made here";

    // While attached the component paints nothing itself.
    const auto glSnapshot = snapshot (w.display);
    const auto handleX = (int) w.display.frequencyToX (1000.0f), handleY = (int) w.display.gainToY (9.0f);
    EXPECT_NE (glSnapshot.getPixelAt (handleX, handleY), juce::Colours::white);

    w.display.setUseOpenGL (false);
    EXPECT_FALSE (w.display.isUsingOpenGL());
    EXPECT_FALSE (w.display.getOpenGLContext().isAttached());
    const auto framesWhenOff = renderer.getNumFramesRendered();
    visualEQGLWaitFor ([] { return false; }, 200);
    EXPECT_EQ (renderer.getNumFramesRendered(), framesWhenOff);
    EXPECT_EQ (snapshot (w.display).getPixelAt (handleX, handleY), juce::Colours::white);

    // And on again.
    w.display.setUseOpenGL (true);
    EXPECT_TRUE (visualEQGLWaitFor ([&] { return renderer.getNumFramesRendered() > framesWhenOff + 2; }));
}

TEST (VisualEQComponentGL, RendererDrawsTheFrameHandedToIt)
{
    VisualEQGLTestWindow w;
    auto& context = w.display.getOpenGLContext();

    if (! VisualEQComponentGL::isOpenGLAvailable())
        GTEST_SKIP() << "no GLX on this display";

    w.display.setUseOpenGL (true);

    if (! visualEQGLWaitFor ([&] { return w.display.getRenderer().getNumFramesRendered() > 2; }))
        GTEST_SKIP() << "no OpenGL context could be made here";

    // Read the frame back on the render thread: the background fills a corner and the band's
    // handle (1 kHz, +9 dB over the whole viewport) is a white disc.
    std::atomic<juce::uint32> corner{ 0 }, handle{ 0 };
    std::atomic<bool> done{ false };
    context.executeOnGLThread (
        [&] (juce::OpenGLContext&)
        {
            w.display.getRenderer().renderOpenGL();
            juce::uint8 rgba[4] = {};
            juce::gl::glReadPixels (2, 2, 1, 1, juce::gl::GL_RGBA, juce::gl::GL_UNSIGNED_BYTE, rgba);
            corner = (juce::uint32) juce::Colour (rgba[0], rgba[1], rgba[2]).getARGB();
            const auto scale = context.getRenderingScale();
            juce::gl::glReadPixels ((int) (0.5663 * 400 * scale), (int) (33.0 / 48.0 * 200 * scale), 1, 1,
                                    juce::gl::GL_RGBA, juce::gl::GL_UNSIGNED_BYTE, rgba);
            handle = (juce::uint32) juce::Colour (rgba[0], rgba[1], rgba[2]).getARGB();
            done = true;
        },
        false);

    ASSERT_TRUE (visualEQGLWaitFor ([&] { return done.load(); }));
    const auto background = w.display.getSettings().backgroundColour;
    const juce::Colour read (corner.load());
    EXPECT_NEAR (read.getRed(), background.getRed(), 2);
    EXPECT_NEAR (read.getGreen(), background.getGreen(), 2);
    EXPECT_NEAR (read.getBlue(), background.getBlue(), 2);
    EXPECT_EQ (juce::Colour (handle.load()), juce::Colours::white);

    w.display.setUseOpenGL (false);
}
