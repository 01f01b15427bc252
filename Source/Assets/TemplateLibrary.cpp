/*
 * Lists the saved GUI templates with their previews and wraps that list in a drawer that folds
 * away. refreshTemplateList copies what TemplateFiles finds on disk into two parallel arrays;
 * painting, dragging and deleting then look templates up there by row number. A right click leads
 * through a popup menu and a confirmation to the deletion, and both answers arrive in callbacks
 * that hold a SafePointer, because the browser may be gone by then. Neither dialog appears until
 * setDialogs has supplied a dialogs object. The drawer reads its open state once, on construction,
 * and writes it back after each change.
 */
#include "TemplateLibrary.h"

#include "TemplateFiles.h"

#include <Parameters/AppDataLocation.h>
#include <Parameters/Identifiers.h>

std::function<void()> TemplateBrowser::onTemplatesChanged;

juce::File getTemplatesFolder()
{
    auto folder = resolveApplicationDataFolder().getChildFile ("Templates");

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

namespace
{
constexpr int templateLibraryRowHeight = 80;
constexpr int templateLibraryHeaderHeight = 28;
constexpr int templateLibraryRefreshWidth = 70;

juce::String templateDisplayName (const juce::File& file) { return file.getFileNameWithoutExtension(); }
} // namespace

//==============================================================================
TemplateBrowser::TemplateBrowser()
{
    titleLabel.setText ("Templates", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (16.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);

    refreshButton.onClick = [this] { refreshTemplateList(); };
    addAndMakeVisible (refreshButton);

    // The model has to be set before the refresh at the end of this constructor, because
    // updateContent asks the model for its row count.
    list.setModel (this);
    list.setRowHeight (templateLibraryRowHeight);
    list.setMultipleSelectionEnabled (false);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (list);

    refreshTemplateList();
}

// Members are destroyed in reverse order, so templateFiles goes before the list does. Detaching
// the model here keeps the list from asking a half-destroyed browser for its rows.
TemplateBrowser::~TemplateBrowser() { list.setModel (nullptr); }

void TemplateBrowser::refreshTemplateList()
{
    templateFiles.clear();
    previewImages.clear();

    // Both arrays grow once per entry, even when the preview is a null image. That keeps one row
    // number valid for the two of them.
    for (auto& entry : TemplateFiles::listTemplates (getTemplatesFolder()))
    {
        templateFiles.add (entry.file);
        previewImages.add (entry.preview);
    }

    // updateContent reads getNumRows, so it must follow the filling of the arrays. The repaint
    // covers a rescan that finds the same number of rows with other names or pictures.
    list.updateContent();
    list.repaint();
}

void TemplateBrowser::confirmDeleteTemplate (int row)
{
    // The file is looked up now and captured by value, so a refresh while the question is open
    // cannot turn the answer towards another template.
    const auto file =
        juce::isPositiveAndBelow (row, templateFiles.size()) ? templateFiles[row] : juce::File();

    if (dialogs == nullptr)
        return;

    AppDialogs::AlertRequest request;
    request.icon = juce::MessageBoxIconType::WarningIcon;
    request.title = "Delete Template";
    request.message = "Are you sure you want to delete '" + templateDisplayName (file) + "'?";
    // The numbers are the results handed to the callback: 1 deletes, and anything else leaves the
    // files alone. Return confirms and escape cancels.
    request.buttons = { { "Delete", 1, juce::KeyPress (juce::KeyPress::returnKey) },
                        { "Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey) } };
    request.associatedComponent = this;

    dialogs->showAlert (request,
                        [safeThis = juce::Component::SafePointer<TemplateBrowser> (this), file] (int result)
                        {
                            if (result != 1)
                                return;

                            // A row that went away meanwhile names no file: nothing to delete.
                            if (file != juce::File())
                            {
                                file.deleteFile();
                                TemplateFiles::previewFileFor (file).deleteFile();
                            }

                            // The files are deleted even if the browser has been destroyed
                            // meanwhile; just the list refresh depends on it still existing.
                            if (safeThis != nullptr)
                                safeThis->refreshTemplateList();
                        });
}

//==============================================================================
void TemplateBrowser::paint (juce::Graphics& g)
{
    const auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    g.fillAll (background.darker (0.1f));
}

void TemplateBrowser::resized()
{
    // With a width of 308 the area is 300 wide: the title takes 230 and the button the remaining
    // 70, which the 2 pixel inset cuts to 66 by 24. Below 70 the title gets nothing.
    auto area = getLocalBounds().reduced (4);
    auto header = area.removeFromTop (templateLibraryHeaderHeight);
    titleLabel.setBounds (
        header.removeFromLeft (juce::jmax (0, area.getWidth() - templateLibraryRefreshWidth)));
    refreshButton.setBounds (header.reduced (2));
    area.removeFromTop (4);
    list.setBounds (area);
}

int TemplateBrowser::getNumRows() { return templateFiles.size(); }

void TemplateBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (! juce::isPositiveAndBelow (row, templateFiles.size()))
        return;

    const juce::Rectangle<int> rowArea (4, 4, juce::jmax (0, width - 8), juce::jmax (0, height - 8));

    if (selected)
    {
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.fillRect (0, 0, width, height);
    }

    // The picture is as wide as the row is high, unless the row is narrower than that. For a row
    // 300 by 80, rowArea is 292 by 72, the picture is 68 by 68 at (6, 6), and the text starts at 4
    // + 72 + 8 = 84 and is 212 wide.
    const auto side = juce::jmin (rowArea.getWidth(), rowArea.getHeight());
    const juce::Rectangle<int> pictureArea (rowArea.getX() + 2, rowArea.getY() + 2, juce::jmax (0, side - 4),
                                            juce::jmax (0, rowArea.getHeight() - 4));

    if (const auto& preview = previewImages[row]; preview.isValid())
    {
        // Images are drawn with the current opacity, so without this line the 0.1 alpha of the
        // selection colour would make a selected row's preview almost vanish.
        g.setOpacity (1.0f);
        g.drawImageWithin (preview, pictureArea.getX(), pictureArea.getY(), pictureArea.getWidth(),
                           pictureArea.getHeight(),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    }
    else
    {
        g.setColour (juce::Colour (0xff3a3a3a).withAlpha (0.6f));
        g.fillRect (pictureArea);
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.setFont (juce::Font());
        g.drawText ("No Preview", pictureArea, juce::Justification::centred, true);
    }

    const juce::Rectangle<int> textArea (rowArea.getX() + side + 8, rowArea.getY(),
                                         juce::jmax (0, rowArea.getRight() - (rowArea.getX() + side + 8)),
                                         rowArea.getHeight());
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (14.0f));
    g.drawText (templateDisplayName (templateFiles[row]), textArea, juce::Justification::centredLeft, true);
}

void TemplateBrowser::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    // Left clicks fall through to the list's normal selection; the menu needs a right click on an
    // existing row.
    if (! juce::isPositiveAndBelow (row, templateFiles.size()) || ! event.mods.isRightButtonDown() ||
        dialogs == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addItem (1, "Delete Template");
    dialogs->showMenu (menu, juce::PopupMenu::Options(),
                       [safeThis = juce::Component::SafePointer<TemplateBrowser> (this), row] (int chosen)
                       {
                           if (chosen == 1 && safeThis != nullptr)
                               safeThis->confirmDeleteTemplate (row);
                       });
}

juce::var TemplateBrowser::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    if (rows.isEmpty())
        return {};

    const auto row = rows[0];

    if (! juce::isPositiveAndBelow (row, templateFiles.size()))
        return {};

    auto description = std::make_unique<juce::DynamicObject>();
    description->setProperty (IDs::source, "TemplateBrowser");
    description->setProperty (IDs::templateFile, templateFiles[row].getFullPathName());
    // The var takes over the reference-counted object, so release hands it on without a second
    // owner. The receiver reads the template's full path from templateFile.
    return juce::var (description.release());
}

// Handles drags that reach the list itself and builds the same description as a drag begun on a
// row. The cast works because the list is a direct child of the browser; under another parent the
// drag is ignored.
void TemplateBrowser::TemplateListBox::mouseDrag (const juce::MouseEvent& event)
{
    auto* browser = dynamic_cast<TemplateBrowser*> (getParentComponent());

    if (browser == nullptr)
        return;

    const auto at = event.getEventRelativeTo (this).getPosition();
    const auto row = getRowContainingPosition (at.x, at.y);

    if (row < 0)
        return;

    juce::SparseSet<int> rows;
    // The range's end is exclusive, so this selects the one row under the mouse.
    rows.addRange ({ row, row + 1 });
    const auto description = browser->getDragSourceDescription (rows);

    // A void description means the row no longer names a template. The last argument lets the drag
    // leave this window for other JUCE windows.
    if (! description.isVoid())
        browser->startDragging (description, this, juce::ScaledImage(), true);
}

//==============================================================================
TemplateDrawer::TemplateDrawer()
    : expanded (TemplateFiles::readDrawerExpanded (getStateFile()))
{
    // The loaded state is applied directly, since setExpanded returns early when nothing changes.
    // Construction therefore neither writes the state file nor calls onExpandedChanged.
    headerButton.setButtonText (expanded ? "Templates v" : "Templates ^");
    headerButton.onClick = [this] { setExpanded (! expanded); };
    headerButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2a2a2a));
    addAndMakeVisible (headerButton);

    addChildComponent (browser);
    browser.setVisible (expanded);
}

