// Update frames: the exact bytes of what the client sends, and what a client makes of
// the bytes it receives.
#include <gtest/gtest.h>

#include "update/update_protocol.h"

namespace qrt::update {

namespace {

// Answers tagged kMachine count as the scanning client's own; answers tagged kOther count as
// offers from the server.
const MachineId kMachine{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
const MachineId kOther{1, 2, 3, 4, 5, 6, 7, 8};

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Answer answer(bool available, const MachineId& machine, Bytes token)
{
    return {available, file_version(2, 5), machine, std::move(token)};
}

TEST(UpdateProtocol, QueryIsTwentyTwoBytesWithVersionMarksAndMachine)
{
    // The first twelve bytes are pinned exactly and offsets 12 to 19 carry the machine; the last
    // two bytes are covered only by the round trip and the bit-flip loop.
    const Bytes q = build_query(file_version(1, 2), kMachine);
    const Bytes head{0x51, 0x55, 0x00, 22, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x02, 0x9D};
    ASSERT_EQ(q.size(), 22u);
    EXPECT_EQ(Bytes(q.begin(), q.begin() + 12), head);
    EXPECT_EQ(Bytes(q.begin() + 12, q.begin() + 20), Bytes(kMachine.begin(), kMachine.end()));
    // Every byte is covered by the check value.
    for (std::size_t i = 0; i < q.size(); ++i) {
        // Flipping the lowest bit of any one of the 22 bytes must leave scan_frames with no frame
        // at all.
        Bytes bad = q;
        bad[i] ^= 0x01;
        EXPECT_TRUE(scan_frames(bad).empty()) << "byte " << i;
    }
    const auto frames = scan_frames(q);
    ASSERT_EQ(frames.size(), 1u);
    const auto parsed = parse_query(frames[0]);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->version, file_version(1, 2));
    EXPECT_EQ(parsed->machine, kMachine);
}

TEST(UpdateProtocol, ClientTakesTheFirstOfferOrItsOwnMachineAndPassesOverTheRest)
{
    const Bytes offer = build_answer(answer(true, kOther, {0xA1, 0xA2}));
    const Bytes no_offer = build_answer(answer(false, kOther, {0xB1}));
    const Bytes mine = build_answer(answer(true, kMachine, {}));
    // bad_check changes the last byte, cut makes the frame longer than the data, other_magic
    // replaces the first byte, and size_frame is a valid frame of another command; each must yield
    // Nothing.
    Bytes bad_check = offer;
    bad_check.back() ^= 0xFF;
    const Bytes cut(offer.begin(), offer.end() - 1);
    Bytes other_magic = offer;
    other_magic[0] = 0x80;
    const Bytes size_frame = build_download_size(10);

    struct Case {
        const char* name;
        Bytes received;
        AnswerScan::Kind kind;
        Bytes token;
    };
    // The paired cases fix the order: an unavailable answer is passed over for a later offer, and
    // an offer seen before the client's own machine wins. The noise repeats the start of a header
    // and must be skipped.
    const Case cases[] = {
        {"offer", offer, AnswerScan::Kind::Offer, {0xA1, 0xA2}},
        {"noise before the offer", join({{0x00, 0x51, 0x55, 0x00}, offer}), AnswerScan::Kind::Offer, {0xA1, 0xA2}},
        {"no offer", no_offer, AnswerScan::Kind::Nothing, {}},
        {"no offer, then an offer", join({no_offer, offer}), AnswerScan::Kind::Offer, {0xA1, 0xA2}},
        {"own machine", mine, AnswerScan::Kind::OwnMachine, {}},
        {"offer before own machine", join({offer, mine}), AnswerScan::Kind::Offer, {0xA1, 0xA2}},
        {"wrong check value", bad_check, AnswerScan::Kind::Nothing, {}},
        {"longer than received", cut, AnswerScan::Kind::Nothing, {}},
        {"other magic", other_magic, AnswerScan::Kind::Nothing, {}},
        {"other command", size_frame, AnswerScan::Kind::Nothing, {}},
    };
    for (const Case& c : cases) {
        // An answer naming kMachine is OwnMachine even when it is marked available; token and
        // version are checked only for offers.
        const AnswerScan scan = scan_answers(c.received, kMachine);
        EXPECT_EQ(scan.kind, c.kind) << c.name;
        if (c.kind == AnswerScan::Kind::Offer) {
            EXPECT_EQ(scan.answer.token, c.token) << c.name;
            EXPECT_EQ(scan.answer.offered_version, file_version(2, 5)) << c.name;
        }
    }
}

TEST(UpdateProtocol, DownloadFramesCarryTokenSizeAndReport)
{
    const Bytes request = build_download_request(Bytes{0xDE, 0xAD});
    // Dropping the first four and the last two bytes leaves two fixed bytes and then the token; an
    // empty token leaves only the fixed bytes.
    EXPECT_EQ(Bytes(request.begin() + 4, request.end() - 2), (Bytes{38, 0x00, 0xDE, 0xAD}));
    const Bytes no_token = build_download_request({});
    EXPECT_EQ(Bytes(no_token.begin() + 4, no_token.end() - 2), (Bytes{38, 0x00}));

    // 40 bits, high byte first; the file's first bytes may follow in the same receive.
    const Bytes size = build_download_size(0x123456789AULL);
    // 0x123456789A fills five bytes, 12 34 56 78 9A, after a zero byte at offset 5.
    EXPECT_EQ(Bytes(size.begin() + 5, size.begin() + 11), (Bytes{0x00, 0x12, 0x34, 0x56, 0x78, 0x9A}));
    // With one noise byte before the frame and two file bytes after it, frame_end is 1 plus the
    // frame length, which is where the file data starts.
    const Bytes received = join({{0x00}, size, {0xF0, 0xF1}});
    const auto found = find_download_size(received);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size, 0x123456789AULL);
    EXPECT_EQ(found->frame_end, 1 + size.size());

    const Bytes report = build_completion_report({0x0102030405ULL, "qrt812-console"});
    // This is the part between five leading bytes and two trailing ones: a fixed byte, the count
    // in five bytes high first, the name's length (14), the name and a closing zero.
    const Bytes payload(report.begin() + 5, report.end() - 2);
    Bytes expected{0x04, 0x01, 0x02, 0x03, 0x04, 0x05, 14};
    expected.insert(expected.end(), {'q', 'r', 't', '8', '1', '2', '-', 'c', 'o', 'n', 's', 'o', 'l', 'e', 0x00});
    EXPECT_EQ(payload, expected);
    const auto parsed = parse_completion_report(scan_frames(report).at(0));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->byte_count, 0x0102030405ULL);
    EXPECT_EQ(parsed->program_name, "qrt812-console");
}

}  // namespace

}  // namespace qrt::update
