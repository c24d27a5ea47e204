#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <future>
#include <regex>
#include <stdexcept>

#include "tests/curl/CurlFixture.h"

namespace {

TEST_F(Curl, WritesTheRequestByteForByte) {
  std::vector<std::string> requests;
  const TLSServer server(certificate, TLSServer::answering(TLSServer::reply("{}"), &requests));
  const std::string path = "/api/v1/https://api.brivane.example/api/v1/../sync/";
  HTTPRequest post = request(path);
  post.body = std::string(2'000'000, 'a');      // so long that curl by itself would ask first whether it may send it
  post.headers.emplace_back("X", "a\r\nY: b");  // left out
  post.headers[1].second = std::to_string(post.body.size());
  EXPECT_EQ(outcome(*client(server), post), "200 {}");
  ASSERT_EQ(requests.size(), 1U);
  const std::string head = requests[0].substr(0, requests[0].find("\r\n\r\n"));
  EXPECT_EQ(head, "POST " + path +
                      " HTTP/1.1\r\nHost: api.brivane.example\r\nAccept: */*\r\n"
                      "Accept-Encoding: gzip\r\nAuthorization: Bearer secret\r\n"
                      "Content-Length: 2000000\r\nContent-Type: application/x-www-form-urlencoded");
  EXPECT_TRUE(requests[0].substr(head.size()) == "\r\n\r\n" + post.body);
}

TEST_F(Curl, TrustsTheRightCertificateAlone) {
  const auto serve = TLSServer::answering(TLSServer::reply("no", "401 Unauthorized"));
  const service::Certificate other = service::makeCertificate("other.example", -1h, 1h);
  const service::Certificate expired = service::makeCertificate(kHost, -2h, -1h);
  const service::Certificate early = service::makeCertificate(kHost, 1h, 2h);
  const struct {
    const service::Certificate &presented, &trusted;
    std::string outcome, fault;
  } rows[] = {
      {certificate, certificate, "401 no", ""},
      {certificate, other, "none", "self-signed certificate"},
      {other, other, "none", "does not match|no alternative certificate subject name"},
      {expired, expired, "none", "certificate has expired"},
      {early, early, "none", "certificate is not yet valid"},
      {service::Certificate{}, other, "none", "alert handshake failure"},
  };
  for (const auto& row : rows) {
    const TLSServer server(row.presented, serve);
    EXPECT_EQ(outcome(*client(server, row.trusted), request("/a/b?secret")), row.outcome);
    EXPECT_EQ(told.endpoint, "/a/b");
    EXPECT_EQ(told.status.value_or(0), row.outcome == "none" ? 0 : 401);
    EXPECT_TRUE(std::regex_search(told.fault, std::regex(row.fault))) << told.fault;
  }
}

TEST_F(Curl, KeepsSecretsFromWhereRedirectsLead) {
  std::vector<std::string> requests;
  const TLSServer other(certificate, TLSServer::answering(TLSServer::reply("there"), &requests));
  const std::string elsewhere = "https://127.0.0.1:" + std::to_string(other.port()) + "/x";
  const std::string within = "https://API.brivane.example:443/x";
  const struct {
    std::string status, to, outcome, line;
    bool hasToken, hasBody;
  } rows[] = {
      {"302 Found", within, "200 there", "GET /x", true, false},
      {"307 Moved", within, "200 there", "POST /x", true, true},
      {"308 Moved", within, "200 there", "POST /x", true, true},
      {"302 Found", elsewhere, "200 there", "GET /x", false, false},
      {"307 Moved", elsewhere, "none", "", false, false},
      {"308 Moved", elsewhere, "none", "", false, false},
      {"302 Found", "http" + elsewhere.substr(5), "none", "", false, false},
      {"302 Found", "file:///etc/hostname", "none", "", false, false},
      {"307 Moved", "https://[", "none", "", false, false},
      {"302 Found", "", "302 ", "", false, false},
  };
  for (const auto& row : rows) {
    const TLSServer first(certificate, [&](TLSConnection& connection) {
      connection.readRequest();
      connection.write(TLSServer::reply("", row.status, row.to.empty() ? "" : "Location: " + row.to + "\r\n"));
      if (const std::string again = connection.readRequest(); !again.empty()) requests.push_back(again);
      connection.write(TLSServer::reply("there"));
    });
    requests = {""};
    const std::string neighbour = "127.0.0.1:" + std::to_string(first.port());  // differs in its port alone
    EXPECT_EQ(outcome(*client(first), request("/", row.to == within ? kHost : neighbour)), row.outcome);
    const std::string& last = requests.back();
    EXPECT_EQ(last.substr(0, last.find(" HTTP")), row.line) << row.status << " " << row.to;
    EXPECT_EQ(last.find("Bearer secret") != std::string::npos, row.hasToken) << last;
    EXPECT_EQ(last.ends_with("a=b"), row.hasBody) << last;
  }
  requests.clear();
  EXPECT_EQ(outcome(TLSServer::answering(TLSServer::reply("", "302 Found", "Location: /\r\n"), &requests)), "none");
  EXPECT_EQ(requests.size(), 21U);
}

TEST_F(Curl, RefusesWhatCannotBeSentSafely) {
  std::vector<std::string> requests;
  const TLSServer server(certificate, TLSServer::answering(TLSServer::reply("{}"), &requests));
  std::vector<HTTPRequest> bad(4, request());
  bad[0].url = "http://127.0.0.1:" + std::to_string(server.port());
  bad[1].url = "no url";
  bad[2].url += "\nX: y";
  bad[3].method = "GET";
  for (const HTTPRequest& each : bad) EXPECT_EQ(outcome(*client(server), each), "none");
  EXPECT_TRUE(requests.empty());
}

TEST_F(Curl, TransfersGoOnWhileACallbackBlocksOrThrows) {
  std::atomic<int> served = 0;
  const TLSServer server(certificate, [&](TLSConnection& connection) {
    while (!connection.readRequest().empty()) {
      connection.write(TLSServer::reply("{}"));
      ++served;
      served.notify_all();
    }
  });
  const auto serving = client(server);
  Outcomes outcomes;
  serving->execute(request(), [&](auto, auto) {
    for (int now = served; now < 11; now = served) served.wait(now);
    throw std::runtime_error("a host's");
  });
  for (int i = 0; i < 10; ++i) serving->execute(request(), outcomes.next());
  EXPECT_TRUE(outcomes.wait(10));
}

TEST_F(Curl, ShutdownEndsAllAndCallsNothingLater) {
  std::promise<void> underWay;
  std::once_flag once;
  const TLSServer silent(certificate, [&](TLSConnection& connection) {
    while (!connection.readRequest().empty()) std::call_once(once, [&] { underWay.set_value(); });
  });
  const auto stuck = client(silent);
  Outcomes outcomes;
  // Some wait for an answer at the end, the others for their turn.
  for (int i = 0; i < 20; ++i) stuck->execute(request(), outcomes.next());
  ASSERT_EQ(underWay.get_future().wait_for(kNever), std::future_status::ready);
  EXPECT_TRUE(outcomes.texts().empty());
  stuck->shutdown();
  EXPECT_EQ(outcomes.texts(), std::vector<std::string>(20, "none"));
  stuck->execute(request(), outcomes.next());
  stuck->shutdown();
  EXPECT_EQ(outcomes.texts().size(), 20U);
}

TEST_F(Curl, MayBeShutDownOrDestroyedInsideACallback) {
  const TLSServer server(certificate, TLSServer::answering(TLSServer::reply("{}")));
  for (const bool destroy : {false, true}) {
    // Shared with the callback, because nobody joins the thread of a client that was destroyed in it.
    const auto outcomes = std::make_shared<Outcomes>();
    const auto ended = std::make_shared<std::promise<std::size_t>>();
    std::shared_ptr<CurlHTTPClient> last = client(server);
    last->execute(request(), [&, outcomes, ended](auto, auto) {
      for (int i = 0; i < 5; ++i) last->execute(request(), outcomes->next());
      destroy ? last.reset() : last->shutdown();
      ended->set_value(outcomes->texts().size());
    });
    auto count = ended->get_future();
    ASSERT_EQ(count.wait_for(kNever), std::future_status::ready);
    EXPECT_EQ(count.get(), 5U);
  }
}

TEST_F(Curl, ExitsCleanlyWithRequestsInFlight) {
  // Nobody accepts, so nothing but the client is at work when the process ends.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  socklen_t size = sizeof address;
  ASSERT_EQ(listen(listener, 64), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const HTTPRequest stuck = request("/", "127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // in a process that has no client yet
  EXPECT_EXIT(
      {
        sigset_t ending;
        sigemptyset(&ending);
        sigaddset(&ending, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &ending, nullptr);
        auto* const forgotten = new CurlHTTPClient({});
        for (int i = 0; i < 20; ++i) forgotten->execute(stuck, [](auto, auto) { std::_Exit(1); });
        kill(getpid(), SIGTERM);  // which no other thread takes either
        std::exit(7);
      },
      testing::ExitedWithCode(7), "");
}

bool memoryIsShort = false;

TEST_F(Curl, LeavesNothingBehindWhereItCannotBeMade) {
  const std::string empty = folder.write("empty.pem", "-----BEGIN PRIVATE KEY-----");
  EXPECT_THROW(CurlHTTPClient({.caFile = empty}), std::invalid_argument);
  EXPECT_THROW(CurlHTTPClient({.caFile = folder.path() / "none.pem"}), std::invalid_argument);
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // in a process that has no client yet
  EXPECT_EXIT(
      {
        const auto allocate = [](std::size_t count, std::size_t size) {
          return memoryIsShort ? nullptr : std::calloc(count, size);
        };
        curl_global_init_mem(CURL_GLOBAL_DEFAULT, std::malloc, std::free, std::realloc, strdup, allocate);
        const CurlHTTPClient other({});
        memoryIsShort = true;
        try {
          CurlHTTPClient({});
        } catch (const std::runtime_error&) {
          std::exit(7);
        }
      },
      testing::ExitedWithCode(7), "");
}

}  // namespace
