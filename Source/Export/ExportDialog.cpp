/*
 * Turns the dialog's fields into a plug-in build or an installer. Build and test share
 * buildPluginPackage(): collectExportSettings() checks the name, writes the identity into the open
 * project and takes a copy of it, then the nativeBuild function builds from that copy inside the
 * button's callback, and the result is shown through dialogs. Shipping builds nothing itself; it
 * checks the name and opens the installer builder on the export folder. The main component is held
 * by a handle that can turn null, so code that needs the project after construction tests it
 * first.
 */
#include "Export/ExportDialog.h"

#include "App/MainComponent.h"
#include "Export/EULABuilderDialog.h"
#include "Export/InstallerBuilderDialog.h"
#include "Export/NativePluginBuilder.h"
#include "Export/PluginIdentity.h"
#include "Export/PluginInstaller.h"

#include <Parameters/ExpansionFolders.h>
#include <Parameters/Identifiers.h>
#include <Parameters/SafeReaders.h>

namespace
{
constexpr const char* exportDialogDefaultEula = "Enter your End User License Agreement here...";
constexpr const char* exportDialogMacNote =
    "\n\nmacOS note: If Gatekeeper blocks the plug-in, open System Settings > Privacy & Security and click "
    "Open Anyway or Allow Anyway, then rescan plug-ins in your DAW preferences.";

// A project's own bundle of the default instrument, left in the all-users folder by an old export.
constexpr const char* exportDialogLeftoverName = "DefaultInstrument";

juce::String exportDialogTextOr (const juce::String& text, const char* fallback)
{
    return text.isEmpty() ? juce::String (fallback) : text;
}
} // namespace

ExportDialog::ExportDialog (MainComponent& mainComponentToExport, BundlePlatform platformToUse)
    : commonVst3Folder (
          juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory).getChildFile ("VST3"))
    , mainComponent (&mainComponentToExport)
    , dialogs (*mainComponentToExport.getBrowserDialogs())
    , platform (platformToUse)
{
    openInstallerBuilder = [&shown = dialogs] (const juce::String& name, const juce::String& company,
                                               const juce::File& folder, const juce::String& eula)
    { InstallerBuilderDialog::openInWindow (name, company, folder, eula, shown); };

    titleLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centred);

    {
        const auto instrument = mainComponentToExport.getState().getChildWithName (IDs::INSTRUMENT);
        juce::String company, name, code;

        if (instrument.isValid())
        {
            const InstrumentParameters view (instrument);
            company = view.getCompanyName();
            name = view.getInstrumentName();
            code = view.getUniqueCode();
        }

        // These fallbacks are real text, not hints: left untouched, they are exported and written
        // into the project. A project without a code, for example, shows "MyP1" and hands it to
        // the build. The false keeps the editors from sending a change message.
        companyEditor.setText (exportDialogTextOr (company, "Your Company Name"), false);
        pluginNameEditor.setText (exportDialogTextOr (name, "My Plugin"), false);
        uniqueIdEditor.setText (exportDialogTextOr (code, "MyP1"), false);
    }

    // Linux stands where the other desktop system stands.
    windowsToggle.setButtonText (platform == BundlePlatform::Linux ? "Linux" : "Windows");
    macToggle.setToggleState (platform == BundlePlatform::MacOS, juce::dontSendNotification);
    windowsToggle.setToggleState (platform != BundlePlatform::MacOS, juce::dontSendNotification);

    pluginTypeBox.addItem ("Instrument", instrumentItem);
    pluginTypeBox.addItem ("Effect", effectItem);
    pluginTypeBox.addItem ("Synth", synthItem);
    pluginTypeBox.addItem ("Drum Machine", drumMachineItem);
    pluginTypeBox.addItem ("Granular Instrument", granularItem);
    pluginTypeBox.setSelectedId (instrumentItem, juce::dontSendNotification);

    eulaEditor.setMultiLine (true);
    eulaEditor.setReturnKeyStartsNewLine (true);
    eulaEditor.setText (exportDialogDefaultEula, false);

    testButton.onClick = [this] { runTestBuild(); };
    buildButton.onClick = [this] { runBuild(); };
    shipButton.onClick = [this] { shipBuildInstaller(); };
    editEulaButton.onClick = [this] { editEula(); };
    cancelButton.onClick = [this] { closeWindow(); };

    for (auto* c : std::initializer_list<juce::Component*>{
             &titleLabel, &companyLabel, &companyEditor, &pluginNameLabel, &pluginNameEditor, &uniqueIdLabel,
             &uniqueIdEditor, &platformsLabel, &macToggle, &windowsToggle, &pluginTypeLabel, &pluginTypeBox,
             &eulaLabel, &eulaEditor, &testButton, &buildButton, &shipButton, &editEulaButton,
             &cancelButton })
        addAndMakeVisible (c);
}