TemplateDrawer::~TemplateDrawer() = default;

juce::File TemplateDrawer::getStateFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kavrino")
        .getChildFile ("GuiDesigner")
        .getChildFile ("template_drawer_state.txt");
}

void TemplateDrawer::setExpanded (bool shouldBeExpanded)
{
    if (shouldBeExpanded == expanded)
        return;

    expanded = shouldBeExpanded;
    headerButton.setButtonText (expanded ? "Templates v" : "Templates ^");
    browser.setVisible (expanded);
    // A state file that cannot be written only means the next start opens it closed.
    TemplateFiles::writeDrawerExpanded (getStateFile(), expanded);
    // The drawer's own size may not have changed, so JUCE would not call this by itself, and a
    // newly shown browser would keep its old bounds. The callback comes last, when the owner can
    // resize a drawer that is already consistent.
    resized();

    if (onExpandedChanged)
        onExpandedChanged (expanded);
}

void TemplateDrawer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e1e));
    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawLine (0.0f, 0.0f, (float) getWidth(), 0.0f, 1.0f);
}

void TemplateDrawer::resized()
{
    auto area = getLocalBounds();
    const auto header = area.removeFromTop (templateLibraryHeaderHeight);
    headerButton.setBounds (header.getX() + 4, header.getY() + 2, juce::jmax (0, header.getWidth() - 8),
                            juce::jmax (0, header.getHeight() - 4));

    // While closed the hidden browser keeps its last bounds, and opening lays it out again through
    // setExpanded.
    if (expanded)
        browser.setBounds (area);
}
