// Where the update server is: the environment over the settings file over the built-in
// default, each source passed over when it holds nothing usable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>

#include "platform/settings.h"
#include "update/release_config.h"
#include "update/update_protocol.h"
#include "update/update_server_address.h"

namespace qrt::update {

namespace {

namespace fs = std::filesystem;

class UpdateServerAddressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each variable's prior value is saved and then unset, so the shell that runs the tests
        // cannot steer the cases; TearDown puts every value back.
        for (const char* name : {kHostVariable, kPortVariable, "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array, and it
        // gives each run its own root.
        char pattern[] = "/tmp/qrt-update-address-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        // The settings file is read from the program folder's FileData, so pointing that folder
        // into root keeps the cases away from any real Update.ini.
        fs::create_directories(root_ / "program" / "FileData");
        platform::set_program_folder_for_tests((root_ / "program").string() + "/");
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    }
    void TearDown() override
    {
        platform::set_program_folder_for_tests("");
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
        fs::remove_all(root_);
    }

    // saved_ pairs each variable name with its earlier value, or nullopt when it was unset.
    fs::path root_;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(UpdateServerAddressTest, EnvironmentOverSettingsOverDefault)
{
    struct Case {
        const char* name;
        const char* setting_host;  // nullptr: none stored
        const char* setting_port;
        const char* env_host;      // nullptr: unset
        const char* env_port;
        std::string host;
        std::uint16_t port;
    };
    // Host and port resolve separately: with only the environment host set, the port still comes
    // from settings. Ports 70000 (above 16 bits), 12ab and 0 are passed over to the next source,
    // and an empty host counts as unset.
    const Case cases[] = {
        {"nothing set", nullptr, nullptr, nullptr, nullptr, default_update_host(), kDefaultPort},
        {"settings", "updates.example.org", "4000", nullptr, nullptr, "updates.example.org", 4000},
        {"environment", "updates.example.org", "4000", "127.0.0.1", "5000", "127.0.0.1", 5000},
        {"environment host only", "updates.example.org", "4000", "127.0.0.1", nullptr, "127.0.0.1", 4000},
        {"bad ports passed over", nullptr, "70000", nullptr, "12ab", default_update_host(), kDefaultPort},
        {"bad environment port", nullptr, "4000", nullptr, "0", default_update_host(), 4000},
        {"empty environment host", "updates.example.org", nullptr, "", nullptr, "updates.example.org", kDefaultPort},
    };
    const std::string settings = (root_ / "program" / "FileData" / "Update.ini").string();
    for (const Case& c : cases) {
        // Each case starts with no settings file and sets or unsets both variables, so nothing
        // carries over from the case before it.
        fs::remove(settings);
        if (c.setting_host) {
            ASSERT_TRUE(platform::write_setting(kSettingsBase, kHostKey, c.setting_host));
        }
        if (c.setting_port) {
            ASSERT_TRUE(platform::write_setting(kSettingsBase, kPortKey, c.setting_port));
        }
        for (const auto& [name, value] : {std::pair{kHostVariable, c.env_host}, std::pair{kPortVariable, c.env_port}}) {
            if (value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        }
        const UpdateServerAddress a = configured_update_server();
        EXPECT_EQ(a.host, c.host) << c.name;
        EXPECT_EQ(a.port, c.port) << c.name;
    }
}

}  // namespace

}  // namespace qrt::update
