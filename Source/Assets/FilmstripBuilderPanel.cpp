/*
 * Turns a flat control image into a filmstrip PNG: it loads the source, previews it live, renders
 * and saves the strip, and offers the result for dragging. Widget callbacks lead to updatePreview,
 * which renders from the current settings and caches a frame and the prepared source for the tile
 * to paint. A timer moves only the preview position, without a new render. The saved record is
 * filled after a successful write and feeds both the sidecar and the drag description. Kind and
 * mode changes also refresh which rows are enabled and shown, and that ends in a new layout.
 */
#include "Assets/FilmstripBuilderPanel.h"

#include "Assets/GuiAssetFolders.h"
#include "Common/Services/AppDialogs.h"

#include <GUI/SafeImageReader.h>

#include <cmath>

namespace
{
constexpr juce::uint32 backgroundColour = 0xff1a1a1a;
constexpr juce::uint32 cardColour = 0xff222222;
constexpr juce::uint32 outlineColour = 0xff3a3a3a;
constexpr juce::uint32 accentColour = 0xFFFF9500;

// The mode box's entries per kind, in the box's order; the first is the kind's default.
std::vector<int> modesForKind (int kind)
{
    // Each branch must return at least one mode, because fillModeChoices selects the front entry
    // without checking.
    switch (kind)
    {
        case FilmstripKindId::meter:
            return { FilmstripModeId::meterNeedle, FilmstripModeId::meterLedBar,
                     FilmstripModeId::meterVertical, FilmstripModeId::meterHorizontal };
        case FilmstripKindId::faderThumb:
            return { FilmstripModeId::faderThumb };
        // Covers knobs and also an id that matches neither of the other kinds.
        default:
            return { FilmstripModeId::rotate, FilmstripModeId::splitInner, FilmstripModeId::pointer,
                     FilmstripModeId::maskedRegion };
    }
}

// The %g format drops trailing zeros and keeps six significant digits, so -135 prints as "-135"
// and a float just below 32.4 as "32.4".
juce::String formatAngle (float degrees) { return juce::String::formatted ("%g", (double) degrees); }
} // namespace

//==============================================================================
class FilmstripBuilderPanel::GeneratedPreviewTile : public juce::Component
{
public:
    explicit GeneratedPreviewTile (FilmstripBuilderPanel& ownerPanel)
        : panel (ownerPanel)
    {
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        // Movement of up to 4 pixels counts as a click, so a slightly unsteady press doesn't start
        // a drag.
        if (e.getDistanceFromDragStart() <= 4)
            return;

        const auto description = panel.getDragDescription();
        // A void description means there is nothing to drag. Given an empty image, JUCE shows a
        // snapshot of the tile under the mouse, and the true argument lets the drop land in
        // another window of the application.
        if (! description.isVoid())
            panel.startDragging (description, this, juce::ScaledImage(), true, nullptr, &e.source);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (backgroundColour));
        auto inner = getLocalBounds().reduced (8);
        g.setColour (juce::Colour (outlineColour));
        g.drawRoundedRectangle (inner.toFloat(), 7.0f, 1.0f);

