// ELF header checks against the machine this program was built for.
#include "update/executable_format.h"

#include <bit>
#include <cstring>
#include <elf.h>

namespace qrt::update {

namespace {

#if defined(__x86_64__)
constexpr std::uint16_t kThisMachine = EM_X86_64;
#elif defined(__i386__)
constexpr std::uint16_t kThisMachine = EM_386;
#elif defined(__aarch64__)
constexpr std::uint16_t kThisMachine = EM_AARCH64;
#elif defined(__arm__)
constexpr std::uint16_t kThisMachine = EM_ARM;
#elif defined(__riscv)
constexpr std::uint16_t kThisMachine = EM_RISCV;
#else
constexpr std::uint16_t kThisMachine = EM_NONE;  // unknown here: nothing passes
#endif

constexpr unsigned char kThisClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kThisByteOrder = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;

}  // namespace

bool is_executable_for_this_machine(std::span<const std::uint8_t> file)
{
    // e_type and e_machine sit at the same offsets in 32- and 64-bit headers.
    if (file.size() < sizeof(Elf64_Ehdr) || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0)
        return false;
    if (file[EI_CLASS] != kThisClass || file[EI_DATA] != kThisByteOrder || file[EI_VERSION] != EV_CURRENT)
        return false;
    std::uint16_t type = 0, machine = 0;
    std::memcpy(&type, file.data() + offsetof(Elf64_Ehdr, e_type), sizeof type);
    std::memcpy(&machine, file.data() + offsetof(Elf64_Ehdr, e_machine), sizeof machine);
    // A position-independent executable is ET_DYN, like a shared library.
    return (type == ET_EXEC || type == ET_DYN) && machine == kThisMachine && kThisMachine != EM_NONE;
}

}  // namespace qrt::update
