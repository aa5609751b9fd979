// Whole-process time of an empty program, without and with the library, on this machine
// and on a simulated Pi 2 (which also identifies the board and runs the full start).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

std::vector<std::string> environment(const char* sim) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry)
    if (std::string(*entry).rfind("PINWORK_SIM=", 0) != 0) env.emplace_back(*entry);
  if (sim) env.push_back(std::string("PINWORK_SIM=") + sim);
  return env;
}

void run_process(benchmark::State& state, const char* program, const char* sim) {
  std::vector<std::string> env = environment(sim);
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The unsupported-machine line is expected; keep it off the report.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
  // The children's own processor time as well: wall time on a shared machine is noisy.
  double child_cpu_us = 0;
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawn(&pid, program, &actions, nullptr, argv, envp.data()) != 0) {
      state.SkipWithError("spawn failed");
      break;
    }
    int status;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    child_cpu_us += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  }
  state.counters["child_cpu_us"] =
      benchmark::Counter(child_cpu_us, benchmark::Counter::kAvgIterations);
  posix_spawn_file_actions_destroy(&actions);
}

void BM_EmptyMainPlain(benchmark::State& state) { run_process(state, EMPTY_MAIN_PLAIN, nullptr); }
void BM_EmptyMainCxxRuntime(benchmark::State& state) {
  run_process(state, EMPTY_MAIN_CXX, nullptr);
}
void BM_EmptyMainPinworkHost(benchmark::State& state) {
  run_process(state, EMPTY_MAIN_PINWORK, nullptr);
}
void BM_EmptyMainPinworkPi2b(benchmark::State& state) {
  run_process(state, EMPTY_MAIN_PINWORK, "pi2b");
}

BENCHMARK(BM_EmptyMainPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyMainCxxRuntime)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyMainPinworkHost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyMainPinworkPi2b)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
