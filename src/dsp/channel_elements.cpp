// Decodes a channel's crossover and band slots into filter elements.
#include "dsp/channel_slots.h"

#include "dsp/encodings.h"

namespace qrt::dsp {

ElementList element_list_from_slots(const std::uint16_t* slots, int channel) {
    ElementList list = new_element_list();
    if (slots == nullptr || channel < 0 || channel >= kChannelCount) return list;
    list[0].type = slots[high_pass_type_slot(channel)];
    list[0].frequency = decode_frequency(slots[high_pass_frequency_slot(channel)]);
    list[1].type = slots[low_pass_type_slot(channel)];
    list[1].frequency = decode_frequency(slots[low_pass_frequency_slot(channel)]);
    for (int b = 0; b < kBandCount; ++b) {
        const std::uint16_t* band = slots + band_slot(channel, b);
        FilterElement& el = list[static_cast<std::size_t>(kFirstBandElement + b)];
        el.type = band[0];
        el.frequency = decode_frequency(band[1]);
        el.gain = decode_gain(band[2]);
        el.q = decode_q(band[3]);
    }
    return list;
}

}  // namespace qrt::dsp
