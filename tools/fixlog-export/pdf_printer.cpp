/*
 * Turns an HTML string into a PDF by running a browser as a child process and checking what it
 * leaves behind. findBrowser resolves a name to a path, which printPdf needs because its spawn
 * does no PATH search. printPdf puts the page, profile, log and PDF in one temporary directory,
 * polls until the child exits or time runs out, and only then copies the PDF out.
 */
#include "pdf_printer.h"

#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

extern char** environ;

namespace fixlog::exporter {
namespace {

bool executable(const std::string& path) {
  struct stat info {};
  // The regular-file test is needed because directories commonly pass X_OK; stat follows links, so
  // a link to a browser counts.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> onPath(const std::string& name) {
  if (name.find('/') != std::string::npos)
    return executable(name) ? std::optional(name) : std::nullopt;
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty PATH entry means the current directory: "/usr/bin::/bin" tries "./name" second.
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (executable(candidate)) return candidate;
  }
  return std::nullopt;
}

// A temporary directory, removed with all it holds when it goes.
struct TemporaryDirectory {
  std::string path;
  TemporaryDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/fixlog-export.XXXXXX";
    // mkdtemp fills in the X's in place; on failure `path` stays empty, which printPdf tests and
    // the destructor skips.
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TemporaryDirectory() {
    if (path.empty()) return;
    // FTW_DEPTH visits a directory after its contents, as remove takes only an empty one; FTW_PHYS
    // removes links without following them out of the tree.
    nftw(
        path.c_str(),
        [](const char* file, const struct stat*, int, struct FTW*) { return std::remove(file); },
        16, FTW_DEPTH | FTW_PHYS);
  }
};

bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closing flushes the buffer, so that a full disk shows in the state tested next.
  out.close();
  return static_cast<bool>(out);
}

// The browser's own last lines, for an error message.
std::string tailOf(const std::string& path) {
  std::ifstream in(path);
  std::string line, last;
  while (std::getline(in, line)) {
    if (!line.empty()) last = line;
  }
  return last.empty() ? "" : " (" + last + ")";
}

// A file URL of an absolute path: every byte but the unreserved ones and the
// slashes percent-encoded, so that a "#", "?" or "%" in TMPDIR stays a name.
std::string fileUrl(const std::string& path) {
  std::string url = "file://";
  // Unsigned, because a byte above 0x7F as a negative char is invalid for isalnum and would print
  // more than two hex digits. "#" is 0x23 and becomes "%23".
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
      url += static_cast<char>(c);
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      url += escape;
    }
  }
  return url;
}

}  // namespace

std::optional<std::string> findBrowser(const std::string& given) {
  if (!given.empty()) return onPath(given);
  for (const char* name :
       {"chromium", "chromium-browser", "google-chrome", "google-chrome-stable"}) {
    if (auto found = onPath(name)) return found;
  }
  return std::nullopt;
}

std::optional<std::string> printPdf(const std::string& html, const std::string& outputPath,
                                    const std::string& browser, int timeoutSeconds) {
  TemporaryDirectory work;
  if (work.path.empty())
    return std::string("cannot make a temporary directory: ") + strerror(errno);
  const std::string page = work.path + "/report.html", pdf = work.path + "/report.pdf";
  const std::string log = work.path + "/browser.log";
  if (!writeFile(page, html)) return "cannot write " + page + ": " + strerror(errno);

  std::vector<std::string> arguments = {browser,
                                        "--headless",
                                        "--disable-gpu",
                                        "--disable-quic",
                                        "--no-first-run",
                                        "--disable-background-networking",
                                        "--disable-component-update",
                                        "--disable-sync",
                                        "--user-data-dir=" + work.path + "/profile",
                                        "--no-pdf-header-footer",
                                        "--print-to-pdf=" + pdf};
  // Chromium refuses to run as root inside its sandbox.
  if (geteuid() == 0) arguments.push_back("--no-sandbox");
  arguments.push_back(fileUrl(page));
  // The pointers lead into the strings of `arguments`, so it must be complete by now and stay
  // unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Actions run in the order added: stdout is already the log here, so stderr joins it and tailOf
  // can quote it.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // Its own process group, so that a time-out ends its helpers as well.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group whose id is the child's pid, which lets kill(-child) reach it.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, browser.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return "cannot run " + browser + ": " + strerror(spawned);

  int status = 0;
  const timespec step{0, 100'000'000};
  // `waited` counts naps of 0.1 s, so 180 s allows 1800. The child is polled before the limit is
  // tested: one that ends during the last nap still counts as finished.
  for (int waited = 0;; ++waited) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return "cannot wait for " + browser + ": " + strerror(errno);
    if (waited >= timeoutSeconds * 10) {
      kill(-child, SIGKILL);
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return browser + " did not finish the PDF in " + std::to_string(timeoutSeconds) + " s";
    }
    nanosleep(&step, nullptr);
  }
  // The browser's helpers may outlive it for a moment; none may stay.
  kill(-child, SIGKILL);
  // The status was collected before that kill, so it still tells how the browser itself ended.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return browser + " failed" +
           (WIFEXITED(status) ? " with exit status " + std::to_string(WEXITSTATUS(status))
                              : " by signal " + std::to_string(WTERMSIG(status))) +
           tailOf(log);
  }
  std::ifstream in(pdf, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // Exit status 0 does not prove a PDF: a missing file fails the stream, an empty or different one
  // fails the signature test at offset 0.
  if (!in || bytes.str().rfind("%PDF", 0) != 0) return browser + " wrote no PDF" + tailOf(log);
  if (outputPath.empty()) {
    std::cout << bytes.str();
    std::cout.flush();
    return std::cout ? std::nullopt : std::optional<std::string>("cannot write to standard output");
  }
  // `outputPath` is first touched here, so a failed browser run leaves an older file there as it
  // was.
  if (!writeFile(outputPath, bytes.str())) {
    return outputPath + ": cannot write: " + strerror(errno);
  }
  return std::nullopt;
}

}  // namespace fixlog::exporter
