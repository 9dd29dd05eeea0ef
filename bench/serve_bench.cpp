// The configuration page's menu tree over HTTP against the same tree computed in process: a
// data set's offline root menu fetched from `hartdd serve` (GET /api/datasets/NAME/tree, one
// kept-alive connection on loopback) and engine::MenuTree of the same menu of the same data set
// loaded into an engine of this process. Goal: HTTP / in process <= 1.5, each side its fastest
// single request or tree in wall-clock time (the server works in another process, and on a
// shared machine the time another process takes the core from either side is not theirs).
//   ktr_serve_bench [--hartdd=PATH] [Google Benchmark flags]
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/refresh.h"
#include "cli/describe.h"
#include "engine/dataset.h"
#include "engine/tree.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kDataSet = "plant.json";
constexpr const char* kMenu = "root_menu_OFFLINE";

// `hartdd serve` on a free loopback port over a folder with one data set, stopped with SIGTERM.
class Server {
 public:
  explicit Server(const std::string& hartdd) {
    folder_ = fs::temp_directory_path() / ("ktr-serve-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    const std::string dataset = (folder_ / kDataSet).string();
    if (Run({hartdd, "dataset", "new", dataset}) != 0) Fail("hartdd dataset new failed");
    int out[2];
    if (::pipe(out) != 0) Fail("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {hartdd,        "serve",      "--listen",
                                     "127.0.0.1:0", "--datasets", folder_.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, hartdd.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      Fail("cannot start " + hartdd);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string first;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') first += c;
    ::close(out[0]);
    const std::string prefix = "serving on http://127.0.0.1:";
    if (first.rfind(prefix, 0) != 0) Fail("hartdd serve said: " + first);
    port_ = std::stoi(first.substr(prefix.size()));
  }
  ~Server() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  int port() const { return port_; }
  std::string DataSet() const { return (folder_ / kDataSet).string(); }

 private:
  static int Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  [[noreturn]] static void Fail(const std::string& why) {
    std::fprintf(stderr, "ktr_serve_bench: %s\n", why.c_str());
    std::exit(1);
  }
  fs::path folder_;
  pid_t pid_ = -1;
  int port_ = 0;
};

Server* server = nullptr;
// The fastest single request and tree, in ns.
std::map<std::string, double> fastest;

// Times one pass of `work` and keeps the fastest.
template <typename Work>
void Timed(benchmark::State& state, const char* name, Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  state.SetIterationTime(took.count());
  auto [it, fresh] = fastest.emplace(name, took.count() * 1e9);
  if (!fresh) it->second = std::min(it->second, took.count() * 1e9);
}

void HttpTree(benchmark::State& state) {
  httplib::Client client("127.0.0.1", server->port());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  const std::string path = std::string("/api/datasets/") + kDataSet + "/tree";
  std::size_t bytes = 0;
  for (auto _ : state) {
    bool ok = true;
    Timed(state, "HttpTree", [&] {
      auto res = client.Get(path);
      ok = res && res->status == 200;
      if (ok) bytes = res->body.size();
    });
    if (!ok) {
      state.SkipWithError("the server did not answer the tree");
      return;
    }
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// The tree as the engine computes it; with `json`, also in the form the server answers
// (`hartdd tree --json`).
void InProcessTree(benchmark::State& state) {
  const bool json = state.range(0) != 0;
  auto e = ktrbench::LoadEngine();
  engine::LoadDataSet(*e, server->DataSet());
  std::size_t size = 0;
  for (auto _ : state) {
    Timed(state, json ? "InProcessTreeJson" : "InProcessTree", [&] {
      const auto tree = engine::MenuTree(*e, kMenu, "en");
      size = json ? hartdd::TreeJson(tree).dump().size() : tree.children.size();
      benchmark::DoNotOptimize(size);
    });
  }
  state.counters[json ? "bytes" : "root items"] = static_cast<double>(size);
}

BENCHMARK(HttpTree)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(InProcessTree)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string hartdd = (fs::path(argv[0]).parent_path() / ".." / "hartdd").string();
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--hartdd=", 0) == 0) {
      hartdd = a.substr(9);
    } else {
      args.push_back(argv[i]);
    }
  }
  std::string reps = "--benchmark_repetitions=5";
  std::string min = "--benchmark_min_time=0.2";
  bool hasReps = false, hasMin = false;
  for (auto* a : args) {
    hasReps |= std::string(a).rfind("--benchmark_repetitions", 0) == 0;
    hasMin |= std::string(a).rfind("--benchmark_min_time", 0) == 0;
  }
  if (!hasReps) args.push_back(reps.data());
  if (!hasMin) args.push_back(min.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  Server running(hartdd);
  server = &running;
  benchmark::RunSpecifiedBenchmarks();
  const double http = fastest.count("HttpTree") ? fastest["HttpTree"] : -1;
  const double tree = fastest.count("InProcessTree") ? fastest["InProcessTree"] : -1;
  const double json = fastest.count("InProcessTreeJson") ? fastest["InProcessTreeJson"] : -1;
  std::printf(
      "\n== The page's menu tree: HTTP tree of the root menu / in-process tree (goal: <= 1.5; "
      "fastest of each)\n");
  if (http < 0 || tree < 0 || json < 0) {
    std::printf("   not run\n");
  } else {
    std::printf("   HTTP %.3f ms; in process: the tree %.3f ms, with its JSON answer %.3f ms\n",
                http / 1e6, tree / 1e6, json / 1e6);
    std::printf("   HTTP / in process (the same answer): %.2f  %s\n", http / json,
                http / json <= 1.5 ? "met" : "NOT MET");
    std::printf("   HTTP / the tree alone: %.2f\n", http / tree);
  }
  benchmark::Shutdown();
  return 0;
}
