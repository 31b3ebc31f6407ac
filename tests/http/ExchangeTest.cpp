// Whole downloads over scripted connections: the request bytes, the retry rule for fresh
// connections, the redirect limit, vetoed and unusable redirects, an interim status line, the
// header and body failures a hostile server causes, gzip decoded or left alone, and the pool.
#include <gtest/gtest.h>

#include <cstdio>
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
    Download() : TestClient(&factory) { http.setMaxResponseSize(1u << 20); }
};

TEST(Exchange, WritesTheRequestHeaderByteForByte) {
    // The port goes into the Host field unless it is the scheme's own.
    struct Case { const char *url, *target, *requestLine, *host, *login; } cases[] = {
        {"http://u:secret@Feeds.Example/rss.xml", "feeds.example:80/plain", "GET /rss.xml HTTP/1.1", "Host: feeds.example",
         "u:secret"},  // credentials in the URL go to the login, not into the request
        {"https://secure.example/?q=a b", "secure.example:443/tls", "GET /?q=a%20b HTTP/1.1", "Host: secure.example", ":"},
        {"http://127.0.0.1:8080/a b/feed.xml?x=1&y=2#fragment", "127.0.0.1:8080/plain",
         "GET /a%20b/feed.xml?x=1&y=2 HTTP/1.1", "Host: 127.0.0.1:8080", ":"},
        {"http://[::1]:8081/", "::1:8081/plain", "GET / HTTP/1.1", "Host: [::1]:8081", ":"},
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
        EXPECT_TRUE(success || (record->written.find("GET /r10 ") == std::string::npos &&  // the tenth is not followed
                                d.log.has("error: Too many redirects.")));
    }
}

TEST(Exchange, RefusesALongUrlBeforeConnectingAndAboutBlankNeedsNoConnection) {
    Download d;
    EXPECT_FALSE(d.get("http://h/" + std::string(1992, 'u')));  // 2001 characters
    EXPECT_TRUE(d.log.has("error: URL is longer than the maximum allowed length.")) << d.log.joined();
    EXPECT_TRUE(d.get("about:blank") && d.body().empty());
    EXPECT_EQ(d.factory.connects, 0);
}

TEST(Exchange, UnusualAndHostileResponsesFailCleanly) {
    struct VetoSink : ProgressEvent {
        void redirect(const char *, const char *, int32_t, bool &abort) override { abort = true; }
    } veto;
    struct Case { std::string response; ProgressEvent *sink; bool ok; const char *logLine; } cases[] = {
        {redirect(301, "/next"), &veto, false, "error: Redirect aborted by application callback."},
        {redirect(302, "http:///nohost"), nullptr, false, "error: Redirect URL is invalid."},
        {redirect(302, "/errors/PageNotFound.aspx"), nullptr, false, "error: Redirect is a page-not-found error."},
        {"HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n", nullptr, false,
         "error: No Location response header field for redirect."},
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\n\r\n", nullptr, true, "data: interimStatusCode=100"},
        {"HTTP/1.1 200 OK\r\nX-Filler: " + std::string(1 << 20, 'f'), nullptr, false,
         "error: The response header is larger than 1 MiB."},
        {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789", nullptr, false, "error: Failed to read response body."},
        // The limit on the response holds for the inflated body too.
        {ok(gzipMember(std::string(2 << 20, '\0')), "Content-Encoding: gzip\r\n"), nullptr, false,
         "error: The decompressed body would be larger than the maximum response size."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logLine);
        Download d;
        d.factory.expect("h:80/plain", {bytesStep(c.response), endStep()});
        EXPECT_EQ(d.get("http://h/", c.sink), c.ok);
        EXPECT_TRUE(d.log.has(c.logLine)) << d.log.joined();
        EXPECT_TRUE(c.ok || d.body().empty()) << "a failed exchange delivers no text, not a part of one: " << d.body();
    }
}

TEST(Exchange, DecodesGzipOnlyWhenTheResponseSaysSo) {
    const std::string feed = "<rss><channel><title>zipped</title></channel></rss>", zipped = gzipMember(feed, kName);
    const auto chunk = [](const std::string &data) {
        char size[16];
        std::snprintf(size, sizeof size, "%x\r\n", static_cast<unsigned>(data.size()));
        return size + data + "\r\n";
    };  // two chunks, the first ending inside the gzip header
    const std::string chunked = "HTTP/1.1 200 OK\r\nContent-Encoding: GZIP\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                chunk(zipped.substr(0, 13)) + chunk(zipped.substr(13)) + "0\r\n\r\n";
    Download d;
    d.factory.expect("h:80/plain", {bytesStep(chunked), bytesStep(ok(zipped)), endStep()});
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
