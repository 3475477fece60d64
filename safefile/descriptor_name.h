// Names that stand for a descriptor the process already has open.
#pragma once

#include <string>

// The descriptor that the plain name path stands for (/dev/stdin,
// /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N,
// /proc/thread-self/fd/N, or /proc/PID/fd/N and /proc/PID/task/TID/fd/N with
// this process's PID), or -1 when it stands for none. path has no "." or ".."
// components and no repeated slashes.
int named_descriptor(const std::string& path);

// Whether the plain name path is a descriptor link of some process under
// /proc: /proc/PID/fd/N or /proc/PID/task/TID/fd/N.
bool is_descriptor_link(const std::string& path);
