#pragma once

#include "VisualEQComponent.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace Kavrino::GUI
{
class VisualEQComponentGL;

/**
    Draws a visual EQ display through OpenGL, with fixed-function calls only. It never reads
    the display's live sources: the display hands it a frame (settings, bands and spectrum,
    copied on the message thread), which it takes under a short lock at the start of a render.
*/
class VisualEQOpenGLRenderer : public juce::OpenGLRenderer
{
public:
    /** What one rendered frame is drawn from. */
    struct Frame
    {
        VisualEQDisplaySettings settings;
        int width = 0;
        int height = 0;
        std::vector<Kavrino::DSP::EQBandParameters> bands;
        std::vector<double> bandSampleRates;
        std::vector<float> spectrum; ///< dB at the 512 curve frequencies; empty: no spectrum
    };

    /** A renderer for this display. */
    explicit VisualEQOpenGLRenderer (VisualEQComponentGL& display);
    ~VisualEQOpenGLRenderer() override;

    /** Hands over the next frame to draw (message thread). */
    void setFrame (Frame&& newFrame);

    /** The context this renderer is attached to, or nullptr. */
    void setContext (juce::OpenGLContext* newContext) noexcept { context = newContext; }

    /** The number of frames drawn since construction. */
    int getNumFramesRendered() const noexcept { return framesRendered.load(); }

    /** The 512 frequencies the curve and spectrum passes sample: 20 * 1000^(i/511) Hz. */
    static float getCurveFrequency (int index) noexcept;

    /** The shader programs made with the context (none before it, none after it closed). */
    int getNumShaderPrograms() const noexcept { return numShaderPrograms.load(); }

    /** @internal */
    void newOpenGLContextCreated() override;
    /** @internal */
    void renderOpenGL() override;
    /** @internal */
    void openGLContextClosing() override;

private:
    struct PassGeometry;

    void drawGrid (const PassGeometry&);
    void drawSpectrum (const PassGeometry&);
    void drawCurve (const PassGeometry&);
    void drawHandles (const PassGeometry&);
    template <typename LevelAt> void fillPoints (const PassGeometry&, LevelAt levelAt);
    void drawStrip() const;

    [[maybe_unused]] VisualEQComponentGL& owner; // the display drawn; frames come through setFrame
    juce::OpenGLContext* context = nullptr;
    juce::CriticalSection frameLock;
    Frame pending;
    bool hasPending = false;
    Frame current;
    std::atomic<int> framesRendered{ 0 };
    std::vector<float> points; // x, y of one 512-point sweep; sized once
    std::array<std::unique_ptr<juce::OpenGLShaderProgram>, 3> shaderPrograms;
    std::atomic<int> numShaderPrograms{ 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisualEQOpenGLRenderer)
};

//==============================================================================
/**
    A visual EQ display that can hand its drawing to an OpenGL context. While attached, its
    own paint draws nothing; detached, it paints in software exactly as its base does.
*/
class VisualEQComponentGL : public VisualEQComponent
{
public:
    VisualEQComponentGL();
    ~VisualEQComponentGL() override;

    /** Attaches (on) or detaches (off) the OpenGL context. Attaching needs a native peer
        and a working GL; without it the display keeps drawing in software. */
    void setUseOpenGL (bool shouldUseOpenGL);

    /** Whether an OpenGL context can be made here: on X11, whether the display has GLX (JUCE
        cannot attach a context without it). Checked once. */
    static bool isOpenGLAvailable();

    /** True while the context is attached. */
    bool isUsingOpenGL() const noexcept { return attached; }

    /** The context, for inspection. */
    juce::OpenGLContext& getOpenGLContext() noexcept { return openGLContext; }

    /** The renderer, for inspection. */
    VisualEQOpenGLRenderer& getRenderer() noexcept { return renderer; }

    /** Copies settings, bands and the post-EQ spectrum into the renderer's next frame. */
    void publishFrame();

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void timerCallback() override;
    /** @internal */
    void resized() override;

private:
    juce::OpenGLContext openGLContext;
    VisualEQOpenGLRenderer renderer{ *this };
    bool attached = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisualEQComponentGL)
};
} // namespace Kavrino::GUI
