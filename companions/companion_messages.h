// What a companion says when it stops, in the form every program of the
// project uses: "program: file: reason", or "program: why" and the usage.
#pragma once

#include <string>

// "program: name: reason" on standard error; status 1.
int failAs(const char* program, const std::string& name, const std::string& reason);

// "program: why" and the usage on standard error; status 2.
int usageErrorAs(const char* program, const std::string& why, const std::string& usage);

// Text for standard output, then status 0; or 1, having said why, when it
// could not be written.
int informAs(const char* program, const std::string& text);
