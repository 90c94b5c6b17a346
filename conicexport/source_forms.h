// The stream as a file of each form: C, raw bytes, or an assembler's source.
#pragma once

#include <string>

#include "export_stream.h"

enum class Form { CArray, CTables, Binary, Nasm, Gas, Ca65, Acme, Tass64, M68k };

struct FormInfo {
    Form form;
    const char* name;       // as --format takes it
    const char* extension;  // of the numbered files of banks
    const char* about;      // for --help
};

// Every form, in the order --help lists them.
extern const FormInfo forms[9];

const FormInfo& infoOf(Form form);

// Whether a bank of the form can be written: the form c-tables keeps each
// table whole, as 200 rows of 320.
bool formTakesBanks(Form form);

// The most bytes one file of the form can hold, beyond which its assembler
// refuses it; 0 for no limit.
std::size_t formLimit(Form form);

// The file's contents: the whole stream (bank null), or one bank of it.
std::string formText(Form form, const ExportStream& stream, const Bank* bank, std::size_t bankCount);
