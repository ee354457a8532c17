// A program that updates itself, as a user runs it: the probe asks the server, agrees,
// swaps in the verified new version and starts again as that version.
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

#include "update_fixture.h"

namespace qrt::update::testing {

namespace {

class SelfUpdateTest : public UpdateFolder {
protected:
    // Runs the program copy with --update (through prefix, e.g. to change user) against the
    // server; standard output and error together.
    std::string run_update(const std::string& prefix = "") const
    {
        // English, with no stored language to override it.
        const std::string command = "LC_ALL=C XDG_CONFIG_HOME='" + folder_.string() + "' QRT812_UPDATE_HOST=127.0.0.1"
                                    + " QRT812_UPDATE_PORT=" + std::to_string(server_->port()) + " " + prefix + "'"
                                    + program_.string() + "' --update 2>&1";
        std::string out;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buf[512];
            while (std::fgets(buf, sizeof buf, pipe))
                out += buf;
            ::pclose(pipe);
        }
        return out;
    }
};

TEST_F(SelfUpdateTest, OldVersionInstallsTheNewOneAndRestartsAsIt)
{
    serve(signed_new_program());
    const std::string out = run_update();
    EXPECT_EQ(out,
              "update_probe 1.0: asked \"Software update,Whether to update!\"\n"
              "update_probe 1.0: downloading " + std::to_string(signed_new_program().size()) + " bytes\n"
              "update_probe 1.0: installed\n"
              "update_probe 1.1: nothing installed\n");  // the restarted program finds nothing newer
    EXPECT_EQ(program_version_output(), "update_probe 1.1\n");
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(server_->reports().size(), 1u);
}

// An installation this user cannot write (a package manager's): no question, one line on
// standard error, nothing written.
TEST_F(SelfUpdateTest, ReadOnlyInstallationIsLeftToItsPackageManager)
{
    serve(signed_new_program());
    std::string prefix;
    if (::geteuid() == 0) {
        // root writes anywhere: run as nobody in a folder only root may change
        fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                     | fs::perms::others_read | fs::perms::others_exec);
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    } else {
        fs::permissions(folder_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    const std::string out = run_update(prefix);
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(out.find("asked"), std::string::npos) << out;
    EXPECT_NE(out.find("version 1.1 of program is available, but"), std::string::npos) << out;
    EXPECT_NE(out.find("package manager"), std::string::npos) << out;
    EXPECT_NE(out.find("update_probe 1.0: finished"), std::string::npos) << out;
    EXPECT_EQ(read_bytes(program_), old_program_);
    EXPECT_EQ(server_->downloads(), 0);
}

}  // namespace

}  // namespace qrt::update::testing
