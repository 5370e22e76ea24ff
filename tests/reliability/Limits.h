#pragma once
// Runs part of a test as an unprivileged user (permission bits stop no write
// for root) or under a resource limit, without the rest of the test being
// hit: in a child process (RunInChild), or in this process with the limits
// lifted again afterwards (RunLimited). Qt tests use the second: a forked
// child of a Qt program can hang on the locks of threads that it does not
// have, as soon as it paints.

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <vector>

struct TLimits {
  bool Unprivileged = false;  // runs as the user and group 65534
  rlim_t FileSize = RLIM_INFINITY;
  rlim_t AddressSpace = RLIM_INFINITY;

  static TLimits AsNobody() { return {true}; }
  static TLimits FileSizeOf(rlim_t bytes) { return {false, bytes}; }
  static TLimits AddressSpaceOf(rlim_t bytes) {
    return {false, RLIM_INFINITY, bytes};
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
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 ||
         setuid(65534) != 0))
      _exit(NoLimits);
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

// The action's own result. Root keeps its saved ids while it runs as 65534,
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
  if ((!drop ||
       (setgroups(0, nullptr) == 0 && setresgid(65534, 65534, 0) == 0 &&
        setresuid(65534, 65534, 0) == 0)) &&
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
