// The exit() wrapper behind run_catching_exit. Jumping out of the product
// skips its destructors, so a guarded body must be one that has closed its
// files before it calls exit(), as the readers of this program do.
#include "exit_trap.h"

#include <csetjmp>

namespace {

std::jmp_buf* guard = nullptr;
int exit_status = 0;

} // namespace

extern "C" [[noreturn]] void __real_exit(int status);

extern "C" [[noreturn]] void __wrap_exit(int status)
{
    if (guard == nullptr)
        __real_exit(status);
    std::jmp_buf* target = guard;
    guard = nullptr;
    exit_status = status;
    std::longjmp(*target, 1);
}

exit_outcome run_catching_exit(void (*body)())
{
    std::jmp_buf here;
    if (setjmp(here) != 0)
        return {true, exit_status};
    guard = &here;
    body();
    guard = nullptr;
    return {false, 0};
}
