#pragma once

#include "Assets/FilmstripBuilderControls.h"
#include "Assets/FilmstripRenderer.h"
#include "Assets/FilmstripSavedAsset.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class AppDialogs;

/**
    The "Builder" page of the GUI assets browser: one flat picture of a control becomes a knob or
    meter filmstrip or a fader thumb, saved as a PNG with a JSON side file into the per-user
    library, and offered for dragging from the preview tile. The drawing is FilmstripRenderer's;
    the face methods below read the controls into a FilmstripSettings and delegate.
*/
class FilmstripBuilderPanel : public juce::Component,
                              public juce::FileDragAndDropTarget,
                              public juce::DragAndDropContainer,
                              private juce::Timer
{
public:
    FilmstripBuilderPanel();
    ~FilmstripBuilderPanel() override;

    /** Called with the saved PNG after every successful save. */
    std::function<void (const juce::File&)> onAssetSaved;

    /** The chooser of "Import Image"; without one the operating system's is used. */
    void setDialogs (AppDialogs* dialogsToUse) noexcept { dialogs = dialogsToUse; }

    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void chooseSourceImage();
    /** True when the image was loaded; a refusal is shown on the status line. */
    bool loadSourceImage (const juce::File& file);
    void updatePreview();
    void renderAndSave();
    void fillModeChoices();
    void updateModeControls();
    void updateMaskControls();
    /** The pen points become the mask rectangle's corners, clockwise from the top left. */
    void resetPenMaskToRectangle();
    void openPrecisionMaskEditor();
    void writeAssetSidecar (const juce::File& savedPng);
    juce::String getPreviewCaption() const;

    /** The preview tile's drag description of the last saved asset; void before the first save. */
    juce::var getDragDescription() const;

    juce::Label* valueLabelFor (juce::Slider& slider) { return controls.valueLabelFor (slider); }

    // Faces over the renderer, with the controls' current settings.
    FilmstripSettings getSettings() const;
    juce::Image prepareSourceImage() const;
    FilmstripRender renderAsset() const;
    void drawKnobFrame (juce::Graphics&, const juce::Image& prepared, int frameSize, float t) const;
    void drawMeterFrame (juce::Graphics&, const juce::Image& prepared, int width, int height, float t) const;
    void drawStaticPreview (juce::Graphics&, juce::Rectangle<int> area) const;
    void drawMaskOverlay (juce::Graphics&, juce::Rectangle<float> area, bool showPenPoints) const;
    juce::Path buildMaskPath (juce::Rectangle<float> rect) const;
    juce::Rectangle<float> getNormalisedMaskRect() const;

    FilmstripBuilderControls& getControls() noexcept { return controls; }
    std::vector<juce::Point<float>>& getPenPoints() noexcept { return penPoints; }
    const FilmstripSavedAsset& getSavedAsset() const noexcept { return saved; }
    bool hasSource() const noexcept { return sourceImage.isValid(); }
    const juce::Image& getPreparedSource() const noexcept { return preparedSource; }
    const juce::Image& getPreviewFrame() const noexcept { return previewFrame; }
    float getPreviewValue() const noexcept { return previewValue; }
    bool areMaskRowsShown() const noexcept { return maskRowsShown; }
    bool isPivotRowShown() const noexcept { return pivotRowShown; }
    juce::Component& getPreviewTile() noexcept;

    class GeneratedPreviewTile;

    /** The "Precision Mask" dialog's content: mask, pivot and pen points placed with the mouse on
        an enlarged picture of the prepared source, written straight into the builder. */
    class PrecisionMaskEditor : public juce::Component
    {
    public:
        explicit PrecisionMaskEditor (FilmstripBuilderPanel& builder);
        ~PrecisionMaskEditor() override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void resized() override;

        /** The square the picture is mapped onto. */
        juce::Rectangle<float> getImageArea() const;

        /** Places the mask, the pivot or a pen point for a press (isDrag false) or a drag. */
        void handlePointer (juce::Point<float> position, juce::ModifierKeys modifiers, bool isDrag);

        int getSelectedPenPoint() const noexcept { return selectedPenPoint; }

        juce::Label instructions;
        juce::TextButton usePenButton{ "Use Pen Tool" }, resetPenButton{ "Reset Pen" },
            closeButton{ "Close" };

    private:
        void useTool();
        void resetPen();
        void refreshBuilder();

        juce::Component::SafePointer<FilmstripBuilderPanel> builder;
        int selectedPenPoint = -1;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrecisionMaskEditor)
    };

private:
    void timerCallback() override;
    void wireControls();
    void applyLoadedMeterShape();

    AppDialogs* dialogs = nullptr;
    std::unique_ptr<AppDialogs> ownDialogs;

    FilmstripBuilderControls controls;
    FilmstripRenderer renderer;

    juce::File sourceFile;
    juce::Image sourceImage, previewFrame, preparedSource;
    FilmstripSavedAsset saved;
    float previewValue = 0.62f;
    std::vector<juce::Point<float>> penPoints;
    bool maskRowsShown = false, pivotRowShown = false;

    std::unique_ptr<GeneratedPreviewTile> tile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmstripBuilderPanel)
};