        auto textArea = inner;
        if (panel.previewFrame.isValid())
        {
            // The picture takes half the width or the height less 10, whichever is smaller, but at
            // least 80. A tile of 300 by 226 has an inner area of 284 by 210, so the box is 142,
            // its column 156 and the drawn square 130 after the inset.
            const auto boxSide = juce::jmax (juce::jmin (inner.getWidth() / 2, inner.getHeight() - 10), 80);
            auto column = textArea.removeFromLeft (juce::jmin (inner.getWidth(), boxSide + 14));
            const auto square =
                juce::Rectangle<int> (boxSide, boxSide).withCentre (column.getCentre()).reduced (6);

            drawCheckerboard (g, square);
            // With a prepared source the renderer draws the current position directly, which is
            // what lets the animation move without rendering the strip again. The fallback shows
            // the cached frame and scales it down only, never up.
            if (panel.preparedSource.isValid())
                panel.drawStaticPreview (g, square);
            else
                g.drawImage (panel.previewFrame, square.toFloat(),
                             juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
        }

        textArea = textArea.reduced (8, 6);
        // Checked on the disk at every paint, so the tile returns to its preview text once the
        // saved file is deleted.
        const auto hasSaved = panel.saved.file.existsAsFile();
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        g.drawText (hasSaved ? "Drag generated asset" : "Preview", textArea.removeFromTop (22),
                    juce::Justification::centredLeft, true);

        juce::String detail;
        if (hasSaved)
            detail = panel.saved.file.getFileName();
        else if (panel.hasSource())
            detail = panel.getPreviewCaption();
        else
            detail = "Drop a flat control image here";

        g.setColour (juce::Colour (0xff888888));
        g.setFont (juce::Font (11.0f));
        g.drawFittedText (detail, textArea.removeFromTop (48), juce::Justification::topLeft, 3);
    }

private:
    // The panel owns the tile. The tile keeps no copy of images or settings and reads the panel's
    // state at each paint, so a change there needs a repaint here.
    FilmstripBuilderPanel& panel;
};

//==============================================================================
FilmstripBuilderPanel::FilmstripBuilderPanel()
{
    // Holds because paint fills the whole area with a solid colour first.
    setOpaque (true);
    controls.addTo (*this);
    // The tile must exist before fillModeChoices runs, since that call ends in resized, which
    // dereferences it.
    tile = std::make_unique<GeneratedPreviewTile> (*this);
    addAndMakeVisible (*tile);

    wireControls();
    // The controls select their first kind without a notification, so the mode box has to be
    // filled by hand once.
    fillModeChoices();

    const auto images = getUserGuiImagesFolder();
    // An empty File stands for no images folder, and then no subfolders are created.
    if (images != juce::File())
        for (const auto* name : { "Knobs", "Faders", "Meters" })
            images.getChildFile (name).createDirectory();

    // The timer runs for the panel's whole life; its callback returns early while there is no
    // source or the animation is off.
    startTimerHz (24);
}

// Stops the ticks before the controls and the tile that they use are destroyed.
FilmstripBuilderPanel::~FilmstripBuilderPanel() { stopTimer(); }

juce::Component& FilmstripBuilderPanel::getPreviewTile() noexcept { return *tile; }

void FilmstripBuilderPanel::wireControls()
{
    auto& c = controls;
    // fillModeChoices selects the new mode silently, so the mode box's own handler doesn't run and
    // the preview is rendered once, here.
    c.kindBox.onChange = [this]
    {
        fillModeChoices();
        updatePreview();
    };
    c.modeBox.onChange = [this]
    {
        updateModeControls();
        updateMaskControls();
        updatePreview();
    };
    c.shapeBox.onChange = [this]
    {
        // A pen outline needs three points to enclose an area. With fewer it starts from the
        // current rectangle; an outline that already has enough points is kept.
        if (controls.shapeBox.getSelectedId() == FilmstripMaskShapeId::pen && penPoints.size() < 3)
            resetPenMaskToRectangle();
        updatePreview();
    };

    for (auto& entry : c.captioned)
        entry.slider->onValueChange = [this] { updatePreview(); };
    // This must come after the loop. The preview slider is in the captioned list too, so the loop
    // would otherwise replace this handler and previewValue would no longer follow the slider.
    c.preview.onValueChange = [this]
    {
        previewValue = (float) (controls.preview.getValue() / 100.0);
        updatePreview();
    };

    c.removeMatte.onClick = [this] { updatePreview(); };
    c.hideOriginal.onClick = [this] { updatePreview(); };
    // No render is needed: the timer reads the toggle itself, and the repaint switches the caption
    // between "Animated" and "Manual".
    c.animatePreview.onClick = [this] { tile->repaint(); };

    c.importButton.onClick = [this] { chooseSourceImage(); };
    c.saveButton.onClick = [this] { renderAndSave(); };
    c.maskButton.onClick = [this] { openPrecisionMaskEditor(); };
}

