// What a companion says of a command line getopt_long would not take.
#pragma once

#include <getopt.h>

#include <string>

// An option as one writes it: "--name" for a long option with no letter
// (its value firstLongOnly or above), "-c" for any other. longOptions ends
// with a null name, as getopt_long's table does.
std::string optionName(const option* longOptions, int firstLongOnly, int value);

// Why getopt_long returned c, which is ':' (an option's value missing) or
// '?' (an unknown option, or a value given to one that takes none).
std::string getoptComplaint(int c, const option* longOptions, int firstLongOnly, char** argv);

// Why the operands left after the options are more than one FILE; "" when
// they are not.
std::string secondFileComplaint(int argc, char** argv);
