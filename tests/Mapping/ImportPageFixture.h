/*
 * Builds a mapping page over a fresh instrument tree for tests that import files. A test has to
 * call makePage first, since the folder, the instrument and the editor do not exist until then and
 * layer() dereferences the instrument.
 */
#pragma once

#include "Mapping/MappingEditor.h"
#include "TestSupport.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

#include <memory>

/** The sample page over an instrument whose one preset holds one empty layer: the importers' tests. */
class ImportPageFixture : public ::testing::Test
{
protected:
    void makePage (const juce::String& folderName)
    {
        folder = TestSupport::freshFolder (folderName);
        instrumentTree.appendChild (juce::ValueTree (IDs::PRESET), nullptr);
        instrument = std::make_unique<InstrumentParameters> (instrumentTree);
        instrument->getSelectedPreset()->addLayer();
        editor = std::make_unique<MappingEditor> (*instrument, keyboard);
    }

    void TearDown() override
    {
        /* The editor was built on the instrument, so it goes first; deleting the undo manager
           keeps one test's steps from the next. */
        editor.reset();
        instrument.reset();
        KUndoManager::deleteInstance();
    }

    LayerParameters& layer (int index = 0) { return *instrument->getSelectedPreset()->getLayer (index); }

    juce::File folder;
    juce::ValueTree instrumentTree{ IDs::INSTRUMENT };
    std::unique_ptr<InstrumentParameters> instrument;
    juce::MidiKeyboardState keyboard;
    std::unique_ptr<MappingEditor> editor;
};
