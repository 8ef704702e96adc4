#include "receiver/ntrip.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace fixlog {
namespace {

TEST(NtripUrl, ReadsEachPartWithThePortDefaulted) {
  struct Case {
    const char* url;
    NtripMount mount;
  };
  const Case cases[] = {
      {"ntrip://alice:s3cret@caster.example.net:2102/VRS3",
       {"alice", "s3cret", "caster.example.net", 2102, "VRS3"}},
      {"ntrip://caster.example.net/RTCM3_MAX", {"", "", "caster.example.net", 2101, "RTCM3_MAX"}},
      {"NTRIP://bob@10.0.0.7/M1", {"bob", "", "10.0.0.7", 2101, "M1"}},
      // A password may hold "@", ":" and "/": the credentials end at the last "@".
      {"ntrip://carol:p@ss:w/rd@[::1]:2105/NEAR", {"carol", "p@ss:w/rd", "::1", 2105, "NEAR"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(parseNtripUrl(c.url), c.mount);
  }
}

TEST(NtripUrl, RefusesWhatIsNoMountpointWithoutQuotingThePassword) {
  const char* bad[] = {
      "http://caster.example.net/M",             // another scheme
      "ntrip://u:topsecret@caster.example.net",  // no mountpoint
      "ntrip://u:topsecret@caster.example.net/",
      "ntrip://u:topsecret@/M",  // no host
      "ntrip://u:topsecret@caster.example.net:0/M",
      "ntrip://u:topsecret@caster.example.net:99999/M",
      "ntrip://u:topsecret@caster example.net/M",
      "ntrip://u:topsecret@caster.example.net/M?x=1",
      "ntrip://:topsecret@caster.example.net/M",  // a password without a user
  };
  for (const char* url : bad) {
    SCOPED_TRACE(url);
    try {
      parseNtripUrl(url);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()).find("topsecret"), std::string::npos) << e.what();
    }
  }
}

TEST(NtripUrl, IsShownWithoutItsPassword) {
  EXPECT_EQ(shownUrl(parseNtripUrl("ntrip://alice:s3cret@caster.example.net/VRS3")),
            "ntrip://alice@caster.example.net:2101/VRS3");
  EXPECT_EQ(shownUrl(parseNtripUrl("ntrip://[fe80::1]:2102/M")), "ntrip://[fe80::1]:2102/M");
}

TEST(NtripRequest, AsksForTheMountInNtrip2WithBasicAuthentication) {
  EXPECT_EQ(base64("Aladdin:open sesame"), "QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
  EXPECT_EQ(base64("ab"), "YWI=");
  EXPECT_EQ(base64(""), "");
  const std::string request = ntripRequest(parseNtripUrl("ntrip://alice:s3cret@caster.net/VRS3"));
  EXPECT_TRUE(request.starts_with("GET /VRS3 HTTP/1.1\r\n")) << request;
  EXPECT_NE(request.find("\r\nNtrip-Version: Ntrip/2.0\r\n"), std::string::npos);
  EXPECT_NE(request.find("\r\nUser-Agent: NTRIP "), std::string::npos);  // 1.0 casters want it
  EXPECT_NE(request.find("\r\nAuthorization: Basic " + base64("alice:s3cret") + "\r\n"),
            std::string::npos);
  EXPECT_TRUE(request.ends_with("\r\n\r\n"));
  EXPECT_EQ(ntripRequest(parseNtripUrl("ntrip://caster.net/M")).find("Authorization"),
            std::string::npos);
}

TEST(NtripGga, GoesToTheCasterWithItsOwnChecksumAndCrLf) {
  // The talker was rewritten from GN to GP: the receiver's checksum no longer holds.
  EXPECT_EQ(ggaForCaster("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4F"),
            "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
  EXPECT_EQ(ggaForCaster("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
            "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
  EXPECT_EQ(ggaForCaster("$GPGLL,4807.038,N,01131.000,E,123519,A*2F"), "");
}

// Feeds a reply in pieces of `piece` bytes; returns the data it yields.
std::string fedInPieces(NtripReply& reply, const std::string& bytes, size_t piece) {
  std::string data;
  for (size_t at = 0; at < bytes.size(); at += piece) reply.feed(bytes.substr(at, piece), data);
  return data;
}

TEST(NtripReply, YieldsTheStreamOfAnNtrip1Or2CasterHoweverTheBytesAreCut) {
  const std::string rtcm = std::string("\xD3\x00\x13>\xD0\x2A\x02\r\n", 10) + "tail\xD3";
  struct Case {
    const char* name;
    std::string reply;
  };
  const Case cases[] = {
      {"1.0", "ICY 200 OK\r\n" + rtcm},
      {"1.0 with a blank line", "ICY 200 OK\r\n\r\n" + rtcm},
      {"2.0 plain", "HTTP/1.1 200 OK\r\nContent-Type: gnss/data\r\n\r\n" + rtcm},
      {"2.0 chunked",
       "HTTP/1.1 200 OK\r\nNtrip-Version: Ntrip/2.0\r\nTransfer-Encoding: chunked\r\n\r\n"
       "5\r\n" +
           rtcm.substr(0, 5) + "\r\na;ext=1\r\n" + rtcm.substr(5) + "\r\n0\r\n\r\n"},
  };
  for (const Case& c : cases) {
    for (size_t piece : {size_t{1}, size_t{3}, size_t{1000}}) {
      SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(piece));
      NtripReply reply(parseNtripUrl("ntrip://u:p@h/MOUNT"));
      EXPECT_EQ(fedInPieces(reply, c.reply, piece), rtcm);
      EXPECT_EQ(reply.state(), NtripReply::State::streaming);
    }
  }
}

TEST(NtripReply, SaysWhyTheCasterGaveNoStream) {
  struct Case {
    std::string reply;
    const char* problem;
  };
  const Case cases[] = {
      {"HTTP/1.0 401 Unauthorized\r\n",
       "the caster refused user \"alice\": wrong user or password (401)"},
      {"HTTP/1.1 404 Not Found\r\n\r\n", "mountpoint NEAR not found on the caster (404)"},
      {"SOURCETABLE 200 OK\r\nContent-Type: text/plain\r\n\r\nSTR;MNT;\r\nENDSOURCETABLE\r\n",
       "mountpoint NEAR is not on this caster (it sent its source table)"},
      {"HTTP/1.1 200 OK\r\nContent-Type: gnss/sourcetable\r\n\r\nSTR;",
       "mountpoint NEAR is not on this caster (it sent its source table)"},
      {"HTTP/1.1 503 Service Unavailable\r\n\r\n",
       "the caster answered \"HTTP/1.1 503 Service Unavailable\""},
      {"SSH-2.0-OpenSSH_9.2\r\n", "the caster's reply is no NTRIP reply: \"SSH-2.0-OpenSSH_9.2\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    NtripReply reply(parseNtripUrl("ntrip://alice:topsecret@h/NEAR"));
    EXPECT_EQ(fedInPieces(reply, c.reply, 2), "");
    EXPECT_EQ(reply.state(), NtripReply::State::refused);
    EXPECT_EQ(reply.problem(), c.problem);
  }
  // A reply with no line end in all its first bytes is no caster's.
  NtripReply endless(parseNtripUrl("ntrip://h/M"));
  std::string data;
  endless.feed(std::string(NtripReply::kMaxHeader + 1, 'x'), data);
  EXPECT_EQ(endless.state(), NtripReply::State::refused);
}

}  // namespace
}  // namespace fixlog