//==============================================================================
void FilmstripBuilderPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
    const auto card = getLocalBounds().reduced (6).toFloat();
    g.setColour (juce::Colour (cardColour));
    g.fillRoundedRectangle (card, 10.0f);
    g.setColour (juce::Colour (outlineColour));
    g.drawRoundedRectangle (card, 10.0f, 1.0f);

    // Child components paint over their parent and the tile fills its whole area, so what shows of
    // this highlight is the 2-pixel rim around the tile.
    if (! hasSource())
    {
        const auto invite = tile->getBounds().expanded (2).toFloat();
        g.setColour (juce::Colour (accentColour).withAlpha (0.08f));
        g.fillRoundedRectangle (invite, 8.0f);
        g.setColour (juce::Colour (accentColour).withAlpha (0.45f));
        g.drawRoundedRectangle (invite, 8.0f, 1.0f);
    }
}

void FilmstripBuilderPanel::resized()
{
    controls.layout (getLocalBounds(), *tile, maskRowsShown, pivotRowShown);
}

//==============================================================================
bool FilmstripBuilderPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One supported image is enough to accept the whole drag. The absolute path test comes first
    // because juce::File expects a full path.
    for (const auto& path : files)
        if (juce::File::isAbsolutePath (path) && isSupportedFilmstripImage (juce::File (path)))
            return true;
    return false;
}

// Takes the first file that loads and ignores the rest. An unreadable file before it leaves an
// error in the status line, which the later success overwrites.
void FilmstripBuilderPanel::filesDropped (const juce::StringArray& files, int, int)
{
    for (const auto& path : files)
        if (juce::File::isAbsolutePath (path) && loadSourceImage (juce::File (path)))
            return;
}

void FilmstripBuilderPanel::chooseSourceImage()
{
    // Dialogs supplied from outside take precedence. Otherwise native ones are created on first
    // use and kept, so they live on while a chooser is open.
    if (dialogs == nullptr && ownDialogs == nullptr)
        ownDialogs = AppDialogs::createNative();
    auto* chooser = dialogs != nullptr ? dialogs : ownDialogs.get();

    AppDialogs::FileRequest request;
    request.title = "Choose a flat knob, meter, or slider image...";
    request.patterns = "*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.webp";

    // The answer may arrive after the panel is gone; the SafePointer then reads as null and the
    // callback does nothing. An empty File fails the existence test in the same way.
    juce::Component::SafePointer<FilmstripBuilderPanel> safe (this);
    chooser->chooseFile (request,
                         [safe] (const juce::File& chosen)
                         {
                             if (safe != nullptr && chosen.existsAsFile())
                                 safe->loadSourceImage (chosen);
                         });
}

// Returns true only when the source has been replaced. After a failure the previous image, preview
// and settings remain, so the caller can try another file. An unsupported file is turned down
// without a status message; one that can't be decoded reports its name.
bool FilmstripBuilderPanel::loadSourceImage (const juce::File& file)
{
    if (! isSupportedFilmstripImage (file))
        return false;

    // The content decides the format; anything but PNG, JPEG and GIF is refused here.
    const auto image = SafeImageReader::loadImageFile (file);
    if (! image.isValid())
    {
        controls.setStatus ("Could not read image: " + file.getFileName(),
                            juce::Colour (FilmstripBuilderControls::errorColour));
        return false;
    }

    sourceFile = file;
    // Gives the source an alpha channel whatever format the file had.
    sourceImage = image.convertedToFormat (juce::Image::ARGB);

    // Reads the size of the new image, so it has to follow the assignment above, and it sets
    // controls that the render in updatePreview then uses.
    if (controls.kindBox.getSelectedId() == FilmstripKindId::meter)
        applyLoadedMeterShape();

    controls.saveButton.setEnabled (true);
    controls.setStatus ("Loaded " + file.getFileName() + ". Adjust settings, then Render + Save.",
                        juce::Colour (FilmstripBuilderControls::statusColour));
    updatePreview();
    // updatePreview repaints just the tile; the panel needs its own repaint to clear the drop
    // highlight around it.
    repaint();
    return true;
}

