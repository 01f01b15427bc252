/*
 * Draws the equaliser display through OpenGL, and falls back to the base class's software paint
 * when no context can be had. On the message thread the component copies its settings, bands and
 * one sampled spectrum into a frame and swaps it into the renderer under a lock. The render thread
 * swaps that frame out at the start of a render and draws grid, spectrum, curve and handles from
 * it, later passes over earlier ones. The spectrum and curve passes share one point buffer, so
 * each must refill it before drawing. The renderer must know its context before the context is
 * attached, and the context must be detached before the renderer goes away.
 */
#include "VisualEQComponentGL.h"

#include <algorithm>
#include <cmath>

namespace Kavrino::GUI
{
namespace
{
// Colours are given as a colour's rgb with an alpha of the pass's own.
void visualEQGLColour (juce::Colour colour, float alpha)
{
    // The colour's own alpha is dropped, so a pass that wants it has to hand it in, as drawGrid
    // does with getFloatAlpha.
    juce::gl::glColor4f (colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), alpha);
}

const std::array<float, VisualEQGeometry::numSweepPoints>& visualEQGLSweepFrequencies()
{
    // Built on the first call. Initialising a local static is thread-safe, which matters because
    // publishFrame reads the table on the message thread and fillPoints on the render thread.
    // Sharing one table also keeps spectrum value i at the frequency where it is drawn.
    static const auto table = []
    {
        std::array<float, VisualEQGeometry::numSweepPoints> frequencies{};

        for (int i = 0; i < VisualEQGeometry::numSweepPoints; ++i)
            frequencies[(size_t) i] = VisualEQGeometry::getSweepFrequency (i);

        return frequencies;
    }();

    return table;
}

// Unused by the fixed-function passes; kept from context creation to closing.
constexpr const char* visualEQGLVertexShader = "void main() { gl_FrontColor = gl_Color; "
                                               "gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }";
// newOpenGLContextCreated indexes this array by the slots of shaderPrograms, so both must keep the
// same length, three.
constexpr const char* visualEQGLFragmentShaders[] = {
    "void main() { gl_FragColor = gl_Color; }",
    "void main() { gl_FragColor = vec4 (gl_Color.rgb, gl_Color.a * 0.5); }",
    "void main() { gl_FragColor = vec4 (gl_Color.rgb, 1.0); }",
};
} // namespace

//==============================================================================
/** Component pixels and plot mappings of one frame, in normalised device coordinates. */
struct VisualEQOpenGLRenderer::PassGeometry
{
    explicit PassGeometry (const Frame& frame)
        : settings (frame.settings)
        , width ((float) frame.width)
        , height ((float) frame.height)
        , plot (VisualEQGeometry::getPlotArea ({ width, height }, settings))
    {
    }

    // The frequency is clamped to the range, but the sweep runs from 20 Hz to 20 kHz whatever the
    // range. With minFrequency at 100, the sweep points below 100 Hz all land on the plot's left
    // edge.
    float x (float frequency) const noexcept
    {
        return VisualEQGeometry::toNormalisedX (VisualEQGeometry::frequencyToX (settings, plot, frequency),
                                                width);
    }

    // Levels are not clamped, so a curve above maxGain runs on past the top of the plot.
    float y (float gain) const noexcept
    {
        return VisualEQGeometry::toNormalisedY (VisualEQGeometry::gainToY (settings, plot, gain), height);
    }

    // A reference into the frame, so this object must not outlive the frame or be used across a
    // swap of it.
    const VisualEQDisplaySettings& settings;
    // Members are initialised in the order declared here, and plot is computed from settings,
    // width and height, so it has to stay last.
    float width, height;
    juce::Rectangle<float> plot;
};

VisualEQOpenGLRenderer::VisualEQOpenGLRenderer (VisualEQComponentGL& display)
    : owner (display)
{
    // Two floats for each of the 512 sweep points, 1024 in all. fillPoints writes by index and
    // never grows the buffer.
    points.resize (2 * (size_t) VisualEQGeometry::numSweepPoints);
}

VisualEQOpenGLRenderer::~VisualEQOpenGLRenderer() = default;

void VisualEQOpenGLRenderer::setFrame (Frame&& newFrame)
{
    const juce::ScopedLock sl (frameLock);
    // A pending frame that was not drawn yet is simply replaced, so the newest wins. The swap
    // leaves the old vectors in the caller's frame, so they are freed on the message thread after
    // the lock is released.
    std::swap (pending, newFrame);
    hasPending = true;
}

