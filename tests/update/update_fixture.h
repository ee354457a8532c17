// Shared ground of the update tests: a scratch folder holding a copy of the old probe
// program (the program an update replaces), the test key pair, signed update files and
// an update server on the loopback.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "sim/update_server.h"
#include "update/update_signature.h"

namespace qrt::update::testing {

namespace fs = std::filesystem;

// In one read: a byte-wise copy of a program file is slow under the sanitizers.
inline Bytes read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    Bytes bytes(fs::exists(path) ? fs::file_size(path) : 0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

inline void write_bytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The committed test key pair the probe programs trust.
inline SecretKey test_secret_key()
{
    std::ifstream in(TEST_RELEASE_KEY_FILE);
    const std::string hex((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto key = parse_secret_key(hex);
    EXPECT_TRUE(key) << TEST_RELEASE_KEY_FILE;
    return key.value_or(SecretKey{});
}

inline PublicKey public_key_of(const SecretKey& key)
{
    PublicKey p{};
    std::copy(key.bytes.begin() + 32, key.bytes.end(), p.begin());  // the second half of a secret key
    return p;
}

class UpdateFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path()
                  / ("qrt812-update-" + std::to_string(::getpid()) + "-"
                     + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        program_ = folder_ / "program";
        fs::copy_file(UPDATE_PROBE_OLD, program_);
        old_program_ = read_bytes(program_);
    }
    void TearDown() override
    {
        if (server_)
            server_->stop();
        fs::remove_all(folder_);
    }

    // Starts the server on a free port of 127.0.0.1, offering 1.1 unless told otherwise.
    sim::UpdateServer& serve(const Bytes& file, sim::UpdateServerOptions options = {})
    {
        options.port = 0;
        if (!options.offered_version)
            options.offered_version = file_version(1, 1);
        server_ = std::make_unique<sim::UpdateServer>(options, file);
        std::string error;
        EXPECT_TRUE(server_->start(&error)) << error;
        return *server_;
    }

    // The new probe signed with key (the test key by default).
    static Bytes signed_new_program(const SecretKey& key = test_secret_key())
    {
        return sign_program(read_bytes(UPDATE_PROBE_NEW), key);
    }

    // Names in the folder besides the program: leftovers of a download.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.path() != program_)
                names.push_back(entry.path().filename().string());
        return names;
    }

    // What the program prints for --version.
    std::string program_version_output() const
    {
        std::string out;
        if (FILE* pipe = ::popen(("'" + program_.string() + "' --version").c_str(), "r")) {
            char buf[256];
            while (std::fgets(buf, sizeof buf, pipe))
                out += buf;
            ::pclose(pipe);
        }
        return out;
    }

    fs::path folder_;
    fs::path program_;
    Bytes old_program_;
    std::unique_ptr<sim::UpdateServer> server_;
};

}  // namespace qrt::update::testing
