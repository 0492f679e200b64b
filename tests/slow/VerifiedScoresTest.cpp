// The score server ranks only what it has replayed: journals of games played
// on the game's own rules are verified and ranked, with the journal to
// download; a journal with one input changed, a claim without a journal, the
// same journal twice or under another player do not take a place. Then the
// server held against abusive clients: one address holding a thousand idle
// connections, a flood of new players, a password in the database URL, the
// mode of its file, and a server started as root. Every server here listens
// on 127.0.0.1; clients come from other loopback addresses too.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Online.h"
#include "ScoreMessage.h"
#include "ScoreService.h"
#include "ScoreStore.h"
#include "Scrambler.h"
#include "Sha256.h"
#include "persist/OnlineScores.h"
#include "rules/Controls.h"
#include "rules/Replay.h"
#include "shell/LaunchValues.h"
#include "support/RecordedGames.h"
#include "support/ScoreServerProcess.h"

using Engine = ScoreDatabase::Engine;

namespace {

std::string Bytes(const Journal& j) {
    std::vector<std::uint8_t> b = EncodeJournal(j);
    return std::string(b.begin(), b.end());
}

// A short game of Easy played by wandering, quit at update quitAt: every
// quitAt gives a journal of its own.
Journal ShortGame(std::uint32_t quitAt) { return PlayScriptedGame({1, 0, -1, quitAt, 0}); }

std::string JournalTarget(const std::string& user, const std::string& name) {
    return "/journal?game=0564&user=" + user + "&name=" + name;
}

std::vector<VerifiedGame> Verified(const std::string& database) {
    std::string why;
    std::unique_ptr<ScoreStore> store = OpenScoreStore(database, 1, why);
    std::vector<VerifiedGame> rows;
    EXPECT_TRUE(store && store->AllVerified(rows)) << why;
    return rows;
}

}  // namespace

class VerifiedScores : public OnScoreEngine {};

INSTANTIATE_TEST_SUITE_P(Engines, VerifiedScores, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

TEST_P(VerifiedScores, OnlyReplayedGamesRankAndEachJournalCountsOnce) {
    ScoreServerProcess server(db_->Name(), dir_ + "/server.log");
    ASSERT_NE(server.Port(), 0) << ReadWholeFile(dir_ + "/server.log");
    const int port = server.Port();

    const Journal played = ShortGame(900);
    ASSERT_GT(played.Score, 0) << "the wandering game ate nothing";
    const std::string bytes = Bytes(played);
    const std::string hash = Sha256Hex(bytes.data(), bytes.size());
    std::string body;
    EXPECT_EQ(HttpFrom("127.0.0.1", port, "POST", JournalTarget("WANDERER", "Wanderer%20One"), bytes, &body), 200)
        << body;
    EXPECT_EQ(body, "verified " + std::to_string(played.Score) + "\n");

    struct Case {
        const char* what;
        std::string target;
        std::string body;
        int status;
    } cases[] = {
        {"the same journal again", JournalTarget("WANDERER", "Wanderer%20One"), bytes, 200},
        {"the same journal from another player", JournalTarget("COPYCAT", "Copycat"), bytes, 409},
        {"one input changed", JournalTarget("CHEATER", "Cheater"), Bytes(OneInputChanged(played)), 422},
        {"another game version", JournalTarget("OLDTIMER", "Old"),
         [&] {
             Journal j = played;
             j.GameVersion += 1;
             return Bytes(j);
         }(),
         409},
        {"another rules fingerprint", JournalTarget("OLDTIMER", "Old"),
         [&] {
             Journal j = played;
             j.Fingerprint ^= 1;
             return Bytes(j);
         }(),
         409},
        {"a claimed score the replay does not reach", JournalTarget("BOASTER", "Boaster"),
         [&] {
             Journal j = played;
             j.Score += 1000;
             return Bytes(j);
         }(),
         422},
        {"not a journal", JournalTarget("NOISE", "Noise"), "GobJ and nothing else", 400},
        {"a journal cut short", JournalTarget("NOISE", "Noise"), bytes.substr(0, bytes.size() - 3), 400},
        {"a name the game never sends", JournalTarget("NOISE", "%3Cb%3E"), bytes, 400},
        {"a user ID the game never sends", JournalTarget("noise", "Noise"), bytes, 400},
        {"a journal past the size cap", JournalTarget("HUGE", "Huge"), std::string(MaxUploadBytes + 1, 'x'), 413},
    };
    for (const Case& c : cases) {
        std::string reply;
        EXPECT_EQ(HttpFrom("127.0.0.1", port, "POST", c.target, c.body, &reply), c.status) << c.what << ": " << reply;
    }

    // A claim of 999,999,999 without a journal gets the tables, and the
    // tables hold only the verified game.
    std::string tables;
    EXPECT_EQ(HttpFrom("127.0.0.1", port, "GET", ScoreClaimTarget("BOASTER", "Boaster     ", 999999999), "", &tables), 200);
    EXPECT_NE(tables.find("OnlineScores{1{Wanderer One{" + std::to_string(played.Score) + "{1{"), std::string::npos)
        << tables;
    EXPECT_EQ(tables.find("999999999"), std::string::npos) << tables;

    std::vector<VerifiedGame> rows = Verified(db_->Name());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].User, "WANDERER");
    EXPECT_EQ(rows[0].Name, "Wanderer One");
    EXPECT_EQ(rows[0].Board, 1);
    EXPECT_EQ(rows[0].Score, played.Score);
    EXPECT_EQ(rows[0].Hash, hash);

    // The page marks it verified and links the journal, which downloads as
    // the very bytes sent.
    std::string page;
    ASSERT_EQ(HttpFrom("127.0.0.1", port, "GET", "/?board=1", "", &page), 200);
    EXPECT_NE(page.find("<td>Wanderer One</td><td class=\"n\">" + std::to_string(played.Score) +
                        "</td><td><span class=\"v\">verified</span> <a href=\"/journal/" + hash + "\""),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("gobbit --replay"), std::string::npos);
    EXPECT_EQ(page.find("Boaster"), std::string::npos) << page;
    std::string download;
    EXPECT_EQ(HttpFrom("127.0.0.1", port, "GET", "/journal/" + hash, "", &download), 200);
    EXPECT_EQ(download, bytes);
    EXPECT_EQ(HttpFrom("127.0.0.1", port, "GET", "/journal/" + std::string(64, '0')), 404);
}

