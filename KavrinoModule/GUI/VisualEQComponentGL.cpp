#include "VisualEQComponentGL.h"

#include <cmath>

namespace Kavrino::GUI
{
namespace
{
void visualEQGLColour (juce::Colour colour, float alphaScale = 1.0f)
{
    juce::gl::glColor4f (colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(),
                         colour.getFloatAlpha() * alphaScale);
}

constexpr float visualEQGLGridFrequencies[] = { 50.0f,   100.0f,  200.0f,   500.0f,  1000.0f,
                                                2000.0f, 5000.0f, 10000.0f, 20000.0f };
} // namespace

//==============================================================================
VisualEQOpenGLRenderer::VisualEQOpenGLRenderer (VisualEQComponentGL& display)
    : owner (display)
{
}

VisualEQOpenGLRenderer::~VisualEQOpenGLRenderer() = default;

void VisualEQOpenGLRenderer::setFrame (Frame&& newFrame)
{
    const juce::ScopedLock sl (frameLock);
    std::swap (pending, newFrame);
    hasPending = true;
}

float VisualEQOpenGLRenderer::getCurveFrequency (int index) noexcept
{
    return 20.0f * std::pow (1000.0f, (float) index / (float) (VisualEQComponent::numTablePoints - 1));
}

void VisualEQOpenGLRenderer::newOpenGLContextCreated() {}

void VisualEQOpenGLRenderer::openGLContextClosing() {}

void VisualEQOpenGLRenderer::renderOpenGL()
{
    using namespace juce::gl; // kept local: the sources are built in unity batches
    {
        // Only the hand-over is locked; drawing works on the render thread's own copy.
        const juce::ScopedLock sl (frameLock);

        if (hasPending)
        {
            std::swap (current, pending);
            hasPending = false;
        }
    }

    const auto scale = context != nullptr ? context->getRenderingScale() : 1.0;
    const auto width = (int) std::round (current.width * scale);
    const auto height = (int) std::round (current.height * scale);

    if (width < 1 || height < 1)
        return;

    const auto& s = current.settings;
    glViewport (0, 0, width, height);
    glClearColor (s.backgroundColour.getFloatRed(), s.backgroundColour.getFloatGreen(),
                  s.backgroundColour.getFloatBlue(), s.backgroundColour.getFloatAlpha());
    glClear (GL_COLOR_BUFFER_BIT);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const auto lo = std::log10 (s.minFrequency);
    const auto hi = std::log10 (s.maxFrequency);
    const auto toX = [&] (float f) {
        return 2.0f * (std::log10 (juce::jlimit (s.minFrequency, s.maxFrequency, f)) - lo) / (hi - lo) - 1.0f;
    };
    const auto toY = [&] (float gain) { return 2.0f * (gain - s.minGain) / (s.maxGain - s.minGain) - 1.0f; };
    const auto pixelsX = 2.0f / (float) width;
    const auto pixelsY = 2.0f / (float) height;
    constexpr auto points = VisualEQComponent::numTablePoints;

    // Grid.
    if (s.showGrid)
    {
        glLineWidth (1.0f);
        visualEQGLColour (s.gridColour);
        glBegin (GL_LINES);

        for (auto f : visualEQGLGridFrequencies)
        {
            glVertex2f (toX (f), -1.0f);
            glVertex2f (toX (f), 1.0f);
        }

        for (auto gain = s.minGain; gain <= s.maxGain; gain += 6.0f)
        {
            glVertex2f (-1.0f, toY (gain));
            glVertex2f (1.0f, toY (gain));
        }

        glEnd();
    }

    // Post-EQ spectrum.
    if (s.showSpectrum && current.spectrum.size() == (size_t) points)
    {
        const auto spectrumY = [&] (int i)
        { return juce::jlimit (-1.0f, 1.0f, toY (current.spectrum[(size_t) i])); };

        glLineWidth (2.0f);
        visualEQGLColour (s.spectrumColour, s.spectrumOpacity);
        glBegin (GL_LINE_STRIP);

        for (int i = 0; i < points; ++i)
            glVertex2f (toX (getCurveFrequency (i)), spectrumY (i));

        glEnd();

        if (s.spectrumOpacity > 0.0f)
        {
            visualEQGLColour (s.spectrumFillColour, s.spectrumOpacity * 0.5f);
            glBegin (GL_TRIANGLE_STRIP);

            for (int i = 0; i < points; ++i)
            {
                const auto x = toX (getCurveFrequency (i));
                glVertex2f (x, spectrumY (i));
                glVertex2f (x, -1.0f);
            }

            glEnd();
        }
    }

    // Curve.
    if (! current.bands.empty())
    {
        std::array<float, points> curve{};

        for (int i = 0; i < points; ++i)
        {
            auto db = 0.0;

            for (size_t b = 0; b < current.bands.size(); ++b)
                db += VisualEQComponent::getBandMagnitudeAt (current.bands[b], current.bandSampleRates[b],
                                                             getCurveFrequency (i));

            curve[(size_t) i] = (float) db;
        }

        const auto strip = [&]
        {
            glBegin (GL_LINE_STRIP);

            for (int i = 0; i < points; ++i)
                glVertex2f (toX (getCurveFrequency (i)), toY (curve[(size_t) i]));

            glEnd();
        };

        if (s.enableGlow)
        {
            for (int n = 4; n >= 1; --n)
            {
                glLineWidth (3.0f * (float) n + 2.5f);
                visualEQGLColour (s.glowColour, (1.0f - (float) n / 5.0f) * s.glowIntensity);
                strip();
            }
        }

        if (s.enableGradient)
        {
            const auto zero = toY (0.0f);
            glBegin (GL_TRIANGLE_STRIP);

            for (int i = 0; i < points; ++i)
            {
                const auto x = toX (getCurveFrequency (i));
                visualEQGLColour (s.gradientTopColour, s.gradientOpacity);
                glVertex2f (x, toY (curve[(size_t) i]));
                visualEQGLColour (s.gradientBottomColour, s.gradientOpacity);
                glVertex2f (x, zero);
            }

            glEnd();
        }

        glLineWidth (2.5f);
        visualEQGLColour (s.curveColour);
        strip();

        // Handles.
        constexpr auto radius = 8.0f;
        constexpr auto segments = 16;
        const auto circle = [&] (float cx, float cy, float r, GLenum mode)
        {
            glBegin (mode);

            if (mode == GL_TRIANGLE_FAN)
                glVertex2f (cx, cy);

            for (int k = 0; k <= segments; ++k)
            {
                const auto a = juce::MathConstants<float>::twoPi * (float) k / (float) segments;
                glVertex2f (cx + std::cos (a) * r * pixelsX, cy + std::sin (a) * r * pixelsY);
            }

            glEnd();
        };

        for (const auto& band : current.bands)
        {
            const auto cx = toX (band.frequency);
            const auto cy = toY (band.gain);
            const auto r = radius * (float) scale;

            if (s.enableGlow)
            {
                visualEQGLColour (s.activeHandleColour.withAlpha (0.3f));
                circle (cx, cy, 2.0f * r, GL_TRIANGLE_FAN);
            }

            visualEQGLColour (s.handleColour);
            circle (cx, cy, r, GL_TRIANGLE_FAN);
            glLineWidth (2.0f);
            visualEQGLColour (s.backgroundColour);
            circle (cx, cy, r, GL_LINE_STRIP);
        }
    }

    glDisable (GL_BLEND);
    ++framesRendered;
}

//==============================================================================
VisualEQComponentGL::VisualEQComponentGL() = default;

VisualEQComponentGL::~VisualEQComponentGL()
{
    openGLContext.detach();
    renderer.setContext (nullptr);
}

bool VisualEQComponentGL::isOpenGLAvailable()
{
#if JUCE_LINUX || JUCE_BSD
    // Asked on a connection of our own, through the loaded X library, so no X headers are needed.
    static const bool available = []
    {
        juce::DynamicLibrary x11;

        if (! x11.open ("libX11.so.6"))
            return false;

        using OpenDisplay = void* (*) (const char*);
        using QueryExtension = int (*) (void*, const char*, int*, int*, int*);
        using CloseDisplay = int (*) (void*);
        const auto openDisplay = (OpenDisplay) x11.getFunction ("XOpenDisplay");
        const auto queryExtension = (QueryExtension) x11.getFunction ("XQueryExtension");
        const auto closeDisplay = (CloseDisplay) x11.getFunction ("XCloseDisplay");

        if (openDisplay == nullptr || queryExtension == nullptr || closeDisplay == nullptr)
            return false;

        auto* display = openDisplay (nullptr);

        if (display == nullptr)
            return false;

        int opcode = 0, event = 0, error = 0;
        const auto hasGLX = queryExtension (display, "GLX", &opcode, &event, &error) != 0;
        closeDisplay (display);
        return hasGLX;
    }();

    return available;
#else
    return true;
#endif
}

void VisualEQComponentGL::setUseOpenGL (bool shouldUseOpenGL)
{
    if (shouldUseOpenGL)
    {
        if (attached || ! isOpenGLAvailable())
            return;

        publishFrame();
        renderer.setContext (&openGLContext);
        openGLContext.setRenderer (&renderer);
        openGLContext.setContinuousRepainting (true);
        openGLContext.setComponentPaintingEnabled (false);
        openGLContext.attachTo (*this);
        attached = true;
    }
    else if (attached)
    {
        openGLContext.detach();
        attached = false;
        repaint();
    }
}

void VisualEQComponentGL::publishFrame()
{
    VisualEQOpenGLRenderer::Frame frame;
    frame.settings = settings;
    frame.width = getWidth();
    frame.height = getHeight();

    if (bands != nullptr)
    {
        for (int i = 0; i < bands->getNumBands(); ++i)
        {
            frame.bands.push_back (bands->getBand (i).parameters);
            frame.bandSampleRates.push_back (bands->getBand (i).sampleRate);
        }
    }

    if (settings.showSpectrum && settings.showPostEQ && postEQAnalyser != nullptr)
    {
        std::array<float, numTablePoints> spectrum{};
        sampleSpectrum (*postEQAnalyser, spectrum);
        frame.spectrum.assign (spectrum.begin(), spectrum.end());
    }

    renderer.setFrame (std::move (frame));
}

void VisualEQComponentGL::paint (juce::Graphics& g)
{
    if (! attached)
        VisualEQComponent::paint (g);
}

void VisualEQComponentGL::timerCallback()
{
    VisualEQComponent::timerCallback();

    if (! attached)
        return;

    // The platform refused the context: draw in software again.
    if (isShowing() && ! getLocalBounds().isEmpty() && ! openGLContext.isAttached())
    {
        openGLContext.detach();
        attached = false;
        repaint();
        return;
    }

    publishFrame();
}

void VisualEQComponentGL::resized()
{
    VisualEQComponent::resized();

    if (attached)
        publishFrame();
}
} // namespace Kavrino::GUI
