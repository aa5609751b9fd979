// One call_external_prog against the bare cost it stands on: spawning the shell and
// waiting for it.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <pinwork/pinwork.hpp>

// Lets posix_spawn hand the child this process's environment.
extern char** environ;

namespace {

void BM_CallExternalProgTrue(benchmark::State& state) {
  pinwork::StringList output;
  // DoNotOptimize keeps the call's result from being discarded.
  for (auto _ : state) benchmark::DoNotOptimize(pinwork::call_external_prog("true", output));
}

void BM_PosixSpawnShellTrue(benchmark::State& state) {
  // Same command through /bin/sh -c: the bare spawn-and-wait cost to set against
  // call_external_prog.
  char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), const_cast<char*>("true"),
                  nullptr};
  for (auto _ : state) {
    pid_t pid;
    posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ);
    int status;
    waitpid(pid, &status, 0);
  }
}

void BM_CallExternalProgSeq(benchmark::State& state) {
  pinwork::StringList output;
  for (auto _ : state) pinwork::call_external_prog("seq 1 100000", output);
  // 588895 is the size of seq's output with its newlines: 9 lines of 2 bytes, 90 of 3, 900 of 4,
  // 9000 of 5, 90000 of 6 and one of 7.
  state.SetBytesProcessed(state.iterations() * 588895);
}

BENCHMARK(BM_CallExternalProgTrue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PosixSpawnShellTrue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CallExternalProgSeq)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
