// conicexport's sources put through the real toolchains: each assembled or
// compiled back to bytes, compared with the file or with the packed table
// computed here, banks one by one; the C headers compiled strictly as C and
// as C++; the page's conicarr.h made by the page's own code. A toolchain
// that is missing skips its test, saying which. The commands are those
// docs/toolchains.md shows, which is checked too.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "conicexport_support.h"

namespace fs = std::filesystem;

namespace {

const std::string docsPage = std::string(CONICARR_SOURCE_DIR) + "/docs/toolchains.md";

// Skips the test unless every tool is on PATH.
#define NEED_TOOLS(...)                                                   \
    for (const std::string& tool : std::vector<std::string>{__VA_ARGS__}) \
        if (!haveTool(tool))                                              \
    GTEST_SKIP() << tool << " is not installed (.ci/run test installs it)"

// The text in lines of the docs page, so that each command the tests run
// is one it shows.
void expectDocumented(const std::string& command)
{
    const std::string page = readFile(docsPage);
    EXPECT_NE(page.find("\n" + command + "\n"), std::string::npos) << docsPage << " does not show: " << command;
}

void expectDocumentedLines(const std::string& text)
{
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != text.npos; start = end + 1)
        expectDocumented(text.substr(start, end - start));
}

struct Toolchain {
    const char* name;
    std::vector<std::string> tools;
    const char* form;
    const char* extension;
    // Turns SOURCE into the raw bytes BINARY, through OBJECT where it needs one.
    const char* assemble;
    // For ca65 and ld65: the linker's configuration for one file of size SIZE.
    bool linkerConfig = false;
};

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The command for t, with the names of its files, or shell words that name them.
std::string assembleCommand(const Toolchain& t, const std::string& source, const std::string& binary,
                            const std::string& object)
{
    return replaced(replaced(replaced(t.assemble, "SOURCE", source), "BINARY", binary), "OBJECT", object);
}

// ld65's configuration: the file's bytes in segment RODATA, or each bank's
// in its own segment and memory area, filled to exactly the size the bank
// must have, so that a bank too long is refused and one too short padded,
// all joined in one output.
std::string linkerConfig(std::size_t banks, std::size_t bankSize, std::size_t total)
{
    if (banks == 0)
        return "MEMORY { ALL: start = 0, size = " + std::to_string(total) +
               ", file = %O; }\nSEGMENTS { RODATA: load = ALL, type = ro; }\n";
    std::string memory = "MEMORY {\n", segments = "SEGMENTS {\n";
    for (std::size_t i = 0; i < banks; ++i) {
        char number[24];
        std::snprintf(number, sizeof number, "%02zu", i);
        const std::size_t size = std::min(bankSize, total - i * bankSize);
        memory += std::string("    B") + number + ": start = $8000, size = " + std::to_string(size) +
                  ", file = %O, fill = yes;\n";
        segments += std::string("    BANK") + number + ": load = B" + number + ", type = ro;\n";
    }
    return memory + "}\n" + segments + "}\n";
}

void PrintTo(const Toolchain& t, std::ostream* out)
{
    *out << t.name;
}

class Assembler : public testing::TestWithParam<Toolchain> {};

// Whole, packed both ways, and for ACME, which stops at 64 KiB a file, each
// table on its own: assembled, the very bytes.
TEST_P(Assembler, AssemblesBackToTheBytes)
{
    const Toolchain& t = GetParam();
    NEED_TOOLS(t.tools);
    struct Variant {
        std::string options, name;
        std::string bytes;
    };
    std::vector<Variant> variants;
    if (std::string(t.form) == "acme")
        variants = {{"--table angle", "angle", angleTable()}, {"--table depth", "depth", depthTable()}};
    else
        variants = {{"", "tables", tablesFile()},
                    {"--packed le", "packed-le", packedTable(true)},
                    {"--packed be", "packed-be", packedTable(false)}};
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", tablesFile());
        const std::string source = v.name + "." + t.extension;
        const std::string exportCommand = std::string("conicexport -f ") + t.form +
                                          (v.options.empty() ? "" : " " + v.options) + " -o " + source;
        const std::string assemble = assembleCommand(t, source, v.name + ".bin", v.name + ".o");
        if (t.linkerConfig)
            writeFile(dir.path / "tables.cfg", linkerConfig(0, 0, v.bytes.size()));
        if (t.linkerConfig && v.name == "tables")
            expectDocumentedLines(linkerConfig(0, 0, v.bytes.size()));
        if (v.name == variants.front().name) {
            expectDocumented(exportCommand);
            expectDocumented(assemble);
        }
        const RunResult run = runShell(dir.path, exportCommand + "\n" + assemble);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::string bytes = readFile(dir.path / (v.name + ".bin"));
        EXPECT_TRUE(bytes == v.bytes) << "other bytes, " << bytes.size() << " of them";
    }
}

