/*
 * Follows the update check from the text of an answer to the box the user sees. Answer bodies are
 * first split and judged without a network, then fetched from small test servers, and finally
 * carried through the command with a fake shell. The tests that use KADRIX_UPDATE_HOST set it
 * before the host is read and remove it afterwards, so that it does not reach later tests. A
 * fetched result arrives as posted work, which the test has to run before it can look at the box.
 */
#include "update/update_check.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "program/build_config.h"
#include "support/started_state.h"
#include "support/tiny_http_server.h"

namespace kadrix {
namespace {

// In these cases exactly two lines make an answer: none, one or three give NoAnswer, even when the
// first is 1001. With two lines, a first line that reads as a number above 1000 means a newer
// version, and one that is no number counts as not newer.
TEST(UpdateAnswer, LinesAndCodes) {
    struct Case {
        std::string body;
        std::vector<std::string> lines;
        UpdateOutcome outcome;
    } cases[] = {
        {"1001\r\n1.1", {"1001", "1.1"}, UpdateOutcome::NewerVersion},
        {"1000\n1.0", {"1000", "1.0"}, UpdateOutcome::NoNewerVersion},          // strictly greater than 1000
        {"1001\r\n1.1\r\n", {"1001", "1.1"}, UpdateOutcome::NewerVersion},    // a final line end starts no line
        {"1001\r\n1.1\r\n\r\n", {"1001", "1.1", ""}, UpdateOutcome::NoAnswer},
        {"1001\n\n", {"1001", ""}, UpdateOutcome::NewerVersion},              // an empty second line counts
        {"1001\n\r1.1", {"1001", "", "1.1"}, UpdateOutcome::NoAnswer},    // LF CR is two line ends
        {"1001\r1.1", {"1001", "1.1"}, UpdateOutcome::NewerVersion},          // CR alone ends a line
        {"1001 \r\n1.1", {"1001 ", "1.1"}, UpdateOutcome::NoNewerVersion},      // a trailing blank: no number
        {"abc\r\n1.1", {"abc", "1.1"}, UpdateOutcome::NoNewerVersion},
        {"$3E9\r\n1.1", {"$3E9", "1.1"}, UpdateOutcome::NewerVersion},        // hexadecimal 1001
        {"0x3E8\r\n1.0", {"0x3E8", "1.0"}, UpdateOutcome::NoNewerVersion},
        // A NUL ends the text.
        {std::string("1001\r\n1.1\0\r\nmore", 15), {"1001", "1.1"}, UpdateOutcome::NewerVersion},
        {"", {}, UpdateOutcome::NoAnswer},
        {"1001", {"1001"}, UpdateOutcome::NoAnswer},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitAnswerLines(c.body), c.lines) << c.body;
        const UpdateResult r = ReadUpdateAnswer(c.body);
        EXPECT_EQ(r.outcome, c.outcome) << c.body;
        // The second line may be read only after this test: the empty body has no lines and "1001"
        // has one, so lines[1] would lie past their end.
        if (c.outcome != UpdateOutcome::NoAnswer) {
            EXPECT_EQ(r.versionText, c.lines[1]) << c.body;
        }
    }
}

// Content-Length is counted from the body, so a body may hold any line ends without changing where
// the client stops reading.
std::string Response(const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// The stop flag is never raised here, so the fetch has to end by itself; totalMs lets a test
// shorten that wait, as the silent server's does with 300.
std::string Fetch(const std::string& host, long totalMs = 30000) {
    const std::atomic<bool> stop{false};
    return FetchUpdateAnswer(UpdateRequest{host, 10000, totalMs}, stop);
}

TEST(UpdateRequest, AsksOnceWithTheFixedRequestAndReadsTheBodyWhateverTheStatus) {
    TinyHttpServer ok(Response("200 OK", "1001\r\n1.1"));
    EXPECT_EQ(Fetch(ok.host()), "1001\r\n1.1");
    const std::string request = ok.request();
    EXPECT_TRUE(request.starts_with("GET /updates/kadrix HTTP/1.1\r\n")) << request;
    // The line ends on both sides make this match the whole header line, not a longer value that
    // merely contains the text.
    EXPECT_NE(request.find("\r\nUser-Agent: rbl :)\r\n"), std::string::npos) << request;
    EXPECT_EQ(request.find("Accept"), std::string::npos) << request;
    EXPECT_EQ(request.find("Referer"), std::string::npos) << request;

    TinyHttpServer notFound(Response("404 Not Found", "1001\nnot found"));
    EXPECT_EQ(ReadUpdateAnswer(Fetch(notFound.host())).outcome, UpdateOutcome::NewerVersion);

    TinyHttpServer moved("HTTP/1.1 301 Moved\r\nLocation: http://127.0.0.1:1/\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(Fetch(moved.host()), "");  // not followed
}

TEST(UpdateRequest, TakesAtMost16384BytesAndNothingFromADeadServer) {
    // The second line lies past the cut: the answer has one line only.
    TinyHttpServer big(Response("200 OK", std::string(16384, '7') + "\r\n1.1"));
    // The server offers 16384 + 5 = 16389 body bytes; the last five, CR LF and 1.1, are cut off.
    const std::string body = Fetch(big.host());
    EXPECT_EQ(body.size(), 16384u);
    EXPECT_EQ(ReadUpdateAnswer(body).outcome, UpdateOutcome::NoAnswer);

    // Without a Content-Length the body lasts until the connection closes, so the fetch must break
    // off at the cap instead of waiting for an end.
    TinyHttpServer endless("HTTP/1.1 200 OK\r\n\r\n", TinyHttpServer::Mode::Endless);
    EXPECT_EQ(Fetch(endless.host()).size(), 16384u);

    TinyHttpServer silent("", TinyHttpServer::Mode::Silent);
    EXPECT_EQ(Fetch(silent.host(), 300), "");  // the time-out, shortened for the test

    EXPECT_EQ(Fetch("127.0.0.1:" + std::to_string(TinyHttpServer::ClosedPort())), "");
    EXPECT_EQ(Fetch("bad/host?x"), "");  // never more than a host and port
}

TEST(UpdateCheck, TheEntryStaysDisabledUntilTheResultIsShown) {
    TinyHttpServer server(Response("200 OK", "1001\r\n<b>1.1</b>"));
    ::setenv("KADRIX_UPDATE_HOST", server.host().c_str(), 1);
    StartedState s;  // reads the host once, at start
    ::unsetenv("KADRIX_UPDATE_HOST");
    s.shell.answers = {BoxAnswer::Yes};
    s.app.Run(Component::CheckForUpdate);
    EXPECT_FALSE(s.shell.enabled[Component::CheckForUpdate]);  // while the check runs
    // Run returns before the result is reported. Running the posted work is what shows the box and
    // enables the entry again, so the checks below depend on it.
    ASSERT_TRUE(s.shell.runPosted(10));
    ASSERT_EQ(s.shell.boxes.size(), 1u);
    // The tags sent by the server stay in the text as they came, here and in NewVersionText.
    EXPECT_EQ(s.shell.boxes[0].text,
              "New version <b>1.1</b> is available.\r\rWould you like to visit the Kadrix website now?");
    EXPECT_EQ(s.shell.boxes[0].caption, "Kadrix");
    EXPECT_EQ(s.shell.boxes[0].icon, BoxIcon::Question);
    EXPECT_EQ(s.shell.boxes[0].buttons, BoxButtons::YesNo);
    EXPECT_EQ(s.state.NewVersionText, "<b>1.1</b>");
    EXPECT_EQ(s.shell.opened, std::vector<std::string>{kHomePageUrl});
    EXPECT_TRUE(s.shell.enabled[Component::CheckForUpdate]);
}

TEST(UpdateCheck, EachCodeHasItsBox) {
    // Plain texts in the table, the result made in the loop: GCC 12 warns wrongly
    // (-Wmaybe-uninitialized) of strings in an array built in place.
    struct Case { UpdateOutcome outcome; const char* versionText; const char* text; BoxIcon icon; const char* version; };
    const Case cases[] = {
        {UpdateOutcome::NoNewerVersion, "1.0", "No new versions", BoxIcon::Information, "1.0"},
        {UpdateOutcome::NoAnswer, "", "Connection fail", BoxIcon::Information, "before"},  // the version text stays
        {UpdateOutcome::NewerVersion, "",
         "New version  is available.\r\rWould you like to visit the Kadrix website now?", BoxIcon::Question, ""},
    };
    for (const auto& c : cases) {
        StartedState s;
        // No case supplies this text, so the NoAnswer row can tell an untouched version from one
        // overwritten with its empty string.
        s.state.NewVersionText = "before";
        s.shell.enabled[Component::CheckForUpdate] = false;
        // The one fake shell stands in for three parameters, so the box, the opened pages and the
        // entry's state can all be read from it.
        ReportUpdateResult(s.state.NewVersionText, s.shell, s.shell, s.shell, UpdateResult{c.outcome, c.versionText});
        ASSERT_EQ(s.shell.boxes.size(), 1u);
        EXPECT_EQ(s.shell.boxes[0].text, c.text);
        EXPECT_EQ(s.shell.boxes[0].icon, c.icon);
        EXPECT_EQ(s.shell.boxes[0].owner, BoxOwner::MainWindow);
        EXPECT_EQ(s.state.NewVersionText, c.version);
        EXPECT_TRUE(s.shell.opened.empty());  // No to the question
        EXPECT_TRUE(s.shell.enabled[Component::CheckForUpdate]);
    }
}

TEST(UpdateCheck, ACheckStillWaitingWhenTheProgramClosesIsStoppedAndNeverReported) {
    TinyHttpServer silent("", TinyHttpServer::Mode::Silent);
    StartedState s;
    bool reported = false;
    ::setenv("KADRIX_UPDATE_HOST", silent.host().c_str(), 1);
    EXPECT_EQ(UpdateHost(), silent.host());
    {
        // The inner block destroys the checker while the server still keeps the request waiting.
        // The shell and the flag captured by reference are declared outside it and outlive the
        // check.
        UpdateChecker checker;
        CheckForUpdate(s.shell, s.shell, checker, UpdateHost(), [&](const UpdateResult&) { reported = true; });
        EXPECT_FALSE(s.shell.enabled[Component::CheckForUpdate]);
    }
    ::unsetenv("KADRIX_UPDATE_HOST");
    // A result that was queued but not run would also leave reported false, so the queue has to be
    // checked as well.
    EXPECT_FALSE(s.shell.runPosted(0));
    EXPECT_FALSE(reported);
}

}  // namespace
}  // namespace kadrix
