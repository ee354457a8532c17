// Release facts compiled in from CMake (only this file sees them, so changing one
// rebuilds one file).
#include "update/release_config.h"

#include "update/update_protocol.h"

#ifndef QRT_VERSION_MAJOR
#error "CMake defines QRT_VERSION_MAJOR, QRT_VERSION_MINOR, QRT_VERSION_PATCH, QRT_UPDATE_PUBLIC_KEY and QRT_UPDATE_HOST"
#endif

namespace qrt::update {

std::uint32_t ProgramVersion::file_version() const
{
    return update::file_version(major, minor);
}

ProgramVersion program_version()
{
    return {QRT_VERSION_MAJOR, QRT_VERSION_MINOR, QRT_VERSION_PATCH};
}

std::string program_version_text()
{
    return QRT_VERSION_TEXT;
}

std::optional<PublicKey> release_public_key()
{
    return parse_public_key(QRT_UPDATE_PUBLIC_KEY);
}

std::string default_update_host()
{
    return QRT_UPDATE_HOST;
}

}  // namespace qrt::update
