/*
 * Writes the two starting settings files into the working directory as a pair, and finds the
 * samples installed beside the program. The run first looks for either name and stops if one is
 * taken, then gathers the receiver path and zone offset, builds both texts and creates the files
 * one after the other. createNew leaves the cause of a failure in errno, which the caller prints.
 */
#include "linux_backends/first_settings_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "config/first_settings.h"
#include "state/exit_status.h"
#include "state/text_ops.h"

namespace fixlog {

namespace {

constexpr const char* kByIdDirectory = "/dev/serial/by-id";

// The receivers plugged in, by their names that stay the same in any socket.
std::string firstReceiverById() {
  std::vector<std::string> names;
  if (DIR* directory = ::opendir(kByIdDirectory)) {
    while (const dirent* entry = ::readdir(directory)) {
      if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    }
    ::closedir(directory);
  }
  if (names.empty()) return "";
  // readdir promises no order; sorting makes the choice the same on each run with the same
  // receivers.
  std::sort(names.begin(), names.end());
  return std::string(kByIdDirectory) + "/" + names.front();
}

long zoneOffsetSeconds() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Seconds east of UTC, with any daylight saving in force now: 7200 for UTC+2. A failed
  // conversion gives 0.
  return ::localtime_r(&now, &local) ? local.tm_gmtoff : 0;
}

bool exists(const char* name) {
  struct stat status {};
  // lstat counts a dangling link as present, and an error other than ENOENT counts as present too,
  // so doubt stops the writing.
  return ::lstat(name, &status) == 0 || errno != ENOENT;
}

// Creates `name` new with `text`; false with errno set when it cannot.
bool createNew(const char* name, const std::string& text) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // Saved first, since close and unlink may change the errno the caller prints. The partial
      // file is removed so that it does not block the next run.
      const int error = errno;
      ::close(fd);
      ::unlink(name);
      errno = error;
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int error = errno;
    ::unlink(name);
    errno = error;
    return false;
  }
  return true;
}

}  // namespace

int writeFirstSettings(std::ostream& out, std::ostream& err) {
  static constexpr const char* kFiles[] = {"FIXLOG.CFG", "FIXLOG.DEV"};
  std::vector<std::string> there;
  for (const char* name : kFiles) {
    if (exists(name)) there.emplace_back(name);
  }
  if (!there.empty()) {
    err << "fixlog: " << (there.size() == 2 ? "FIXLOG.CFG and FIXLOG.DEV are" : there[0] + " is")
        << " here already: nothing written (remove or rename "
        << (there.size() == 2 ? "them" : "it") << " first)\n";
    return exit_status::kBadSettings;
  }
  const std::string byId = firstReceiverById();
  const std::string device = byId.empty() ? "/dev/ttyUSB0" : byId;
  const std::string offset = hourOffsetText(zoneOffsetSeconds());
  const std::string texts[] = {firstConfigText(offset), firstDeviceText(device)};
  for (size_t i = 0; i < 2; ++i) {
    if (!createNew(kFiles[i], texts[i])) {
      err << "fixlog: cannot write " << kFiles[i] << ": " << std::strerror(errno) << "\n";
      // Both or neither: a lone FIXLOG.CFG would make the next run refuse to write.
      if (i == 1) ::unlink(kFiles[0]);
      return exit_status::kBadSettings;
    }
  }
  out << "Wrote FIXLOG.CFG and FIXLOG.DEV. Check before the first recording:\n"
      << "  FIXLOG.DEV  COM1 = " << text::withControlsEscaped(device, 200)
      << (byId.empty() ? "   (no receiver plugged in: ls -l /dev/serial/by-id/)\n"
                       : "   (the receiver plugged in now)\n")
      << "  FIXLOG.CFG  line 9: 4800, the receiver's speed in bits per second\n"
      << "              line 21: " << offset
      << ", the hours added to UTC for local time (this machine's zone)\n"
      << "Then run fixlog here. FIXLOG.TXT and man fixlog explain every setting.\n";
  return exit_status::kEnded;
}

std::string installedSamplesDirectory() {
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "";
  // readlink adds no terminating NUL, so the length bounds the string. /usr/local/bin/fixlog is
  // cut to /usr/local/bin, then /usr/local, giving /usr/local/share/doc/fixlog.
  std::string bin(self, static_cast<size_t>(length));
  bin.erase(bin.rfind('/'));
  const size_t up = bin.rfind('/');
  if (up == std::string::npos) return "";
  const std::string samples = bin.substr(0, up) + "/share/doc/fixlog";
  return ::access((samples + "/FIXLOG.CFG").c_str(), R_OK) == 0 ? samples : "";
}

}  // namespace fixlog
