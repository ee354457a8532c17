// A download on its way to replacing the program: a private temporary file in the
// program's folder (so the final rename stays on one file system), never executable
// until its signature and format have been checked. Deleted unless installed.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "update/update_signature.h"

namespace qrt::update {

class DownloadFile {
public:
    DownloadFile() = default;
    ~DownloadFile() { discard(); }
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    // Creates ".NAME.update-XXXXXX" (mode 0600) beside program, replacing nothing.
    bool create_beside(const std::string& program);
    bool append(std::span<const std::uint8_t> bytes);
    std::uint64_t size() const { return size_; }
    const std::string& path() const { return path_; }
    // Closes and deletes the file.
    void discard();

    enum class Install { Installed, BadSignature, NotExecutable, Failed };
    // Verifies the file (program + signature) against key and this machine; then drops
    // the signature, syncs, gives it program's permissions and renames it over program.
    // Anything but Installed deletes the file.
    Install install_over(const std::string& program, const PublicKey& key);

private:
    Install check_and_trim(const PublicKey& key);

    int fd_ = -1;
    std::string path_;
    std::uint64_t size_ = 0;
};

}  // namespace qrt::update
