// Any bytes as an SF2 bank and as an SF3 bank: parsed, walked and extracted into WAV files.
// The seeds are banks of the tests' writer (tests/Mapping/SoundFontWriter.h).
#include "FuzzSupport.h"

#include "Mapping/SoundFontReader.h"

#include <cstdlib>
#include <random>
#include <vector>

namespace
{
void soundFontFuzzBank (const uint8_t* data, size_t size, const char* name)
{
    const auto bank = FuzzSupport::writeScratchFile (name, data, size);
    const auto output = FuzzSupport::freshScratchSubfolder ("ImportedSoundFonts");

    std::vector<SoundFontImportedSample> samples;
    if (! SoundFontReader::extractBank (bank, output, samples))
        return;

    for (const auto& sample : samples)
        if (! sample.file.existsAsFile() || sample.frames <= 0 || sample.loop.getStart() < 0 ||
            sample.loop.getEnd() > sample.frames || sample.keys.getStart() > sample.keys.getEnd())
            std::abort();
}

void soundFontFuzzBoth (const uint8_t* data, size_t size)
{
    soundFontFuzzBank (data, size, "bank.sf2");
    soundFontFuzzBank (data, size, "bank.sf3");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    soundFontFuzzBoth (data, size);

#ifdef SOUNDFONT_FUZZ_VARIANTS
    // Cut short at even steps, then with a few bytes changed, mostly in the tables at the end.
    std::vector<uint8_t> bytes (data, data + size);
    for (size_t step = 1; step < 16 && size > 0; ++step)
        soundFontFuzzBoth (bytes.data(), size * step / 16);

    std::minstd_rand random ((unsigned) size);
    for (int round = 0; round < 64 && size > 0; ++round)
    {
        auto mutated = bytes;
        for (int flip = 0, flips = 1 + (int) (random() % 6); flip < flips; ++flip)
        {
            const size_t tail = std::min<size_t> (size, 600);
            const size_t at = random() % 2 == 0 ? size - 1 - random() % tail : random() % size;
            mutated[at] = (uint8_t) random();
        }
        soundFontFuzzBoth (mutated.data(), mutated.size());
    }
#endif
    return 0;
}
