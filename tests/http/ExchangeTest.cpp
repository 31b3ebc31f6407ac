// Whole downloads over scripted connections, for what the loopback server cannot stage: the Host
// field for default ports, the retry rule for fresh connections, the redirect limit, vetoed and
// unusable redirects, an interim status line, gzip left alone, and the pool.
#include <gtest/gtest.h>

#include <string>

#include "GzipTest.h"
#include "ScriptedStream.h"
#include "TestClient.h"
#include "http/HttpConnPool.h"
#include "http/HttpConnection.h"
#include "support/Bytes.h"

namespace quorvel::test {
namespace {

std::string ok(const std::string &body, const std::string &fields = "") {
    return "HTTP/1.1 200 OK\r\n" + fields + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string redirect(int status, const std::string &location) {
    return "HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: " + location + "\r\nContent-Length: 3\r\n\r\nbye";
}

struct Download : TestClient {
    ScriptedStreamFactory factory;
    Download() : TestClient(&factory) {}
};

TEST(Exchange, WritesTheRequestHeaderByteForByte) {
    struct Case {
        const char *url, *target, *requestLine, *host, *login;
    } cases[] = {  // the Host field with a port: ServerReceivesTheExactRequest
        {"http://u:secret@Feeds.Example/rss.xml", "feeds.example:80/plain", "GET /rss.xml HTTP/1.1", "Host: feeds.example",
         "u:secret"},  // credentials in the URL go to the login, not into the request
        {"https://secure.example/?q=a b", "secure.example:443/tls", "GET /?q=a%20b HTTP/1.1", "Host: secure.example", ":"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        Download d;
        // The end of the header falls inside the pieces the server sends; the body follows it.
        const std::string response = ok("fine");
        const size_t end = response.find("\r\n\r\n");
        auto record = d.factory.expect(c.target, {bytesStep(response.substr(0, end + 1)), bytesStep(response.substr(end + 1, 2)),
                                                  bytesStep(response.substr(end + 3)), endStep()});
        ASSERT_TRUE(d.get(c.url)) << d.log.joined();
        EXPECT_EQ(d.body(), "fine");
        EXPECT_EQ(record->written, std::string(c.requestLine) + "\r\n" + kDefaultFields + c.host + "\r\n\r\n");
        EXPECT_EQ(textOf(d.http.control().login) + ":" + textOf(d.http.control().password), c.login);
    }
}

TEST(Exchange, AFreshConnectionThatFailsIsNotRetried) {
    Download d;
    d.factory.expect("h:80/plain", {failStep()});
    d.factory.expect("h:80/plain", {bytesStep(ok("unused")), endStep()});
    EXPECT_FALSE(d.get("http://h/1"));
    EXPECT_EQ(d.factory.connects, 1);
    EXPECT_EQ(d.http.connectionPool().size(), 0);  // dropped as no longer connected
}

TEST(Exchange, ARedirectLoopFailsAtTheTenthRedirect) {
    for (int redirects : {9, 10}) {
        SCOPED_TRACE(redirects);
        Download d;
        std::deque<ScriptStep> script;
        for (int i = 0; i < redirects; ++i) script.push_back(bytesStep(redirect(302, "/r" + std::to_string(i + 1))));
        script.insert(script.end(), {bytesStep(ok("end")), endStep()});
        auto record = d.factory.expect("loop:80/plain", script);
        const bool success = d.get("http://loop/r0");
        EXPECT_EQ(success, redirects < ClsHttp::kMaxRedirects) << d.log.joined();
        EXPECT_EQ(d.http.lastResult().statusCode(), success ? 200 : 302);
        EXPECT_TRUE(success || record->written.find("GET /r10 ") == std::string::npos);  // the tenth is not followed
    }
}

TEST(Exchange, UnusualRedirectsAndStatusLines) {
    struct VetoSink : ProgressEvent {
        void redirect(const char *, const char *, int32_t, bool &abort) override { abort = true; }
    } veto;
    struct Case {
        std::string response;
        ProgressEvent *sink;
        bool ok;
        const char *logLine;
    } cases[] = {
        {redirect(301, "/next"), &veto, false, "error: Redirect aborted by application callback."},
        {redirect(302, "http:///nohost"), nullptr, false, "error: Redirect URL is invalid."},
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\n\r\n", nullptr, true, "data: interimStatusCode=100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logLine);
        Download d;
        d.factory.expect("h:80/plain", {bytesStep(c.response), endStep()});
        EXPECT_EQ(d.get("http://h/", c.sink), c.ok);
        EXPECT_TRUE(d.log.has(c.logLine)) << d.log.joined();
    }
}

TEST(Exchange, DecodesGzipOnlyWhenTheResponseSaysSo) {
    const std::string feed = "<rss><channel><title>zipped</title></channel></rss>", zipped = gzipMember(feed, kName);
    Download d;
    d.factory.expect("h:80/plain", {bytesStep(ok(zipped, "Content-Encoding: GZIP\r\n")), bytesStep(ok(zipped)), endStep()});
    ASSERT_TRUE(d.get("http://h/a")) << d.log.joined();
    EXPECT_EQ(d.body(), feed);
    ASSERT_TRUE(d.get("http://h/b"));
    EXPECT_EQ(bytesOf(d.http.responseBody()), zipped);
}

TEST(ConnPool, EvictsTheLeastRecentlyUsedAndMatchesOnTls) {
    HttpConnPool pool;
    RecordingLog log;
    HttpConnection *first = pool.findAddHttpConn("h0", 80, false, log);
    for (int i = 1; i < 10; ++i) pool.findAddHttpConn(("h" + std::to_string(i)).c_str(), 80, false, log);
    EXPECT_EQ(pool.findAddHttpConn("H0", 80, false, log), first);  // now the most recent
    EXPECT_NE(pool.findAddHttpConn("h0", 80, true, log), first);   // TLS is another connection, h1 goes
    EXPECT_EQ(pool.size(), 10);
    EXPECT_TRUE(std::string(pool.connectionAt(0)->host().getString()) == "h2" && pool.connectionAt(8) == first);
}

}  // namespace
}  // namespace quorvel::test