// Replaces the mode, part of the mask or pivot values and the animation toggle each time a meter
// image is loaded, including values the user had set. It relies on the mode box already holding
// the meter modes, which is so because the caller checks the kind.
void FilmstripBuilderPanel::applyLoadedMeterShape()
{
    auto& c = controls;
    const auto width = sourceImage.getWidth();
    const auto height = sourceImage.getHeight();

    // Integer form of "taller than 1.3 times the width". An image 100 wide counts as a bar from a
    // height of 131; at 130 it is still treated as a needle meter.
    if (height > width * 13 / 10)
    {
        c.modeBox.setSelectedId (FilmstripModeId::meterLedBar, juce::dontSendNotification);
        c.maskX.setValue (60, juce::dontSendNotification);
        c.maskY.setValue (50, juce::dontSendNotification);
        c.maskWidth.setValue (24, juce::dontSendNotification);
        c.maskHeight.setValue (82, juce::dontSendNotification);
        c.maskOpacity.setValue (62, juce::dontSendNotification);
    }
    else
    {
        c.modeBox.setSelectedId (FilmstripModeId::meterNeedle, juce::dontSendNotification);
        c.pivotX.setValue (50, juce::dontSendNotification);
        c.pivotY.setValue (74, juce::dontSendNotification);
    }

    c.animatePreview.setToggleState (true, juce::dontSendNotification);
    // The silent selection above skips the mode box's handler, so its two updates are made here
    // and the caller renders once at the end.
    updateModeControls();
    updateMaskControls();
}

// Runs the same full render as a save and discards the strip, which is why the timer avoids it.
// The frame and the prepared source are replaced together, so the tile never paints one from an
// older render than the other.
void FilmstripBuilderPanel::updatePreview()
{
    if (hasSource())
    {
        auto render = renderAsset();
        previewFrame = render.previewFrame;
        preparedSource = render.prepared;
    }
    else
    {
        previewFrame = {};
        preparedSource = {};
    }
    tile->repaint();
}

void FilmstripBuilderPanel::timerCallback()
{
    if (! hasSource() || ! controls.animatePreview.getToggleState())
        return;

    const auto frames = juce::jlimit (2, 256, juce::roundToInt (controls.frameCount.getValue()));
    // One tick advances by one frame, but by no more than 1/32. At 24 ticks a second, 64 frames
    // take about 2.7 seconds per cycle, and 2 frames take about 1.3 seconds instead of flickering.
    previewValue += 1.0f / (float) juce::jmax (frames, 32);
    // Wraps the position into the range from 0 up to but not including 1: 1.01 becomes 0.01.
    previewValue -= std::floor (previewValue);
    // Silent, because the slider's handler would start a full render on each tick and round the
    // position to a whole percent. From 0.62, a step of 1/64 gives 0.6356: the slider shows 64%
    // while previewValue keeps the fraction.
    controls.preview.setValue (previewValue * 100.0, juce::dontSendNotification);
    tile->repaint();
}

