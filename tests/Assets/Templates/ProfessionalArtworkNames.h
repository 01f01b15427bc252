#pragma once

/** The artwork files the built-in templates' start-up step paints into their artwork folder, in the
    order of its table; the artwork and the project template tests both check against it. */
inline const char* const professionalArtworkNames[] = {
    "kavrino_professional_synth_bg_v8.png",
    "kavrino_professional_fx_bg_v8.png",
    "kavrino_eq_showcase_bg.png",
    "kavrino_power_eq_bg.png",
    "kavrino_guitar_texture_bg.png",
    "kavrino_drum_machine_lab_bg.png",
    "kavrino_eq_hotspot_knob.png",
    "kavrino_eq_hotspot_fader.png",
    "kavrino_professional_synth_knob.png",
    "kavrino_professional_fx_knob.png",
    "kavrino_guitar_pointer_knob.png",
    "kavrino_professional_synth_fader.png",
    "kavrino_professional_fx_fader.png",
    "kavrino_professional_synth_preset_off.png",
    "kavrino_professional_synth_preset_on.png",
    "kavrino_professional_synth_expansion_off.png",
    "kavrino_professional_synth_expansion_on.png",
    "kavrino_professional_fx_preset_off.png",
    "kavrino_professional_fx_preset_on.png",
    "kavrino_professional_fx_expansion_off.png",
    "kavrino_professional_fx_expansion_on.png",
    "kavrino_professional_synth_vu.png",
    "kavrino_professional_fx_vu.png",
};
