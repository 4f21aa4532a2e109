#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace doodle::lab::testing {

struct LabOutput {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the built doodle-lab without a shell. The child sees the test's environment minus every
// variable that could point it at the player's real folder or a shared Redis, plus `env`; HOME and
// XDG_DATA_HOME point into `scratch` so a forgotten --data-dir can never touch real data.
class LabProcess {
 public:
  explicit LabProcess(std::filesystem::path scratch) : scratch_(std::move(scratch)) {}

  LabOutput Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) const {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (name.rfind("DOODLE_", 0) == 0 && name != "DOODLE_TEST_REDIS_PORT") continue;
      if (name == "HOME" || name == "XDG_DATA_HOME") continue;
      environment.push_back(entry);
    }
    environment.push_back("HOME=" + (scratch_ / "home").string());
    environment.push_back("XDG_DATA_HOME=" + (scratch_ / "home" / "data").string());
    for (const auto& [name, value] : env) environment.push_back(name + "=" + value);

    std::vector<std::string> argv = {DOODLE_LAB_PATH};
    argv.insert(argv.end(), args.begin(), args.end());

    const std::filesystem::path outPath = scratch_ / "lab-stdout.txt";
    const std::filesystem::path errPath = scratch_ / "lab-stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    LabOutput result;
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, Pointers(argv).data(), Pointers(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      result.err = std::string("cannot start doodle-lab: ") + std::strerror(spawned);
      return result;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = Slurp(outPath);
    result.err = Slurp(errPath);
    return result;
  }

  // Splits a command line of test literals and temp paths, which hold no spaces, into arguments.
  static std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string word; in >> word;) words.push_back(word);
    return words;
  }

  static std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  // posix_spawn wants a null-terminated char* array; the strings outlive the call.
  static std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
  }

  std::filesystem::path scratch_;
};

}  // namespace doodle::lab::testing
