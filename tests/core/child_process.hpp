#pragma once

// Runs a program as a child process with a chosen environment and collects its
// standard output, standard error and exit status.

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace pinwork::testing {

struct ChildResult {
  std::string out;
  std::string err;
  int status = -1;  // as waitpid reports it
};

// The caller's environment without PINWORK_SIM, plus the given variables.
inline std::vector<std::string> child_environment(const std::map<std::string, std::string>& set) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    if (text.rfind("PINWORK_SIM=", 0) != 0) env.push_back(text);
  }
  for (const auto& [name, value] : set) env.push_back(name + "=" + value);
  return env;
}

// The command line that starts a program built by this build: under the emulator in a
// cross build, where the kernel cannot run the program itself.
inline std::vector<std::string> built_program_command(const std::vector<std::string>& argv) {
  std::vector<std::string> command;
#ifdef PINWORK_CHILD_EMULATOR
  std::istringstream words(PINWORK_CHILD_EMULATOR);
  command.assign(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
#endif
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

inline ChildResult run_child(const std::vector<std::string>& program_argv,
                             const std::map<std::string, std::string>& set_env = {}) {
  ChildResult result;
  const std::vector<std::string> argv = built_program_command(program_argv);
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", 0, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  std::vector<std::string> env = child_environment(set_env);
  std::vector<char*> args, envp;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  for (const auto& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  if (spawned == 0) {
    struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0 && poll(fds, 2, -1) > 0) {
      for (int i = 0; i < 2; ++i) {
        if (!fds[i].revents) continue;
        char chunk[4096];
        ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
        if (n > 0) {
          sinks[i]->append(chunk, static_cast<size_t>(n));
        } else {
          fds[i].fd = -1;
          --open;
        }
      }
    }
    waitpid(pid, &result.status, 0);
  }
  close(out[0]);
  close(err[0]);
  return result;
}

}  // namespace pinwork::testing
