// SPDX-License-Identifier: Apache-2.0
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <csignal>
#include <cstring>
#include <stdexcept>

#include "platform/json/SimdJSON.h"
#include "platform/offline/OfflineHTTPClient.h"
#include "testing/contracts/HTTPClientContract.h"
#include "tests/curl/CurlFixture.h"

namespace {

/// What the contract asks of a server.
struct Loopback : Reach {
  std::shared_ptr<platform::HTTPClient> create() { return client(server); }
  static std::string url(const std::string& path) { return "https://" + std::string(kHost) + path; }
  static void waitUntil(const std::function<bool()>& done) {
    while (!done()) std::this_thread::sleep_for(1ms);
  }

  static void serve(TLSConnection& connection) {
    for (std::string request; !(request = connection.readRequest()).empty();) {
      const std::string path = request.substr(5, request.find(' ', 5) - 5);
      std::string own;
      for (std::size_t at = 0; (at = request.find("\r\nX-", at)) != request.npos; at += 2) {
        own += request.substr(at + 2, request.find("\r\n", at + 2) - at - 2) + "\n";
      }
      if (path == "/echo") connection.write(TLSServer::reply(request.substr(request.find("\r\n\r\n") + 4)));
      if (path == "/headers") connection.write(TLSServer::reply(own));
      if (path == "/refused") connection.write(TLSServer::reply("no", "500 Internal Server Error"));
      if (path == "/cut") return static_cast<void>(connection.write("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n"));
    }
  }

