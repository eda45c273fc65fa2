#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "emulator/emulator.h"

namespace marlin::emulator::testing {

// One emulator for a whole suite: started by the suite's set-up before its first test and
// stopped after its last, so the corpus is made once.
class SuiteEmulatorTest : public ::testing::Test {
  protected:
    static void StartEmulator(const EmulatorConfig& config) {
        s_emulator = std::make_unique<Emulator>(config);
        s_emulator->Start();
    }
    static void TearDownTestSuite() { s_emulator.reset(); }
    static Emulator& E() { return *s_emulator; }
    static const Corpus& C() { return s_emulator->Data(); }

  private:
    static inline std::unique_ptr<Emulator> s_emulator;
};

}  // namespace marlin::emulator::testing
