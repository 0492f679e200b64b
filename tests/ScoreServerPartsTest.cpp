// The score server's pieces that decide on their own: the hash that names a
// journal, reading a request's head, the journal's path the game sends and
// the server reads, the database URL as it may be shown, and what one
// address is allowed (with the values the server ships with).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddressLimits.h"
#include "HttpFront.h"
#include "ScoreService.h"
#include "ScoreStore.h"
#include "Sha256.h"
#include "persist/Journals.h"

TEST(JournalHash, MatchesTheStandardsVectorsAcrossBlockBoundaries) {
    struct {
        std::string in;
        const char* hex;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (auto& c : cases) EXPECT_EQ(Sha256Hex(c.in.data(), c.in.size()), c.hex) << c.in.substr(0, 60);
}

TEST(RequestHead, OnlyOneDecimalLengthAndNoChunksAreRead) {
    struct {
        std::string head;
        int status;
        std::size_t length;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", 0, 0},
        {"POST /journal HTTP/1.1\r\nContent-Length: 2048\r\n\r\n", 0, 2048},
        {"POST /journal HTTP/1.1\r\ncontent-LENGTH:   17  \r\n\r\n", 0, 17},
        {"POST /journal HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\n", 400, 0},
        {"POST /journal HTTP/1.1\r\nContent-Length: -5\r\n\r\n", 400, 0},
        {"POST /journal HTTP/1.1\r\nContent-Length: 0x10\r\n\r\n", 400, 0},
        {"POST /journal HTTP/1.1\r\nContent-Length: 99999999999999\r\n\r\n", 400, 0},
        {"POST /journal HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 411, 0},
        {"POST /journal HTTP/1.1\r\nno colon here\r\n\r\n", 400, 0},
        {"POST  /journal HTTP/1.1\r\n\r\n", 400, 0},
    };
    for (auto& c : cases) {
        HttpRequest r;
        EXPECT_EQ(ParseHead(c.head, r), c.status) << c.head;
        if (c.status == 0) {
            EXPECT_EQ(r.Length, c.length) << c.head;
        }
    }
}

TEST(JournalPath, WhatTheGameSendsIsWhatTheServerReads) {
    struct {
        std::string user, name;  // name as the game keeps it, 12 characters
        std::string path;
    } sent[] = {
        {"ABCXYZ", "Gobbit-One  ", "journal?game=0564&user=ABCXYZ&name=Gobbit-One"},
        {"Q", "a b  c      ", "journal?game=0564&user=Q&name=a%20b%20%20c"},
    };
    for (auto& c : sent) {
        std::string path = JournalUploadPath(564, c.user, c.name);
        EXPECT_EQ(path, c.path);
        std::string user, name, why;
        ASSERT_TRUE(ParseJournalTarget("/" + path, user, name, why)) << why;
        EXPECT_EQ(user, c.user);
        EXPECT_EQ(name, c.name.substr(0, c.name.find_last_not_of(' ') + 1));
    }
    // What the game never sends is refused.
    for (std::string bad : {
             "/journal?game=0565&user=ABC&name=A",        // another game
             "/journal?user=ABC&name=A",                  // no game
             "/journal?game=0564&user=abc&name=A",        // not the ID's letters
             "/journal?game=0564&user=ABCDEFGHIJKLMNOPQRS&name=A",  // 19 letters
             "/journal?game=0564&user=ABC&name=%20%20",   // no visible character
             "/journal?game=0564&user=ABC&name=Thirteen-Char",
             "/journal?game=0564&user=ABC&name=x'%3B",    // characters no name has
             "/journal?game=0564&user=ABC&user=DEF&name=A",  // said twice
             "/journal?game=0564&user=ABC&name=A&extra=1",
             "/journal/?game=0564&user=ABC&name=A",
         }) {
        std::string user, name, why;
        EXPECT_FALSE(ParseJournalTarget(bad, user, name, why)) << bad;
    }
    const std::string hash(64, 'c');
    EXPECT_EQ(DownloadHash("/journal/" + hash), hash);
    for (std::string bad : {"/journal/" + hash + "0", "/journal/" + std::string(64, 'C'), std::string("/journal/../scores.db"),
                            "/journal/" + std::string(63, 'c')})
        EXPECT_EQ(DownloadHash(bad), "") << bad;
}

TEST(DatabaseUrl, APasswordIsShownAsStarsWhereverItStands) {
    struct {
        std::string url, shown;
    } cases[] = {
        {"postgresql://gobbit:s3cret@db.example:5432/scores", "postgresql://gobbit:***@db.example:5432/scores"},
        {"postgres://gobbit:p@ss@db/scores", "postgres://gobbit:***@db/scores"},
        {"postgresql://db/scores?user=gobbit&password=s3cret&sslmode=require",
         "postgresql://db/scores?user=gobbit&password=***&sslmode=require"},
        {"postgresql://gobbit:a@db/s?password=b", "postgresql://gobbit:***@db/s?password=***"},
        {"postgresql://gobbit@db/scores", "postgresql://gobbit@db/scores"},
        {"postgresql://db:5432/scores", "postgresql://db:5432/scores"},
        {"scores.db", "scores.db"},
        {"a:b@c.db", "a:b@c.db"},  // a file's name, not a URL
    };
    for (auto& c : cases) EXPECT_EQ(ShownDatabase(c.url), c.shown) << c.url;
}

TEST(AddressAllowance, ABurstThenASteadyRatePerAddressAndKind) {
    AddressLimits limits;
    const std::uint32_t a = 0x7f000001, b = 0x7f000002;
    long long t = 1000000;
    for (int i = 0; i < MessageAllowance.Burst; i++) EXPECT_TRUE(limits.Take(a, AddressLimits::Message, t)) << i;
    EXPECT_FALSE(limits.Take(a, AddressLimits::Message, t));
    // Another address, and the other kind, have their own.
    EXPECT_TRUE(limits.Take(b, AddressLimits::Message, t));
    EXPECT_TRUE(limits.Take(a, AddressLimits::Journal, t));
    // One more after each refill interval, not before.
    EXPECT_FALSE(limits.Take(a, AddressLimits::Message, t + MessageAllowance.RefillMs - 1));
    EXPECT_TRUE(limits.Take(a, AddressLimits::Message, t + MessageAllowance.RefillMs));
    EXPECT_FALSE(limits.Take(a, AddressLimits::Message, t + MessageAllowance.RefillMs));
    // A long pause refills only up to the burst.
    long long later = t + 100LL * MessageAllowance.RefillMs * MessageAllowance.Burst;
    int taken = 0;
    while (taken < 1000 && limits.Take(a, AddressLimits::Message, later)) taken++;
    EXPECT_EQ(taken, MessageAllowance.Burst);
}

TEST(AddressAllowance, NewPlayersPerAddressWithinAnyHour) {
    AddressLimits limits;
    const std::uint32_t a = 0x7f000003;
    const long long hour = 3600 * 1000LL;
    long long t = 5000000;
    for (int i = 0; i < NewPlayersPerHour; i++) {
        ASSERT_TRUE(limits.MayAddPlayer(a, t + i)) << i;
        limits.PlayerAdded(a, t + i);
    }
    EXPECT_FALSE(limits.MayAddPlayer(a, t + NewPlayersPerHour));
    EXPECT_TRUE(limits.MayAddPlayer(0x7f000004, t)) << "another address shares the count";
    EXPECT_FALSE(limits.MayAddPlayer(a, t + hour - 1));
    // An hour after the first one, one more may come; the rest an hour after theirs.
    EXPECT_TRUE(limits.MayAddPlayer(a, t + hour));
    limits.PlayerAdded(a, t + hour);
    EXPECT_FALSE(limits.MayAddPlayer(a, t + hour));
}

TEST(AddressAllowance, TheTableOfAddressesStaysBounded) {
    AddressLimits limits;
    long long t = 7000000;
    for (std::uint32_t a = 0; a < AddressesKept + 1000; a++) limits.Take(0x0a000000 + a, AddressLimits::Message, t);
    EXPECT_LE(limits.Addresses(), AddressesKept);
    // The least busy addresses are forgotten first: one that used its
    // whole allowance keeps its count through a flood of new ones.
    for (int i = 0; i < MessageAllowance.Burst; i++) limits.Take(0x7f000009, AddressLimits::Message, t);
    long long later = t + MessageAllowance.RefillMs;
    for (std::uint32_t a = 0; a < 2 * AddressesKept; a++) limits.Take(0x0b000000 + a, AddressLimits::Message, later);
    EXPECT_LE(limits.Addresses(), AddressesKept);
    EXPECT_TRUE(limits.Take(0x7f000009, AddressLimits::Message, later));
    EXPECT_FALSE(limits.Take(0x7f000009, AddressLimits::Message, later));
}
