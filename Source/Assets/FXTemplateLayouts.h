#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/*
    The layouts of the built-in FX templates, which the File menu's "FX Templates" and the FX
    editor's templates tab load by name: a title and a row of linked controls on the GUI design.
*/

struct FXTemplateControl
{
    enum class Kind
    {
        knob = 1,
        fader = 2,
        button = 3
    };

    Kind kind;
    /** A parameter id or display name, resolved when the control is linked. */
    const char* linkID;
    const char* caption;

    /** The room the control takes in a row: 70 for knobs, 80 for faders and buttons. */
    int getLayoutWidth() const noexcept { return kind == Kind::knob ? 70 : 80; }
};

struct FXTemplate
{
    /** The name the menu and the templates tab load it by. */
    const char* name;
    const char* title;
    const char* description;
    std::vector<FXTemplateControl> controls;
};

/** The ten templates, in menu order. */
const std::vector<FXTemplate>& getFXTemplates();

/** The template of that exact name, or null. */
const FXTemplate* findFXTemplate (const juce::String& templateName);

/** Where a layout goes: the GUI designer's template builders, each placing a control (linked,
    with its caption below) or a title label at a point of the design. */
class FXTemplateLayoutTarget
{
public:
    virtual ~FXTemplateLayoutTarget() = default;

    virtual void addLabel (int x, int y, const juce::String& text) = 0;
    virtual void addKnob (int x, int y, const juce::String& linkID, const juce::String& caption) = 0;
    virtual void addFader (int x, int y, const juce::String& linkID, const juce::String& caption) = 0;
    virtual void addButton (int x, int y, const juce::String& linkID, const juce::String& caption) = 0;
};

/** Lays the named template's title and controls out on the target, in rows against the
    project's GUI width (800 when it has none), and brings the project's linked controls in step
    with its preset. An unknown name places nothing. The caller marks the project changed. */
void createFXTemplateLayout (juce::ValueTree project, const juce::String& templateName,
                             FXTemplateLayoutTarget& target);
