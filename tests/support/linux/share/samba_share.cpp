/*
 * Runs a private smbd on the loopback address and, when asked, an smbnetfs mount of its one share,
 * all under a temporary directory. Start calls StartServer, which writes smb.conf, registers the
 * user with smbpasswd, launches smbd and polls its port; Start then writes the client's
 * configuration, mounts, and polls the share's folder. The chosen port is kept in port_, from
 * which ClientPath builds its path, so that path means something only after Start. The steps that
 * report a failure leave its reason in why_.
 */
#include "tests/support/linux/share/samba_share.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/linux/process.h"

namespace platform::testing {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char kShare[] = "ledger";
constexpr const char kPassword[] = "recdrop-test-1";

// A port of 127.0.0.1 that no one listens on now.
int FreePort() {
  // Close-on-exec keeps the socket out of programs started meanwhile.
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return 0;
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  // The port in addr is still 0, which asks the kernel to pick a free one; getsockname reads back
  // its choice. If either call fails the result is 0.
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  close(s);
  return port;
}

// A completed connect is the proof; the connection is dropped at once, with no SMB exchange.
bool Listens(int port) {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok =
      connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(s);
  return ok;
}

// The effective user: smbpasswd, smbnetfs.conf and the stations must all name the same account.
std::string UserName() {
  const passwd* pw = getpwuid(geteuid());
  return pw != nullptr ? pw->pw_name : "root";
}

// The temporary stream is destroyed at the end of its statement, so the text is flushed and closed
// before chmod. A file already there is overwritten, as smb.conf is on a second attempt.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
  chmod(path.c_str(), 0600);
}

}  // namespace

std::string SambaServerUnavailable() {
  if (!IsRoot())
    return "the Samba tests need root: smbd serves each user as that user";
  for (const char* program : {"smbd", "smbpasswd"}) {
    if (FindProgram(program).empty())
      return std::string(program) +
             " is not installed (Debian packages samba, samba-common-bin)";
  }
  return "";
}

std::string SambaShareUnavailable() {
  std::string missing = SambaServerUnavailable();
  if (!missing.empty()) return missing;
  if (FindProgram("smbnetfs").empty())
    return "smbnetfs is not installed (Debian package smbnetfs)";
  return FuseUnavailable();
}

const char* SambaShare::ShareName() { return kShare; }

std::string SambaShare::User() { return UserName(); }

const char* SambaShare::Password() { return kPassword; }

SambaShare::~SambaShare() { Stop(); }

// The client goes first because its mount depends on the server to answer. The destructor calls
// this before any member is destroyed, so dir_ outlasts both programs.
void SambaShare::Stop() {
  client_.Unmount();
  server_.Stop();
}