ExportDialog::~ExportDialog() = default;

MainComponent* ExportDialog::getMainComponent() const { return mainComponent.getComponent(); }

// Takes the same arguments as the nativeBuild call in buildPluginPackage(). Each call uses a new
// builder, so no text is left from an earlier run, and all three texts are copied out on success
// too, because a finished build can still carry warnings. The empty onDiagnostic handler drops the
// messages it is given; the builder's diagnosticsText is returned instead.
bool ExportDialog::runNativePluginBuilder (const NativeBuildSettings& settings, juce::String& errorText,
                                           juce::String& warningText, juce::String& diagnosticsText)
{
    NativePluginBuilder builder;
    builder.onDiagnostic = [] (const juce::String&) {};
    const auto built = builder.runNativeBuild (settings);
    errorText = builder.errorText;
    warningText = builder.warningText;
    diagnosticsText = builder.diagnosticsText;
    return built;
}

juce::File ExportDialog::getExportsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("KavrinoExports");
}

int ExportDialog::getSelectedPluginType() const
{
    switch (pluginTypeBox.getSelectedId())
    {
        case effectItem:
            return effectPluginType;
        case drumMachineItem:
            return drumMachinePluginType;
        case granularItem:
            return granularPluginType;
        // Synth has no type of its own: it shares the instrument type, as does an empty selection.
        default:
            return instrumentPluginType;
    }
}

// The checks come first, so a closed project or refused name leaves the project and the disk
// untouched. After them the fields are stored in the open project before it is copied, which makes
// the job's state carry the same identity as the job's own fields.
bool ExportDialog::collectExportSettings (ExportJob& job, juce::String& error)
{
    auto* main = mainComponent.getComponent();

    if (main == nullptr)
    {
        error = "The project is no longer open.";
        return false;
    }

    // The name becomes a folder on the desktop: refused before anything is written.
    const auto pluginName = pluginNameEditor.getText();
    error = getPluginNameProblem (pluginName);

    if (error.isNotEmpty())
        return false;

    auto& project = main->getState();
    auto instrument = project.getChildWithName (IDs::INSTRUMENT);

    if (instrument.isValid())
    {
        // No undo manager is passed, so the change is not an undo step, and it stays if the build
        // fails later.
        instrument.setProperty (IDs::instrumentName, pluginName, nullptr);
        instrument.setProperty (IDs::companyName, companyEditor.getText(), nullptr);
        instrument.setProperty (IDs::uniqueCode, uniqueIdEditor.getText(), nullptr);
    }

    job.state = project.createCopy();

    const auto copiedInstrument = job.state.getChildWithName (IDs::INSTRUMENT);
    // The view is made on the copy's own INSTRUMENT node, so that it reads the job's state;
    // without that node the pointer is null.
    job.instrumentParameters =
        copiedInstrument.isValid() ? std::make_unique<InstrumentParameters> (copiedInstrument) : nullptr;

    job.companyName = companyEditor.getText();
    job.pluginName = pluginName;
    job.uniqueCode = uniqueIdEditor.getText();
    job.buildMacOS = macToggle.getToggleState();
    job.buildWindows = windowsToggle.getToggleState();
    job.standaloneJob = true;
    job.installerBuild = true;
    job.pluginType = getSelectedPluginType();

    const auto folder = getExportsFolder().getChildFile (makeNameFileStem (pluginName));
    job.outputFolder = folder.getFullPathName();

    if (! folder.isDirectory())
        folder.createDirectory();

    return true;
}

