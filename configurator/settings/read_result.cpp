// The failed results of the setup and settings readers and their wording.
#include "settings/read_result.h"

#include "i18n/i18n.h"
#include "settings/filehandle.h"

read_result unreadable_file(const std::string& name, int reason)
{
    read_result r;
    r.ok = false;
    r.message = fill(_("Unable to read from %s\n"), {name});
    r.file = name;
    r.reason = reason;
    return r;
}

read_result failed_with(const std::string& message)
{
    read_result r;
    r.ok = false;
    r.message = message;
    return r;
}

std::string message_with_reason(const std::string& message, int reason)
{
    return reason != 0 ? message + "  (" + reason_text(reason) + ")\n" : message;
}
