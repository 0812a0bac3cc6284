#pragma once
// Runs a piece of a test in a child process whose system calls pass through
// a seccomp filter: a rule can fail a call with an errno or kill the child
// when the call (or one of its arguments) is what the rule names. This shows
// what the code asks of the kernel, and how it copes with failures that no
// real file system produces on demand.

#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vqx::platform::testing {

struct SeccompRule {
  long syscall = -1;
  // When set, the rule applies only when the low 32 bits of argument `index`
  // equal (or, with `differs`, do not equal) `value`.
  struct Argument {
    unsigned index = 0;
    uint32_t value = 0;
    bool differs = false;
  };
  std::optional<Argument> argument;
  uint32_t action = SECCOMP_RET_KILL_PROCESS;  // or SECCOMP_RET_ERRNO | errno
};

// The child's exit code when this kernel offers no seccomp filters.
inline constexpr int kNoSeccomp = 77;

// A child that has not ended after this long is killed (SIGALRM): a test
// whose code waits for something the filter never lets happen fails in
// seconds instead of holding the suite until CTest's own time-out.
inline constexpr unsigned kChildSeconds = 20;

// Forks; the child runs `prepare` (when given; a non-zero result ends the
// child with it), installs the rules, and exits with what `body` returns.
// Returns the child's wait status.
inline int RunUnderSeccomp(const std::vector<SeccompRule>& rules,
                           const std::function<int()>& prepare,
                           const std::function<int()>& body) {
#if defined(__x86_64__)
  constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
  constexpr uint32_t kArch = 0;
#endif
  std::vector<sock_filter> program;
  auto load = [&](uint32_t offset) {
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset));
  };
  load(offsetof(seccomp_data, arch));
  program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0));
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  for (const SeccompRule& rule : rules) {
    load(offsetof(seccomp_data, nr));
    if (!rule.argument) {
      program.push_back(
          BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(rule.syscall), 0, 1));
    } else {
      program.push_back(
          BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(rule.syscall), 0, 3));
      // Little-endian: the low half of the 64-bit argument comes first.
      load(static_cast<uint32_t>(offsetof(seccomp_data, args) + 8 * rule.argument->index));
      const uint8_t onEqual = rule.argument->differs ? 1 : 0;  // 1 skips the action
      program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, rule.argument->value, onEqual,
                                 static_cast<uint8_t>(1 - onEqual)));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, rule.action));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));

  const pid_t child = fork();
  if (child == 0) {
    alarm(kChildSeconds);
    if (prepare) {
      const int prepared = prepare();
      if (prepared != 0) _exit(prepared);
    }
    sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    if (kArch == 0 || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
      _exit(kNoSeccomp);
    }
    // _exit: the child must not run the parent's exit handlers (or tests).
    _exit(body());
  }
  int status = 0;
  if (child < 0) return -1;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

inline int RunUnderSeccomp(const std::vector<SeccompRule>& rules,
                           const std::function<int()>& body) {
  return RunUnderSeccomp(rules, nullptr, body);
}

inline bool ExitedWith(int status, int code) {
  return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

}  // namespace vqx::platform::testing
