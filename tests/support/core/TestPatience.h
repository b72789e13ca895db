#pragma once

// The real-time bound of a test's wait for something that must happen (a
// reply on a real socket, a server's start, a child process's line). Such a
// wait ends as soon as its condition holds, so the bound costs a passing
// test nothing; it only has to outlast a loaded machine, where a step that
// takes milliseconds on an idle one may take seconds.
//
// Waits that show that something does NOT happen keep their own short
// lengths: those are paid in full by every run.
inline constexpr double kPatienceSeconds = 30.0;
