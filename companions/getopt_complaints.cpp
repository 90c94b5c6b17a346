/*
 * Turns the state getopt_long leaves in optopt and optind into a message, so call these before
 * parsing goes on.
 */
#include "getopt_complaints.h"

namespace {

// The long option that takes no value whose value getopt_long reports in
// optopt when it is given one anyway (--build=yes); null for any other.
const char* optionTakingNoValue(const option* longOptions, int value)
{
    for (const option* o = longOptions; o->name != nullptr; ++o)
        if (o->has_arg == no_argument && o->val == value)
            return o->name;
    return nullptr;
}

}  // namespace

std::string optionName(const option* longOptions, int firstLongOnly, int value)
{
    for (const option* o = longOptions; o->name != nullptr; ++o)
        if (o->val == value && value >= firstLongOnly)
            return std::string("--") + o->name;
    // Below firstLongOnly the value is the option's letter itself: 'o' gives "-o".
    return std::string("-") + static_cast<char>(value);
}

std::string getoptComplaint(int c, const option* longOptions, int firstLongOnly, char** argv)
{
    if (c == ':')
        return "option " + optionName(longOptions, firstLongOnly, optopt) + " needs a value";
    if (const char* name = optionTakingNoValue(longOptions, optopt))
        return std::string("option '--") + name + "' takes no value";
    // An unknown long option leaves optopt at 0, so the argument just passed over is quoted as
    // typed.
    return "unknown option '" +
           (optopt != 0 ? optionName(longOptions, firstLongOnly, optopt) : std::string(argv[optind - 1])) + "'";
}

std::string secondFileComplaint(int argc, char** argv)
{
    // With argc 5 and optind 3 two operands remain, and argv[4] is the one named.
    if (argc - optind > 1)
        return "one FILE at most, not also '" + std::string(argv[optind + 1]) + "'";
    return "";
}
