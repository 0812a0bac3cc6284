/*
 * Runs a throwaway database cluster by launching PostgreSQL's own command-line programs as child
 * processes. The constructor finds the programs, picks the owning account, makes the folder, runs
 * initdb, appends settings and starts the server; the first step that fails stores its reason in
 * problem_ and leaves running_ false. Each program goes through Run, whose captured output becomes
 * the error text. running_ records this object's own successful starts and stops; it does not
 * probe the server process.
 */
#include "postgres_server.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace vqx::testing {
namespace {

namespace fs = std::filesystem;

// Debian installs each major version's programs in a folder of its own
// (/usr/lib/postgresql/15/bin) and puts only the client wrappers on PATH;
// VQX_PG_BINDIR names another installation.
std::string FindBinDir() {
  // A set variable is final: if its folder has no executable initdb, the result is empty and the
  // installed versions are not searched.
  if (const char* dir = getenv("VQX_PG_BINDIR"); dir != nullptr && *dir != '\0') {
    return access((std::string(dir) + "/initdb").c_str(), X_OK) == 0 ? dir : "";
  }
  std::vector<std::pair<int, std::string>> found;
  std::error_code ec;
  // With the error code, a missing folder gives an empty loop instead of an exception.
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    const std::string bin = entry.path().string() + "/bin";
    if (access((bin + "/initdb").c_str(), X_OK) != 0 ||
        access((bin + "/pg_ctl").c_str(), X_OK) != 0 ||
        access((bin + "/psql").c_str(), X_OK) != 0) {
      continue;
    }
    found.emplace_back(atoi(entry.path().filename().c_str()), bin);
  }
  if (found.empty()) return "";
  // Pairs compare by number first, so 15 beats 9, which would win as text.
  return std::max_element(found.begin(), found.end())->second;
}

// Keeps letters, digits and - _ . ~ and writes other bytes as two hex digits: "/" is 0x2F, so
// "/tmp" becomes "%2Ftmp". The unsigned char keeps bytes above 127 from turning into negative
// arguments or indexes.
std::string PercentEncoded(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

PostgresServer::PostgresServer() {
  bin_ = FindBinDir();
  if (bin_.empty()) {
    // Set only where no server can be run at all. Later failures leave it false, so
    // VQX_REQUIRE_POSTGRES fails the test rather than skipping it.
    unavailable_ = true;
    problem_ = "PostgreSQL's server programs (initdb, pg_ctl, psql) are not installed "
               "(Debian package postgresql; scripts/setup.sh installs it)";
    return;
  }
  if (geteuid() == 0) {
    // The server refuses to run as root; the cluster belongs to nobody.
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) {
      unavailable_ = true;
      problem_ = "running as root, and there is no user \"nobody\" to run the server as";
      return;
    }
    as_other_user_ = true;
    owner_uid_ = nobody->pw_uid;
    owner_gid_ = nobody->pw_gid;
  } else {
    owner_uid_ = geteuid();
    owner_gid_ = getegid();
  }

  char folder[] = "/tmp/vqx-pg-XXXXXX";  // short: a socket path holds 107 bytes
  if (mkdtemp(folder) == nullptr) {
    problem_ = std::string("no temporary folder for the server: ") + strerror(errno);
    return;
  }
  root_ = folder;
  data_ = root_ + "/data";
  // mkdtemp makes the folder accessible to its creator only; without the new owner, the chdir in
  // Run would fail after the switch to nobody.
  if (as_other_user_ && chown(root_.c_str(), owner_uid_, owner_gid_) != 0) {
    problem_ = std::string("cannot give the server's folder to nobody: ") + strerror(errno);
    return;
  }

  std::string out;
  if (!Run({bin_ + "/initdb", "-D", data_, "-U", kSuperuser, "-A", "trust", "-E", "UTF8",
            "--locale=C.UTF-8", "--no-sync", "--no-instructions"},
           &out)) {
    problem_ = "initdb failed: " + out;
    return;
  }
  // Only the socket in the test's own folder, nothing on TCP; durability is
  // not what these tests are about, and fsync costs seconds on a slow disk.
  std::ofstream conf(data_ + "/postgresql.conf", std::ios::app);
  // Appended lines win, because PostgreSQL takes the last value of a repeated setting. The port
  // only forms part of the socket's file name here, so servers in different folders can share it.
  conf << "\nlisten_addresses = ''\n"
       << "unix_socket_directories = '" << root_ << "'\n"
       << "port = " << kPort << "\n"
       << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
       << "max_connections = 40\nshared_buffers = 16MB\n";
  conf.close();
  // Checked after close, so a failed final flush is noticed too.
  if (!conf) {
    problem_ = "cannot write the server's postgresql.conf";
    return;
  }
  Start();
}

