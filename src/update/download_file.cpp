// Writing, verifying and installing a downloaded program.
#include "update/download_file.h"

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "update/executable_format.h"
#include "update/installed_program.h"

namespace qrt::update {

namespace {

// Makes a rename in folder durable.
void sync_folder(const std::string& folder)
{
    // Failure to open the folder is ignored: the rename has already happened, and only its
    // durability is left to chance.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A read-only view of a whole file descriptor.
class MappedFile {
public:
    // A zero size maps nothing and leaves the view invalid, because mmap refuses a zero length;
    // PROT_READ with MAP_PRIVATE means the view never writes back to the file.
    MappedFile(int fd, std::size_t size)
        : size_(size), data_(size ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED)
    {
    }
    ~MappedFile()
    {
        if (data_ != MAP_FAILED)
            ::munmap(data_, size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    bool valid() const { return data_ != MAP_FAILED; }
    std::span<const std::uint8_t> bytes() const { return {static_cast<const std::uint8_t*>(data_), size_}; }

private:
    std::size_t size_;
    void* data_;
};

}  // namespace

bool DownloadFile::create_beside(const std::string& program)
{
    // Any earlier temporary file is closed and deleted first, so one object owns at most one file.
    discard();
    std::string name = folder_of(program) + "/." + file_name_of(program) + ".update-XXXXXX";
    // mkostemp fills in the six X's of name in place, which is why the path is stored only after
    // it succeeds.
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);  // mode 0600
    if (fd_ < 0)
        return false;
    path_ = name;
    size_ = 0;
    return true;
}

bool DownloadFile::append(std::span<const std::uint8_t> bytes)
{
    // Loops over short writes and retries on EINTR; a zero-byte write counts as failure rather
    // than spinning. With no open file nothing is written and the result is false.
    while (fd_ >= 0 && !bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        size_ += static_cast<std::uint64_t>(n);
    }
    return fd_ >= 0;
}

void DownloadFile::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    // Skipped once install_over has cleared the path, so the installed program is never unlinked.
    if (!path_.empty())
        ::unlink(path_.c_str());
    path_.clear();
    size_ = 0;
}

DownloadFile::Install DownloadFile::check_and_trim(const PublicKey& key)
{
    // The file must hold more than the signature; fsync first puts the written bytes on disk
    // before they are checked.
    if (fd_ < 0 || size_ <= kSignatureSize || ::fsync(fd_) != 0)
        return Install::Failed;
    std::uint64_t program_size = 0;
    {
        // The bytes checked are the bytes on disk, read back through the same descriptor.
        MappedFile file(fd_, static_cast<std::size_t>(size_));
        if (!file.valid())
            return Install::Failed;
        const auto program = verified_program(file.bytes(), key);
        if (!program)
            return Install::BadSignature;
        if (!is_executable_for_this_machine(*program))
            return Install::NotExecutable;
        program_size = program->size();
    }
    // Cutting the file to the verified program's length drops everything after it, the signature
    // included; the second fsync makes that length durable before the rename.
    if (::ftruncate(fd_, static_cast<off_t>(program_size)) != 0 || ::fsync(fd_) != 0)
        return Install::Failed;
    return Install::Installed;
}

DownloadFile::Install DownloadFile::install_over(const std::string& program, const PublicKey& key)
{
    Install result = check_and_trim(key);
    if (result == Install::Installed) {
        struct stat st{};
        // The new file takes the old program's permission bits, or 0755 when the old program
        // cannot be stat'ed; owner read and execute are always added.
        const mode_t mode = ::stat(program.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0755;
        const bool made_executable = ::fchmod(fd_, mode | S_IRUSR | S_IXUSR) == 0;
        // The descriptor is closed before the rename, and a failed close counts as a failed
        // install.
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        if (made_executable && closed && ::rename(path_.c_str(), program.c_str()) == 0) {
            path_.clear();  // it is the program now
            sync_folder(folder_of(program));
        } else {
            result = Install::Failed;
        }
    }
    discard();
    return result;
}

}  // namespace qrt::update
