// Slot routing of the main window: item writes, linked-channel copies, display refresh.
#include "app/main_window_routing.h"

#include "dsp/encodings.h"
#include "link/channel_slots.h"

namespace qrt::gui {

namespace {

constexpr int kBands = link::param::kUsedBands;

// EQ window items that are not bands: item, slot of output 0 and step, parameter.
struct SingleItem {
    int item;
    int slot0;
    int step;
    int parameter;
};
constexpr SingleItem kEqSingles[] = {
    {93, 139, 136, 129}, {94, 138, 136, 130}, {96, 143, 136, 126}, {97, 142, 136, 127},
    {99, 100, 7, 133},   {100, 98, 7, 134},   {101, 99, 7, 135},
};

std::optional<ItemTarget> eq_item(int c, int item)
{
    // Bands: frequency (items 0..14), Q (31..45), gain (62..76).
    constexpr int kFirst[3] = {0, 31, 62};
    constexpr int kOffset[3] = {1, 3, 2};
    for (int k = 0; k < 3; ++k) {
        const int j = item - kFirst[k];
        if (j >= 0 && j < kBands)
            return ItemTarget{{146 + 136 * c + 4 * j + kOffset[k]}, c, 4 * j + kOffset[k]};
    }
    for (const auto& s : kEqSingles)
        if (s.item == item)
            return ItemTarget{{s.slot0 + s.step * c}, c, s.parameter};
    return std::nullopt;
}

std::optional<ItemTarget> channel_item(int item)
{
    if (item == 0)
        return ItemTarget{{12, 13, 18, 19, 14, 15, 16, 17}};
    if ((item >= 1 && item <= 6) || (item >= 13 && item <= 18)) {
        const int k = (item - 1) % 12;
        return ItemTarget{{26 + k}, k, link::param::kOutputLevel};
    }
    if (item >= 7 && item <= 12)
        return ItemTarget{{73 + item - 7}};
    if (item >= 19 && item <= 25)
        return ItemTarget{{item - 18}};
    if (item == 38 || item == 39)
        return ItemTarget{{item + 22}};
    return std::nullopt;
}

void copy_level(link::ParamTable& table, int from, int to, const SlotNotice& notice)
{
    const int source = table.value(from) % 5000;
    const int v = table.value(to) >= 5000 ? source + 5000 : source;
    table.write_value(to, static_cast<std::uint16_t>(v));
    if (notice) notice(to);
}

void copy_ordinary(link::ParamTable& table, int from, int to, const SlotNotice& notice)
{
    const std::uint16_t v = table.value(from);
    if (table.value(to) == v)
        return;
    table.write_value(to, v);
    if (notice) notice(to);
}

}  // namespace

std::optional<ItemTarget> item_target(int window, int item)
{
    if (window >= kEqWindowFirst && window < kEqWindowFirst + link::kOutputChannels)
        return eq_item(window - kEqWindowFirst, item);
    if (window == kChannelWindow)
        return channel_item(item);
    return std::nullopt;
}

std::vector<int> linked_partners(int source, const ChannelLinks& l)
{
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
    for (int s : target.slot_list)
        table.write_value(s, value);
    if (target.channel >= 0)
        mirror_parameter(table, links, target.channel, target.parameter, notice);
}

void copy_linked_pairs(link::ParamTable& table, const ChannelLinks& links, int choice, const SlotNotice& notice)
{
    const int first = choice == 0 ? 0 : 1;
    for (int source = first; source < link::kOutputChannels; source += 2)
        for (int p = 0; p < link::kChannelParams; ++p)
            if (p != link::param::kOutputDelay)
                mirror_parameter(table, links, source, p, notice);
}

RefreshTarget refresh_target(int slot, int c)
{
    using W = RefreshTarget::Window;
    if (slot >= 1 && slot <= 7) return {W::Channel, slot + 18};
    if ((slot >= 12 && slot <= 15) || slot == 18 || slot == 19) return {W::Channel, 0};
    if (slot >= 26 && slot <= 31) return {W::Channel, slot - 25};
    if (slot == 60 || slot == 61) return {W::Channel, slot - 22};
    if (slot >= 73 && slot <= 78) return {W::Channel, slot - 66};
    if (c < 0 || c >= link::kOutputChannels) return {};
    for (const auto& s : kEqSingles)
        if (slot == s.slot0 + s.step * c) return {W::Eq, s.item};
    const int j4 = slot - (147 + 136 * c);
    if (j4 >= 0 && j4 < 4 * kBands) {
        constexpr int kItemBase[4] = {0, 62, 31, -1};  // frequency, gain, Q, type
        if (kItemBase[j4 % 4] >= 0) return {W::Eq, kItemBase[j4 % 4] + j4 / 4};
    }
    return {};
}

int input_entry_for_value(int value)
{
    for (int i = 0; i < 4; ++i)
        if (kInputSourceValues[i] == value) return i;
    return -1;
}

MixerInputs mixer_inputs(int v)
{
    if (v == 1 || v == 4) return {2, 0};
    if (v == 2 || v == 5 || v == 6 || v == 7) return {8, 6};
    return {4, 0};
}

void write_default_band_frequencies(link::ParamTable& table)
{
    for (int c = 0; c < link::kOutputChannels; ++c)
        for (int j = 0; j < kBands; ++j)
            table[147 + 136 * c + 4 * j].value.store(dsp::encode_band_frequency(kDefaultBandHz[j]), std::memory_order_relaxed);
}

}  // namespace qrt::gui