PostgresServer::~PostgresServer() {
  // The server stops before its folder is deleted. Immediate mode skips the shutdown checkpoint,
  // which is no loss for data about to be removed.
  if (running_) {
    std::string out;
    (void)Run({bin_ + "/pg_ctl", "-D", data_, "-m", "immediate", "-w", "-t", "30", "stop"}, &out);
  }
  if (!root_.empty()) {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
}

std::string PostgresServer::ConnectionString(const std::string& database) const {
  return "host=" + root_ + " port=" + std::to_string(kPort) + " user=" + kSuperuser +
         " dbname=" + database + " connect_timeout=5";
}

std::string PostgresServer::ConnectionUri(const std::string& database) const {
  return "postgresql://" + std::string(kSuperuser) + "@" + PercentEncoded(root_) + ":" +
         std::to_string(kPort) + "/" + database + "?connect_timeout=5";
}

bool PostgresServer::Start() {
  if (running_) return true;
  std::string out;
  // -w waits until the server is ready, so callers can connect once this returns true. -l also
  // matters to Run: without it the server would inherit the output pipe and hold it open, and
  // Run's read loop would not end.
  if (!Run({bin_ + "/pg_ctl", "-D", data_, "-l", root_ + "/server.log", "-w", "-t", "30",
            "start"},
           &out)) {
    std::ifstream log(root_ + "/server.log");
    std::ostringstream text;
    text << log.rdbuf();
    problem_ = "pg_ctl start failed: " + out + "\nserver.log:\n" + text.str();
    return false;
  }
  running_ = true;
  return true;
}

bool PostgresServer::Stop() {
  if (!running_) return true;
  std::string out;
  // Fast mode disconnects clients instead of waiting for them. The data stays, so Start can bring
  // the same cluster back.
  if (!Run({bin_ + "/pg_ctl", "-D", data_, "-m", "fast", "-w", "-t", "30", "stop"}, &out)) {
    problem_ = "pg_ctl stop failed: " + out;
    return false;
  }
  running_ = false;
  return true;
}

bool PostgresServer::Sql(const std::string& sql, std::string* out,
                         const std::string& database) const {
  std::string text;
  // -X ignores any psqlrc, -w fails instead of prompting for a password, and -A -t print bare
  // values, so SELECT 1 yields "1" and a newline.
  const bool ok = Run({bin_ + "/psql", "-X", "-q", "-w", "-A", "-t", "-v", "ON_ERROR_STOP=1",
                       "-h", root_, "-p", std::to_string(kPort), "-U", kSuperuser, "-d",
                       database, "-c", sql},
                      &text);
  if (out != nullptr) *out = text;
  return ok;
}

bool PostgresServer::RequirePassword(const std::string& role, const std::string& password) {
  std::string quoted;
  // Doubles single quotes for the SQL literal: it's becomes it''s.
  for (const char c : password) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  std::string out;
  if (!Sql("CREATE ROLE \"" + role + "\" LOGIN PASSWORD '" + quoted + "'", &out)) {
    problem_ = "cannot create the role: " + out;
    return false;
  }
  // pg_hba.conf is read top down: the role's own line comes before initdb's
  // "local all all trust".
  const std::string hba = data_ + "/pg_hba.conf";
  std::ifstream in(hba);
  std::ostringstream old;
  old << in.rdbuf();
  // The old rules must be in memory by now, since opening with trunc empties the file.
  in.close();
  std::ofstream rewritten(hba, std::ios::trunc);
  rewritten << "local all " << role << " scram-sha-256\n" << old.str();
  rewritten.close();
  if (!rewritten) {
    problem_ = "cannot write pg_hba.conf";
    return false;
  }
  // A running server rereads pg_hba.conf only on reload; the rule then applies to new connections.
  if (!Run({bin_ + "/pg_ctl", "-D", data_, "reload"}, &out)) {
    problem_ = "pg_ctl reload failed: " + out;
    return false;
  }
  return true;
}

// Runs a PostgreSQL program as the cluster's owner, its output (both
// streams) in *out; true when it exited 0.
bool PostgresServer::Run(const std::vector<std::string>& argv, std::string* out) const {
  // The pointers borrow argv's strings. The array is built before the fork because allocating
  // memory in the child would not be async-signal-safe.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int pipe_fds[2];
  // Close-on-exec drops both original ends in the new program; the dup2 copies lack the flag and
  // survive as its stdout and stderr.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    *out = std::string("pipe: ") + strerror(errno);
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    *out = std::string("fork: ") + strerror(errno);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return false;
  }
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    dup2(pipe_fds[1], STDOUT_FILENO);
    dup2(pipe_fds[1], STDERR_FILENO);
    const int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd >= 0) dup2(null_fd, STDIN_FILENO);
    if (as_other_user_) {
      // Groups go first and the user last: after setuid the process no longer has the right to
      // change its groups.
      if (setgroups(0, nullptr) != 0 || setgid(owner_gid_) != 0 || setuid(owner_uid_) != 0) {
        _exit(126);
      }
    }
    if (chdir(root_.c_str()) != 0) _exit(126);
    execv(args[0], args.data());
    // Reached only when execv fails. _exit skips the parent's exit handlers and buffered output,
    // and the parent sees an ordinary nonzero status.
    _exit(127);
  }
  // While the parent held this end open, read would never report end of file.
  close(pipe_fds[1]);
  std::string text;
  char buffer[4096];
  for (;;) {
    // Output is drained before waitpid; a child that filled the pipe would otherwise block while
    // the parent waited for it.
    const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipe_fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  *out = text;
  // Death by a signal counts as failure, as WIFEXITED is then false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vqx::testing