// In banks of 8 KiB, and the packed table in 16 KiB ones: each bank its own
// file with its own label, assembled on its own, as large as a bank but the
// last, and the banks joined the very bytes. ld65 places ca65's banks itself,
// each in a memory area of the bank's size.
TEST_P(Assembler, AssemblesBankByBank)
{
    const Toolchain& t = GetParam();
    NEED_TOOLS(t.tools);
    struct Variant {
        std::string options, base, label;
        std::size_t size;
        std::string bytes;
    };
    const Variant variants[] = {
        {"--bank 8K", "conicarr", "conicarr_bank", 8192, tablesFile()},
        {"--packed be --bank 16K", "packed", "conicarr_packed_bank", 16384, packedTable(false)},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.options);
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", tablesFile());
        fs::create_directory(dir.path / "banks");
        const std::size_t count = (v.bytes.size() + v.size - 1) / v.size;
        std::string script = std::string("conicexport -f ") + t.form + " " + v.options + " -o banks\n";
        if (t.linkerConfig) {
            writeFile(dir.path / "banks.cfg", linkerConfig(count, v.size, v.bytes.size()));
            script += std::string("for f in banks/*.") + t.extension + "; do ca65 -o \"${f%." + t.extension +
                      "}.o\" \"$f\"; done\nld65 -C banks.cfg -o joined.bin banks/*.o\n";
        } else {
            script += std::string("for f in banks/*.") + t.extension + "; do " +
                      assembleCommand(t, "\"$f\"", std::string("\"${f%.") + t.extension + "}.bin\"",
                                      std::string("\"${f%.") + t.extension + "}.o\"") +
                      "; done\ncat banks/*.bin >joined.bin\n";
        }
        // The docs page shows NASM's and ca65's banks as the tests make them.
        if ((t.linkerConfig || std::string(t.name) == "nasm") && v.size == 8192)
            expectDocumentedLines(script);
        const RunResult run = runShell(dir.path, script);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err, "");
        for (std::size_t i = 0; i < count; ++i) {
            char number[24];
            std::snprintf(number, sizeof number, "%02zu", i);
            const std::string name = v.base + "-bank" + number;
            const std::string source = readFile(dir.path / "banks" / (name + "." + t.extension));
            const bool labelled = source.find("\n" + v.label + number + "\n") != source.npos ||
                                  source.find("\n" + v.label + number + ":\n") != source.npos;
            EXPECT_TRUE(labelled) << name << " has no label " << v.label << number;
            if (t.linkerConfig)
                continue;
            const std::size_t want = std::min(v.size, v.bytes.size() - i * v.size);
            EXPECT_EQ(fs::file_size(dir.path / "banks" / (name + ".bin")), want) << name;
        }
        std::size_t sources = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.path / "banks"))
            sources += entry.path().extension() == std::string(".") + t.extension;
        EXPECT_EQ(sources, count) << "banks";
        const std::string joined = readFile(dir.path / "joined.bin");
        EXPECT_TRUE(joined == v.bytes) << "the banks joined are other bytes, " << joined.size() << " of them";
    }
}

const Toolchain toolchains[] = {
    {"nasm", {"nasm"}, "nasm", "asm", "nasm -f bin -o BINARY SOURCE"},
    {"yasm", {"yasm"}, "nasm", "asm", "yasm -f bin -o BINARY SOURCE"},
    {"gas", {"as", "objcopy"}, "gas", "s", "as -o OBJECT SOURCE && objcopy -O binary -j .rodata OBJECT BINARY"},
    {"ca65", {"ca65", "ld65"}, "ca65", "s", "ca65 -o OBJECT SOURCE && ld65 -C tables.cfg -o BINARY OBJECT", true},
    {"acme", {"acme"}, "acme", "a", "acme --setpc 0 -f plain -o BINARY SOURCE"},
    {"tass64", {"64tass"}, "64tass", "asm", "64tass -q --nostart --long-address -Wno-wrap-pc -o BINARY SOURCE"},
    {"m68k",
     {"m68k-linux-gnu-as", "m68k-linux-gnu-objcopy"},
     "m68k",
     "s",
     "m68k-linux-gnu-as -o OBJECT SOURCE && m68k-linux-gnu-objcopy -O binary OBJECT BINARY"},
};