void ExportDialog::removeEarlierDefaultInstrument() const
{
    const auto leftover = commonVst3Folder.getChildFile (juce::String (exportDialogLeftoverName) + ".vst3");

    // Only a bundle an export wrote, recognised by its identity block, is ours to delete.
    KavrinoPluginInfo::Data identity;

    // The order matters: a symbolic link is left alone, and readBundleIdentity() must fill the
    // block before its name is compared. A DefaultInstrument.vst3 whose block says "My Plugin"
    // therefore stays.
    if (leftover.isDirectory() && ! leftover.isSymbolicLink() && readBundleIdentity (leftover, identity) &&
        identity.name == exportDialogLeftoverName)
        SafeReaders::deleteRecursively (leftover);
}

// Fills outputFolder only once the settings are accepted, and errorText only on failure;
// warningText is filled after either outcome of the build, so callers can show it with a success.
bool ExportDialog::buildPluginPackage (juce::String& errorText, juce::String& warningText,
                                       juce::File& outputFolder)
{
    ExportJob job;

    if (! collectExportSettings (job, errorText))
        return false;

    outputFolder = juce::File (job.outputFolder);

    // Placed after the settings check, so a refused name deletes nothing.
    removeEarlierDefaultInstrument();

    // Only Effect leaves the synth path: a drum machine or granular instrument is built with
    // isSynth true and the category "Instrument|Synth", where the bar separates VST3
    // subcategories.
    const auto isEffect = job.pluginType == effectPluginType;

    NativeBuildSettings settings;
    settings.pluginName = job.pluginName;
    settings.companyName = job.companyName;
    settings.manufacturerCode = "Qlrk";
    // Hosts and the generated project need four plain characters.
    settings.pluginCode = normaliseUniqueCode (job.uniqueCode);
    settings.isSynth = ! isEffect;
    settings.vst3Category = isEffect ? "Fx" : "Instrument|Synth";
    settings.outputFolder = outputFolder;
    settings.projectState = job.state;

    juce::String error, warnings, diagnostics;
    // The null test comes first, so a missing function is not called: built is false and the text
    // below becomes the error.
    const auto built = nativeBuild != nullptr && nativeBuild (settings, error, warnings, diagnostics);

    if (nativeBuild == nullptr)
        error = "No native build is available.";

    warningText = warnings;

    if (! built)
        errorText = error;

    return built;
}

// Gives an empty text when there are no warnings, so callers append the result without a test;
// otherwise it brings its own blank line.
juce::String ExportDialog::describeWarnings (const juce::String& warningText) const
{
    return warningText.isNotEmpty() ? "\n\nWarnings:\n" + warningText.trim() : juce::String();
}

void ExportDialog::runBuild()
{
    juce::String error, warnings;
    juce::File folder;

    if (! buildPluginPackage (error, warnings, folder))
    {
        dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "Export",
                             "Plugin export failed:\n" + error);
        return;
    }

    juce::String message ("VST3");

    if (platform == BundlePlatform::MacOS && macToggle.getToggleState())
        message << " and AU";

    message << " plugin build exported to " << folder.getFullPathName() << describeWarnings (warnings)
            << exportDialogMacNote;
    dialogs.showMessage (juce::MessageBoxIconType::InfoIcon, "Export", message);
}

// Runs the same build as runBuild(), but looks into the folder and lists only the bundles it finds
// there.
void ExportDialog::runTestBuild()
{
    juce::String error, warnings;
    juce::File folder;

    if (! buildPluginPackage (error, warnings, folder))
    {
        dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "Test Plugin", "Build failed:\n" + error);
        return;
    }

    const auto name = pluginNameEditor.getText().trim();
    juce::String message ("Plugin built for testing at:\n" + folder.getFullPathName());

    const auto vst3 = folder.getChildFile (name + ".vst3");

    if (vst3.exists())
        message << "\n\nVST3:\n" << vst3.getFullPathName();

    if (platform == BundlePlatform::MacOS)
    {
        const auto component = folder.getChildFile (name + ".component");

        if (component.exists())
            message << "\n\nAU:\n" << component.getFullPathName();
    }

    message << describeWarnings (warnings) << "\n\nYou can now test it in your DAW.";
    dialogs.showMessage (juce::MessageBoxIconType::InfoIcon, "Test Plugin", message);
}

