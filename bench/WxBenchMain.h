// main() of the benchmarks that need the toolkit (run them under xvfb-run).
#pragma once
#include <functional>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>

// Starts the toolkit, runs the registered benchmarks, calls beforeCleanup, ends the toolkit.
inline int RunWxBenchmarks(int argc, char** argv, const std::function<void()>& beforeCleanup = {})
{
    wxApp::SetInstance(new wxApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    wxTheApp->CallOnInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeCleanup) beforeCleanup();
    wxEntryCleanup();
    return 0;
}
