// qrt812 --version and the update commands, run as a release engineer or a script would.
#include <sys/stat.h>

#include <cstdlib>
#include <regex>

#include "cli_fixture.h"
#include "sim/update_server.h"
#include "update/release_config.h"
#include "update/update_signature.h"

namespace qrt::clitest {

namespace {

using CliUpdateTest = CliFixture;

TEST_F(CliUpdateTest, VersionIsNameAndNumber)
{
    const Result r = run("--version");
    EXPECT_EQ(r.status, 0);
    // The output must match the version the program reports about itself, and its shape: two or
    // three dot-separated numbers and one newline.
    EXPECT_EQ(r.out, "qrt812 " + update::program_version_text() + "\n");
    EXPECT_TRUE(std::regex_match(r.out, std::regex(R"(qrt812 \d+\.\d+(\.\d+)?\n)"))) << r.out;
}

TEST_F(CliUpdateTest, KeygenAndSignMakeAFileTheKeyVerifies)
{
    const Result gen = run("update keygen " + path("release.key"));
    ASSERT_EQ(gen.status, 0) << gen.err;
    // The text keygen prints must parse as a public key; the file it wrote is what sign takes as
    // its key.
    const auto public_key = update::parse_public_key(gen.out);
    ASSERT_TRUE(public_key) << gen.out;
    struct stat st{};
    ASSERT_EQ(::stat(path("release.key").c_str(), &st), 0);
    // Only the owner may read or write the key file: mode 0600, no group or other bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A second keygen never overwrites a key.
    const std::string key_text = slurp(path("release.key"));
    EXPECT_EQ(run("update keygen " + path("release.key")).status, 1);
    EXPECT_EQ(slurp(path("release.key")), key_text);

    write_text("program", "the new program");
    const Result sign = run("update sign " + path("release.key") + " " + path("program"));
    ASSERT_EQ(sign.status, 0) << sign.err;
    const std::string signed_text = slurp(path("program.signed"));
    const update::Bytes signed_file(signed_text.begin(), signed_text.end());
    // The signed file written beside the input must verify against the public key from keygen and
    // yield the original bytes.
    const auto program = update::verified_program(signed_file, *public_key);
    ASSERT_TRUE(program);
    EXPECT_EQ(std::string(program->begin(), program->end()), "the new program");

    EXPECT_EQ(run("update sign " + path("program") + " " + path("program")).status, 1);  // not a key
    // A missing file argument is a usage error with status 2, distinct from status 1 for a file
    // that is not a key.
    EXPECT_EQ(run("update sign " + path("release.key")).status, 2);
}

// Exit status 0 none, 1 available, 2 unreachable.
TEST_F(CliUpdateTest, CheckTellsScriptsWhetherAnUpdateExists)
{
    const auto own = update::program_version();
    struct Case {
        const char* name;
        std::uint32_t offered;
        bool serve;
        int status;
        const char* says;
    };
    // One minor version above the program's own must be reported as available.
    const Case cases[] = {
        {"newer", update::file_version(own.major, own.minor + 1), true, 1, "is available"},
        {"same", update::file_version(own.major, own.minor), true, 0, "no newer version"},
        {"no server", 0, false, 2, "no answer"},
    };
    for (const Case& c : cases) {
        sim::UpdateServerOptions options;
        // With port 0 the listening port is read back from server.port() instead of being fixed.
        options.port = 0;
        options.offered_version = c.offered;
        sim::UpdateServer server(options, update::Bytes(100, 0));
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        const std::string port = std::to_string(server.port());
        if (!c.serve)
            server.stop();  // nothing listens on the port any more
        ::setenv("QRT812_UPDATE_HOST", "127.0.0.1", 1);
        const Result r = run("update check --port " + port);
        ::unsetenv("QRT812_UPDATE_HOST");
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.out << r.err;
        // The expected phrase may be printed on either stream.
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << c.name << ": " << r.out << r.err;
    }
}

}  // namespace

}  // namespace qrt::clitest