INSTANTIATE_TEST_SUITE_P(Conicexport, Assembler, testing::ValuesIn(toolchains),
                         [](const testing::TestParamInfo<Toolchain>& param) { return std::string(param.param.name); });

// A C program that adds the bytes each step names to a CRC-32 and prints
// it: "CRC(pointer, count);" and "DONE();" (a line each).
std::string checkProgram(const std::string& includes, const std::string& steps)
{
    return includes +
           "#include <stdio.h>\n"
           "static unsigned long crc = 0xFFFFFFFFUL;\n"
           "static void add(const unsigned char* bytes, unsigned long count)\n"
           "{\n"
           "    unsigned long i;\n"
           "    int bit;\n"
           "    for (i = 0; i < count; ++i) {\n"
           "        crc ^= bytes[i];\n"
           "        for (bit = 0; bit < 8; ++bit)\n"
           "            crc = (crc >> 1) ^ (0xEDB88320UL & (0UL - (crc & 1UL)));\n"
           "    }\n"
           "}\n"
           "static void done(void)\n"
           "{\n"
           "    printf(\"%08lX\\n\", (crc ^ 0xFFFFFFFFUL) & 0xFFFFFFFFUL);\n"
           "    crc = 0xFFFFFFFFUL;\n"
           "}\n"
           "unsigned long other(void);\n"
           "int main(void)\n"
           "{\n" +
           steps +
           "    printf(\"%lu\\n\", other());\n"
           "    return 0;\n"
           "}\n";
}

std::string crcLine(const std::string& bytes)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X\n",
                  conicarr::crc32Of({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
    return text;
}

// The C headers, compiled by gcc as strict C99 and by g++ as C++, each into
// a program of two files that both use the tables as the header's comment
// says they may, the arrays' bytes checked by CRC.
TEST(ConicexportC, CompilesAsCAndCxx)
{
    NEED_TOOLS("gcc", "g++");
    struct Case {
        const char* what;
        std::string exportCommand;
        std::string includes, steps, other;
        std::string out;
    };
    std::string bankIncludes, bankSteps;
    for (int i = 0; i < 16; ++i) {
        char number[24];
        std::snprintf(number, sizeof number, "%02d", i);
        bankIncludes += std::string("#include \"banks/conicarr-bank") + number + ".h\"\n";
        bankSteps += std::string("    add(conicarr_bank") + number + ", conicarr_bank" + number + "_len);\n";
    }
    const std::string packedSteps =
        "    {\n"
        "        int y, x;\n"
        "        unsigned char pair[2];\n"
        "        for (y = 0; y < 200; ++y)\n"
        "            for (x = 0; x < 320; ++x) {\n"
        "                pair[0] = (unsigned char)(conicarr_packed[y][x] & 255u);\n"
        "                pair[1] = (unsigned char)(conicarr_packed[y][x] >> 8);\n"
        "                add(pair, 2);\n"
        "            }\n"
        "        done();\n"
        "    }\n";
    const Case cases[] = {
        {"xxd -i's form", "conicexport -f c -o conicarr_arr.h", "#include \"conicarr_arr.h\"\n",
         "    add(conicarr_arr, 64000); done();\n    add(conicarr_arr + 64000, conicarr_arr_len - 64000); done();\n",
         "extern unsigned char conicarr_arr[];\nextern unsigned int conicarr_arr_len;\n"
         "unsigned long other(void) { return conicarr_arr_len; }\n",
         crcLine(angleTable()) + crcLine(depthTable()) + "128000\n"},
        {"the page's form", "conicexport -f c-tables -o conicarr.h",
         "#include \"conicarr.h\"\n#include \"conicarr.h\"\n",
         "    add(&conicarr_angle[0][0], 64000); done();\n    add(&conicarr_depth[0][0], 64000); done();\n",
         "#include \"conicarr.h\"\nunsigned long other(void) { return conicarr_depth[199][319]; }\n",
         crcLine(angleTable()) + crcLine(depthTable()) +
             std::to_string(static_cast<unsigned char>(depthTable().back())) + "\n"},
        {"packed, big-endian bytes", "conicexport -f c --packed be -o packed.h", "#include \"packed.h\"\n",
         "    add(conicarr_packed, conicarr_packed_len); done();\n", "unsigned long other(void) { return 0; }\n",
         crcLine(packedTable(false)) + "0\n"},
        {"packed, numbers", "conicexport -f c-tables --packed le -o packed.h", "#include \"packed.h\"\n", packedSteps,
         "#include \"packed.h\"\nunsigned long other(void) { return conicarr_packed[100][160]; }\n",
         crcLine(packedTable(true)) +
             std::to_string(conicarr::builtTables().depth[conicarr::cellIndex(160, 100)] * 256 +
                            conicarr::builtTables().angle[conicarr::cellIndex(160, 100)]) +
             "\n"},
        {"banks", "mkdir banks && conicexport -f c --bank 8K -o banks", bankIncludes, bankSteps + "    done();\n",
         "unsigned long other(void) { return 16; }\n", crcLine(tablesFile()) + "16\n"},
    };
    const std::string compilers[] = {"gcc -std=c99 -Wall -Wextra -pedantic -Werror -o check check.c other.c",
                                     "g++ -std=c++17 -Wall -Wextra -pedantic -Werror -x c++ -o check check.c other.c"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        writeFile(dir.path / "conicarr.arr", tablesFile());
        writeFile(dir.path / "check.c", checkProgram(c.includes, c.steps));
        writeFile(dir.path / "other.c", c.other);
        for (const std::string& compile : compilers) {
            SCOPED_TRACE(compile);
            const RunResult run = runShell(dir.path, "rm -rf banks\n" + c.exportCommand + "\n" + compile + "\n./check");
            ASSERT_EQ(run.exitStatus, 0) << run.err;
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.out, c.out);
        }
    }
    for (const Case& c : cases)
        if (std::string(c.what).find("form") != std::string::npos)
            expectDocumented(c.exportCommand);
    expectDocumented(compilers[0]);
}

