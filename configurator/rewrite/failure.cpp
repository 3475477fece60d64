// The failed result of a pass or a switch: the message, the file it names,
// which step failed and the reason the system gave.
#include "failure.h"

namespace {

const char* message_start(failure_kind kind)
{
    switch (kind) {
    case failure_kind::read:
        return "Unable to read from ";
    case failure_kind::replace:
        return "Unable to write  to ";
    default:
        return "Unable to write to ";
    }
}

} // namespace

switch_result failed_on(failure_kind kind, const std::string& name, int reason)
{
    switch_result r;
    r.kind = kind;
    r.reason = reason;
    r.message = message_start(kind) + name + "\n";
    r.file = name;
    return r;
}
