// Loads the parent's plugin and asks it to build the tables: status 0 when
// they are exact.

#include <cstdio>

extern "C" int conicPluginTablesExact();

int main()
{
    const int exact = conicPluginTablesExact();
    std::printf("plugin: tables %s\n", exact ? "exact" : "wrong");
    return exact ? 0 : 1;
}