// The form c is what xxd -i makes of conicarr.arr, between its comment and
// guard lines.
TEST(ConicexportC, HoldsWhatXxdWrites)
{
    NEED_TOOLS("xxd");
    ScratchDir dir;
    writeFile(dir.path / "conicarr.arr", tablesFile());
    const RunResult run = runShell(dir.path, "conicexport -f c -o conicarr_arr.h\nxxd -i conicarr.arr >xxd.h");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string header = readFile(dir.path / "conicarr_arr.h");
    const std::string xxd = readFile(dir.path / "xxd.h");
    const std::size_t at = header.find("#define CONICARR_ARR_H\n");
    ASSERT_NE(at, header.npos);
    const std::string body = header.substr(at + std::string("#define CONICARR_ARR_H\n").size());
    EXPECT_TRUE(body == xxd + "#endif\n") << "the body differs from xxd -i's";
}

// The form c-tables is, byte for byte, the conicarr.h the page's "Download
// conicarr.h" makes, by the page's own code under node.
TEST(ConicexportC, IsThePagesConicarrH)
{
    NEED_TOOLS("node");
    ScratchDir dir;
    writeFile(dir.path / "conicarr.arr", tablesFile());
    writeFile(dir.path / "page.mjs",
              "import { readFileSync, writeFileSync } from 'node:fs';\n"
              "const { tablesHeader } = await import(process.argv[2]);\n"
              "writeFileSync('page.h', tablesHeader(new Uint8Array(readFileSync('conicarr.arr'))));\n");
    const RunResult run = runShell(dir.path, std::string("conicexport -f c-tables -o conicarr.h\nnode page.mjs ") +
                                                 CONICARR_SOURCE_DIR + "/web/take_away.js");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string ours = readFile(dir.path / "conicarr.h");
    const std::string page = readFile(dir.path / "page.h");
    std::size_t same = 0;
    while (same < ours.size() && same < page.size() && ours[same] == page[same])
        ++same;
    EXPECT_TRUE(ours == page) << "they part at byte " << same << ": ours '" << ours.substr(same, 40)
                              << "', the page's '" << page.substr(same, 40) << "'";
}

}  // namespace