// Reads the editors directly and leaves the project unchanged. The name is checked here as well
// because collectExportSettings() does not run on this path, and the name goes into a folder path.
void ExportDialog::shipBuildInstaller()
{
    const auto pluginName = pluginNameEditor.getText();
    const auto problem = getPluginNameProblem (pluginName);

    if (problem.isNotEmpty())
    {
        dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "Installer Builder", problem);
        return;
    }

    if (openInstallerBuilder != nullptr)
        openInstallerBuilder (pluginName, companyEditor.getText(),
                              getExportsFolder().getChildFile (makeNameFileStem (pluginName.trim())),
                              eulaEditor.getText());
}

void ExportDialog::editEula()
{
    // The tree passed is a handle to the open project's data, not a copy, so a EULA saved in the
    // builder lands in the project itself.
    if (auto* main = mainComponent.getComponent())
        EULABuilderDialog::openInWindow (main->getState(), dialogs);
}

void ExportDialog::closeWindow()
{
    // Does nothing when the dialog is not inside a DialogWindow, as when it is shown on its own.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

void ExportDialog::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (getLocalBounds(), 1);
}

void ExportDialog::resized()
{
    constexpr int labelHeight = 24, rowHeight = 30, gap = 10;

    auto area = getLocalBounds().reduced (20);
    titleLabel.setBounds (area.removeFromTop (40));

    // Three label and editor pairs with two gaps: 3 * (24 + 30) + 2 * 10 = 182 pixels. In a dialog
    // 700 wide, area is 660, so the left column gets 320, the gap 10 and the right column 330.
    auto columns = area.removeFromTop (3 * (labelHeight + rowHeight) + 2 * gap);
    auto left = columns.removeFromLeft (area.getWidth() / 2 - gap);
    columns.removeFromLeft (gap);
    auto right = columns;

    companyLabel.setBounds (left.removeFromTop (labelHeight));
    companyEditor.setBounds (left.removeFromTop (rowHeight));
    left.removeFromTop (gap);
    pluginNameLabel.setBounds (left.removeFromTop (labelHeight));
    pluginNameEditor.setBounds (left.removeFromTop (rowHeight));
    left.removeFromTop (gap);
    uniqueIdLabel.setBounds (left.removeFromTop (labelHeight));
    uniqueIdEditor.setBounds (left.removeFromTop (rowHeight));

    platformsLabel.setBounds (right.removeFromTop (labelHeight));
    auto toggles = right.removeFromTop (rowHeight);
    // Halved before the first removal, which narrows toggles.
    const auto toggleWidth = toggles.getWidth() / 2;
    macToggle.setBounds (toggles.removeFromLeft (toggleWidth));
    windowsToggle.setBounds (toggles.removeFromLeft (toggleWidth));
    right.removeFromTop (gap);
    pluginTypeLabel.setBounds (right.removeFromTop (labelHeight));
    pluginTypeBox.setBounds (right.removeFromTop (rowHeight));

    // With the rows below, the layout needs 416 pixels plus a margin of 20 at top and bottom, 456
    // in all.
    area.removeFromTop (20);
    eulaLabel.setBounds (area.removeFromTop (labelHeight));
    eulaEditor.setBounds (area.removeFromTop (100));
    area.removeFromTop (20);

    auto buttons = area.removeFromTop (rowHeight);
    // The widths add up to 550 and the four gaps between them to 40, so the row needs 590 pixels,
    // a dialog 630 wide. In a narrower one removeFromRight() runs short at the left end, and the
    // test button, placed last, shrinks first.
    const std::pair<juce::Button*, int> fromTheRight[] = { { &cancelButton, 80 },
                                                           { &editEulaButton, 100 },
                                                           { &shipButton, 170 },
                                                           { &buildButton, 100 },
                                                           { &testButton, 100 } };

    for (const auto& [button, width] : fromTheRight)
    {
        button->setBounds (buttons.removeFromRight (width));
        buttons.removeFromRight (gap);
    }
}