// Start may call this several times over the same directory: folders already there are left as
// they are, the port is picked anew, smb.conf is rewritten, and smbpasswd -a on a known user just
// sets the password again.
bool SambaShare::StartServer(const SambaOptions& options) {
  const std::string& d = dir_.path();
  for (const char* sub : {"lock", "state", "cache", "private", "pid",
                          "ncalrpc", "log", "share"}) {
    std::filesystem::create_directory(dir_.Path(sub));
  }
  // The umask may have narrowed the new folder's mode; chmod sets it outright, so that whichever
  // user smbd acts as can write there.
  chmod(dir_.Path("share").c_str(), 0777);
  port_ = FreePort();
  const std::string conf = dir_.Path("smb.conf");
  // The state, lock and password paths all lie under d, apart from any Samba set up on the
  // machine. The kernel oplocks line comes last so that it falls in the share's section, not in
  // [global].
  WriteText(conf,
            "[global]\n"
            "  server role = standalone server\n"
            "  workgroup = RECDROP\n"
            "  netbios name = RECDROPTEST\n"
            "  interfaces = 127.0.0.1\n"
            "  bind interfaces only = yes\n"
            "  smb ports = " + std::to_string(port_) + "\n"
            "  disable netbios = yes\n"
            "  lock directory = " + d + "/lock\n"
            "  state directory = " + d + "/state\n"
            "  cache directory = " + d + "/cache\n"
            "  private dir = " + d + "/private\n"
            "  pid directory = " + d + "/pid\n"
            "  ncalrpc dir = " + d + "/ncalrpc\n"
            "  log file = " + d + "/log/smbd.log\n"
            "  passdb backend = tdbsam:" + d + "/private/passdb.tdb\n"
            "  rpc start on demand helpers = no\n"
            "  load printers = no\n"
            "  printing = bsd\n"
            "  printcap name = /dev/null\n"
            "  disable spoolss = yes\n"
            "  map to guest = never\n"
            "[" + kShare + "]\n"
            "  path = " + d + "/share\n"
            "  read only = no\n"
            "  strict locking = yes\n"
            "  posix locking = yes\n" +
            std::string(options.kernel_oplocks ? "  kernel oplocks = yes\n" : ""));
  ProcessOptions input;
  input.input_pipe = true;
  Process passwd;
  if (!passwd.Start(FindProgram("smbpasswd"), {"-c", conf, "-s", "-a", UserName()}, input)) {
    why_ = "smbpasswd could not be started";
    return false;
  }
  // With -s smbpasswd reads from standard input, the new password and then its repetition, hence
  // the two lines.
  passwd.Write(std::string(kPassword) + "\n" + kPassword + "\n");
  passwd.CloseInput();
  const ProcessResult added = passwd.Wait(30000);
  if (added.exit_code != 0) {
    why_ = "smbpasswd -a failed: " + added.out + added.err;
    return false;
  }
  const std::string log = dir_.Path("log/smbd.out");
  // In the foreground smbd stays the process that server_ started, so Running() below can tell
  // when it has died.
  if (!server_.Start(FindProgram("smbd"),
                     {"--foreground", "--no-process-group", "--debug-stdout",
                      "--debuglevel=1", "--configfile=" + conf},
                     log)) {
    why_ = "smbd could not be started";
    return false;
  }
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  // Three ways out: the port answers, smbd has ended, or 30 seconds have passed. Checking
  // Running() spares the full wait when smbd quits early, for instance because its port was taken.
  while (!Listens(port_)) {
    if (!server_.Running() || Clock::now() >= deadline) {
      why_ = "smbd did not listen on 127.0.0.1:" + std::to_string(port_) +
             ":\n" + LogTail(log);
      // Ends an smbd that is running but silent, before the next attempt starts another.
      server_.Stop();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

MountOutcome SambaShare::Start(const SambaOptions& options) {
  why_.clear();
  // Another program may take the port between the look and smbd's start.
  bool started = false;
  for (int attempt = 0; attempt < 3 && !started; ++attempt)
    started = StartServer(options);
  if (!started) return MountOutcome::kFailed;
  // Without a client kMounted means only that the server listens.
  if (!options.mount_client) return MountOutcome::kMounted;

  // libsmbclient reads the client's smb.conf from $HOME/.smb, smbnetfs its
  // own configuration (the user and password to log in with) beside it.
  const std::string home = dir_.Path("client");
  std::filesystem::create_directories(home + "/.smb");
  std::filesystem::create_directory(dir_.Path("mnt"));
  WriteText(home + "/.smb/smb.conf",
            "[global]\n"
            "  client min protocol = SMB2_10\n"
            "  disable netbios = yes\n");
  WriteText(home + "/.smb/smbnetfs.conf",
            "auth \"" + UserName() + "\" \"" + kPassword + "\"\n"
            "smb_query_browsers \"false\"\n");
  // A read the server refuses fails at once, not after the client's own
  // retries (2 by default, seconds apart).
  const MountOutcome mounted = client_.Mount(
      FindProgram("smbnetfs"),
      {dir_.Path("mnt"), "-f", "-o",
       "max_retry_count=0,smb_query_browsers=false,config=" + home +
           "/.smb/smbnetfs.conf"},
      dir_.Path("mnt"), dir_.Path("log/smbnetfs.out"), {{"HOME", home}});
  // The client's outcome is passed on as it is, so the caller can tell the kinds of failure apart.
  if (mounted != MountOutcome::kMounted) {
    why_ = client_.why();
    return mounted;
  }
  // A mount in place does not yet show that smbnetfs can reach the share, so the folder itself is
  // polled. The error_code overload returns false on a failed lookup instead of throwing, which
  // keeps the loop going.
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  std::error_code error;
  while (!std::filesystem::is_directory(ClientPath(""), error)) {
    if (Clock::now() >= deadline) {
      why_ = "the share does not answer through smbnetfs at " + ClientPath("") +
             ":\n" + LogTail(dir_.Path("log/smbnetfs.out")) +
             LogTail(dir_.Path("log/smbd.out"));
      return MountOutcome::kFailed;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return MountOutcome::kMounted;
}

std::string SambaShare::ServerPath(std::string_view name) const {
  return dir_.Path("share") + "/" + std::string(name);
}

std::string SambaShare::ClientPath(std::string_view name) const {
  return dir_.Path("mnt") + "/127.0.0.1:" + std::to_string(port_) + "/" +
         kShare + "/" + std::string(name);
}

}  // namespace platform::testing
