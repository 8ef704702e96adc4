/*
 * Feeds the SVG through a pipe to the standard input of a child process, then turns the child's
 * exit into nothing or an error text. The order matters: the child is started before any writing,
 * our read end is closed before the SVG is sent, and our write end is closed before waiting, or
 * the two processes could block each other.
 */
#include "png_renderer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace fixlog::exporter {
namespace {

// Closes a descriptor once, on every way out.
struct Descriptor {
  int fd = -1;
  ~Descriptor() { reset(); }
  void reset() {
    // Resetting to -1 lets renderPng close an end early without the destructor closing it again,
    // when the number might already belong to another file.
    if (fd >= 0) close(fd);
    fd = -1;
  }
};

// A pipe may take only part of the data at a time, so writing resumes at the first unsent byte. An
// interrupted call is repeated; other failures give false.
bool writeAll(int fd, const std::string& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<std::string> renderPng(const std::string& svg, const std::string& outputPath,
                                     const std::string& program) {
  int ends[2];
  // Close-on-exec keeps the child from inheriting the write end, which would stop it from ever
  // seeing the end of its input. The dup2 copy on standard input does not carry the flag.
  if (pipe2(ends, O_CLOEXEC) != 0) return std::string("cannot make a pipe: ") + strerror(errno);
  Descriptor readEnd{ends[0]}, writeEnd{ends[1]};

  std::vector<std::string> arguments = {program, "--format", "png"};
  // One argument, so that a path starting with "-" is never read as an option.
  if (!outputPath.empty()) arguments.push_back("--output=" + outputPath);
  std::vector<char*> argv;
  // The pointers refer into `arguments`, so that vector must stay unchanged until the child has
  // been started.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, readEnd.fd, STDIN_FILENO);
  pid_t child = 0;
  const int spawned =
      posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return "cannot run " + program + ": " + strerror(spawned);
  readEnd.reset();

  // A child that stops reading early must not end us with SIGPIPE.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous);
  const bool sent = writeAll(writeEnd.fd, svg);
  sigaction(SIGPIPE, &previous, nullptr);
  writeEnd.reset();

  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return std::string("cannot wait for ") + program + ": " + strerror(errno);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && sent) return std::nullopt;
  if (WIFEXITED(status)) {
    // Where posix_spawn cannot report a failed exec itself, the child exits with 127 instead.
    if (WEXITSTATUS(status) == 127) return "cannot run " + program;
    return program + " failed with exit status " + std::to_string(WEXITSTATUS(status));
  }
  return program + " ended by signal " + std::to_string(WTERMSIG(status));
}

}  // namespace fixlog::exporter
