// Slot routing of the main window: item writes, linked-channel copies, display refresh.
#include "gui/app/main_window_routing.h"

#include "dsp/encodings.h"
#include "link/channel_slots.h"
#include "link/item_codes.h"
#include "link/slot_space.h"

namespace qrt::gui {

namespace {

// Bands per channel; each band record spans four slots in band_slot and in the parameter
// numbering.
constexpr int kBands = link::kEqBands;

// EQ window items that are not bands, with the slot and the channel parameter they set.
struct SingleItem {
    int item;
    // Finds the item's slot for a given channel, so one row serves every output.
    int (*slot)(int channel);
    int parameter;
};
constexpr SingleItem kEqSingles[] = {
    {link::eq_item::kHighPassFrequency, link::high_pass_frequency_slot, link::param::kHighPassFrequency},
    {link::eq_item::kHighPassType, link::high_pass_type_slot, link::param::kHighPassType},
    {link::eq_item::kLowPassFrequency, link::low_pass_frequency_slot, link::param::kLowPassFrequency},
    {link::eq_item::kLowPassType, link::low_pass_type_slot, link::param::kLowPassType},
    {link::eq_item::kLimiterLevel, link::limiter_level_slot, link::param::kLimiterLevel},
    {link::eq_item::kLimiterRelease, link::limiter_release_slot, link::param::kLimiterRelease},
    {link::eq_item::kLimiterAttack, link::limiter_attack_slot, link::param::kLimiterAttack},
};

// The band items: the first item code of each kind and the band-record field it sets.
struct BandItem {
    int first_item;
    int field;
};
// Each band kind takes kBands consecutive item codes from first_item; band n of that kind is
// first_item + n.
constexpr BandItem kBandItems[] = {
    {link::eq_item::kBandFrequency, link::band_field::kFrequency},
    {link::eq_item::kBandQ, link::band_field::kQ},
    {link::eq_item::kBandGain, link::band_field::kGain},
};

// Which of n consecutive items starting at first names `item`; -1 when none does.
int index_in(int item, int first, int n) { return item >= first && item < first + n ? item - first : -1; }

// Band items are matched first: item kBandQ + 2 gives band 2, slot band_slot(c, 2, kQ) and
// parameter kBandsFirst + 8 + kQ. Other items match a single row or give nullopt.
std::optional<ItemTarget> eq_item(int c, int item)
{
    for (const auto& b : kBandItems)
        if (const int band = index_in(item, b.first_item, kBands); band >= 0)
            return ItemTarget{{link::band_slot(c, band, b.field)}, c, link::param::kBandsFirst + 4 * band + b.field};
    for (const auto& s : kEqSingles)
        if (s.item == item)
            return ItemTarget{{s.slot(c)}, c, s.parameter};
    return std::nullopt;
}

// Only level and polarity items carry a channel, so they alone mirror to linked channels; master
// level writes every master-level slot, while delay, mutes, surround and bass boost write one slot
// unmirrored.
std::optional<ItemTarget> channel_item(int item)
{
    namespace ci = link::channel_item;
    constexpr int kOutputs = link::kOutputChannels;
    if (item == ci::kMasterLevel)
        return ItemTarget{{std::begin(link::slot::kMasterLevelSlots), std::end(link::slot::kMasterLevelSlots)}};
    // Level and polarity items both write the output-level slot and mirror it as the output level.
    for (const int first : {ci::kOutputLevel, ci::kOutputPolarity})
        if (const int c = index_in(item, first, kOutputs); c >= 0)
            return ItemTarget{{link::output_level_slot(c)}, c, link::param::kOutputLevel};
    if (const int c = index_in(item, ci::kOutputDelay, kOutputs); c >= 0)
        return ItemTarget{{link::output_delay_slot(c)}};
    if (item == ci::kMasterMute)
        return ItemTarget{{link::slot::kMasterMute}};
    if (const int c = index_in(item, ci::kOutputMute, kOutputs); c >= 0)
        return ItemTarget{{link::output_mute_slot(c)}};
    if (item == ci::kSurround)
        return ItemTarget{{link::slot::kSurround}};
    if (item == ci::kBassBoost)
        return ItemTarget{{link::slot::kBassBoost}};
    return std::nullopt;
}

void copy_level(link::ParamTable& table, int from, int to, const SlotNotice& notice)
{
    // Values from 5000 up hold the polarity half: the source's level part goes across and the
    // target keeps its own half. From 5123 to 40 writes 123; from 123 to 5040 writes 5123.
    const int source = table.value(from) % 5000;
    const int v = table.value(to) >= 5000 ? source + 5000 : source;
    table.write_value(to, static_cast<std::uint16_t>(v));
    if (notice) notice(to);
}

void copy_ordinary(link::ParamTable& table, int from, int to, const SlotNotice& notice)
{
    const std::uint16_t v = table.value(from);
    // An unchanged target is neither written nor reported.
    if (table.value(to) == v)
        return;
    table.write_value(to, v);
    if (notice) notice(to);
}

}  // namespace

std::optional<ItemTarget> item_target(int window, int item)
{
    // Windows 0 to kOutputChannels - 1 are the EQ windows of that output and window 8 is the
    // channel window; any other window gives nullopt.
    if (window >= kEqWindowFirst && window < kEqWindowFirst + link::kOutputChannels)
        return eq_item(window - kEqWindowFirst, item);
    if (window == kChannelWindow)
        return channel_item(item);
    return std::nullopt;
}

std::vector<int> linked_partners(int source, const ChannelLinks& l)
{
    // Front pairs 0 and 1, rear pairs 2 and 3 (5 - s), bass pairs 4 and 5 (9 - s); the all link
    // adds the other front or rear pair. Source 2 with all set yields {3, 0, 1}; source 4 without
    // bass yields none.
    switch (source) {
    case 0:
    case 1: {
        std::vector<int> out;
        if (l.front || l.all) out.push_back(1 - source);
        if (l.all) out.insert(out.end(), {2, 3});
        return out;
    }
    case 2:
    case 3: {
        std::vector<int> out;
        if (l.rear || l.all) out.push_back(5 - source);
        if (l.all) out.insert(out.end(), {0, 1});
        return out;
    }
    case 4:
    case 5:
        if (l.bass) return {9 - source};
        return {};
    default:
        return {};
    }
}

void mirror_parameter(link::ParamTable& table, const ChannelLinks& links, int source, int p, const SlotNotice& notice)
{
    // Out-of-range channels or parameters and the output mute copy nothing.
    if (source < 0 || source >= link::kOutputChannels || p < 0 || p >= link::kChannelParams ||
        p == link::param::kOutputMute)
        return;
    const int from = link::kChannelSlots[source][p];
    for (int k : linked_partners(source, links)) {
        const int to = link::kChannelSlots[k][p];
        if (p == link::param::kOutputLevel)
            copy_level(table, from, to, notice);
        else
            copy_ordinary(table, from, to, notice);
    }
}

void apply_item(link::ParamTable& table, const ChannelLinks& links, const ItemTarget& target, std::uint16_t value,
                const SlotNotice& notice)
{
    // The target's own slots are written without a notice; only slots changed on linked channels
    // are reported.
    for (int s : target.slot_list)
        table.write_value(s, value);
    if (target.channel >= 0)
        mirror_parameter(table, links, target.channel, target.parameter, notice);
}

void copy_linked_pairs(link::ParamTable& table, const ChannelLinks& links, int choice, const SlotNotice& notice)
{
    // Choice 0 takes outputs 0, 2, 4 as sources, any other choice 1, 3, 5; the delay is skipped
    // here and the mute inside mirror_parameter.
    const int first = choice == 0 ? 0 : 1;
    for (int source = first; source < link::kOutputChannels; source += 2)
        for (int p = 0; p < link::kChannelParams; ++p)
            if (p != link::param::kOutputDelay)
                mirror_parameter(table, links, source, p, notice);
}

RefreshTarget refresh_target(int slot, int c)
{
    using W = RefreshTarget::Window;
    namespace ci = link::channel_item;
    constexpr int kOutputs = link::kOutputChannels;
    // Channel-window slots resolve whatever channel is shown; EQ slots resolve only for the shown
    // channel c, and the rest give Window::None.
    if (slot == link::slot::kMasterMute) return {W::Channel, ci::kMasterMute};
    if (const int k = index_in(slot, link::output_mute_slot(0), kOutputs); k >= 0) return {W::Channel, ci::kOutputMute + k};
    // The master fader follows reports of the first six master-level slots; the last two
    // are written with the others but never shown back.
    for (int i = 0; i < 6; ++i)
        if (slot == link::slot::kMasterLevelSlots[i]) return {W::Channel, ci::kMasterLevel};
    if (const int k = index_in(slot, link::output_level_slot(0), kOutputs); k >= 0) return {W::Channel, ci::kOutputLevel + k};
    if (slot == link::slot::kSurround) return {W::Channel, ci::kSurround};
    if (slot == link::slot::kBassBoost) return {W::Channel, ci::kBassBoost};
    if (const int k = index_in(slot, link::output_delay_slot(0), kOutputs); k >= 0) return {W::Channel, ci::kOutputDelay + k};
    if (c < 0 || c >= kOutputs) return {};
    for (const auto& s : kEqSingles)
        if (slot == s.slot(c)) return {W::Eq, s.item};
    // Offset j within the shown channel's band records: band j / 4, field j % 4. With j = 9, band
    // 2 and field 1 map to first_item + 2 of the kind whose field is 1.
    const int j = slot - link::band_slot(c, 0);
    if (j >= 0 && j < 4 * kBands)
        for (const auto& b : kBandItems)
            if (j % 4 == b.field) return {W::Eq, b.first_item + j / 4};
    return {};
}

int input_entry_for_value(int value)
{
    // Value 7 gives entry 3; a value with no entry, such as 4, gives -1.
    for (int i = 0; i < 4; ++i)
        if (kInputSourceValues[i] == value) return i;
    return -1;
}

void write_default_band_frequencies(link::ParamTable& table)
{
    // Stores only the value, directly and with relaxed ordering, for every band of each output.
    for (int c = 0; c < link::kOutputChannels; ++c)
        for (int j = 0; j < kBands; ++j)
            table[link::band_slot(c, j, link::band_field::kFrequency)].value.store(
                dsp::encode_band_frequency(link::kDefaultBandCentresHz[j]), std::memory_order_relaxed);
}

}  // namespace qrt::gui
