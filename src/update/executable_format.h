// Whether bytes are a program this machine can run: an ELF executable of this
// processor's class, byte order and machine type.
#pragma once

#include <cstdint>
#include <span>

namespace qrt::update {

bool is_executable_for_this_machine(std::span<const std::uint8_t> file);

}  // namespace qrt::update
