#pragma once

#include "App/ProgramContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    Starts projects from templates: a template file (a whole project or a GUI layout alone,
    usually one the template store wrote into "ProjectTemplates") replaces the open project, and
    a built-in FX template chosen by name turns the open project into an effect. Either adds the
    factory preset set that belongs to the kind of template, recognised by its name.

    Message thread only.
*/
class ProjectTemplateLoader
{
public:
    /** What a template's name selects; the name tests ignore case and the first match wins. */
    struct Kind
    {
        enum class FactorySet
        {
            none,
            granularTexture,
            guitarTexture,
            eqMastering,
            cleanConsole,
            auroraSynth
        };

        FactorySet factorySet = FactorySet::none;
        /** Whether the factory set row applies; allowTemplateGranularVisuals is left alone otherwise. */
        bool rowApplies = false;
        bool allowTemplateGranularVisuals = false;
        /** The engine mode to switch to (3 Effects, 0 Sampler), or -1 to keep the current one. */
        int engineMode = -1;
    };

    static Kind kindOfTemplateName (const juce::String& templateName);

    /** markProjectJustLoaded raises the flag by which the next reload resolves missing samples. */
    ProjectTemplateLoader (ProgramContext context, std::function<void()> markProjectJustLoaded);

    /** Opens the chooser on "ProjectTemplates"; a chosen file becomes the project. The caller asks
        about unsaved changes first. */
    void newProjectFromTemplate();

    /** Replaces the project with the template file's trees, without asking; false (and nothing
        changed) for a missing or unreadable file or a root other than KAVRINO_STATE or GUI. */
    bool createProjectFromTemplateFile (const juce::File& file);

    /** Turns the open project into the named FX template, keeping its file; asks about unsaved
        changes first, as the template's console presets replace every preset. */
    void loadFXTemplate (const juce::String& templateName);

    /** Builds the FX template's layout on the GUI designer, 100 ms after loadFXTemplate. */
    std::function<void (const juce::String& templateName)> buildFXTemplateLayout;

private:
    void applyFXTemplate (const juce::String& templateName);
    void forgetUndoHistory();

    ProgramContext context;
    std::function<void()> markProjectJustLoaded;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProjectTemplateLoader)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectTemplateLoader)
};
