// Firmware package reading and writing, and the upgrade jobs 6..10 of the link worker.
#include "link/firmware_upgrade.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <random>
#include <system_error>

#include "link/frame.h"
#include "link/link_engine.h"
#include "platform/utf8_path.h"
#include "text/shared_rows.h"
#include "text/window_rows.h"

namespace qrt::link {

namespace {

// Byte 1 of the header holds the alphabet's offset. encode_upgrade_package writes it there and
// decode_upgrade_package reads it back.
constexpr std::size_t kAlphabetOffsetAt = 1;
constexpr std::size_t kAlphabetStored = 20;  // 20 bytes are stored, the first 16 used
// The largest file accepted is 258 bytes of header and kind, plus two symbols per image byte, plus
// one odd trailing byte that decoding ignores.
constexpr std::size_t kMaxPackageFile = kPackageImageAt + 2 * kMaxImageBytes + 1;

// ---- package format ----

std::array<std::uint8_t, kAlphabetSymbols> take_alphabet(std::span<const std::uint8_t> file, std::size_t at)
{
    std::array<std::uint8_t, kAlphabetSymbols> alphabet{};
    // decode_upgrade_package rejects any offset where at + 16 passes 256, so this copy always
    // stays inside the header.
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), kAlphabetSymbols, alphabet.begin());
    return alphabet;
}

constexpr int kNoNibble = -1;

// Nibble of every byte value: its place in the alphabet, or kNoNibble. Empty when the
// alphabet repeats a symbol, which would make two nibbles one.
std::optional<std::array<int, 256>> nibble_table(const std::array<std::uint8_t, kAlphabetSymbols>& alphabet)
{
    std::array<int, 256> nibble;
    nibble.fill(kNoNibble);
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        // A repeated symbol is found when its entry is already set. For example, a symbol at
        // places 3 and 9 stops the loop at place 9.
        if (nibble[alphabet[i]] != kNoNibble)
            return std::nullopt;
        nibble[alphabet[i]] = static_cast<int>(i);
    }
    return nibble;
}

// 16 pairwise distinct symbols (plus 4 unused ones, as every package carries 20).
std::array<std::uint8_t, kAlphabetStored> draw_alphabet(std::mt19937& random)
{
    std::array<std::uint8_t, 256> all{};
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint8_t>(i);
    // Shuffling all 256 byte values and keeping the first 20 gives pairwise distinct symbols, so
    // nibble_table never rejects an alphabet drawn here.
    std::shuffle(all.begin(), all.end(), random);
    std::array<std::uint8_t, kAlphabetStored> alphabet{};
    std::copy_n(all.begin(), kAlphabetStored, alphabet.begin());
    return alphabet;
}

// ---- the upgrade job ----

using Status = std::atomic<std::int32_t>;
// Both handshakes try up to 12 times with 2 s each, which is about 24 s before giving up while the
// link runs.
constexpr int kHandshakeAttempts = 12;
constexpr std::uint32_t kHandshakeWaitMs = 2000;
constexpr std::uint32_t kChunkWaitMs = 5000;
constexpr int kChunkFailureLimit = 10;
constexpr std::int32_t kNoChunkAnswer = 0xFFFF;  // never a chunk address (those are multiples of 256)
constexpr std::int32_t kEndAcknowledged = 255;

const text::TextRow& wrong_package_row(int kind)
{
    switch (kind) {
    case 1: return text::kNotDsp1Package;
    case 2: return text::kNotPanelPackage;
    case 3: return text::kNotCommunicationPackage;
    case 4: return text::kNotDsp4Package;
    default: return text::kNotDsp5Package;
    }
}

