// Decodes a channel's crossover and band slots into filter elements.
#include "dsp/channel_elements.h"

#include "dsp/encodings.h"
#include "link/channel_slots.h"

namespace qrt::dsp {

// Each element reads a fixed set of slots for this channel: the two crossovers get their raw type
// code and a decoded frequency, keeping gain -10 and Q 5.7 from new_element_list(). Each of the 15
// bands reads four fields at offsets from its own base slot.
ElementList element_list_from_slots(const std::uint16_t* slot_values, int channel)
{
    ElementList list = new_element_list();
    // A null array or a channel out of range returns the defaults before any slot is read.
    if (slot_values == nullptr || channel < 0 || channel >= link::kOutputChannels) return list;
    list[0].type = slot_values[link::high_pass_type_slot(channel)];
    list[0].frequency = decode_frequency(slot_values[link::high_pass_frequency_slot(channel)]);
    list[1].type = slot_values[link::low_pass_type_slot(channel)];
    list[1].frequency = decode_frequency(slot_values[link::low_pass_frequency_slot(channel)]);
    for (int b = 0; b < kBandCount; ++b) {
        const std::uint16_t* band = slot_values + link::band_slot(channel, b);
        FilterElement& el = list[static_cast<std::size_t>(kFirstBandElement + b)];
        el.type = band[link::band_field::kType];
        el.frequency = decode_frequency(band[link::band_field::kFrequency]);
        el.gain = decode_gain(band[link::band_field::kGain]);
        el.q = decode_q(band[link::band_field::kQ]);
    }
    return list;
}

}  // namespace qrt::dsp