TEST_P(VerifiedScores, AServerThatAcceptsUnverifiedScoresRanksClaimsAndMarksThem) {
    ScoreServerProcess server(db_->Name(), dir_ + "/server.log", 0, {"--accept-unverified"});
    ASSERT_NE(server.Port(), 0) << ReadWholeFile(dir_ + "/server.log");
    const Journal played = ShortGame(700);
    ASSERT_EQ(HttpFrom("127.0.0.1", server.Port(), "POST", JournalTarget("WANDERER", "Wanderer"), Bytes(played)), 200);
    // Below the verified game, and above it: each ranks where its score says.
    ASSERT_EQ(HttpFrom("127.0.0.1", server.Port(), "GET", ScoreClaimTarget("LOWLY", "Lowly       ", 1)), 200);
    ASSERT_EQ(HttpFrom("127.0.0.1", server.Port(), "GET", ScoreClaimTarget("BOASTER", "Boaster     ", 999999999)), 200);
    // A claim of the verified player below its verified score changes nothing.
    ASSERT_EQ(HttpFrom("127.0.0.1", server.Port(), "GET", ScoreClaimTarget("WANDERER", "Wanderer    ", 2)), 200);

    std::string page;
    ASSERT_EQ(HttpFrom("127.0.0.1", server.Port(), "GET", "/?board=1", "", &page), 200);
    std::size_t boaster = page.find("<td>Boaster</td><td class=\"n\">999999999</td><td><span class=\"u\">unverified");
    std::size_t wanderer = page.find("<td>Wanderer</td><td class=\"n\">" + std::to_string(played.Score) +
                                     "</td><td><span class=\"v\">verified");
    std::size_t lowly = page.find("<td>Lowly</td><td class=\"n\">1</td><td><span class=\"u\">unverified");
    ASSERT_NE(boaster, std::string::npos) << page;
    ASSERT_NE(wanderer, std::string::npos) << page;
    ASSERT_NE(lowly, std::string::npos) << page;
    EXPECT_LT(boaster, wanderer);
    EXPECT_LT(wanderer, lowly);
    EXPECT_EQ(page.find("\"n\">2</td>"), std::string::npos) << "the lower claim shows beside the verified score\n"
                                                           << page;
}

// ---- Held against abusive clients (SQLite; the front and the limits are
// the same on either engine) ----