//==============================================================================
void FilmstripBuilderPanel::renderAndSave()
{
    const auto error = juce::Colour (FilmstripBuilderControls::errorColour);
    if (! hasSource())
    {
        controls.setStatus ("Import or drop an image first.", error);
        return;
    }

    // One snapshot serves both the render and the file name, so the frame count and size in the
    // name match the picture.
    const auto settings = getSettings();
    auto render = renderer.renderAsset (settings, sourceImage);
    if (! render.strip.isValid())
    {
        controls.setStatus ("Render failed. Try a smaller frame size or a different image.", error);
        return;
    }

    const auto kind = settings.getKind();
    const auto frames = settings.getFrameCount();
    const auto frameSide = settings.getFrameSize();
    const auto folder = getUserGuiImagesFolder().getChildFile (FilmstripSavedAsset::getCategoryFor (kind));

    // The name carries the layout of the strip. A knob with 64 frames of 128 pixels ends in
    // "__knob__frames-64__frame-128x128". A meter uses the rendered frame's own width and height,
    // as it need not be square, and a fader thumb gives the size of the whole image.
    juce::String suffix;
    if (kind == FilmstripKindId::meter)
        suffix << "__meter__frames-" << frames << "__frame-" << render.previewFrame.getWidth() << "x"
               << render.previewFrame.getHeight();
    else if (kind == FilmstripKindId::faderThumb)
        suffix << "__fader-thumb__" << render.strip.getWidth() << "x" << render.strip.getHeight();
    else
        suffix << "__knob__frames-" << frames << "__frame-" << frameSide << "x" << frameSide;

    folder.createDirectory();
    const auto file =
        findFreeFilmstripFile (folder, makeAssetBaseName (sourceFile.getFileNameWithoutExtension()) + suffix);

    // The inner scope closes the stream before the file may be deleted below; Windows refuses to
    // delete a file that is still open.
    auto written = false;
    {
        juce::FileOutputStream out (file, 32768);
        if (out.openedOk())
        {
            juce::PNGImageFormat png;
            written = png.writeImageToStream (render.strip, out);
            out.flush();
            // The status is read after the flush because a full disk may show up only when the
            // buffered bytes are written.
            written = written && out.getStatus().wasOk();
        }
    }
    if (! written)
    {
        // Removes a partly written PNG so that no damaged asset stays in the folder.
        file.deleteFile();
        controls.setStatus ("Could not save PNG: " + file.getFullPathName(), error);
        return;
    }

    auto& c = controls;
    // Filled only once the file is complete, so a failed render or write leaves the previously
    // saved asset available for dragging.
    saved.file = file;
    saved.kind = kind;
    saved.imageWidth = render.strip.getWidth();
    saved.imageHeight = render.strip.getHeight();
    // A fader thumb is a single image: its frame is as high as the strip and the count is 1,
    // whatever the frame slider says.
    saved.frameHeight =
        kind == FilmstripKindId::faderThumb ? render.strip.getHeight() : render.previewFrame.getHeight();
    saved.frameCount = kind == FilmstripKindId::faderThumb ? 1 : frames;
    saved.startDegrees = (float) c.startAngle.getValue();
    saved.sweepDegrees = (float) c.sweepAngle.getValue();
    saved.motionMode = getFilmstripMode (settings.getMode()).keyword;
    // A knob keeps the position that was on show at the moment of saving, limited to 0 to 1; the
    // other kinds start at 0.
    saved.componentValue = kind == FilmstripKindId::knob ? juce::jlimit (0.0f, 1.0f, previewValue) : 0.0f;
    saved.pivotXPercent = (float) c.pivotX.getValue();
    saved.pivotYPercent = (float) c.pivotY.getValue();
    saved.maskXPercent = (float) c.maskX.getValue();
    saved.maskYPercent = (float) c.maskY.getValue();
    saved.maskWidthPercent = (float) c.maskWidth.getValue();
    saved.maskHeightPercent = (float) c.maskHeight.getValue();
    saved.maskOpacityPercent = (float) c.maskOpacity.getValue();
    saved.maskShape = getFilmstripMaskShape (settings.getMaskShape()).keyword;
    saved.penPoints = penPoints;

    // Reuses this render for the tile, which saves a second one through updatePreview.
    previewFrame = render.previewFrame;
    preparedSource = render.prepared;

    tile->repaint();
    // Must follow the assignments above, because the sidecar is written from the saved record.
    writeAssetSidecar (file);
    c.setStatus ("Saved to " + file.getFullPathName() +
                     ". Drag the preview tile straight onto the GUI canvas.",
                 juce::Colour (FilmstripBuilderControls::statusColour));

    // Called last, so a listener finds the record filled in and the tile's drag description up to
    // date.
    if (onAssetSaved != nullptr)
        onAssetSaved (file);
}

void FilmstripBuilderPanel::writeAssetSidecar (const juce::File& savedPng)
{
    // Works on a copy, so pointing the record at the given PNG leaves the panel's own one
    // unchanged.
    auto record = saved;
    record.file = savedPng;
    record.writeSidecar();
}

juce::var FilmstripBuilderPanel::getDragDescription() const { return saved.toDragDescription(); }

