// What a release build fixes: the program's version, the public key its updates must be
// signed with, and the update server it asks by default. All three come from CMake.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "update/update_signature.h"

namespace qrt::update {

struct ProgramVersion {
    std::uint32_t major = 0, minor = 0, patch = 0;
    // major * 65536 + minor, as update queries carry it.
    std::uint32_t file_version() const;
};

ProgramVersion program_version();
// "MAJOR.MINOR[.PATCH]", as CMake was given it.
std::string program_version_text();

// The Ed25519 key updates are verified with; none when the build was given none, and
// such a build installs no update.
std::optional<PublicKey> release_public_key();

// The update server asked when neither the settings nor the environment name one.
std::string default_update_host();

}  // namespace qrt::update
