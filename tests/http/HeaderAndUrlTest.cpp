// Header fields (the ordered request list, response parsing, the status line and Content-Length)
// and URLs (cracking and loading, joining relative references, redirect targets).
#include <gtest/gtest.h>

#include <string>

#include "foundation/text/StringBuffer.h"
#include "http/HttpResult.h"
#include "http/MimeHeader.h"
#include "http/RedirectUrl.h"
#include "http/UrlJoin.h"
#include "http/UrlObject.h"
#include "support/Bytes.h"
#include "support/RecordingLog.h"

namespace quorvel::test {
namespace {

std::string linesOf(const MimeHeader &h) {
    StringBuffer out;
    h.appendAsLines(out);
    return textOf(out);
}

TEST(MimeHeader, SetReplacesInPlaceAppendsAndRemoves) {
    MimeHeader h;
    // "accept" replaces in place, the first spelling kept; X-New is appended; an empty value removes.
    using Field = std::pair<const char *, const char *>;
    for (const Field &f : {Field{"Accept", "a"}, {"Connection", "keep-alive"}, {"User-Agent", "u"}, {"accept", "b"},
                           {"X-New", "n"}, {"CONNECTION", ""}})
        h.setField(f.first, f.second);
    EXPECT_EQ(linesOf(h), "Accept: b\r\nUser-Agent: u\r\nX-New: n\r\n");
    StringBuffer v;
    EXPECT_TRUE(h.getField("user-agent", v) && textOf(v) == "u");
    EXPECT_FALSE(h.getField("Connection", v) || !v.isEmpty());
}

TEST(MimeHeader, ParsesResponseFieldsAndTheirParameters) {
    const std::string text =
        "Content-Type: text/xml;\r\n\tcharset=\"ISO-8859-1\"\r\nX-Empty:\r\nno colon here\n"
        "Set-Cookie: a=1\r\nset-cookie: b=2\r\nLocation:  /next  \r\n\r\nIgnored: after the end\r\n";
    MimeHeader h;
    RecordingLog log;
    ASSERT_TRUE(h.loadMimeHeaderText(text.data(), static_cast<uint32_t>(text.size()), log));
    EXPECT_EQ(linesOf(h), "Content-Type: text/xml; charset=\"ISO-8859-1\"\r\nX-Empty: \r\nSet-Cookie: a=1\r\n"
                          "set-cookie: b=2\r\nLocation: /next\r\n");
    StringBuffer v;
    EXPECT_TRUE(h.getFieldParam("content-type", "charset", v) && textOf(v) == "ISO-8859-1");
    const struct { const char *contentType, *charset; } cases[] = {
        {"text/html;charset=UTF-8", "UTF-8"}, {"text/plain; format=flowed; Charset = windows-1251 ", "windows-1251"},
        {"text/xml; notcharset=x", ""}, {"text/xml; charset=", ""}};
    for (const auto &c : cases) {
        h.setField("Content-Type", c.contentType);
        EXPECT_EQ(h.getFieldParam("content-type", "charset", v), *c.charset != 0) << c.contentType;
        EXPECT_EQ(textOf(v), c.charset) << c.contentType;
    }
}

TEST(HttpResult, ReadsStatusLinesAndContentLengthStrictly) {
    const char *const badLength = "error: Invalid Content-Length in the response header.";
    struct Case {
        const char *statusLine, *field;
        int code;          // 0: the header is refused
        const char *text;  // the status text, or the reason a refusal logs
        int64_t length;    // -1: no Content-Length
    } cases[] = {
        {"HTTP/1.1 200 OK", "Server: t", 200, "OK", -1}, {"HTTP/1.0 404 Not Found", "Server: t", 404, "Not Found", -1},
        {"HTTP/1.1 204", "Server: t", 204, "", -1}, {"HTTP/2 503 Unavailable", "X: y", 503, "Unavailable", -1},
        {"HTTP/1.1 302 Moved  Temporarily  ", "Server: t", 302, "Moved  Temporarily", -1},
        {"HTTP/1.1 200 OK", "Content-Length: 21", 200, "OK", 21}, {"HTTP/1.1 200 OK", "content-length:0", 200, "OK", 0},
        {"HTTP/1.1 200 OK", "CONTENT-LENGTH:   4294967296  ", 200, "OK", 4294967296LL},
        {"ICY 200 OK", "Server: t", 0, "", -1}, {"HTTP/1.1", "Server: t", 0, "", -1},
        {"HTTP/1.1 OK", "Server: t", 0, "", -1}, {"HTTP/1.1 99999999999 Big", "Server: t", 0, "", -1},
        {"", "Server: t", 0, "", -1}, {"HTTP/1.1 200 OK", "Content-Length: -5", 0, badLength, -1},
        {"HTTP/1.1 200 OK", "Content-Length: 12abc", 0, badLength, -1}, {"HTTP/1.1 200 OK", "Content-Length:", 0, badLength, -1},
        {"HTTP/1.1 200 OK", "Content-Length: 99999999999999999999999", 0, badLength, -1},
        {"HTTP/1.1 200 OK", "Content-Length: 0x10", 0, badLength, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.statusLine) + " / " + c.field);
        const std::string header = std::string(c.statusLine) + "\r\n" + c.field + "\r\n\r\n";
        HttpResult r;
        RecordingLog log;
        ASSERT_EQ(r.setResponseHeader(header.data(), static_cast<uint32_t>(header.size()), log), c.code != 0);
        if (c.code == 0) {
            EXPECT_TRUE(!*c.text || log.has(c.text)) << log.joined();
            continue;
        }
        EXPECT_TRUE(r.statusCode() == c.code && textOf(r.statusText()) == c.text) << r.statusCode();
        EXPECT_EQ(r.contentLengthPresent() ? r.contentLength() : -1, c.length);
    }
}


// The parts of a loaded URL on one line: host, port, tls, ipv6, login:password, path, query, fragment.
std::string partsOf(const UrlObject &u) {
    return textOf(u.host()) + " " + std::to_string(u.port()) + (u.ssl() ? " tls" : "") + (u.ipv6() ? " v6" : "") + " " +
           textOf(u.login()) + ":" + textOf(u.password()) + " " + textOf(u.path()) + " ?" + textOf(u.query()) + " #" +
           textOf(u.fragment());
}

TEST(UrlObject, LoadsUrlsIntoTheirPartsOrRefusesThem) {
    const struct {
        const char *input, *url, *parts;  // url null: refused, with the log line in parts
    } cases[] = {
        {"HTTPS://Example.COM:8443/a b/c?x=1#top", "HTTPS://Example.COM:8443/a%20b/c?x=1#top",
         "example.com 8443 tls : /a%20b/c ?x=1 #top"},
        {"http://user:secret@host.example/feed.xml", "http://host.example/feed.xml", "host.example 80 user:secret /feed.xml ? #"},
        {"http://host/p?mail=a@b.c", "http://host/p?mail=a@b.c", "host 80 : /p ?mail=a@b.c #"},
        {"http://[::1]:8080/x", "http://[::1]:8080/x", "::1 8080 v6 : /x ? #"},
        {"example.com", "example.com", "example.com 80 : / ? #"},
        {"http://h/a:b/c", "http://h/a:b/c", "h 80 : /a:b/c ? #"},
        {"ftp://files.example/pub", "ftp://files.example/pub", "files.example 80 : /pub ? #"},
        {"http://host:abc/", "http://host:abc/", "host 80 : / ? #"},
        {"http://h/p?x=1#a#b", "http://h/p?x=1#a#b", "h 80 : /p ?x=1#a #b"},
        // An at-sign counts as user information only when a path follows it.
        {"http://user:pw@host", "http://user:pw@host", "user 80 : / ? #"},
        // The host follows the last at-sign; stripping takes exactly the user information away.
        {"http://a:b@c:d@host/x", "http://host/x", "host 80 a:b@c:d /x ? #"},
        {"u:p@h/x//u:p@y", "u:p@h/x//u:p@y", "h 80 u:p /x//u:p@y ? #"},
        {"u:p@http://h/x", "u:p@http://h/x", "http 80 u:p //h/x ? #"},
        {"file:///u:p@h/f", "file:///h/f", "h 80 u:p /f ? #"},
        {"  http://h/x \r\n", "http://h/x", "h 80 : /x ? #"},
        {nullptr, nullptr, "error: Unable to parse URL"}, {"http:///feed", nullptr, "error: No domain in URL"},
        {"", nullptr, "error: No domain in URL"}, {"https://:8443/x", nullptr, "error: No domain in URL"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input ? c.input : "(null)");
        UrlObject url;
        RecordingLog log;
        ASSERT_EQ(url.urlObject_loadUrl(c.input, log), c.url != nullptr);
        EXPECT_TRUE(c.url ? textOf(url.url()) == c.url && partsOf(url) == c.parts : log.has(c.parts)) << partsOf(url);
    }
}

TEST(UrlJoin, JoinsAndNormalises) {
    struct Case { const char *base, *reference, *expected; } cases[] = {
        {"http://h/a/b/c/d", "../../e/../f", "http://h/a/f"}, {"http://h:8080/a/b", "c", "http://h:8080/a/c"},
        {"https://h/a/", "./x/./y", "https://h/a/x/y"},       {"https://h:443/a", "/z", "https://h/z"},
        {"https://h:80/a", "b", "https://h:80/b"},            {"http://h/a", "HTTPS://o/p", "HTTPS://o/p"},
        {"http://h/a/b", "../../../x", "http://h/x"},         {"http://[::1]:81/a/b", "c?q=1", "http://[::1]:81/a/c?q=1"},
        // A host of dots is no segment: the request stays on it.
        {"http://./a/b", "c", "http://./a/c"},                {"http://../a/b", "../c", "http://../c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.reference);
        StringBuffer out;
        ASSERT_TRUE(joinRelativeUrl(c.base, c.reference, out));
        EXPECT_EQ(textOf(out), c.expected);
    }
}

TEST(UrlJoin, NormalisesDotSegmentsOfPaths) {
    StringBuffer url("/../a");  // a climb above the root stays
    normalizeDotSegments(url);
    EXPECT_EQ(textOf(url), "/../a");
    // More than 100 climbs: the rest collapse to "/" instead of looping on.
    std::string deep = "http://h";
    for (int i = 0; i < 150; ++i) deep += "/s";
    for (int i = 0; i < 150; ++i) deep += "/..";
    url.setString((deep + "/end").c_str());
    normalizeDotSegments(url);
    EXPECT_EQ(url.indexOf("/../"), -1);
    EXPECT_TRUE(url.endsWith("/end"));
}

TEST(RedirectUrl, BuildsTheNextUrlFromLocationOrRefusesIt) {
    struct Case {
        const char *current, *fields, *next;  // next "error: ...": refused with that log line
    } cases[] = {
        {"http://h:8080/a/b/d", "Location: http://o/x\r\n", "http://o/x"},
        {"http://h:8080/a/b/d?q=1", "Location: /abs path\r\n", "http://h:8080/abs%20path"},
        {"http://h:8080/a/b/d", "Location: ../c\r\n", "http://h:8080/a/c"},
        {"https://h/a", "Location: //cdn.example/f\r\n", "https://cdn.example/f"},
        // Without a scheme the URL begins with its authority; a "//" further on is path or query.
        {"h/a//b", "Location: /n\r\n", "h/n"},
        {"h?u=http://x/y", "Location: /n\r\n", "h/n"},
        {"http://h/", "Location:    \r\n", "error: Location response header is empty."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.current) + " -> " + c.fields);
        const std::string header = std::string("HTTP/1.1 302 Found\r\n") + c.fields + "\r\n";
        HttpResult result;
        RecordingLog log;
        ASSERT_TRUE(result.setResponseHeader(header.data(), static_cast<uint32_t>(header.size()), log));
        StringBuffer next;
        const bool refused = std::string(c.next).rfind("error: ", 0) == 0;
        EXPECT_EQ(getRedirectUrl(result, c.current, next, log), !refused) << log.joined();
        EXPECT_TRUE(refused || textOf(next) == c.next) << textOf(next);
        EXPECT_TRUE(log.has(refused ? std::string(c.next) : std::string("data: newUrlFinal=") + c.next)) << log.joined();
    }
}

}  // namespace
}  // namespace quorvel::test
