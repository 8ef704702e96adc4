#include "receiver/network_source.h"

#include <gtest/gtest.h>

namespace fixlog {
namespace {

TEST(NetworkSource, DevicePathsAreNoUrls) {
  for (const char* path : {"/dev/ttyUSB0", "gps", "/tmp/a:b"}) {
    EXPECT_EQ(parseNetworkSource(path), std::nullopt) << path;
  }
}

TEST(NetworkSource, TcpAndGpsdUrls) {
  using Kind = NetworkSource::Kind;
  struct Case {
    const char* url;
    NetworkSource source;
  };
  const Case cases[] = {
      {"tcp://192.168.4.1:10110", {Kind::tcp, "192.168.4.1", 10110}},
      {"tcp://boat-mux.local:2000/", {Kind::tcp, "boat-mux.local", 2000}},
      {"tcp://[::1]:10110", {Kind::tcp, "::1", 10110}},
      {"gpsd://localhost", {Kind::gpsd, "localhost", 2947}},
      {"gpsd://127.0.0.1:40000", {Kind::gpsd, "127.0.0.1", 40000}},
      {"gpsd://[fe80::1]", {Kind::gpsd, "fe80::1", 2947}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseNetworkSource(c.url), c.source) << c.url;
}

TEST(NetworkSource, BadUrlsSayWhatIsWrong) {
  struct Case {
    const char* url;
    const char* says;
  };
  const Case cases[] = {
      {"udp://host:10110", "unknown scheme"},
      {"tcp://host", "no port"},
      {"tcp://:10110", "no host"},
      {"gpsd://", "no host"},
      {"tcp://host:", "no port number"},
      {"tcp://host:abc", "not a number"},
      {"tcp://host:70000", "above 65535"},
      {"tcp://host:0", "port 0"},
      {"tcp://ho st:1", "not HOST:PORT"},
      {"tcp://host:1/path", "not a number"},
      {"gpsd://[::1", "without \"]\""},
      {"gpsd://[::1]x", "after the host"},
  };
  for (const Case& c : cases) {
    try {
      parseNetworkSource(c.url);
      ADD_FAILURE() << c.url << " accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.url << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace fixlog