std::string open_failed_text(const std::string& path)
{
    std::string text = text::tr(text::link_messages::kOpenFileFailed);
    if (const auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}

// Holds one upgrade of one package kind. run() loads the package, does the start handshake,
// streams the blocks and then does the end handshake. status_ refers to the link state's
// upgrade_status, which each step resets before sending and reads after the wait.
class Upgrade {
public:
    Upgrade(LinkEngine& link, int kind) : link_(link), kind_(kind), status_(link.state().upgrade_status) {}
    void run();

private:
    enum class Blocks { Done, Failed, Interrupted, Stopped };

    bool load_package();
    bool start_handshake();
    Blocks send_blocks(int block_size);
    Blocks send_block(std::uint32_t sum, int block_size);
    bool end_handshake();
    // An upgrade counts as interrupted once the kUpgradeRunning flag, set to 1 by run_upgrade_job,
    // has been cleared.
    bool interrupted() const { return link_.job_flag(job::kUpgradeRunning).load(std::memory_order_acquire) == 0; }
    void say(const std::string& text) { link_.message(text); }
    void say(const text::TextRow& row) { link_.message(text::tr(row)); }

    LinkEngine& link_;
    const int kind_;
    Status& status_;
    UpgradePackage package_;
};

bool Upgrade::load_package()
{
    // package_path and block_size are indexed by package kind (1..5), not by job number.
    const std::string path = link_.job_parameters().package_path[static_cast<std::size_t>(kind_)];
    const PackageStatus s = read_upgrade_package(path, package_);
    if (s == PackageStatus::CannotOpen) {
        say(open_failed_text(path));
        return false;
    }
    // A malformed file and a valid package of another kind get the same wrong-package message.
    if (s != PackageStatus::Ok || package_.kind != kind_) {
        say(wrong_package_row(kind_));
        return false;
    }
    return true;
}

bool Upgrade::start_handshake()
{
    const std::array<std::uint8_t, 1> payload{static_cast<std::uint8_t>(kind_)};
    for (int attempt = 0; attempt < kHandshakeAttempts && link_.is_running(); ++attempt) {
        // The status is reset on each attempt, so a value left from an earlier attempt is never
        // taken as this answer.
        status_.store(0, std::memory_order_release);
        link_.send_and_wait(cmd::kUpgradeStart, payload, kHandshakeWaitMs);
        // The start is accepted when the status reads kind + 0x80 after the wait, for example 0x83
        // for kind 3.
        if (status_.load(std::memory_order_acquire) == kind_ + 0x80)
            return true;
    }
    return false;
}

// One block: chunks confirmed in order. A confirmation of another address means the
// device lost its place, so the block starts again; a missing one resends the chunk.
Upgrade::Blocks Upgrade::send_block(std::uint32_t sum, int block_size)
{
    // For example, a block size of 1024 gives 4 chunks, at sum, sum + 256, sum + 512 and sum +
    // 768.
    const int chunks = block_size / static_cast<int>(kChunkBytes);
    // Failures add up over the whole block, restarts included, and start from zero again for each
    // block.
    int failures = 0;
    for (int j = 0; j < chunks;) {
        if (!link_.is_running())
            return Blocks::Stopped;
        if (interrupted())
            return Blocks::Interrupted;
        const std::uint32_t address = sum + static_cast<std::uint32_t>(j) * kChunkBytes;
        const auto payload = chunk_payload(package_.image, address);
        // The status is preset to a value no chunk address can take, so an answer that stored no
        // confirmation is told apart from one naming the wrong address.
        status_.store(kNoChunkAnswer, std::memory_order_release);
        const bool answered = link_.send_and_wait(cmd::kUpgradeChunk, payload, kChunkWaitMs);
        const std::int32_t confirmed = status_.load(std::memory_order_acquire);
        if (answered && confirmed == static_cast<std::int32_t>(address)) {
            ++j;
            continue;
        }
        if (++failures >= kChunkFailureLimit)
            return Blocks::Failed;
        // A wrong address restarts the block at its first chunk. No answer, or no confirmation
        // stored, leaves j unchanged, so the same chunk is resent.
        if (answered && confirmed != kNoChunkAnswer)
            j = 0;
    }
    return Blocks::Done;
}

Upgrade::Blocks Upgrade::send_blocks(int block_size)
{
    const std::size_t total = package_.image.size();
    // The last block may reach past the image. For example, with 1000 bytes and blocks of 256,
    // blocks start at 0, 256, 512 and 768, and the last chunk carries 232 image bytes and 24 bytes
    // of 0xFF.
    for (std::uint32_t sum = 0; sum < total; sum += static_cast<std::uint32_t>(block_size)) {
        // Progress counts bytes in the same unit as the image size given to progress_show.
        link_.progress_set(sum);
        if (const Blocks b = send_block(sum, block_size); b != Blocks::Done)
            return b;
    }
    return Blocks::Done;
}

bool Upgrade::end_handshake()
{
    const std::array<std::uint8_t, 1> payload{0xFF};
    for (int attempt = 0; attempt < kHandshakeAttempts && link_.is_running(); ++attempt) {
        status_.store(0, std::memory_order_release);
        const bool answered = link_.send_and_wait(cmd::kUpgradeEnd, payload, kHandshakeWaitMs);
        // Unlike the start handshake, the end also needs send_and_wait to report an answer.
        if (answered && status_.load(std::memory_order_acquire) == kEndAcknowledged)
            return true;
    }
    return false;
}

bool other_upgrade_queued(LinkEngine& link)
{
    // This is true while any job flag from kUpgradeDsp1 through kUpgradeComm is set.
    for (int k = job::kUpgradeDsp1; k <= job::kUpgradeComm; ++k)
        if (link.job_flag(k).load(std::memory_order_acquire) != 0)
            return true;
    return false;
}

void Upgrade::run()
{
    if (!load_package())
        return;
    link_.progress_show(text::tr(text::kUpgradeDeviceProgress), static_cast<double>(package_.image.size()));
    if (!start_handshake()) {
        link_.progress_hide();
        if (link_.is_running())
            say(text::kUpgradeFailed);
        return;
    }
    // Kind 3 waits 1 s and reconnects the transport before the 1 s pause that every kind takes.
    if (kind_ == 3) {  // the communication module restarts into its loader
        link_.sleep(1000);
        link_.reconnect_transport();
    }
    link_.sleep(1000);
    const int block_size = effective_block_size(link_.job_parameters().block_size[static_cast<std::size_t>(kind_)]);
    const Blocks result = send_blocks(block_size);
    link_.progress_hide();
    if (result == Blocks::Stopped)
        return;  // the link is shutting down: nobody to tell
    if (result != Blocks::Done) {
        // Failed means 10 failures within one block. Interrupted means the running flag was
        // cleared.
        say(result == Blocks::Failed ? text::kUpgradeFailed : text::kUpgradeInterrupted);
        return;
    }
    link_.sleep(10);
    // Success is reported only when no upgrade job flag is still set.
    if (!end_handshake())
        say(text::kUpgradeFailed);
    else if (!other_upgrade_queued(link_))
        say(text::kUpgradeSucceeded);
}

}  // namespace

