/*
 * Convolves blocks with one of several embedded impulse responses and mixes the result with the
 * dry signal. One convolution engine serves them all, so choosing a response means loading it
 * again. The request travels through a holder per response: prepare and setImpulseResponse raise
 * its pending flag under a spin lock, and process takes up the selected holder's request at the
 * start of a block. The decoded buffers serve getImpulseResponse only; the engine is given the
 * embedded bytes instead.
 */
#include "ConvolutionStage.h"

#include "ImpulseResponseData.h"
#include "System/SafeAudioOpener.h"

namespace
{
struct EmbeddedResponse
{
    const char* name;
    const char* data;
    int size;
};

// The order of the rows is the index callers pass, and the table needs a row for each index below
// numImpulseResponses. An index outside that range yields the first row.
const EmbeddedResponse& embeddedResponse (int index) noexcept
{
    static const EmbeddedResponse responses[] = {
        { "Plate", ImpulseResponseData::Large_Plate_aif, ImpulseResponseData::Large_Plate_aifSize },
        { "Room", ImpulseResponseData::Large_Room_aif, ImpulseResponseData::Large_Room_aifSize },
        { "Hall", ImpulseResponseData::Large_Hall_aif, ImpulseResponseData::Large_Hall_aifSize },
        { "Church", ImpulseResponseData::Large_Church_aif, ImpulseResponseData::Large_Church_aifSize },
        { "Gallery", ImpulseResponseData::Gallery_wav, ImpulseResponseData::Gallery_wavSize },
    };

    return responses[ConvolutionStage::holderIndex (index)];
}
} // namespace

//==============================================================================
void PendingImpulseResponse::hand (int newIndex, double newSampleRate) noexcept
{
    const juce::SpinLock::ScopedLockType scope (lock);
    index = newIndex;
    sampleRate = newSampleRate;
    pending = true;
}

//==============================================================================
ConvolutionStage::ConvolutionStage()
    : convolution (std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform{ headSize }))
    , mixer (std::make_unique<juce::dsp::DryWetMixer<float>> (0))
{
    mixer->setMixingRule (juce::dsp::DryWetMixingRule::linear);
}

ConvolutionStage::~ConvolutionStage() = default;

int ConvolutionStage::holderIndex (int index) noexcept
{
    return juce::isPositiveAndBelow (index, numImpulseResponses) ? index : 0;
}

juce::String ConvolutionStage::getImpulseResponseName (int index) { return embeddedResponse (index).name; }

const void* ConvolutionStage::getEmbeddedData (int index, size_t& numBytes) noexcept
{
    // Checked here because embeddedResponse would turn a bad index into the first response;
    // callers get null and zero bytes instead.
    if (! juce::isPositiveAndBelow (index, numImpulseResponses))
    {
        numBytes = 0;
        return nullptr;
    }

    numBytes = (size_t) embeddedResponse (index).size;
    return embeddedResponse (index).data;
}

void ConvolutionStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = spec.numChannels;
    sampleRate = spec.sampleRate;

    convolution->reset();
    // Without a positive rate the engine stays unprepared, and process then leaves every block as
    // it is.
    engineReady = spec.sampleRate > 0.0;

    if (engineReady)
        convolution->prepare (spec);

    // Also raises the pending flag of each response it decodes, so the first block after a
    // preparation loads the selected one again.
    decodeImpulseResponses();

    mixer->reset();
    mixer->prepare (spec);
}

void ConvolutionStage::decodeImpulseResponses()
{
    for (int k = 0; k < numImpulseResponses; ++k)
    {
        size_t numBytes = 0;
        const auto* data = getEmbeddedData (k, numBytes);
        auto reader = SafeAudioOpener::openMemory (data, numBytes);

        // A recording that cannot be read stops the decoding: it and the later ones keep what they had.
        if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels == 0)
            return;

        const auto length = (int) reader->lengthInSamples;
        // Allocates, so this belongs to preparation and not to the audio thread.
        impulseResponses[(size_t) k].setSize ((int) reader->numChannels, length);

        if (! reader->read (&impulseResponses[(size_t) k], 0, length, 0, true, true))
            return;

        pending[(size_t) k].hand (k, irSampleRate);
    }
}

void ConvolutionStage::reset() noexcept
{
    convolution->reset();
    mixer->reset();
}

void ConvolutionStage::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (context.isBypassed || ! engineReady)
        return;

    // Only the selected holder is looked at; the others stay pending until they are selected.
    auto& holder = pending[(size_t) holderIndex (currentImpulseResponse)];

    // Trying the lock keeps the audio thread from waiting on a thread inside hand or isPending. If
    // it is taken, this block runs with the response already loaded and the flag stays up for the
    // next one.
    if (holder.lock.tryEnter())
    {
        if (holder.pending)
        {
            // The engine decodes the embedded bytes on its own loader thread; nothing is
            // allocated here. The file declares the same rate the holder carries.
            size_t numBytes = 0;

            if (const auto* data = getEmbeddedData (holder.index, numBytes))
                convolution->loadImpulseResponse (data, numBytes, juce::dsp::Convolution::Stereo::yes,
                                                  juce::dsp::Convolution::Trim::yes, 0,
                                                  juce::dsp::Convolution::Normalise::yes);

            holder.pending = false;
        }

        holder.lock.exit();
    }

    // The convolution replaces the block's samples, so the dry copy has to be taken before it.
    mixer->pushDrySamples (context.getInputBlock());
    convolution->process (context);
    mixer->mixWetSamples (context.getOutputBlock());
}

void ConvolutionStage::setImpulseResponse (int index) noexcept
{
    previousImpulseResponse = currentImpulseResponse;
    currentImpulseResponse = index;

    // Selecting the same index again loads nothing. The raw indices are compared, so going from 0
    // to -1 counts as a change and loads response 0 once more.
    if (previousImpulseResponse != currentImpulseResponse)
    {
        const auto k = holderIndex (index);
        pending[(size_t) k].hand (k, irSampleRate);
    }
}

void ConvolutionStage::setMixPercent (float percent) noexcept
{
    mix = percent / 100.0f;
    mixer->setWetMixProportion (mix);
}

const juce::AudioBuffer<float>& ConvolutionStage::getImpulseResponse (int index) const noexcept
{
    return impulseResponses[(size_t) holderIndex (index)];
}

bool ConvolutionStage::isPending (int index) const noexcept
{
    const auto& holder = pending[(size_t) holderIndex (index)];
    // Waits for the lock, unlike process, so the flag is never read in the middle of a hand-over.
    const juce::SpinLock::ScopedLockType scope (holder.lock);
    return holder.pending;
}
