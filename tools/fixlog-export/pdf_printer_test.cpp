#include "pdf_printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "testing/eventually.h"

namespace fixlog::exporter {
namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of fake browsers (shell scripts), and TMPDIR pointed into it so
// that the printer's temporary directory can be looked at.
class PdfPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    // A "#" and a space in the folder's name: the page's URL must keep them.
    folder_ = fs::temp_directory_path() /
              ("fixlog-export-pdf #" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "tmp");
    setenv("TMPDIR", (folder_ / "tmp").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    fs::remove_all(folder_);
  }
  std::string browser(const std::string& name, const std::string& body) {
    const fs::path path = folder_ / name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
    return path.string();
  }
  fs::path folder_;
};

// Writes its arguments, one a line, and a PDF where --print-to-pdf says.
constexpr const char* kPrinting =
    "for a; do echo \"$a\"; done > \"$(dirname \"$0\")/arguments\"\n"
    "for a; do case $a in --print-to-pdf=*) printf '%%PDF-1.4 fake' > \"${a#*=}\";; esac; done\n";

TEST_F(PdfPrinter, PrintsThePageWithAFreshProfileAndNoNetworkServices) {
  const std::string fake = browser("chromium", kPrinting);
  const fs::path out = folder_ / "report.pdf";
  ASSERT_EQ(printPdf("<!DOCTYPE html><p>x</p>", out.string(), fake), std::nullopt);
  EXPECT_EQ(contentOf(out), "%PDF-1.4 fake");
  const std::string arguments = contentOf(folder_ / "arguments");
  for (const char* flag :
       {"--headless\n", "--disable-gpu\n", "--disable-quic\n", "--no-first-run\n",
        "--disable-background-networking\n", "--disable-component-update\n", "--disable-sync\n",
        "--no-pdf-header-footer\n"}) {
    EXPECT_NE(arguments.find(flag), std::string::npos) << flag;
  }
  EXPECT_NE(arguments.find("--user-data-dir=" + (folder_ / "tmp").string() + "/fixlog-export."),
            std::string::npos)
      << arguments;
  EXPECT_EQ(arguments.find("--no-sandbox") != std::string::npos, geteuid() == 0) << arguments;
  // The page last, as a file URL; nothing is left in the temporary folder.
  EXPECT_NE(arguments.find("/report.html\n", arguments.rfind("file://")), std::string::npos);
  const std::string url = arguments.substr(arguments.rfind("file://"));
  EXPECT_NE(url.find("/fixlog-export-pdf%20%23"), std::string::npos) << url;
  EXPECT_EQ(url.find_first_of("# "), std::string::npos) << url;
  EXPECT_TRUE(fs::is_empty(folder_ / "tmp"));
}

TEST_F(PdfPrinter, FailuresAreReportedAndNothingIsLeft) {
  const struct {
    const char* name;
    std::string body;
    std::string error;
  } cases[] = {
      {"fails", "echo 'cannot open display' >&2\nexit 3\n",
       " failed with exit status 3 (cannot open display)"},
      {"writes-nothing", "echo 'printed nothing' >&2\n", " wrote no PDF (printed nothing)"},
      {"killed", "kill -9 $$\n", " failed by signal 9"},
  };
  for (const auto& c : cases) {
    const std::string fake = browser(c.name, c.body);
    const auto error = printPdf("<p>x</p>", (folder_ / "out.pdf").string(), fake);
    ASSERT_TRUE(error.has_value()) << c.name;
    EXPECT_EQ(*error, fake + c.error);
    EXPECT_FALSE(fs::exists(folder_ / "out.pdf")) << c.name;
    EXPECT_TRUE(fs::is_empty(folder_ / "tmp")) << c.name;
  }
}

// A browser that never finishes is ended, with what it started.
TEST_F(PdfPrinter, ABrowserThatHangsIsEndedWithItsHelpers) {
  const std::string fake =
      browser("hangs", "sleep 300 &\necho $! > \"$(dirname \"$0\")/helper\"\nwait\n");
  const auto error = printPdf("<p>x</p>", (folder_ / "out.pdf").string(), fake, 1);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error, fake + " did not finish the PDF in 1 s");
  // The helper it started (when it got so far on a loaded machine) goes, or
  // becomes a zombie waiting for whoever adopted it; it never sleeps on. A
  // killed process dies a moment after the kill, so its state is watched.
  const std::string helper = contentOf(folder_ / "helper");
  if (helper.empty()) return;
  const std::string statPath = "/proc/" + std::to_string(std::atoi(helper.c_str())) + "/stat";
  std::string stat;
  EXPECT_TRUE(eventually([&] {
    stat = contentOf(statPath);
    return stat.empty() || stat[stat.rfind(')') + 2] == 'Z';
  })) << stat;
}

TEST_F(PdfPrinter, TheBrowserIsFoundOnPathOrGiven) {
  const std::string fake = browser("chromium", kPrinting);
  const char* path = std::getenv("PATH");
  const std::string saved = path ? path : "";
  setenv("PATH", folder_.c_str(), 1);
  const auto found = findBrowser("");
  setenv("PATH", (folder_ / "tmp").c_str(), 1);
  const auto none = findBrowser("");
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(found, fake);
  EXPECT_EQ(none, std::nullopt);
  EXPECT_EQ(findBrowser(fake), fake);
  EXPECT_EQ(findBrowser((folder_ / "no-such-browser").string()), std::nullopt);
  EXPECT_EQ(findBrowser("sh").value_or("").ends_with("/sh"), true);
}

}  // namespace
}  // namespace fixlog::exporter