  const TLSServer server{certificate, serve};
};
using namespace brivane::testing;
INSTANTIATE_TYPED_TEST_SUITE_P(Curl, HTTPClientContract, Loopback);

/// The same through a client that keeps answers.
struct KeptLoopback : Loopback {
  std::shared_ptr<platform::HTTPClient> create() {
    return std::make_shared<platform::OfflineHTTPClient>(platform::OfflineHTTPClient::Options{
        .inner = Loopback::create(),
        .store =
            std::make_shared<platform::AnswerStore>(platform::AnswerStore::Options{.path = folder.path() / "answers"}),
        .json = std::make_shared<platform::SimdJSON>()});
  }
};
INSTANTIATE_TYPED_TEST_SUITE_P(Offline, HTTPClientContract, KeptLoopback);

TEST_F(Curl, WritesTheRequestByteForByte) {
  std::vector<std::string> requests;
  const TLSServer server(certificate, TLSServer::answering(TLSServer::reply("{}"), &requests));
  const std::string path = "/api/v1/https://api.brivane.example/api/v1/../sync/";
  HTTPRequest post = request(path);
  post.body = std::string(2'000'000, 'a');      // so long that curl by itself would ask first whether it may send it
  post.headers.emplace_back("X", "a\r\nY: b");  // left out
  post.headers[1].second = std::to_string(post.body.size());
  EXPECT_EQ(outcome(*client(server), post), "200 {}");
  const std::string head = requests.at(0).substr(0, requests[0].find("\r\n\r\n"));
  EXPECT_EQ(head, "POST " + path +
                      " HTTP/1.1\r\nHost: api.brivane.example\r\nAccept: */*\r\n"
                      "Accept-Encoding: gzip\r\nAuthorization: Bearer secret\r\n"
                      "Content-Length: 2000000\r\nContent-Type: application/x-www-form-urlencoded");
  EXPECT_TRUE(requests[0].substr(head.size()) == "\r\n\r\n" + post.body);
}

TEST_F(Curl, TrustsTheRightCertificateAlone) {
  const std::string empty = folder.write("empty.pem", "-----BEGIN PRIVATE KEY-----");
  EXPECT_THROW(CurlHTTPClient({.caFile = empty}), std::invalid_argument);
  EXPECT_THROW(CurlHTTPClient({.caFile = folder.path() / "none.pem"}), std::invalid_argument);
  const service::Certificate other = service::makeCertificate("other.example", -1h, 1h);
  const service::Certificate expired = service::makeCertificate(kHost, -2h, -1h);
  using Row = std::tuple<service::Certificate, service::Certificate, std::string>;
  for (const auto& [presented, trusted, fault] :
       {Row(certificate, certificate, ""), Row(certificate, other, "self-signed certificate"),
        Row(other, other, "no alternative certificate subject name"),
        Row(expired, expired, "certificate has expired")}) {
    const TLSServer server(presented, TLSServer::answering(TLSServer::reply("no", "401 Unauthorized")));
    EXPECT_EQ(outcome(*client(server, &trusted), request("/a/b?secret")), fault.empty() ? "401 no" : "none");
    EXPECT_EQ(told->back().endpoint, "/a/b");
    EXPECT_EQ(told->back().status.value_or(0), fault.empty() ? 401 : 0);
    EXPECT_NE(told->back().fault.find(fault), std::string::npos) << told->back().fault;
  }
}

TEST_F(Curl, KeepsSecretsFromWhereRedirectsLead) {
  std::vector<std::string> requests;
  const TLSServer other(certificate, TLSServer::answering(TLSServer::reply("there"), &requests));
  const std::string elsewhere = "//127.0.0.1:" + std::to_string(other.port()) + "/x";  // differs in its port alone
  const std::string within = "https://API.brivane.example:443/x";
  struct Row {
    std::string status, to, outcome, last;
  };
  for (const Row& row : {Row{"302 Found", within, "200 there", "GET /x with token"},
                         Row{"307 Moved", within, "200 there", "POST /x with token and body"},
                         Row{"302 Found", "https:" + elsewhere, "200 there", "GET /x"},
                         Row{"307 Moved", "https:" + elsewhere, "none", "none"},
                         Row{"302 Found", "http:" + elsewhere, "none", "none"}}) {
    const TLSServer first(certificate, [&](TLSConnection& connection) {
      connection.readRequest();
      connection.write(TLSServer::reply("", row.status, "Location: " + row.to + "\r\n"));
      if (const std::string again = connection.readRequest(); !again.empty()) requests.push_back(again);
      connection.write(TLSServer::reply("there"));
    });
    requests = {"none HTTP"};
    const std::string authority = row.to == within ? kHost : "127.0.0.1:" + std::to_string(first.port());
    EXPECT_EQ(outcome(*client(first), request("/", authority)), row.outcome);
    const std::string& last = requests.back();
    EXPECT_EQ(last.substr(0, last.find(" HTTP")) + (last.find("secret") != last.npos ? " with token" : "") +
                  (last.ends_with("a=b") ? " and body" : ""),
              row.last);
  }
  requests.clear();
  const TLSServer circle(certificate,
                         TLSServer::answering(TLSServer::reply("", "302 Found", "Location: /\r\n"), &requests));
  EXPECT_EQ(outcome(*client(circle), request()), "none");
  EXPECT_EQ(requests.size(), 21U);
}

TEST_F(Curl, RefusesWhatCannotBeSentSafely) {
  const TLSServer server(certificate, TLSServer::answering(TLSServer::reply("{}")));
  std::vector<HTTPRequest> bad(4, request());
  bad[0].url = "http://127.0.0.1:" + std::to_string(server.port());
  bad[1].url = "no url";
  bad[2].url += "\nX: y";
  bad[3].method = "GET";
  const char* const faults[] = {"Protocol", "URL", "line break", "POST"};
  for (std::size_t i = 0; i < bad.size(); ++i) {
    EXPECT_EQ(outcome(*client(server), bad[i]), "none");
    EXPECT_NE(told->back().fault.find(faults[i]), std::string::npos) << told->back().fault;
  }
}

TEST_F(Curl, MayBeShutDownOrDestroyedInsideACallback) {
  const TLSServer server(certificate, TLSServer::answering(TLSServer::reply("{}")));
  for (const bool destroy : {false, true}) {
    // Shared with the callback, because nobody joins the thread of a client that was destroyed in it.
    const auto outcomes = std::make_shared<Outcomes>();
    std::shared_ptr<CurlHTTPClient> last = client(server);
    last->execute(request(), [&, outcomes](auto, auto) {
      for (int i = 0; i < 5; ++i) last->execute(request(), outcomes->next());
      destroy ? last.reset() : last->shutdown();
      outcomes->next()({}, "ended");
    });
    EXPECT_EQ(outcomes->wait(6).back(), "ended");
    if (!last) continue;
    last->execute(request(), outcomes->next());  // dropped
    last->shutdown();
    EXPECT_EQ(outcomes->texts().size(), 6U);
  }
}

thread_local bool memoryIsShort = false;

TEST_F(Curl, ExitsCleanlyWithRequestsInFlightAndAfterOneThatCouldNotBeMade) {
  // Nobody accepts, so nothing but the client is at work when the process ends.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  socklen_t size = sizeof address;
  ASSERT_EQ(listen(listener, 64), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const HTTPRequest stuck = request("/", "127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
  const auto allocate = [](std::size_t count, std::size_t bytes) {
    return memoryIsShort ? nullptr : std::calloc(count, bytes);
  };
  const auto play = [&] {
    curl_global_init_mem(CURL_GLOBAL_DEFAULT, std::malloc, std::free, std::realloc, strdup, allocate);
    auto* const forgotten = new CurlHTTPClient({});
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (int i = 0; i < 20; ++i) forgotten->execute(stuck, [](auto, auto) { std::_Exit(1); });
    kill(getpid(), SIGTERM);  // which no other thread takes either
    memoryIsShort = true;
    EXPECT_THROW(CurlHTTPClient({}), std::runtime_error);
    memoryIsShort = false;
    std::exit(HasFailure() ? 2 : 7);
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // in a process that has no client yet
  EXPECT_EXIT(play(), testing::ExitedWithCode(7), "");
}

}  // namespace