class AbusiveClients : public ::testing::Test {
public:
    void SetUp() override {
        dir_ = MakeServerFolder();
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string dir_;
};

TEST_F(AbusiveClients, OneAddressHoldingAThousandIdleConnectionsStopsNoOneElse) {
    // The client needs a descriptor per connection.
    rlimit files;
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_max < 1200) GTEST_SKIP() << "needs 1,200 descriptors";
    rlimit raised = {files.rlim_max, files.rlim_max};
    setrlimit(RLIMIT_NOFILE, &raised);

    ScoreServerProcess server(dir_ + "/scores.db", dir_ + "/server.log");
    ASSERT_NE(server.Port(), 0) << ReadWholeFile(dir_ + "/server.log");
    const int port = server.Port();

    // 127.0.0.1 opens 1,024 connections that send nothing, and opens each
    // one again as soon as the server drops it.
    std::vector<int> idle;
    for (int i = 0; i < 1024; i++) {
        int fd = ConnectFrom("127.0.0.1", port);
        ASSERT_GE(fd, 0) << "connection " << i;
        idle.push_back(fd);
    }
    auto renew = [&] {
        int renewed = 0;
        for (int& fd : idle) {
            char b;
            if (recv(fd, &b, 1, MSG_DONTWAIT) == -1 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            close(fd);
            fd = ConnectFrom("127.0.0.1", port);
            renewed++;
        }
        return renewed;
    };
    usleep(200000);
    EXPECT_GT(renew(), 900) << "the server kept more than its cap of one address's idle connections";

    // Meanwhile another address is served, and so is a newcomer from the
    // crowding address itself.
    const Journal played = ShortGame(650);
    std::string reply;
    EXPECT_EQ(HttpFrom("127.0.0.2", port, "POST", JournalTarget("NEIGHBOUR", "Neighbour"), Bytes(played), &reply), 200)
        << reply;
    renew();
    EXPECT_EQ(HttpFrom("127.0.0.2", port, "GET", ScoreClaimTarget("NEIGHBOUR", "Neighbour   ", 5), "", &reply), 200);
    EXPECT_NE(reply.find("Neighbour{"), std::string::npos) << reply;
    renew();
    EXPECT_EQ(HttpFrom("127.0.0.1", port, "GET", "/"), 200);
    for (int fd : idle) close(fd);
    setrlimit(RLIMIT_NOFILE, &files);
}

TEST_F(AbusiveClients, NewPlayersFromOneAddressAreCappedAndKnownOnesStillServed) {
    ScoreServerProcess server(dir_ + "/scores.db", dir_ + "/server.log");
    ASSERT_NE(server.Port(), 0) << ReadWholeFile(dir_ + "/server.log");
    const int port = server.Port();

    // One game for each made-up player, all from 127.0.0.3.
    const int flood = NewPlayersPerHour + 5;
    std::vector<int> statuses;
    for (int i = 0; i < flood; i++) {
        std::string user = "FLOOD" + std::string(1, char('A' + i / 26)) + std::string(1, char('A' + i % 26));
        statuses.push_back(HttpFrom("127.0.0.3", port, "POST", JournalTarget(user, "Flood"), Bytes(ShortGame(600 + i))));
    }
    std::vector<int> expected(std::size_t(flood), 200);
    for (int i = NewPlayersPerHour; i < flood; i++) expected[std::size_t(i)] = 429;
    EXPECT_EQ(statuses, expected);
    EXPECT_EQ(Verified(dir_ + "/scores.db").size(), std::size_t(NewPlayersPerHour));

    // A player already known sends another game from there; a new player
    // from another address is welcome.
    EXPECT_EQ(HttpFrom("127.0.0.3", port, "POST", JournalTarget("FLOODAA", "Flood"), Bytes(ShortGame(800))), 200);
    EXPECT_EQ(HttpFrom("127.0.0.4", port, "POST", JournalTarget("NEWCOMER", "Newcomer"), Bytes(ShortGame(801))), 200);
    EXPECT_EQ(Verified(dir_ + "/scores.db").size(), std::size_t(NewPlayersPerHour + 2));

    // Score messages have an allowance of their own: a burst, then 429.
    int served = 0, refused = 0;
    for (int i = 0; i < MessageAllowance.Burst + 5; i++) {
        int status = HttpFrom("127.0.0.5", port, "GET", ScoreClaimTarget("PESTER", "Pester      ", 10 + i));
        served += status == 200;
        refused += status == 429;
    }
    EXPECT_EQ(served, MessageAllowance.Burst);
    EXPECT_EQ(refused, 5);
}

TEST_F(AbusiveClients, TheDatabaseFileIsItsOwnersAloneAndRootIsGivenUp) {
    {
        ScoreServerProcess server(dir_ + "/scores.db", dir_ + "/server.log");
        ASSERT_NE(server.Port(), 0) << ReadWholeFile(dir_ + "/server.log");
        ASSERT_EQ(HttpFrom("127.0.0.1", server.Port(), "POST", JournalTarget("MODEST", "Modest"), Bytes(ShortGame(640))),
                  200);
        for (const char* file : {"/scores.db", "/scores.db-wal", "/scores.db-shm"}) {
            struct stat st;
            ASSERT_EQ(stat((dir_ + file).c_str(), &st), 0) << file;
            EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
        }
        if (geteuid() == 0) {
            // Started as root: the server and its checkers run as nobody, and
            // a checker's memory is capped.
            std::string status = ReadWholeFile("/proc/" + std::to_string(server.Pid()) + "/status");
            EXPECT_NE(status.find("\nUid:\t65534\t65534\t65534\t65534\n"), std::string::npos) << status;
            EXPECT_NE(status.find("\nCapEff:\t0000000000000000\n"), std::string::npos) << status;
            EXPECT_NE(status.find("\nCapPrm:\t0000000000000000\n"), std::string::npos) << status;
            EXPECT_NE(ReadWholeFile(dir_ + "/server.log").find("Running as nobody, not root"), std::string::npos);
            std::string children = ReadWholeFile("/proc/" + std::to_string(server.Pid()) + "/task/" +
                                            std::to_string(server.Pid()) + "/children");
            int checkers = 0;
            std::istringstream pids(children);
            for (std::string pid; pids >> pid;) {
                if (ReadWholeFile("/proc/" + pid + "/cmdline").find("--checker") == std::string::npos) continue;
                checkers++;
                EXPECT_NE(ReadWholeFile("/proc/" + pid + "/status").find("\nUid:\t65534\t65534\t65534\t65534\n"),
                          std::string::npos);
                if (CheckerMemoryCapped) {
                    EXPECT_NE(ReadWholeFile("/proc/" + pid + "/limits").find("Max address space         " +
                                                                       std::to_string(CheckerMemoryBytes)),
                              std::string::npos)
                        << ReadWholeFile("/proc/" + pid + "/limits");
                }
                EXPECT_NE(ReadWholeFile("/proc/" + pid + "/limits").find("Max file size             0"), std::string::npos);
            }
            EXPECT_GT(checkers, 0) << children;
        }
    }
}

TEST_F(AbusiveClients, APasswordInTheDatabaseUrlNeverReachesTheLogOrTheProcessList) {
    const char* cluster = std::getenv("GOBBIT_TEST_POSTGRES");
    // Without a cluster the server fails to connect, which is the case of
    // the error line; with one, it runs and the process list is read too.
    std::string url = "postgresql://gobbit:Sekrit-Pa55@127.0.0.1:" + std::string(cluster ? "" : "1") + "/postgres";
    if (cluster) {
        std::string c = cluster;
        url = "postgresql://gobbit:Sekrit-Pa55@" + c.substr(c.find('@') + 1);
    }
    {
        ScoreServerProcess server(url, dir_ + "/server.log");
        if (cluster) {
            ASSERT_NE(server.Port(), 0) << ReadWholeFile(dir_ + "/server.log");
            std::string cmdline = ReadWholeFile("/proc/" + std::to_string(server.Pid()) + "/cmdline");
            EXPECT_EQ(cmdline.find("Sekrit"), std::string::npos) << cmdline;
            EXPECT_NE(cmdline.find("gobbit:***@"), std::string::npos) << cmdline;
        }
    }
    // And a URL that cannot be opened: its error line names it without the
    // password, wherever the password stands.
    for (std::string bad : {"postgresql://gobbit:Sekrit-Pa55@127.0.0.1:1/none",
                            "postgresql://127.0.0.1:1/none?user=gobbit&password=Sekrit-Pa55",
                            "postgresql://gobbit:Sekrit%zz@127.0.0.1:1/none"}) {
        ScoreServerProcess server(bad, dir_ + "/failed.log");
        EXPECT_EQ(server.Port(), 0);
        std::string log = ReadWholeFile(dir_ + "/failed.log");
        EXPECT_NE(log.find("cannot open postgresql://"), std::string::npos) << log;
        EXPECT_EQ(log.find("Sekrit"), std::string::npos) << log;
    }
}
