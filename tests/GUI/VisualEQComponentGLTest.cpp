#include "ControlTestHelpers.h"

#include <GUI/VisualEQComponentGL.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

using Kavrino::GUI::VisualEQComponent;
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

TEST (VisualEQComponentGL, AttachDetachAndAttachAgainKeepTheShaderProgramsOfOneContext)
{
    VisualEQGLTestWindow w;
    auto& renderer = w.display.getRenderer();

    if (! VisualEQComponentGL::isOpenGLAvailable())
        GTEST_SKIP() << "no GLX on this display";

    EXPECT_EQ (renderer.getNumShaderPrograms(), 0);

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        const auto before = renderer.getNumFramesRendered();
        w.display.setUseOpenGL (true);

        if (! visualEQGLWaitFor ([&] { return renderer.getNumFramesRendered() > before + 2; }))
            GTEST_SKIP() << "no OpenGL context could be made here";

        // Made with the context, released when it closes, made anew with the next.
        EXPECT_EQ (renderer.getNumShaderPrograms(), 3);
        w.display.setUseOpenGL (false);
        EXPECT_EQ (renderer.getNumShaderPrograms(), 0);
        EXPECT_FALSE (w.display.getOpenGLContext().isAttached());
    }

    // Quick switches with no frame in between, and a display destroyed while attached.
    for (int i = 0; i < 10; ++i)
        w.display.setUseOpenGL (i % 2 == 0);

    EXPECT_TRUE (w.display.isUsingOpenGL() == false);
    auto attachedAtDeath = std::make_unique<VisualEQComponentGL>();
    attachedAtDeath->setBounds (0, 0, 200, 100);
    attachedAtDeath->addToDesktop (0);
    attachedAtDeath->setVisible (true);
    attachedAtDeath->setUseOpenGL (true);
    visualEQGLWaitFor ([&] { return attachedAtDeath->getRenderer().getNumFramesRendered() > 0; });
    attachedAtDeath.reset();
}

namespace
{
/** One frame read back from the GL thread, bottom row first. */
struct VisualEQGLReadBack
{
    int width = 0, height = 0;
    double scale = 1.0;
    std::vector<juce::uint8> rgba;

    /** The pixel under a point in component pixels (y down). */
    juce::Colour at (float x, float y) const
    {
        const auto px = juce::jlimit (0, width - 1, (int) (x * scale));
        const auto py = juce::jlimit (0, height - 1, (int) ((float) height - y * scale));
        const auto* p = rgba.data() + 4 * ((size_t) py * (size_t) width + (size_t) px);
        return { p[0], p[1], p[2] };
    }

    /** Whether a pixel within radius (component pixels) of the point has this colour. */
    bool hasNear (float x, float y, juce::Colour colour, int radius = 2) const
    {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (visualEQGLClose (at (x + (float) dx, y + (float) dy), colour))
                    return true;

        return false;
    }

    static bool visualEQGLClose (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2 &&
               std::abs (a.getBlue() - b.getBlue()) <= 2;
    }
};

/** Renders one frame of the display's current hand-over on its GL thread and reads it back. */
std::optional<VisualEQGLReadBack> visualEQGLRenderAndRead (VisualEQComponentGL& display)
{
    auto& context = display.getOpenGLContext();
    auto result = std::make_shared<VisualEQGLReadBack>();
    auto done = std::make_shared<std::atomic<bool>> (false);
    display.publishFrame();
    const auto width = display.getWidth(), height = display.getHeight();
    context.executeOnGLThread (
        [&renderer = display.getRenderer(), width, height, result, done] (juce::OpenGLContext& c)
        {
            renderer.renderOpenGL();
            result->scale = c.getRenderingScale();
            result->width = (int) (width * result->scale);
            result->height = (int) (height * result->scale);
            result->rgba.resize (4 * (size_t) result->width * (size_t) result->height);
            juce::gl::glPixelStorei (juce::gl::GL_PACK_ALIGNMENT, 1);
            juce::gl::glReadPixels (0, 0, result->width, result->height, juce::gl::GL_RGBA,
                                    juce::gl::GL_UNSIGNED_BYTE, result->rgba.data());
            *done = true;
        },
        false);

    if (! visualEQGLWaitFor ([&] { return done->load(); }))
        return std::nullopt;

    return *result;
}
} // namespace

