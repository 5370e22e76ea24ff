#pragma once
// Runs part of a test as an unprivileged user (permission bits stop no write
// for root; ids need no entry in the user database) or under a resource limit,
// without the rest of the test being hit: in a child process (RunInChild), or
// in this process with the limits lifted again afterwards (RunLimited). Qt
// tests use the second: a forked child of a Qt program can hang on the locks of
// threads that it does not have, as soon as it paints.

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

struct TLimits {
  bool Unprivileged = false;  // runs as User and Group, in Groups besides
  rlim_t FileSize = RLIM_INFINITY;
  rlim_t AddressSpace = RLIM_INFINITY;
  uid_t User = 65534;
  gid_t Group = 65534;
  std::vector<gid_t> Groups;

  static TLimits AsNobody() { return AsUser(65534, 65534); }
  static TLimits AsUser(uid_t user, gid_t group,
                        std::vector<gid_t> groups = {}) {
    TLimits limits;
    limits.Unprivileged = true;
    limits.User = user;
    limits.Group = group;
    limits.Groups = std::move(groups);
    return limits;
  }
  static TLimits FileSizeOf(rlim_t bytes) {
    TLimits limits;
    limits.FileSize = bytes;
    return limits;
  }
  static TLimits AddressSpaceOf(rlim_t bytes) {
    TLimits limits;
    limits.AddressSpace = bytes;
    return limits;
  }
};

// Codes that the actions keep below: the limits could not be set, or the
// action raised an exception.
constexpr int NoLimits = 90;
constexpr int Raised = 98;

inline bool LowerLimit(int resource, rlim_t value) {
  rlimit limit;
  if (getrlimit(resource, &limit) != 0) return false;
  limit.rlim_cur = value;
  return value == RLIM_INFINITY || setrlimit(resource, &limit) == 0;
}

inline int RunAction(const std::function<int()>& action) {
  try {
    return action();
  } catch (...) {
    return Raised;
  }
}

// The action's own result, or 100 + the signal that ended the child. The
// child leaves with _exit, so no destructor of the parent's objects runs
// twice.
inline int RunInChild(const std::function<int()>& action, TLimits limits = {}) {
  pid_t pid = fork();
  if (pid == 0) {
    if (limits.Unprivileged && getuid() == 0 &&
        (setgroups(limits.Groups.size(), limits.Groups.data()) != 0 ||
         setgid(limits.Group) != 0 || setuid(limits.User) != 0))
      _exit(NoLimits);
    // As the program does at start-up: past the limit a write fails.
    if (limits.FileSize != RLIM_INFINITY) signal(SIGXFSZ, SIG_IGN);
    if (!LowerLimit(RLIMIT_FSIZE, limits.FileSize) ||
        !LowerLimit(RLIMIT_AS, limits.AddressSpace))
      _exit(NoLimits);
    _exit(RunAction(action));
  }
  if (pid < 0) return NoLimits;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// The action's own result. Root keeps its saved ids while it runs as another,
// so that it can take its own back afterwards; the real ids change too, so
// that access() answers for the unprivileged user.
inline int RunLimited(const std::function<int()>& action, TLimits limits) {
  rlimit fileSize, addressSpace;
  getrlimit(RLIMIT_FSIZE, &fileSize);
  getrlimit(RLIMIT_AS, &addressSpace);
  std::vector<gid_t> groups(static_cast<size_t>(getgroups(0, nullptr)));
  getgroups(static_cast<int>(groups.size()), groups.data());
  const bool drop = limits.Unprivileged && getuid() == 0;
  int code = NoLimits;
  if ((!drop || (setgroups(limits.Groups.size(), limits.Groups.data()) == 0 &&
                 setresgid(limits.Group, limits.Group, 0) == 0 &&
                 setresuid(limits.User, limits.User, 0) == 0)) &&
      LowerLimit(RLIMIT_FSIZE, limits.FileSize) &&
      LowerLimit(RLIMIT_AS, limits.AddressSpace))
    code = RunAction(action);
  setrlimit(RLIMIT_FSIZE, &fileSize);
  setrlimit(RLIMIT_AS, &addressSpace);
  if (drop && (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0 ||
               setgroups(groups.size(), groups.data()) != 0))
    code = NoLimits;
  return code;
}

// Virtual memory that the process has mapped now: an address-space limit a
// little above it leaves that much room.
inline size_t VirtualBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmSize:") {
      size_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
    status.ignore(1 << 16, '\n');
  }
  return 0;
}