float VisualEQOpenGLRenderer::getCurveFrequency (int index) noexcept
{
    return VisualEQGeometry::getSweepFrequency (index);
}

void VisualEQOpenGLRenderer::newOpenGLContextCreated()
{
    if (context == nullptr)
        return;

    for (size_t i = 0; i < shaderPrograms.size(); ++i)
    {
        auto program = std::make_unique<juce::OpenGLShaderProgram> (*context);

        // A driver that refuses them loses nothing the passes need.
        if (program->addVertexShader (visualEQGLVertexShader) &&
            program->addFragmentShader (visualEQGLFragmentShaders[i]) && program->link())
            shaderPrograms[i] = std::move (program);
    }

    // A program that failed to compile or link leaves its slot null and is not counted.
    numShaderPrograms = (int) std::count_if (shaderPrograms.begin(), shaderPrograms.end(),
                                             [] (const auto& p) { return p != nullptr; });
}

void VisualEQOpenGLRenderer::openGLContextClosing()
{
    // The programs are GL objects and have to be deleted while their context is still active, as
    // it is during this callback.
    for (auto& program : shaderPrograms)
        program.reset();

    numShaderPrograms = 0;
}

void VisualEQOpenGLRenderer::renderOpenGL()
{
    using namespace juce::gl; // kept local: the sources are built in unity batches
    {
        // Only the hand-over is locked; drawing works on the render thread's own copy.
        const juce::ScopedLock sl (frameLock);

        // Without a new frame the current one is drawn again, since continuous repainting can
        // render more often than frames are published.
        if (hasPending)
        {
            std::swap (current, pending);
            hasPending = false;
        }
    }

    const auto scale = context != nullptr ? context->getRenderingScale() : 1.0;
    const auto size = VisualEQGeometry::getRenderSize (current.width, current.height, scale);

    // Also covers a render before the first frame, whose default width and height are 0. Such a
    // render is not counted in framesRendered.
    if (size.x < 1 || size.y < 1)
        return;

    const auto& s = current.settings;
    glViewport (0, 0, size.x, size.y);
    glClearColor (s.backgroundColour.getFloatRed(), s.backgroundColour.getFloatGreen(),
                  s.backgroundColour.getFloatBlue(), 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const PassGeometry geometry (current);
    drawGrid (geometry);
    drawSpectrum (geometry);
    drawCurve (geometry);
    drawHandles (geometry);

    glDisable (GL_BLEND);
    ++framesRendered;
}

void VisualEQOpenGLRenderer::drawGrid (const PassGeometry& geometry)
{
    using namespace juce::gl;
    const auto& s = geometry.settings;

    if (! s.showGrid)
        return;

    std::array<float, VisualEQGeometry::gridFrequencies.size()> frequencies{};
    // Only the first numFrequencies entries are filled. A range of 80 to 1500 Hz gives four: 100,
    // 200, 500 and 1000.
    const auto numFrequencies = VisualEQGeometry::getGridFrequencies (s, frequencies);

    glLineWidth (1.0f);
    visualEQGLColour (s.gridColour, s.gridColour.getFloatAlpha());
    glBegin (GL_LINES);

    for (int i = 0; i < numFrequencies; ++i)
    {
        const auto x = geometry.x (frequencies[(size_t) i]);
        // Vertices are given directly in normalised device coordinates, so -1 to 1 spans the full
        // height of the component, label margins included.
        glVertex2f (x, -1.0f);
        glVertex2f (x, 1.0f);
    }

    // The default range of -24 to 24 dB gives nine lines, 6 dB apart, with both ends included.
    for (int i = 0, n = VisualEQGeometry::getNumGainLines (s); i < n; ++i)
    {
        const auto y = geometry.y (VisualEQGeometry::getGainLine (s, i));
        glVertex2f (-1.0f, y);
        glVertex2f (1.0f, y);
    }

    glEnd();
}

// Overwrites points with one sweep. levelAt receives both index and frequency: the spectrum looks
// its level up by index, the curve computes it from the frequency.
template <typename LevelAt>
void VisualEQOpenGLRenderer::fillPoints (const PassGeometry& geometry, LevelAt levelAt)
{
    const auto& frequencies = visualEQGLSweepFrequencies();

    for (int i = 0; i < VisualEQGeometry::numSweepPoints; ++i)
    {
        points[2 * (size_t) i] = geometry.x (frequencies[(size_t) i]);
        points[2 * (size_t) i + 1] = geometry.y (levelAt (i, frequencies[(size_t) i]));
    }
}

void VisualEQOpenGLRenderer::drawStrip() const
{
    using namespace juce::gl;
    glBegin (GL_LINE_STRIP);

    for (int i = 0; i < VisualEQGeometry::numSweepPoints; ++i)
        glVertex2f (points[2 * (size_t) i], points[2 * (size_t) i + 1]);

    glEnd();
}

void VisualEQOpenGLRenderer::drawSpectrum (const PassGeometry& geometry)
{
    using namespace juce::gl;
    const auto& s = geometry.settings;

    // publishFrame leaves the spectrum empty when it is switched off or has no tap. The size check
    // also keeps the indexing below within bounds.
    if (! s.showSpectrum || current.spectrum.size() != (size_t) VisualEQGeometry::numSweepPoints)
        return;

    fillPoints (geometry, [this] (int i, float) { return current.spectrum[(size_t) i]; });

    glLineWidth (2.0f);
    visualEQGLColour (s.spectrumColour, s.spectrumOpacity);
    drawStrip();

    if (s.spectrumOpacity > 0.0f)
    {
        // A strip down to the bottom covers just the area under the line, dips included.
        visualEQGLColour (s.spectrumFillColour, s.spectrumOpacity * 0.5f);
        glBegin (GL_TRIANGLE_STRIP);

        for (int i = 0; i < VisualEQGeometry::numSweepPoints; ++i)
        {
            glVertex2f (points[2 * (size_t) i], points[2 * (size_t) i + 1]);
            glVertex2f (points[2 * (size_t) i], -1.0f);
        }

        glEnd();
    }
}

void VisualEQOpenGLRenderer::drawCurve (const PassGeometry& geometry)
{
    using namespace juce::gl;
    const auto& s = geometry.settings;

    if (current.bands.empty())
        return;

    fillPoints (geometry,
                [this] (int, float frequency)
                {
                    auto db = 0.0;

                    // Adding decibels multiplies the bands' linear gains: +6 dB and -2 dB at one
                    // frequency give +4 dB. bands and bandSampleRates are parallel, so index b
                    // must mean the same band in both. This runs for each band at all 512 points
                    // of every rendered frame.
                    for (size_t b = 0; b < current.bands.size(); ++b)
                        db += VisualEQComponent::getBandMagnitudeAt (current.bands[b],
                                                                     current.bandSampleRates[b], frequency);

                    return (float) db;
                });

    if (s.enableGlow)
    {
        // Widest and faintest first, so the glow brightens towards the curve. At the default
        // intensity of 0.6, n = 4 is 14.5 wide with alpha 0.2 * 0.6 = 0.12, and n = 1 is 5.5 wide
        // with alpha 0.48.
        for (int n = 4; n >= 1; --n)
        {
            glLineWidth (3.0f * (float) n + 2.5f);
            visualEQGLColour (s.glowColour, (1.0f - (float) n / 5.0f) * s.glowIntensity);
            drawStrip();
        }
    }

    if (s.enableGradient)
    {
        // Coloured along the frequency axis; a strip down to the bottom, as the spectrum's fill.
        glBegin (GL_TRIANGLE_STRIP);

        for (int k = 0; k < VisualEQGeometry::numSweepPoints; ++k)
        {
            // gradientTopColour is at the lowest frequency. The proportion ends at 511 / 512, just
            // short of gradientBottomColour.
            const auto colour = s.gradientTopColour.interpolatedWith (
                s.gradientBottomColour, (float) k / (float) VisualEQGeometry::numSweepPoints);
            visualEQGLColour (colour, s.gradientOpacity);
            glVertex2f (points[2 * (size_t) k], points[2 * (size_t) k + 1]);
            glVertex2f (points[2 * (size_t) k], -1.0f);
        }

        glEnd();
    }

    // Drawn last so that the opaque line lies over its own glow and fill.
    glLineWidth (2.5f);
    visualEQGLColour (s.curveColour, 1.0f);
    drawStrip();
}

void VisualEQOpenGLRenderer::drawHandles (const PassGeometry& geometry)
{
    using namespace juce::gl;
    const auto& s = geometry.settings;
    constexpr auto segments = 16;

    // Radii in component pixels, converted on each axis by the component's own size.
    const auto circle = [&geometry] (float cx, float cy, float radius, GLenum mode)
    {
        // Normalised coordinates span 2 units per axis. In a 400 by 200 component a radius of 8
        // becomes 0.04 across and 0.08 down, which is round on screen.
        const auto rx = radius / geometry.width * 2.0f;
        const auto ry = radius / geometry.height * 2.0f;
        glBegin (mode);

        if (mode == GL_TRIANGLE_FAN)
            glVertex2f (cx, cy);

        // Runs to segments inclusive: the 17th rim vertex repeats the first, which closes the fan.
        for (int j = 0; j <= segments; ++j)
        {
            const auto a = juce::MathConstants<float>::twoPi * (float) j / (float) segments;
            glVertex2f (cx + std::cos (a) * rx, cy + std::sin (a) * ry);
        }

        glEnd();
    };

    for (const auto& band : current.bands)
    {
        const auto cx = geometry.x (band.frequency);
        // The handle sits at the band's own gain, not on the summed curve, so it can lie off the
        // curve where bands overlap.
        const auto cy = geometry.y (band.gain);

        if (s.enableGlow)
        {
            visualEQGLColour (s.activeHandleColour, 0.3f);
            circle (cx, cy, 8.0f, GL_TRIANGLE_FAN);
        }

        visualEQGLColour (s.handleColour, 1.0f);
        circle (cx, cy, 4.0f, GL_TRIANGLE_FAN);
        glLineWidth (2.0f);
        visualEQGLColour (s.backgroundColour, 1.0f);
        circle (cx, cy, 4.0f, GL_LINE_LOOP);
    }
}

//==============================================================================
VisualEQComponentGL::VisualEQComponentGL() = default;

VisualEQComponentGL::~VisualEQComponentGL()
{
    // Detaching first ends the rendering that uses the renderer and its context pointer. The
    // renderer is declared after the context and so destroyed before it; without this call an
    // attached context could still call a destroyed renderer.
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

        // A null name makes Xlib take the display from the DISPLAY environment variable. The
        // result is null when no server can be reached.
        auto* display = openDisplay (nullptr);

        if (display == nullptr)
            return false;

        int opcode = 0, event = 0, error = 0;
        const auto hasGLX = queryExtension (display, "GLX", &opcode, &event, &error) != 0;
        // The connection has to be closed while x11 still holds the library, which is released
        // when this scope ends.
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

        // Published before attaching, so the first render already has a size and content.
        publishFrame();
        // The context pointer must be set before attachTo, because newOpenGLContextCreated returns
        // without making programs when it is null. JUCE also requires the renderer and the
        // component painting choice to be set before attaching.
        renderer.setContext (&openGLContext);
        openGLContext.setRenderer (&renderer);
        openGLContext.setContinuousRepainting (true);
        openGLContext.setComponentPaintingEnabled (false);
        openGLContext.attachTo (*this);
        // Records that attaching was requested, not that it succeeded; timerCallback checks the
        // context later.
        attached = true;
    }
    else if (attached)
    {
        openGLContext.detach();
        attached = false;
        // paint drew nothing while attached, so the software picture has to be requested afresh.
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
            // Both vectors grow together, which keeps each band paired with its sample rate.
            // Disabled bands are copied too, so they keep their handles.
            frame.bands.push_back (bands->getBand (i).parameters);
            frame.bandSampleRates.push_back (bands->getBand (i).sampleRate);
        }
    }

    // One spectrum only, sampled at the sweep frequencies the passes draw at.
    if (settings.showSpectrum && postEQAnalyser != nullptr)
    {
        std::array<float, numTablePoints> spectrum{};
        sampleSpectrum (*postEQAnalyser, visualEQGLSweepFrequencies(), spectrum);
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
        // A hidden or empty component may have no context yet, which is why the condition excludes
        // both before treating a missing context as a refusal. Once attached is false the timer
        // does not try again; that takes another setUseOpenGL (true).
        openGLContext.detach();
        attached = false;
        repaint();
        return;
    }

    // Republished on each tick, so edits to the bands and new spectrum data reach the renderer
    // without a separate change signal.
    publishFrame();
}

void VisualEQComponentGL::resized()
{
    VisualEQComponent::resized();

    // Sends the new size at once instead of drawing at the old one until the next timer tick.
    if (attached)
        publishFrame();
}
} // namespace Kavrino::GUI
