/*
 * Runs real child processes: rsvg-convert for the successful cases, and a missing program and
 * "false" for the failures. The first two tests therefore need rsvg-convert on the PATH.
 */
#include "png_renderer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fixlog::exporter {
namespace {

const char* const kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">)"
                         R"(<rect width="20" height="10" fill="red"/></svg>)";

// The process id keeps test runs going on at the same time from using each other's files.
std::string temporaryPath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string(name) + "-" + std::to_string(getpid()) + ".png"))
      .string();
}

TEST(PngRenderer, RsvgConvertWritesThePng) {
  const std::string path = temporaryPath("fixlog-export-render");
  ASSERT_EQ(renderPng(kSvg, path), std::nullopt);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Removed before the checks on its content, so a failed check leaves no file behind.
  std::filesystem::remove(path);
  // 8 bytes of signature, 4 of chunk length, 4 of chunk type, then 4 each of width and height make
  // 24, the least needed for the checks below.
  ASSERT_GE(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\0\x14\0\0\0\x0a", 8));  // 20 x 10
}

// A relative output path that starts with "-" is a file, never an option of
// the renderer's.
TEST(PngRenderer, AnOutputPathThatLooksLikeAnOptionIsAFile) {
  const std::filesystem::path directory = temporaryPath("fixlog-export-dash");
  std::filesystem::create_directory(directory);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  const auto help = renderPng(kSvg, "--help");
  const auto zoom = renderPng(kSvg, "-x.png");
  // The current directory belongs to the whole process, so it is restored before the results are
  // checked.
  std::filesystem::current_path(before);
  EXPECT_EQ(help, std::nullopt);
  EXPECT_EQ(zoom, std::nullopt);
  std::error_code error;
  EXPECT_TRUE(std::filesystem::is_regular_file(directory / "--help", error));
  EXPECT_TRUE(std::filesystem::is_regular_file(directory / "-x.png", error));
  std::filesystem::remove_all(directory);
}

TEST(PngRenderer, FailuresAreReported) {
  const auto missing = renderPng(kSvg, temporaryPath("x"), "fixlog-no-such-renderer");
  ASSERT_TRUE(missing.has_value());
  // A missing program may show up as a spawn error or as exit status 127, so only the beginning
  // common to both texts is compared.
  EXPECT_NE(missing->find("cannot run fixlog-no-such-renderer"), std::string::npos) << *missing;
  // A renderer that fails, and one that reads nothing: the SVG write may
  // meet a closed pipe, which must not end the program.
  const auto failed = renderPng(kSvg, temporaryPath("x"), "false");
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(*failed, "false failed with exit status 1");
  // One mebibyte is more than a Linux pipe holds by default, so the write cannot finish against a
  // child that reads nothing.
  EXPECT_FALSE(renderPng(std::string(1 << 20, ' '), temporaryPath("x"), "false") == std::nullopt);
}

}  // namespace
}  // namespace fixlog::exporter