PackageStatus decode_upgrade_package(std::span<const std::uint8_t> file, UpgradePackage& out)
{
    // Files of 259 bytes pass this test but give an image length of 0 below, so the smallest
    // accepted file is 260 bytes.
    if (file.size() <= kPackageImageAt || file.size() > kMaxPackageFile)
        return PackageStatus::Malformed;
    const std::size_t alphabet_at = file[kAlphabetOffsetAt];
    // The symbols used must lie inside the header; beyond it they would be kind or image bytes.
    if (alphabet_at + kAlphabetSymbols > kPackageHeaderLength)
        return PackageStatus::Malformed;
    // For example, a 263-byte file gives (263 - 258) / 2 = 2 image bytes, and its last byte is
    // ignored.
    const std::size_t length = (file.size() - kPackageImageAt) / 2;
    if (length == 0)
        return PackageStatus::Malformed;
    // A package that is not written in its own alphabet is damaged or not one at all:
    // sent, it would put garbage into the device.
    const auto nibble = nibble_table(take_alphabet(file, alphabet_at));
    if (!nibble)
        return PackageStatus::Malformed;
    UpgradePackage package;
    package.kind = file[kPackageKindAt] | file[kPackageKindAt + 1] << 8;
    package.image.resize(length);
    for (std::size_t i = 0; i < length; ++i) {
        const std::size_t at = kPackageImageAt + 2 * i;
        // Each image byte is two symbols, high nibble first. Symbols at places 0xA and 0x3 give
        // 0xA3.
        const int high = (*nibble)[file[at]], low = (*nibble)[file[at + 1]];
        if (high == kNoNibble || low == kNoNibble)
            return PackageStatus::Malformed;
        package.image[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    // out is assigned only after the whole image has decoded, so any Malformed result leaves it
    // untouched.
    out = std::move(package);
    return PackageStatus::Ok;
}

PackageStatus read_upgrade_package(const std::string& path, UpgradePackage& out)
{
    std::error_code ec;
    const auto p = platform::utf8_path(path);
    if (path.empty() || std::filesystem::is_directory(p, ec))
        return PackageStatus::CannotOpen;
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return PackageStatus::CannotOpen;
    const auto size = std::filesystem::file_size(p, ec);
    if (ec)
        return PackageStatus::CannotOpen;
    // An oversized file is rejected before any buffer is allocated for it.
    if (size > kMaxPackageFile)
        return PackageStatus::Malformed;  // not read at all: no package is that large
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short read counts as unreadable, not as malformed.
    if (static_cast<std::size_t>(in.gcount()) != bytes.size())
        return PackageStatus::CannotOpen;
    return decode_upgrade_package(bytes, out);
}

std::vector<std::uint8_t> encode_upgrade_package(int kind, std::span<const std::uint8_t> image, std::uint32_t seed)
{
    // The same seed, kind and image always give the same file bytes.
    std::mt19937 random(seed);
    std::vector<std::uint8_t> file(kPackageImageAt + 2 * image.size());
    // The whole header is filled with random bytes first. The offset and the alphabet then
    // overwrite their parts of it.
    for (std::size_t i = 0; i < kPackageHeaderLength; ++i)
        file[i] = static_cast<std::uint8_t>(random());
    // Anywhere after byte 1 such that all 20 stored symbols stay inside the header.
    const std::size_t at = 2 + random() % (kPackageHeaderLength - kAlphabetStored - 1);
    file[kAlphabetOffsetAt] = static_cast<std::uint8_t>(at);
    const auto alphabet = draw_alphabet(random);
    std::copy(alphabet.begin(), alphabet.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    file[kPackageKindAt] = static_cast<std::uint8_t>(kind & 0xFF);
    file[kPackageKindAt + 1] = static_cast<std::uint8_t>((kind >> 8) & 0xFF);
    for (std::size_t i = 0; i < image.size(); ++i) {
        // Only the first 16 symbols are ever written, indexed by nibble value.
        file[kPackageImageAt + 2 * i] = alphabet[image[i] >> 4];
        file[kPackageImageAt + 2 * i + 1] = alphabet[image[i] & 0x0F];
    }
    return file;
}

bool write_upgrade_package(const std::string& path, int kind, std::span<const std::uint8_t> image)
{
    // Images over kMaxImageBytes are refused, so every chunk address of the last block still fits
    // in 24 bits.
    if (path.empty() || image.size() > kMaxImageBytes)
        return false;
    // Seeding from random_device gives each written package its own header and alphabet.
    const auto bytes = encode_upgrade_package(kind, image, std::random_device{}());
    std::ofstream out(platform::utf8_path(path), std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing before checking fail() makes an error during the final flush count as not written.
    out.close();
    return !out.fail();
}

int upgrade_kind_for_job(int k)
{
    switch (k) {
    case job::kUpgradeDsp1: return 1;
    case job::kUpgradePanel: return 2;
    case job::kUpgradeDsp4: return 4;
    case job::kUpgradeDsp5: return 5;
    // The communication job maps to kind 3 even though it is listed last.
    case job::kUpgradeComm: return 3;
    default: return 0;
    }
}

int effective_block_size(int requested)
{
    // For example, 100 becomes 256, 1000 becomes 768, and 70000 becomes 65536.
    if (requested < kDefaultBlockSize)
        return kDefaultBlockSize;
    const int capped = std::min(requested, kMaxBlockSize);
    return capped - capped % static_cast<int>(kChunkBytes);
}

std::array<std::uint8_t, 3 + kChunkBytes> chunk_payload(std::span<const std::uint8_t> image, std::uint32_t address)
{
    std::array<std::uint8_t, 3 + kChunkBytes> payload;
    payload.fill(0xFF);
    // For example, address 0x012300 is sent as 01 23 00. The casts drop any bits above 24.
    payload[0] = static_cast<std::uint8_t>(address >> 16);
    payload[1] = static_cast<std::uint8_t>(address >> 8);
    payload[2] = static_cast<std::uint8_t>(address);
    // An address at or past the end of the image sends 256 bytes of 0xFF.
    if (address < image.size()) {
        const std::size_t n = std::min(kChunkBytes, image.size() - address);
        std::copy_n(image.begin() + address, n, payload.begin() + 3);
    }
    return payload;
}

void run_upgrade_job(LinkEngine& link, int k)
{
    const int kind = upgrade_kind_for_job(k);
    // For a job that is not an upgrade, nothing runs and the running flag is not touched.
    if (kind == 0)
        return;
    auto& running = link.job_flag(job::kUpgradeRunning);
    running.store(1, std::memory_order_release);
    Upgrade(link, kind).run();
    // The flag is cleared whatever the outcome of run(), including early returns.
    running.store(0, std::memory_order_release);
}

}  // namespace qrt::link
