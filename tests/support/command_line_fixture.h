#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "emulator/emulator.h"
#include "service/http_request.h"
#include "test_support.h"

namespace marlin::testing {

// The command line in process, over the console toolkit, against an emulator of the test's
// own: a program folder, the environment the program reads, its stop flag and what it said
// on its error stream.
class CommandLineFixture : public ::testing::Test {
  protected:
    void StartEmulator(const emulator::EmulatorConfig& config);
    // Runs the program on these arguments over the emulator and the program folder; what it
    // said is in err. `factory`, when set, makes the requests in place of libcurl's.
    int RunProgram(const std::vector<std::string>& arguments);
    // A file of that name in the program folder.
    std::string Out(const std::string& name) const { return (app / name).string(); }

    TempFolder app;
    HttpRequestFactory factory;
    std::map<std::string, std::string> env;
    std::atomic<bool> stop{false};
    std::ostringstream err;
    std::unique_ptr<emulator::Emulator> m_emulator;
};

}  // namespace marlin::testing
