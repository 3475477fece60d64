// Names that stand for a descriptor the process already has open.
#pragma once

#include <string>

// The descriptor that path names (/dev/stdin, /dev/stdout, /dev/stderr,
// /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N or /proc/PID/fd/N with
// this process's PID), or -1 when it names none.
int named_descriptor(const std::string& path);