TEST (VisualEQComponentGL, AFrameShowsGridCurveAndHandleWhereThePaintPutsThem)
{
    VisualEQGLTestWindow w;

    if (! VisualEQComponentGL::isOpenGLAvailable())
        GTEST_SKIP() << "no GLX on this display";

    // Plain colours, no glow or fills over the lines.
    auto s = w.display.getSettings();
    s.enableGlow = false;
    s.enableGradient = false;
    s.showSpectrum = false;
    s.curveColour = juce::Colour (0xffff2010);
    s.gridColour = juce::Colour (0xff20ff40);
    w.display.setSettings (s);
    w.display.setUseOpenGL (true);

    if (! visualEQGLWaitFor ([&] { return w.display.getRenderer().getNumFramesRendered() > 2; }))
        GTEST_SKIP() << "no OpenGL context could be made here";

    const auto frame = visualEQGLRenderAndRead (w.display);
    ASSERT_TRUE (frame.has_value());
    const auto& d = w.display;
    const auto plot = d.getPlotArea();

    // Background outside the plot, left of the first grid line and below the lowest.
    EXPECT_TRUE (VisualEQGLReadBack::visualEQGLClose (frame->at (2.0f, 198.0f), s.backgroundColour));

    // The band's handle (1 kHz, +9 dB) is a white disc at the plot position the paint uses.
    EXPECT_EQ (frame->at (d.frequencyToX (1000.0f), d.gainToY (9.0f)), juce::Colours::white);

    // The curve passes through the band's response, in the curve colour, and not 20 px above.
    for (const auto f : { 60.0f, 300.0f, 4000.0f, 15000.0f })
    {
        const auto x = d.frequencyToX (f);
        const auto y = d.gainToY ((float) VisualEQComponent::getMagnitudeAt (w.eq, f));
        EXPECT_TRUE (frame->hasNear (x, y, s.curveColour)) << f;
        EXPECT_FALSE (frame->hasNear (x, y - 20.0f, s.curveColour)) << f;
    }

    // Grid lines run across the whole component: 100 Hz above the plot, the 0 dB line left of it.
    EXPECT_TRUE (frame->hasNear (d.frequencyToX (100.0f), 4.0f, s.gridColour, 1));
    EXPECT_TRUE (frame->hasNear (20.0f, d.gainToY (0.0f), s.gridColour, 1));
    EXPECT_FALSE (frame->hasNear (plot.getX() - 20.0f, 4.0f, s.gridColour, 1));

    w.display.setUseOpenGL (false);
}

TEST (VisualEQComponentGL, SpectrumAndCurvePassesFollowOpacityAndBands)
{
    VisualEQGLTestWindow w;

    if (! VisualEQComponentGL::isOpenGLAvailable())
        GTEST_SKIP() << "no GLX on this display";

    // A 1.2 kHz tone in the tap the display draws; the rest of the spectrum lies below the plot.
    w.tap.prepare (44100.0);
    juce::AudioBuffer<float> block (1, 2048);

    for (int n = 0; n < 20; ++n)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (
                0, i,
                std::sin (juce::MathConstants<float>::twoPi * 1200.0f * (float) (n * 2048 + i) / 44100.0f));

        w.tap.push (block);
    }

    w.display.setUseOpenGL (true);

    if (! visualEQGLWaitFor ([&] { return w.display.getRenderer().getNumFramesRendered() > 2; }))
        GTEST_SKIP() << "no OpenGL context could be made here";

    struct Case
    {
        const char* name;
        bool spectrum;
        float opacity;
        bool bands;
    };
    const Case cases[] = {
        { "spectrum", true, 0.8f, false },
        { "spectrum at opacity 0", true, 0.0f, false },
        { "spectrum off", false, 0.8f, false },
        { "curve with its gradient", false, 0.8f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        w.display.bands = c.bands ? &w.eq : nullptr;
        auto s = w.display.getSettings();
        s.showSpectrum = c.spectrum;
        s.spectrumOpacity = c.opacity;
        s.curveColour = juce::Colour (0xffffff00);
        s.showGrid = false;
        w.display.setSettings (s);

        const auto frame = visualEQGLRenderAndRead (w.display);
        ASSERT_TRUE (frame.has_value());
        const auto& d = w.display;
        const auto background = s.backgroundColour;
        const auto drawnNear = [&] (float x, float y)
        {
            for (int dx = -3; dx <= 3; ++dx)
                if (! VisualEQGLReadBack::visualEQGLClose (frame->at (x + (float) dx, y), background))
                    return true;

            return false;
        };

        // Both fills reach the bottom of the component, below the plot: the spectrum's under its
        // tone only, the curve's everywhere.
        const auto spectrumShown = c.spectrum && c.opacity > 0.0f;
        EXPECT_EQ (drawnNear (d.frequencyToX (1200.0f), 192.0f), spectrumShown || c.bands);
        EXPECT_EQ (drawnNear (d.frequencyToX (60.0f), 192.0f), c.bands);

        auto drawnPixels = 0, curvePixels = 0, handlePixels = 0;

        for (int y = 0; y < d.getHeight(); ++y)
        {
            for (int x = 0; x < d.getWidth(); ++x)
            {
                const auto pixel = frame->at ((float) x + 0.5f, (float) y + 0.5f);
                drawnPixels += VisualEQGLReadBack::visualEQGLClose (pixel, background) ? 0 : 1;
                curvePixels += VisualEQGLReadBack::visualEQGLClose (pixel, s.curveColour) ? 1 : 0;
                handlePixels += pixel == juce::Colours::white ? 1 : 0;
            }
        }

        // Nothing at all without bands and a visible spectrum; no curve or handles without bands.
        EXPECT_EQ (drawnPixels > 0, c.bands || spectrumShown);
        EXPECT_EQ (curvePixels > 0, c.bands);
        EXPECT_EQ (handlePixels > 0, c.bands);
    }

    w.display.setUseOpenGL (false);
}
