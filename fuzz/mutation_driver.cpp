// A small stand-in for libFuzzer where no clang can build the code under test (Debian's
// clang 14 cannot read g++ 12's <expected>). It links with one fuzz target and feeds
// LLVMFuzzerTestOneInput every seed, then mutations of them, until a run count or a
// time is reached; the sanitizers of the build catch what goes wrong. The code under
// test is built with -fsanitize-coverage=trace-pc, so inputs that reach new code join
// the corpus and are mutated further.
//
// Flags, as libFuzzer spells them: -runs=N, -max_total_time=SECONDS, -seed=N,
// -max_len=BYTES, -timeout=SECONDS (one input), -dict=FILE, -artifact_prefix=PATH.
// Other arguments are seed folders or files; given only files, each is run once
// (replaying a crash). A failing input is written to <artifact_prefix>crash-<hash>.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

// g++ links UBSan as a runtime of its own, whose death callback the one above does not
// set: its findings abort instead, which the SIGABRT handler below sees.
extern "C" const char* __ubsan_default_options() {
  return "abort_on_error=1:halt_on_error=1:print_stacktrace=1";
}

namespace {

using Clock = std::chrono::steady_clock;

// ---- coverage -------------------------------------------------------------------

constexpr std::size_t kMapSize = 1 << 16;
std::uint8_t g_hits[kMapSize];
std::uintptr_t g_previous = 0;

}  // namespace

// Called by g++ at every basic block of code built with -fsanitize-coverage=trace-pc.
// Pairs of consecutive blocks stand for edges, as AFL counts them.
extern "C" void __sanitizer_cov_trace_pc() {
  auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  std::uintptr_t block = (pc * 0x9E3779B97F4A7C15ull) >> 48;
  std::uint8_t& hit = g_hits[(block ^ g_previous) & (kMapSize - 1)];
  if (hit != 255) ++hit;
  g_previous = block >> 1;
}

namespace {

// Hit counts in AFL's buckets: reaching an edge 1, 2, 3, 4-7, 8-15, ... times counts
// as new behaviour, not every change of a loop count.
std::uint8_t bucket(std::uint8_t count) {
  if (count <= 3) return count == 0 ? 0 : static_cast<std::uint8_t>(1u << (count - 1));
  if (count < 8) return 8;
  if (count < 16) return 16;
  if (count < 32) return 32;
  if (count < 128) return 64;
  return 128;
}

struct Coverage {
  std::vector<std::uint8_t> seen = std::vector<std::uint8_t>(kMapSize, 0);
  std::size_t edges = 0;