//==============================================================================
void FilmstripBuilderPanel::fillModeChoices()
{
    // Rebuilds the box for the selected kind and returns to that kind's default mode; the earlier
    // mode isn't remembered. The item ids are the mode ids, so the selected id can go straight
    // into the settings. It doesn't render: callers that need a new preview ask for it afterwards.
    auto& box = controls.modeBox;
    box.clear (juce::dontSendNotification);
    const auto modes = modesForKind (getFilmstripKind (controls.kindBox.getSelectedId()).id);
    for (const auto mode : modes)
        box.addItem (getFilmstripMode (mode).caption, mode);
    box.setSelectedId (modes.front(), juce::dontSendNotification);

    updateModeControls();
    updateMaskControls();
}

void FilmstripBuilderPanel::updateModeControls()
{
    const auto settings = getSettings();
    const auto kind = settings.getKind();
    const auto mode = settings.getMode();

    // Controls that have no effect are greyed out here but keep their place, unlike the mask and
    // pivot rows, which disappear.
    controls.frameCount.setEnabled (kind != FilmstripKindId::faderThumb);
    // The angles apply to every knob mode but to just one meter mode, the needle.
    const auto angles = kind == FilmstripKindId::knob ||
                        (kind == FilmstripKindId::meter && mode == FilmstripModeId::meterNeedle);
    controls.startAngle.setEnabled (angles);
    controls.sweepAngle.setEnabled (angles);
    controls.innerSize.setEnabled (kind == FilmstripKindId::knob);
}

void FilmstripBuilderPanel::updateMaskControls()
{
    const auto settings = getSettings();
    const auto kind = settings.getKind();
    const auto mode = settings.getMode();

    const auto knobMasked = kind == FilmstripKindId::knob && mode == FilmstripModeId::maskedRegion;
    const auto meterBar = kind == FilmstripKindId::meter && mode == FilmstripModeId::meterLedBar;
    const auto meterNeedle = kind == FilmstripKindId::meter && mode == FilmstripModeId::meterNeedle;
    // A masked knob and an LED bar show both groups, a needle meter shows the pivot alone, and the
    // other modes show neither.
    maskRowsShown = knobMasked || meterBar;
    pivotRowShown = knobMasked || meterBar || meterNeedle;

    auto& c = controls;
    auto show = [] (juce::Component* component, bool shown)
    {
        component->setVisible (shown);
        component->setEnabled (shown);
    };

    for (auto* slider : { &c.pivotX, &c.pivotY })
    {
        show (slider, pivotRowShown);
        show (c.valueLabelFor (*slider), pivotRowShown);
    }

    for (auto* component : std::initializer_list<juce::Component*>{ &c.shapeCaption, &c.shapeBox,
                                                                    &c.maskButton, &c.hideOriginal })
        show (component, maskRowsShown);
    for (auto* slider : { &c.maskOpacity, &c.maskX, &c.maskY, &c.maskWidth, &c.maskHeight })
    {
        show (slider, maskRowsShown);
        show (c.valueLabelFor (*slider), maskRowsShown);
    }

    // Called directly because JUCE sends resized only when the size changes, and here just the set
    // of rows did. The two flags above must be set first, as the layout reads them.
    resized();
    repaint();
}

void FilmstripBuilderPanel::resetPenMaskToRectangle()
{
    const auto rect = getNormalisedMaskRect();
    // The corners go round the rectangle in order; swapping two neighbours would make the outline
    // cross itself.
    penPoints = { rect.getTopLeft(), rect.getTopRight(), rect.getBottomRight(), rect.getBottomLeft() };
}

