#include "command_line_fixture.h"

#include "platform/console_toolkit.h"
#include "service/curl_http_request.h"
#include "workspace/headless/headless_run.h"

namespace marlin::testing {

void CommandLineFixture::StartEmulator(const emulator::EmulatorConfig& config) {
    m_emulator = std::make_unique<emulator::Emulator>(config);
    m_emulator->Start();
}

int CommandLineFixture::RunProgram(const std::vector<std::string>& arguments) {
    err.str("");
    ConsoleToolkit toolkit(err);
    HeadlessRun::Setup setup;
    setup.requestFactory = factory ? factory : CurlHttpRequest::Factory();
    setup.apiBase = m_emulator->BaseUrl();
    setup.appFolder = app.path();
    setup.getEnv = [this](const char* name) -> const char* {
        auto found = env.find(name);
        return found == env.end() ? nullptr : found->second.c_str();
    };
    setup.stopRequested = &stop;
    setup.retryDelays = {20, 20, 20};
    HeadlessRun run(toolkit, std::move(setup));
    return run.Run(arguments);
}

}  // namespace marlin::testing