  // Folds the last run's hits in; true when they reached anything new.
  bool take_run() {
    bool fresh = false;
    for (std::size_t i = 0; i < kMapSize; ++i) {
      if (i % 8 == 0) {
        std::uint64_t word;
        std::memcpy(&word, g_hits + i, sizeof word);
        if (word == 0) {
          i += 7;
          continue;
        }
      }
      if (!g_hits[i]) continue;
      std::uint8_t b = bucket(g_hits[i]);
      if ((seen[i] | b) != seen[i]) {
        if (!seen[i]) ++edges;
        seen[i] |= b;
        fresh = true;
      }
      g_hits[i] = 0;
    }
    g_previous = 0;
    return fresh;
  }
};

// ---- the input being run, for the crash report -----------------------------------

std::string g_artifact_prefix = "./";
const std::string* g_current = nullptr;
std::atomic<long long> g_run_started_ms{0};  // 0: no input running

std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Only async-signal-safe calls: it runs from a signal handler too.
void write_artifact() {
  static std::atomic<bool> written{false};
  if (!g_current || written.exchange(true)) return;
  char name[4096];
  std::size_t n = std::min(g_artifact_prefix.size(), sizeof name - 32);
  std::memcpy(name, g_artifact_prefix.data(), n);
  const char* tag = "crash-";
  for (const char* t = tag; *t; ++t) name[n++] = *t;
  std::uint64_t h = fnv1a(*g_current);
  for (int shift = 60; shift >= 0; shift -= 4) name[n++] = "0123456789abcdef"[(h >> shift) & 15];
  name[n] = '\0';
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    std::size_t done = 0;
    while (done < g_current->size()) {
      ssize_t w = ::write(fd, g_current->data() + done, g_current->size() - done);
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    ::close(fd);
  }
  const char msg[] = "\nfuzz: the failing input was written to ";
  (void)!::write(2, msg, sizeof msg - 1);
  (void)!::write(2, name, n);
  (void)!::write(2, "\n", 1);
}

void on_fatal_signal(int sig) {
  write_artifact();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// ---- options and inputs ----------------------------------------------------------

struct Options {
  long long runs = -1;        // -1: no limit
  long long max_seconds = 0;  // 0: no limit
  std::uint64_t seed = 0;
  std::size_t max_len = 4096;
  long long timeout_seconds = 20;
  std::string dict;
  std::vector<std::string> paths;
};

bool flag_value(const std::string& arg, const char* name, std::string& value) {
  std::string prefix = std::string("-") + name + "=";
  if (arg.rfind(prefix, 0) != 0) return false;
  value = arg.substr(prefix.size());
  return true;
}

Options parse_options(int argc, char** argv) {
  Options o;
  o.seed = static_cast<std::uint64_t>(Clock::now().time_since_epoch().count());
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i], v;
    if (flag_value(a, "runs", v))
      o.runs = std::stoll(v);
    else if (flag_value(a, "max_total_time", v))
      o.max_seconds = std::stoll(v);
    else if (flag_value(a, "seed", v))
      o.seed = std::stoull(v);
    else if (flag_value(a, "max_len", v))
      o.max_len = std::stoull(v);
    else if (flag_value(a, "timeout", v))
      o.timeout_seconds = std::stoll(v);
    else if (flag_value(a, "dict", v))
      o.dict = v;
    else if (flag_value(a, "artifact_prefix", v))
      g_artifact_prefix = v;
    else if (a.size() > 1 && a[0] == '-')
      std::fprintf(stderr, "fuzz: ignoring %s\n", a.c_str());
    else
      o.paths.push_back(a);
  }
  return o;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool is_dir(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The regular files of a folder, by name, so a run is repeatable.
std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string path = dir + "/" + e->d_name;
      struct stat st {};
      if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(path);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// libFuzzer's dictionary form: one "token" per line (name="token" also), with \\, \"
// and \xNN escapes; "#" starts a comment.
std::vector<std::string> read_dictionary(const std::string& path) {
  std::vector<std::string> tokens;
  std::istringstream lines(read_file(path));
  std::string line;
  while (std::getline(lines, line)) {
    auto open = line.find('"');
    auto close = line.rfind('"');
    if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
    std::string token;
    for (std::size_t i = open + 1; i < close; ++i) {
      if (line[i] == '\\' && i + 1 < close) {
        char e = line[++i];
        if (e == 'x' && i + 2 < close) {
          token += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          token += e;
        }
      } else {
        token += line[i];
      }
    }
    tokens.push_back(token);
  }
  return tokens;
}

// ---- mutations -------------------------------------------------------------------

class Mutator {
 public:
  Mutator(std::uint64_t seed, std::size_t max_len, std::vector<std::string> dict)
      : rng_(seed), max_len_(max_len), dict_(std::move(dict)) {}

  std::size_t below(std::size_t n) { return n == 0 ? 0 : rng_() % n; }

  // One to eight stacked changes of `input`; `other` is another corpus entry to splice.
  std::string mutate(std::string input, const std::string& other) {
    std::size_t count = std::size_t{1} << below(4);
    for (std::size_t i = 0; i < count; ++i) change(input, other);
    if (input.size() > max_len_) input.resize(max_len_);
    return input;
  }

 private:
  void change(std::string& s, const std::string& other) {
    static const char* const kNumbers[] = {"0",
                                           "-1",
                                           "1",
                                           "255",
                                           "256",
                                           "65535",
                                           "65536",
                                           "2147483648",
                                           "4294967296",
                                           "9223372036854775808",
                                           "18446744073709551616",
                                           "1e309",
                                           "0x7f",
                                           "077"};
    static const unsigned char kBytes[] = {0,   1,    0x7f, 0x80, 0xff, ' ', '\t', '\n', '\r',
                                           '"', '\\', '/',  '.',  ':',  '[', ']',  '{',  '}',
                                           '*', '?',  '%',  '0',  '9',  'z', 0xc3, 0xe2, 0xf0};
    switch (below(10)) {
      case 0:
        if (!s.empty()) s[below(s.size())] ^= static_cast<char>(1u << below(8));
        break;
      case 1:
        if (!s.empty()) s[below(s.size())] = static_cast<char>(below(256));
        break;
      case 2:
        if (!s.empty()) s[below(s.size())] = static_cast<char>(kBytes[below(sizeof kBytes)]);
        break;
      case 3: {
        std::size_t n = 1 + below(4);
        std::string bytes;
        for (std::size_t i = 0; i < n; ++i)
          bytes += below(2) ? static_cast<char>(below(256))
                            : static_cast<char>(kBytes[below(sizeof kBytes)]);
        s.insert(below(s.size() + 1), bytes);
        break;
      }
      case 4:
        if (!s.empty()) {
          std::size_t at = below(s.size());
          s.erase(at, 1 + below(std::min<std::size_t>(s.size() - at, 16)));
        }
        break;
      case 5:
        if (!s.empty()) {
          std::size_t at = below(s.size());
          std::string piece = s.substr(at, 1 + below(std::min<std::size_t>(s.size() - at, 64)));
          s.insert(below(s.size() + 1), piece);
        }
        break;
      case 6:
      case 7:
        if (!dict_.empty()) {
          const std::string& token = dict_[below(dict_.size())];
          std::size_t at = below(s.size() + 1);
          if (below(2) || at == s.size())
            s.insert(at, token);
          else
            s.replace(at, std::min(token.size(), s.size() - at), token);
          break;
        }
        [[fallthrough]];
      case 8:
        s.insert(below(s.size() + 1), kNumbers[below(std::size(kNumbers))]);
        break;
      default:
        if (!other.empty()) {
          std::size_t keep = below(s.size() + 1);
          std::size_t from = below(other.size());
          s = s.substr(0, keep) + other.substr(from);
        }
        break;
    }
  }

  std::mt19937_64 rng_;
  std::size_t max_len_;
  std::vector<std::string> dict_;
};

// ---- running -----------------------------------------------------------------------

long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
      .count();
}

void run_one(const std::string& input) {
  g_current = &input;
  g_run_started_ms = now_ms();
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  g_run_started_ms = 0;
  g_current = nullptr;
}

// An input that runs longer than the time-out is a finding too (a hang).
void start_watchdog(long long timeout_seconds) {
  std::thread([timeout_seconds] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      long long started = g_run_started_ms;
      if (started != 0 && now_ms() - started > timeout_seconds * 1000) {
        std::fprintf(stderr, "fuzz: one input ran longer than %lld s\n", timeout_seconds);
        write_artifact();
        std::_Exit(70);
      }
    }
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parse_options(argc, argv);
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(write_artifact);
  for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(sig, on_fatal_signal);
  start_watchdog(options.timeout_seconds);

  std::vector<std::string> corpus;
  bool any_dir = false;
  for (const auto& p : options.paths) {
    if (is_dir(p)) {
      any_dir = true;
      for (const auto& f : files_in(p)) corpus.push_back(read_file(f));
    } else {
      corpus.push_back(read_file(p));
    }
  }
  if (!options.paths.empty() && !any_dir) {
    for (const auto& input : corpus) run_one(input);
    std::fprintf(stderr, "fuzz: %zu input(s) ran without a finding\n", corpus.size());
    return 0;
  }

  std::fprintf(stderr, "fuzz: seed %llu, %zu seed input(s)\n",
               static_cast<unsigned long long>(options.seed), corpus.size());
  Coverage coverage;
  const auto start = Clock::now();
  long long runs = 0;
  auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  auto done = [&] {
    if (options.runs >= 0 && runs >= options.runs) return true;
    return options.max_seconds > 0 && elapsed() >= static_cast<double>(options.max_seconds);
  };

  // The seeds first, then the empty input, then mutations.
  std::vector<std::string> queue = corpus;
  corpus.clear();
  queue.emplace_back();
  for (auto& input : queue) {
    if (done()) break;
    run_one(input);
    ++runs;
    if (coverage.take_run() || corpus.empty()) corpus.push_back(std::move(input));
  }
  std::vector<std::string> dict;
  if (!options.dict.empty()) dict = read_dictionary(options.dict);
  Mutator mutator(options.seed, options.max_len, std::move(dict));
  while (!done()) {
    const std::string& base = corpus[mutator.below(corpus.size())];
    const std::string& other = corpus[mutator.below(corpus.size())];
    std::string input = mutator.mutate(base, other);
    run_one(input);
    ++runs;
    if (coverage.take_run()) corpus.push_back(std::move(input));
  }
  std::fprintf(stderr, "fuzz: done %lld runs in %.1f s; %zu edges, corpus of %zu inputs\n", runs,
               elapsed(), coverage.edges, corpus.size());
  return 0;
}
