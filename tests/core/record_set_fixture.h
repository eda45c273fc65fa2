#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/scripted_toolkit.h"

namespace marlin {

// A tweet or user set over the scripted toolkit, the note of an empty page shown in an
// information box as the window shows it.
template <typename Set>
class RecordSetFixture : public ::testing::Test {
  protected:
    RecordSetFixture() {
        records.SetNoticeSink([this](const std::string& note) {
            toolkit.MessageBox(note, MsgButtons::OK, MsgIcon::Information);
        });
    }

    testing::ScriptedToolkit toolkit;
    Set records{toolkit.Yielder()};
};

}  // namespace marlin