void FilmstripBuilderPanel::openPrecisionMaskEditor()
{
    if (! hasSource())
    {
        controls.setStatus ("Import or drop an image before opening Precision Mask.",
                            juce::Colour (FilmstripBuilderControls::errorColour));
        return;
    }

    // The editor works on this panel by reference and reaches its source and mask through it,
    // hence the check for a source first.
    auto editor = std::make_unique<PrecisionMaskEditor> (*this);
    editor->setSize (760, 640);

    juce::DialogWindow::LaunchOptions options;
    // Hands the editor over to the dialog, which deletes it. launchAsync returns without waiting
    // for the window to be closed.
    options.content.setOwned (editor.release());
    options.dialogTitle = "Precision Mask";
    options.dialogBackgroundColour = juce::Colour (backgroundColour);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.componentToCentreAround = nullptr;

    // The window was sized for its own frame before it took the native one: size the editor again.
    if (auto* window = options.launchAsync())
    {
        window->setContentComponentSize (760, 640);
        window->centreWithSize (window->getWidth(), window->getHeight());
    }
}

juce::String FilmstripBuilderPanel::getPreviewCaption() const
{
    const auto settings = getSettings();
    const auto kind = settings.getKind();
    const auto mode = settings.getMode();
    // With a start of -135, a sweep of 270 and a position of 0.62 the angle is -135 + 167.4 =
    // 32.4, shown as "Manual rotation preview: 32.4 deg" for a rotating knob.
    const auto angle = (float) settings.startDegrees +
                       (float) settings.sweepDegrees * juce::jlimit (0.0f, 1.0f, previewValue);

    juce::String caption (controls.animatePreview.getToggleState() ? "Animated" : "Manual");
    if (kind == FilmstripKindId::meter)
        caption << (mode == FilmstripModeId::meterNeedle ? " needle preview: " + formatAngle (angle) + " deg"
                                                         : juce::String (" reveal preview"));
    else if (kind == FilmstripKindId::faderThumb)
        caption << " fader thumb preview";
    else if (mode == FilmstripModeId::maskedRegion)
        caption << " masked preview: " << formatAngle (angle) << " deg";
    else
        caption << " rotation preview: " << formatAngle (angle) << " deg";
    return caption;
}

//==============================================================================
FilmstripSettings FilmstripBuilderPanel::getSettings() const
{
    auto settings = controls.readSettings();
    // Overrides the value read from the slider, which holds whole percents only, with the exact
    // position that the animation advances. The pen points have no widget and come from the panel
    // as well.
    settings.previewValue = previewValue;
    settings.penPoints = penPoints;
    return settings;
}

juce::Image FilmstripBuilderPanel::prepareSourceImage() const
{
    return renderer.prepareSourceImage (getSettings(), sourceImage);
}

FilmstripRender FilmstripBuilderPanel::renderAsset() const
{
    return renderer.renderAsset (getSettings(), sourceImage);
}

void FilmstripBuilderPanel::drawKnobFrame (juce::Graphics& g, const juce::Image& prepared, int frameSize,
                                           float t) const
{
    // The settings are read again on each call, so a control changed between two frames affects
    // the second. The position t is the caller's own and is passed beside the previewValue in the
    // settings, not taken from it.
    renderer.drawKnobFrame (g, getSettings(), prepared, frameSize, t);
}

void FilmstripBuilderPanel::drawMeterFrame (juce::Graphics& g, const juce::Image& prepared, int width,
                                            int height, float t) const
{
    renderer.drawMeterFrame (g, getSettings(), prepared, width, height, t);
}

void FilmstripBuilderPanel::drawStaticPreview (juce::Graphics& g, juce::Rectangle<int> area) const
{
    // Passes the original source along with the cached prepared one, so a repaint doesn't have to
    // prepare the image again.
    renderer.drawStaticPreview (g, getSettings(), sourceImage, preparedSource, area);
}

void FilmstripBuilderPanel::drawMaskOverlay (juce::Graphics& g, juce::Rectangle<float> area,
                                             bool showPenPoints) const
{
    renderer.drawMaskOverlay (g, getSettings(), area, showPenPoints);
}

juce::Path FilmstripBuilderPanel::buildMaskPath (juce::Rectangle<float> rect) const
{
    return renderer.buildMaskPath (getSettings(), rect);
}

juce::Rectangle<float> FilmstripBuilderPanel::getNormalisedMaskRect() const
{
    return renderer.getNormalisedMaskRect (getSettings());
}
