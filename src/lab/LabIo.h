#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/Charactor.h"
#include "core/Language.h"
#include "engine/Picture.h"

namespace doodle::platform {
class JsonWriter;
}

namespace doodle::lab {

// Ends the command: main prints "doodle-lab: <message>" and exits 1.
[[noreturn]] void Fail(const std::string& message);

// Reads a whole input file, refusing one over maxBytes.
std::string ReadInputFile(const std::string& path, std::uintmax_t maxBytes);
void WriteOutputFile(const std::filesystem::path& path, const void* data, size_t size);

// "ja" or "en"; empty means the system language.
core::LANGUAGE ParseLanguage(const std::string& text);

// One JSON text and a newline on stdout.
void PrintJson(std::string text);

// What every character command prints after `record` (and `seed`).
void WriteDerivedValues(platform::JsonWriter& w, core::Charactor& c, core::LANGUAGE language);
// The object `character generate` prints, for a picture already checked to be 50 × 50.
std::string GeneratedCharacterJson(const engine::Picture& picture, core::LANGUAGE language);

}  // namespace doodle::lab
