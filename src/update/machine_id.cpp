// Processor identification for the update query.
#include "update/machine_id.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace qrt::update {

namespace {

void put_le(MachineId& id, std::size_t at, unsigned value)
{
    for (std::size_t i = 0; i < 4; ++i)
        id[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

MachineId this_machine_id()
{
    MachineId id{};
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        put_le(id, 0, eax);  // signature: family, model, stepping
        put_le(id, 4, edx);  // feature flags
    }
#endif
    return id;
}

}  // namespace qrt::update
